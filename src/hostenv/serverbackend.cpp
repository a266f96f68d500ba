#include "hostenv/serverbackend_p.h"

#include "hostenv/profilestorepglocation.h"

#include "platform/moduleloader.h"

namespace Ordwen::HostEnv {

ServerBackend &serverBackend()
{
    static ServerBackend *const backend
        = moduleFunction<OrdwenServerBackendEntry *>("libordwen_hostenv_pg.so", "ordwen_hostenv_server_backend")();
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
