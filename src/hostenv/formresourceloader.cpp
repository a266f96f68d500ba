/*
 * Picks a font family for a language and puts it on a form, leaving the font lookup and the work
 * on the form to the object hostWidgets() returns. A late-bound SetFrmFont call arrives through
 * the dispatch table and goes to setFormFont(), which checks the form, asks familyForLanguage()
 * for the family and passes both on. Reading fonts needs a GUI application, so requireGui() runs
 * before that lookup.
 */
#include "hostenv/formresourceloader.h"

#include "hostenv/hostwidgets_p.h"

#include "platform/consoleapplication.h"

#include <QCoreApplication>

namespace Ordwen::HostEnv {

namespace {

const QUuid CLSID_FrmResLoader {0x1912a642, 0xa65e, 0x4338, 0x8f, 0xcf, 0x93, 0xb4, 0xcd, 0x21, 0xe1, 0x97};
const QUuid IID_IFrmResLoader {0x33977cf7, 0x80bf, 0x4ad4, 0xbd, 0xd5, 0x1d, 0x51, 0x75, 0x52, 0xb1, 0x4d};

void requireGui()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // The class is tested by its name, so this code needs no Qt Gui header; a QApplication passes
    // too, because it derives from QGuiApplication.
    if (app && app->inherits("QGuiApplication"))
        return;
    // A console's core application makes way for the GUI application that fonts need.
    if (isConsoleApplication() && hostWidgets().ensureGuiApplication())
        return;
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
    return hostWidgets().familyForLanguage(language);
}

void FormResourceLoader::setFormFont(const Variant &form, const QString &language)
{
    const ComPtr<IDispatch> formObject = form.toObject();
    // A form that is Nothing is refused here, before a GUI application is made or fonts are looked
    // up for it.
    if (!formObject)
        raiseError(StdError::ObjectNotSet, progId());
    const QString family = familyForLanguage(language);
    hostWidgets().applyFormFont(formObject.get(), family, language);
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
