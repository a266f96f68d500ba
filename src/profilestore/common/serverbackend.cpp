#include "profilestore/common/serverbackend_p.h"

#include "profilestore/common/storeerrors.h"
#include "profilestore/common/storelocation.h"
#include "profilestore/common/texts_p.h"

#include "platform/errorinfo.h"
#include "platform/moduleloader.h"

namespace Ordwen::HostEnv {

ServerBackend &serverBackend()
{
    // A process without the module (a package installed without the server backend, libpq missing)
    // still works on store files; a server location gets an error that says what is missing and why.
    static ServerBackend *const backend = [] {
        constexpr const char *module = "libordwen_hostenv_pg.so";
        QString why;
        auto *entry = reinterpret_cast<OrdwenServerBackendEntry *>(
            findModuleSymbol(module, "ordwen_hostenv_server_backend", &why));
        if (!entry)
            throw AutomationError(StdError::Automation,
                storeText(
                    QT_TRANSLATE_NOOP("oru", "服务器上的用户配置存储需要模块 %1（PostgreSQL 后端），它无法载入：%2"))
                    .arg(QString::fromLatin1(module), why),
                storeErrorSource());
        return entry();
    }();
    return *backend;
}

bool isServerLocation(const QString &location)
{
    if (location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://")))
        return true;
    // A keyword string starts with a keyword and an equals sign; only libpq knows whether it knows every
    // keyword in it, so a file path never loads it.
    return startsLikeKeywordString(location) && serverBackend().isKeywordString(location);
}

QString serverDisplayName(const QString &location)
{
    return serverBackend().displayName(location);
}

} // namespace Ordwen::HostEnv
