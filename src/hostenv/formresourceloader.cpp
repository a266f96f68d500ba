#include "hostenv/formresourceloader.h"

#include "platform/dispatchcall.h"
#include "platform/stdfont.h"
#include "platform/widgets/formobject.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QWidget>

namespace Ordwen::HostEnv {

namespace {

const QUuid CLSID_FrmResLoader {0x1912a642, 0xa65e, 0x4338, 0x8f, 0xcf, 0x93, 0xb4, 0xcd, 0x21, 0xe1, 0x97};
const QUuid IID_IFrmResLoader {0x33977cf7, 0x80bf, 0x4ad4, 0xbd, 0xd5, 0x1d, 0x51, 0x75, 0x52, 0xb1, 0x4d};

// Character sets of the standard font object for the two Chinese scripts.
constexpr qint16 CharsetGb2312 = 134;
constexpr qint16 CharsetBig5 = 136;
constexpr qint16 CharsetDefault = 1;

enum class Script { Simplified, Traditional, Other };

Script scriptOf(const QString &language)
{
    const QString code = language.trimmed().toUpper();
    if (code == QLatin1String("CHS"))
        return Script::Simplified;
    if (code == QLatin1String("CHT"))
        return Script::Traditional;
    return Script::Other;
}

void requireGui()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        raiseError(StdError::Automation, QStringLiteral("Fonts need a GUI application"), FormResourceLoader::progId());
}

} // namespace

const QUuid &FormResourceLoader::classId()
{
    return CLSID_FrmResLoader;
}

QString FormResourceLoader::familyForLanguage(const QString &language)
{
    requireGui();
    const QString defaultFamily = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFontDatabase::WritingSystem ws = QFontDatabase::Any;
    switch (scriptOf(language)) {
    case Script::Simplified:
        ws = QFontDatabase::SimplifiedChinese;
        break;
    case Script::Traditional:
        ws = QFontDatabase::TraditionalChinese;
        break;
    case Script::Other:
        return defaultFamily;
    }
    const QString preferred = QStringLiteral("WenQuanYi Micro Hei");
    const QStringList families = QFontDatabase::families(ws);
    if (families.contains(preferred, Qt::CaseInsensitive) || QFontDatabase::families().contains(preferred))
        return preferred;
    // Without the preferred family any font that covers the script will do; with none the default
    // font still shows the texts through the system's fallback fonts.
    return families.isEmpty() ? defaultFamily : families.first();
}

void FormResourceLoader::setFormFont(const Variant &form, const QString &language)
{
    const ComPtr<IDispatch> formObject = form.toObject();
    if (!formObject)
        raiseError(StdError::ObjectNotSet, progId());
    const QString family = familyForLanguage(language);

    if (QWidget *widget = widgetOf(formObject.get())) {
        QList<QWidget *> widgets {widget};
        widgets += widget->findChildren<QWidget *>();
        for (QWidget *w : std::as_const(widgets)) {
            QFont f = w->font();
            f.setFamilies({family});
            w->setFont(f);
        }
        return;
    }

    const AutoObject target(formObject);
    const QFont current = qFontOf(target.get(QStringLiteral("Font")).toObject().get());
    ComPtr<StdFont> font = StdFont::create();
    font->setName(family);
    if (current.pointSizeF() > 0)
        font->setSize(Currency::fromDouble(current.pointSizeF()));
    font->setBold(current.bold());
    font->setItalic(current.italic());
    font->setUnderline(current.underline());
    font->setStrikethrough(current.strikeOut());
    switch (scriptOf(language)) {
    case Script::Simplified:
        font->setCharset(CharsetGb2312);
        break;
    case Script::Traditional:
        font->setCharset(CharsetBig5);
        break;
    case Script::Other:
        font->setCharset(CharsetDefault);
        break;
    }
    target.putRef(QStringLiteral("Font"), Variant(font->asDispatch()));
}

const DispatchTable<FormResourceLoader> &FormResourceLoader::dispatchTable()
{
    using F = FormResourceLoader;
    static const DispatchTable<F> table(QStringLiteral("IFrmResLoader"), IID_IFrmResLoader,
        {
            {{QStringLiteral("SetFrmFont"), 1, MemberKind::Method, VarType::Empty,
                 {{QStringLiteral("Form"), VarType::Variant, false, true},
                     {QStringLiteral("Language"), VarType::String, false, true}}},
                [](F &, QList<Variant> &a) {
                    setFormFont(a[0], a[1].toString());
                    return Variant();
                }},
        });
    return table;
}

} // namespace Ordwen::HostEnv
