#include "profilestore/common/profilestore_p.h"

#include "profilestore/common/serverbackend_p.h"
#include "profilestore/common/storelocation.h"
#include "profilestore/sqlite/sqliteconnection_p.h"

#include <QDir>
#include <QFileInfo>

namespace Ordwen::HostEnv {

namespace {

QHash<QString, std::shared_ptr<StoreConnection>> &connections()
{
    static QHash<QString, std::shared_ptr<StoreConnection>> all;
    return all;
}

void closeIdleExcept(const QString &keep)
{
    auto &all = connections();
    for (auto it = all.begin(); it != all.end();) {
        if (it.key() != keep && it->use_count() == 1 && !(*it)->inTransaction())
            it = all.erase(it);
        else
            ++it;
    }
}

} // namespace

QRecursiveMutex &storeMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

StoreConnection::~StoreConnection() = default;

void closeIdleStoreConnections()
{
    QMutexLocker lock(&storeMutex());
    closeIdleExcept(QString());
}

std::shared_ptr<StoreConnection> StoreConnection::forPath(const QString &location)
{
    auto &all = connections();
    // Every profile operation asks for its store again, nearly always under the same location: what
    // the location names is worked out once for it. A connection URI or keyword string names a
    // server; anything else is a file, found by its absolute name (a relative one is resolved anew each
    // time, as the working folder may change).
    static QString lastLocation;
    static QString lastAbsolute;
    static bool lastServer = false;
    if (location != lastLocation || lastLocation.isNull() || (!lastServer && !QDir::isAbsolutePath(location))) {
        lastServer = isServerLocation(location);
        lastAbsolute = lastServer ? location : QFileInfo(location).absoluteFilePath();
        lastLocation = location;
    }
    const bool server = lastServer;
    const QString absolute = lastAbsolute;
    // Close connections to other stores that nobody uses any more (tests and hosts switch files).
    closeIdleExcept(absolute);
    auto found = all.constFind(absolute);
    if (found != all.constEnd())
        return *found;
    std::shared_ptr<StoreConnection> c;
    if (server)
        c = serverBackend().open(absolute);
    else
        c = SqliteStoreConnection::open(absolute);
    all.insert(absolute, c);
    return c;
}

} // namespace Ordwen::HostEnv
