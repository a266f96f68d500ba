#pragma once

#include "platform/automation_global.h"

#include <QColor>
#include <QObject>
#include <QString>

class QWidget;

namespace Ordwen {

/// What a font chooser is asked, and what it answers in the same fields.
struct FontChoice
{
    QString name;
    double size = 0; ///< points
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool underline = false;
    qint32 flags = 0; ///< the CommonDialog font flags in force
};

/// What a colour chooser is asked, and what it answers.
struct ColorChoice
{
    qint32 color = 0; ///< 0x00BBGGRR
    qint32 flags = 0; ///< the CommonDialog colour flags in force
};

/// The choosers behind CommonDialog. The default one shows Qt's font and colour dialogs; a host or a
/// test puts its own in place with CommonDialog::setChooser. Qt's font dialog lists scalable families
/// only under ScalableOnly and every family otherwise, opens on the exact size (its size box takes up to
/// four decimals), and hands back the family, style and size the user did not touch exactly as they came.
class ORDWEN_PLATFORM_EXPORT CommonChooser
{
public:
    virtual ~CommonChooser() = default;
    /// Shows the font chooser preset from `choice`; true with the choice written back, false when the
    /// user cancelled.
    virtual bool chooseFont(FontChoice &choice, QWidget *owner) = 0;
    virtual bool chooseColor(ColorChoice &choice, QWidget *owner) = 0;
};

/// The common-dialog control of a form: font and colour choosers with their presets and flags.
///
/// Set the properties, then call showFont or showColor; the chosen values are read back from the same
/// properties. When the user cancels and `cancelError` is set, the call fails with error 32755,
/// "Cancel was selected.", source "CommonDialog"; without it the properties stay as they were.
class ORDWEN_PLATFORM_EXPORT CommonDialog : public QObject
{
    Q_OBJECT
public:
    /// Font flags.
    static constexpr qint32 ScreenFonts = 0x1;
    static constexpr qint32 PrinterFonts = 0x2;
    static constexpr qint32 Effects = 0x100; ///< offer underline, strikeout and colour
    static constexpr qint32 ScalableOnly = 0x20000;
    /// Colour flags.
    static constexpr qint32 RgbInit = 0x1; ///< start from `color`
    static constexpr qint32 FullOpen = 0x2; ///< open with the custom-colour part shown
    /// The error of a cancelled chooser.
    static constexpr qint32 CancelErrorNumber = 32755;
    static QString errorSource() { return QStringLiteral("CommonDialog"); }

    explicit CommonDialog(QObject *parent = nullptr);

    qint32 flags = 0;
    bool cancelError = false;
    QString fontName;
    double fontSize = 0;
    bool fontBold = false;
    bool fontItalic = false;
    bool fontStrikethru = false;
    bool fontUnderline = false;
    qint32 color = 0;

    void showFont();
    void showColor();

    /// Qt's own dialogs and texts (these choosers, the print dialog, the edit menus) in a session
    /// language: "CHS" installs Qt's Simplified Chinese catalog, "CHT" its Traditional Chinese one, any
    /// other language none, so Qt speaks English. Qt's catalogs are read from the folder Qt was built
    /// to look in (QLibraryInfo::TranslationsPath). Call it on the GUI thread before a window of Qt's is
    /// shown; a language already in force costs nothing. Returns false when the language has a catalog
    /// that could not be loaded; Qt's texts then stay English.
    static bool useLanguage(const QString &language);

    /// Replaces the choosers of every CommonDialog of the process; null puts Qt's dialogs back. The
    /// caller keeps ownership.
    static void setChooser(CommonChooser *chooser);
    static CommonChooser &chooser();

    /// 0x00BBGGRR to a colour and back.
    static QColor toQColor(qint32 value);
    static qint32 fromQColor(const QColor &color);

private:
    QWidget *owner() const;
    [[noreturn]] static void raiseCancel();
};

} // namespace Ordwen
