/*
 * Wraps a widget as an automation object, so that callers can read its name and read or change its
 * caption and font. wrapWidget() makes the wrapper, the dispatch table sends each member to a
 * small accessor, and each of these goes through require(), which turns a destroyed widget into an
 * error. widgetOf() goes the other way and reads the weak pointer directly, so a destroyed widget
 * comes back as null there.
 */
#include "platform/widgets/formobject.h"

#include "platform/dispatchtable.h"
#include "platform/stdfont.h"

#include <QPointer>
#include <QWidget>

namespace Ordwen {

namespace {

const QUuid IID_IFormObject {0x5d0c7f1e, 0x2b6a, 0x4c59, 0x9e, 0x31, 0x8a, 0x47, 0x0d, 0x6b, 0x92, 0xc4};

// Builds a new font object from a copy of the settings. Nothing ties it to the widget, so a change
// made to it shows only once it is assigned back through Font. A blank family, or a font without a
// positive size, leaves the new object's own name or size as it was created.
ComPtr<StdFont> stdFontFrom(const QFont &f)
{
    ComPtr<StdFont> font = StdFont::create();
    if (!f.family().trimmed().isEmpty())
        font->setName(f.family());
    // A font sized in pixels reports -1 points and is converted instead: 12 pixels give 12 * 0.75
    // = 9 points.
    double points = f.pointSizeF();
    if (points <= 0 && f.pixelSize() > 0)
        points = f.pixelSize() * 0.75; // 96 dpi, the only resolution a pixel-sized font gives us
    if (points > 0)
        font->setSize(Currency::fromDouble(points));
    font->setWeight(qint16(qBound(100, int(f.weight()), 1000)));
    font->setItalic(f.italic());
    font->setUnderline(f.underline());
    font->setStrikethrough(f.strikeOut());
    return font;
}

class FormObject final : public AutomationObject<FormObject>
{
public:
    explicit FormObject(QWidget *widget) : m_widget(widget) { }
    static const DispatchTable<FormObject> &dispatchTable();

    QWidget *widget() const { return m_widget.data(); }

    QWidget &require() const
    {
        if (!m_widget)
            raiseError(StdError::ObjectRequired, QStringLiteral("The form no longer exists"), QString());
        return *m_widget;
    }

    QString caption() const
    {
        const QWidget &w = require();
        if (w.isWindow())
            return w.windowTitle();
        // The first property that exists wins, even when its text is empty; the window title is
        // the last resort.
        for (const char *property : {"text", "title"}) {
            const QVariant v = w.property(property);
            if (v.isValid())
                return v.toString();
        }
        return w.windowTitle();
    }

    void setCaption(const QString &caption)
    {
        QWidget &w = require();
        if (!w.isWindow()) {
            for (const char *property : {"text", "title"}) {
                // Tested first because setProperty() with an undeclared name would add a dynamic
                // property, and the caption would never show.
                if (w.property(property).isValid()) {
                    w.setProperty(property, caption);
                    return;
                }
            }
        }
        w.setWindowTitle(caption);
    }

private:
    QPointer<QWidget> m_widget;
};

const DispatchTable<FormObject> &FormObject::dispatchTable()
{
    using F = FormObject;
    static const DispatchTable<F> table(QStringLiteral("_Form"), IID_IFormObject,
        {
            {{QStringLiteral("Name"), 1, MemberKind::ReadOnly, VarType::String},
                [](F &f, QList<Variant> &) { return Variant(f.require().objectName()); }},
            {{QStringLiteral("Caption"), 2, MemberKind::Property, VarType::String},
                [](F &f, QList<Variant> &) { return Variant(f.caption()); },
                [](F &f, QList<Variant> &, const Variant &v) { f.setCaption(v.toString()); }},
            {{QStringLiteral("Font"), 3, MemberKind::ObjectProperty, VarType::Object, {}, QStringLiteral("IFontDisp")},
                [](F &f, QList<Variant> &) { return Variant(stdFontFrom(f.require().font())->asDispatch()); },
                [](F &f, QList<Variant> &, const Variant &v) {
                    QWidget &w = f.require();
                    const ComPtr<IDispatch> font = v.toObject();
                    if (!font)
                        raiseError(StdError::ObjectNotSet);
                    w.setFont(qFontOf(font.get()));
                }},
        });
    return table;
}

} // namespace

ComPtr<IDispatch> wrapWidget(QWidget *widget)
{
    if (!widget)
        return {};
    return makeObject<FormObject>(widget)->asDispatch();
}

QWidget *widgetOf(IDispatch *object)
{
    FormObject *form = ourObject<FormObject>(object);
    return form ? form->widget() : nullptr;
}

} // namespace Ordwen

/// wrapWidget() for code that loads this library on first use (platform/formwrapper.h); the reference
/// goes to the caller.
extern "C" Q_DECL_EXPORT Ordwen::IDispatch *ordwen_wrap_widget(QWidget *widget)
{
    // detach() gives up the reference without releasing it, so the caller has to release it.
    return Ordwen::wrapWidget(widget).detach();
}
