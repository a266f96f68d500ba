/*
 * Opens libraries by file name and looks up symbols in them. The internal helpers report failure
 * as a null result with a reason; loadModule and moduleSymbol turn that into a raised error, while
 * findModuleSymbol passes it on to its caller. Nothing here calls dlclose, so the addresses handed
 * out stay valid.
 */
#include "platform/moduleloader.h"

#include "platform/errorinfo.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace Ordwen {

namespace {

QString loaderReason()
{
    // dlerror forgets its message once read, so this must be called once per failure, right after
    // the call that failed.
    const char *why = dlerror();
    return why ? QString::fromLocal8Bit(why) : QString();
}

[[noreturn]] void moduleFailure(const char *fileName, const QString &why)
{
    raiseError(StdError::Automation,
        QStringLiteral("The library %1 cannot be loaded: %2").arg(QString::fromLocal8Bit(fileName), why),
        QStringLiteral("Ordwen"));
}

} // namespace

QString moduleFolder()
{
    Dl_info info {};
    // The address of this very function leads dladdr to the file that contains it. When that
    // fails, the empty result makes openModule skip both folders.
    if (dladdr(reinterpret_cast<void *>(&moduleFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return {};
}

namespace {

void *openModule(const char *fileName, QString *why)
{
    // RTLD_GLOBAL: a module is one more library of the process, as if the program had linked it.
    constexpr int flags = RTLD_NOW | RTLD_GLOBAL;
    const QString folder = moduleFolder();
    if (!folder.isEmpty()) {
        // The private folder of the modules that nothing links, then the library folder itself.
        for (const QString &place : {folder + QLatin1String("/ordwen/"), folder + QLatin1Char('/')}) {
            const QString path = place + QString::fromLocal8Bit(fileName);
            if (!QFileInfo::exists(path))
                continue;
            if (void *module = dlopen(QFile::encodeName(path).constData(), flags))
                return module;
            *why = loaderReason();
            // A file that exists but does not open ends the search, so its real reason, such as a
            // missing dependency, is not replaced by that of a later attempt.
            return nullptr;
        }
    }
    // A name without a slash makes dlopen use the loader's own search.
    if (void *module = dlopen(fileName, flags))
        return module;
    *why = loaderReason();
    return nullptr;
}

void *symbolOf(void *module, const char *symbol, QString *why)
{
    // Clears an older message, so that the reason read after a failed dlsym belongs to that
    // lookup.
    dlerror();
    if (void *address = dlsym(module, symbol))
        return address;
    *why = QStringLiteral("%1 is missing (%2)").arg(QString::fromLatin1(symbol), loaderReason());
    return nullptr;
}

} // namespace

void *loadModule(const char *fileName)
{
    QString why;
    if (void *module = openModule(fileName, &why))
        return module;
    moduleFailure(fileName, why);
}

void *moduleSymbol(void *module, const char *fileName, const char *symbol)
{
    QString why;
    if (void *address = symbolOf(module, symbol, &why))
        return address;
    moduleFailure(fileName, why);
}

void *findModuleSymbol(const char *fileName, const char *symbol, QString *why)
{
    void *module = openModule(fileName, why);
    return module ? symbolOf(module, symbol, why) : nullptr;
}

} // namespace Ordwen
