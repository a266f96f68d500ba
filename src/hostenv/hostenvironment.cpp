/*
 * Registers the host components and holds the session values they read: the properties string, the
 * user id and the language, along with the folders of the data files. The properties string lives
 * in SharedPropertyManager, and sessionLanguage() parses it anew on each call, so a changed string
 * takes effect at once. The user id is a separate atomic. Folders come from an environment
 * variable or, failing that, from the place of this library on disk.
 */
#include "hostenv/hostenvironment.h"

#include "hostenv/clientbase.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/formresourceloader.h"
#include "hostenv/helptool.h"
#include "hostenv/languageinfo.h"
#include "hostenv/resourceloader.h"
#include "hostenv/sharedpropertymanager.h"
#include "hostenv/userprofile.h"

#include "platform/classregistry.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

#include <dlfcn.h>

namespace Ordwen::HostEnv {

namespace {

std::atomic<qint32> g_currentUserId {0};

QString sessionPropertiesKey()
{
    return QStringLiteral("PropsString");
}

template<class T> void registerOnce()
{
    if (!ClassRegistry::isRegisteredInProcess(T::progId()))
        ClassRegistry::registerClass(T::progId(), T::classId(), [] { return makeObject<T>()->asDispatch(); });
}

// The path from the library folder to the data folder, given by the build (lib/<multiarch> to
// share/ordwen); the build tree has the installed layout.
#ifndef ORDWEN_DATA_FROM_LIBDIR
#error "ORDWEN_DATA_FROM_LIBDIR is defined by cmake/OrdwenPackage.cmake"
#endif

// The folder that holds this library, so that data files are found in an installed or a built tree.
QString libraryDirectory()
{
    // Asking for the address of a function in this library makes dladdr() name this library's file
    // rather than the program's; canonicalPath() then gives its folder without symbolic links.
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&libraryDirectory), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
}

QString dataDirectory(const char *variable, const QString &subfolder)
{
    // A folder from the environment is returned as it stands, neither cleaned nor checked for
    // existence.
    QString fromEnvironment = qEnvironmentVariable(variable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::cleanPath(libraryDirectory() + QStringLiteral("/" ORDWEN_DATA_FROM_LIBDIR "/") + subfolder);
}

} // namespace

void registerHostComponents()
{
    registerOnce<SharedPropertyManager>();
    registerOnce<LanguageInfo>();
    registerOnce<ResourceLoader>();
    registerOnce<FormResourceLoader>();
    registerOnce<HelpTool>();
    registerOnce<ClientBase>();
    registerUserProfile();
    const QString utility = QStringLiteral("HostUtility");
    if (!ClassRegistry::globalObject(utility))
        ClassRegistry::setGlobalObject(utility, DefaultHostUtility::create());
}

void setSessionProperties(const QString &propsString)
{
    SharedPropertyManager::setProperty(sessionPropertiesKey(), Variant(propsString));
}

QString sessionProperties()
{
    const Variant v
        = SharedPropertyManager::property(SharedPropertyManager::currentProcessId(), sessionPropertiesKey());
    // A value of another type, such as Empty, reads as no properties.
    return v.type() == VarType::String ? v.toString() : QString();
}

void setCurrentUserId(qint32 id)
{
    g_currentUserId.store(id);
}

qint32 currentUserId()
{
    return g_currentUserId.load();
}

QString sessionLanguage()
{
    // Pairs "Key=Value;"; the key matches without regard to letter case.
    const QStringList pairs = sessionProperties().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // With "User=7; language = chs;" the second pair matches and gives "chs", its letter case
        // kept. A pair without "=" (eq is -1) or without a key (eq is 0) is skipped, and an empty
        // value lets the search go on.
        if (eq > 0 && pair.left(eq).trimmed().compare(QLatin1String("Language"), Qt::CaseInsensitive) == 0) {
            QString value = pair.mid(eq + 1).trimmed();
            if (!value.isEmpty())
                return value;
        }
    }
    return LanguageInfo::currentLanguage();
}

QString translationsDirectory()
{
    return dataDirectory("ORDWEN_TRANSLATIONS", QStringLiteral("translations"));
}

QString helpDirectory()
{
    return dataDirectory("ORDWEN_HELP", QStringLiteral("help"));
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name.size() > 32)
        return false;
    // isLetterOrNumber() accepts letters of other scripts as well, so the limit of 128 is what
    // narrows it to ASCII; an accented letter fails.
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            return false;
    return true;
}

} // namespace Ordwen::HostEnv
