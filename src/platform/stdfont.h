#pragma once

#include "dispatchtable.h"

// Qt Gui's font type through Qt Core's include root: this library itself never calls Qt Gui; only the
// callers of the inline conversions below do, and they link Qt Gui.
#include <QtGui/qfont.h>

namespace Ordwen {

/// What a font object describes, read from its members.
struct FontDescription
{
    QString name;
    double points = 0;
    qint32 weight = 400; ///< 1 to 1000
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

/// The Qt font of a description.
inline QFont toQFont(const FontDescription &d)
{
    QFont f(d.name);
    f.setPointSizeF(d.points);
    f.setWeight(QFont::Weight(qBound(1, int(d.weight), 1000)));
    f.setItalic(d.italic);
    f.setUnderline(d.underline);
    f.setStrikeOut(d.strikethrough);
    return f;
}

/// Identifier of the font object's late-bound interface; every font answers it.
inline const QUuid IID_IFontDisp {0xf86a1257, 0x5b56, 0x4018, 0x97, 0x2a, 0x89, 0x58, 0xfb, 0x22, 0x7c, 0x4d};
/// Identifier of the font object's early-bound interface, with Clone.
inline const QUuid IID_IFont {0xcbf9c8c8, 0x8aab, 0x426b, 0xa8, 0x1d, 0xcd, 0xc7, 0xa4, 0x3e, 0x6d, 0x74};

/// The standard font object: a description of a font, not a loaded font.
class IFont : public IDispatch
{
public:
    /// A new, independent font object with the same attributes.
    virtual HResult Clone(IFont **out) = 0;

protected:
    ~IFont() = default;
};

/// The standard font object, creatable as "StdFont".
///
/// Members: `Name` (text, not empty), `Size` (points, currency; above 0), `Bold`, `Italic`, `Underline`,
/// `Strikethrough` (Booleans), `Weight` (0 to 1000; Bold is a weight of 700, not bold 400),
/// `Charset` (16-bit), and the method `Clone`. A value the font cannot take fails with error 380.
/// A new font is "Sans Serif", 9 points, weight 400, character set 1 (the default set).
class ORDWEN_PLATFORM_EXPORT StdFont final : public AutomationObject<StdFont, IFont>
{
public:
    static const DispatchTable<StdFont> &dispatchTable();
    static ComPtr<StdFont> create() { return makeObject<StdFont>(); }
    /// The ProgID it is registered under.
    static QString progId() { return QStringLiteral("StdFont"); }
    static const QUuid &classId();
    /// Registers "StdFont" in the process's class registry.
    static void registerClass();

    HResult Clone(IFont **out) override;
    ComPtr<StdFont> clone() const;

    QString name() const { return m_name; }
    void setName(const QString &name);
    Currency size() const { return m_size; }
    void setSize(Currency size);
    bool bold() const { return m_weight >= 600; }
    void setBold(bool bold) { m_weight = bold ? 700 : 400; }
    bool italic() const { return m_italic; }
    void setItalic(bool v) { m_italic = v; }
    bool underline() const { return m_underline; }
    void setUnderline(bool v) { m_underline = v; }
    bool strikethrough() const { return m_strike; }
    void setStrikethrough(bool v) { m_strike = v; }
    qint16 weight() const { return m_weight; }
    void setWeight(qint16 w);
    qint16 charset() const { return m_charset; }
    void setCharset(qint16 c) { m_charset = c; }

    FontDescription description() const;
    /// The Qt font this describes.
    QFont toQFont() const { return Ordwen::toQFont(description()); }

    bool queryExtra(const QUuid &iid, void **out);

private:
    QString m_name = QStringLiteral("Sans Serif");
    Currency m_size {90000};
    qint16 m_weight = 400;
    qint16 m_charset = 1;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strike = false;
};

/// The font object behind a reference, when it is one of ours; null otherwise.
ORDWEN_PLATFORM_EXPORT StdFont *asStdFont(IDispatch *object);
/// The description of any font object, read through its late-bound members (a font that knows only
/// Bold has the weight 700 or 400).
ORDWEN_PLATFORM_EXPORT FontDescription fontDescriptionOf(IDispatch *font);
/// The Qt font of any font object.
inline QFont qFontOf(IDispatch *font)
{
    return toQFont(fontDescriptionOf(font));
}

} // namespace Ordwen
