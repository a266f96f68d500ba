#pragma once

#include "hostenv/hostenv_global.h"

#include "platform/dispatchtable.h"

namespace Ordwen::HostEnv {

/// The host's form-resource loader, "FrmRes.FrmResLoader": gives a form the fonts of a language.
///
/// Member: `SetFrmFont(Form by reference, Language As String by reference)`. For "CHS" and "CHT" (any
/// letter case) the form gets a user-interface font that can show Chinese ("WenQuanYi Micro Hei" when it
/// is installed, else the first installed family that covers the script); for any other language it
/// gets the system's default user-interface font. Only the family changes; sizes and styles stay.
///
/// A form made by wrapWidget() gets the family on itself and on every widget inside it; any other form
/// object gets a new `Font` with the family through its own members.
class ORDWEN_HOSTENV_EXPORT FormResourceLoader final : public AutomationObject<FormResourceLoader>
{
public:
    static const DispatchTable<FormResourceLoader> &dispatchTable();
    static QString progId() { return QStringLiteral("FrmRes.FrmResLoader"); }
    static const QUuid &classId();
    static QString errorSource() { return progId(); }

    /// The font family the loader uses for a language. Needs a GUI application.
    static QString familyForLanguage(const QString &language);
    static void setFormFont(const Variant &form, const QString &language);
};

} // namespace Ordwen::HostEnv
