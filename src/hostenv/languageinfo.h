#pragma once

#include "hostenv/hostenv_global.h"

#include "platform/dispatchtable.h"

namespace Ordwen::HostEnv {

/// The host's language information, "ZelLangInfo.LangInfo".
///
/// Member: `CurrentLanguage` (read-only), the language code of the process locale: "CHS" for zh_CN,
/// "CHT" for zh_TW and zh_HK, "ENG" for anything else. The locale is read as the C library reads the
/// message category: LC_ALL, then LC_MESSAGES, then LANG, the first one set and not empty.
class ORDWEN_HOSTENV_EXPORT LanguageInfo final : public AutomationObject<LanguageInfo>
{
public:
    static const DispatchTable<LanguageInfo> &dispatchTable();
    static QString progId() { return QStringLiteral("ZelLangInfo.LangInfo"); }
    static const QUuid &classId();
    static QString errorSource() { return progId(); }

    /// The code for a locale name such as "zh_TW.UTF-8" or "en_US@euro".
    static QString languageForLocale(const QString &localeName);
    /// The code for the process locale as it is now.
    static QString currentLanguage();
};

} // namespace Ordwen::HostEnv
