#pragma once

#include "hostenv/hostenv_global.h"

#include <QString>

/// The accounting client's session as the host components on Linux see it.
///
/// A host links ordwen_hostenv, calls registerHostComponents() once, and publishes its session through
/// the setters below; the component then reaches everything by ProgID:
///
/// | ProgID | class |
/// |---|---|
/// | "PropsMgr.ShareProps" | SharedPropertyManager |
/// | "ZelLangInfo.LangInfo" | LanguageInfo |
/// | "ZelRESLOADER.Loader" | ResourceLoader |
/// | "FrmRes.FrmResLoader" | FormResourceLoader |
/// | "ZelCHMResTool.ClsCHMHelp" | HelpTool |
/// | "TavBase.ClientBase" | ClientBase |
/// | "TavBase.UserProfile" | the profile store (userprofile.h) |
///
/// Data files are looked up at run time in `$ORDWEN_TRANSLATIONS` and `$ORDWEN_HELP` when those are
/// set, else in `share/ordwen/translations` and `share/ordwen/help` of the prefix that holds this
/// library, found from the library's own place and the path from the library folder to the data folder
/// that the build knows (`lib/<multiarch>/../../share/ordwen/...`); the build tree has the same layout.
namespace Ordwen::HostEnv {

/// Registers every host component in this process and, when the process has no global "HostUtility"
/// object yet, installs the default one. A ProgID that is already registered in the process (a host's
/// or a test's own component) is left as it is, so calling this again changes nothing.
ORDWEN_HOSTENV_EXPORT void registerHostComponents();

/// Publishes the session properties string ("Key=Value;...", e.g. "Language=ENG;User=7;") for this
/// process; the shared-property manager hands it out under the key "PropsString".
ORDWEN_HOSTENV_EXPORT void setSessionProperties(const QString &propsString);
/// The session properties string of this process; empty when none was published.
ORDWEN_HOSTENV_EXPORT QString sessionProperties();

/// Sets the id of the session's current user, read through the client base's `SystemData.CurrentUserID`.
ORDWEN_HOSTENV_EXPORT void setCurrentUserId(qint32 id);
/// The id of the session's current user; 0 until one is set.
ORDWEN_HOSTENV_EXPORT qint32 currentUserId();

/// The session language code: the "Language" property of the session properties, or the language of
/// the process locale (LanguageInfo) when the session names none.
ORDWEN_HOSTENV_EXPORT QString sessionLanguage();

/// The folder of the compiled translation catalogs.
ORDWEN_HOSTENV_EXPORT QString translationsDirectory();
/// The folder of the help pages (one subfolder per language).
ORDWEN_HOSTENV_EXPORT QString helpDirectory();
/// Whether a language code or catalog name may become part of a file name: 1 to 32 ASCII letters,
/// digits, '-' and '_'. Anything else could lead a lookup out of its folder.
ORDWEN_HOSTENV_EXPORT bool isPlainName(const QString &name);

} // namespace Ordwen::HostEnv
