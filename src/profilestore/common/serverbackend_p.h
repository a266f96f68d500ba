#pragma once

// The PostgreSQL backend of the profile store lives in the library ordwen_hostenv_pg with libpq and its
// dependencies; serverBackend() loads it the first time a store location names a server.

#include "profilestore/admin/storeadmin.h"
#include "profilestore/common/profilestore_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ordwen::HostEnv {

class StoreConnection;

class ServerBackend
{
public:
    virtual ~ServerBackend() = default;
    /// A keyword string whose every keyword libpq knows.
    virtual bool isKeywordString(const QString &location) = 0;
    /// serverDisplayName() of a location.
    virtual QString displayName(const QString &location) = 0;
    /// The connection that StoreConnection::forPath() keeps for a server location.
    virtual std::shared_ptr<StoreConnection> open(const QString &location) = 0;
    /// StoreAdmin::initServer() on a server location.
    virtual int initServer(const QString &location, const QList<StoreAdmin::RoleMapping> &roles) = 0;
    /// The rows of a query on a server connection (connecting again first when it was lost), as text.
    virtual QList<QStringList> query(StoreConnection &server, const char *sql) = 0;
    /// The schema version of a server connection's database.
    virtual int schemaVersion(StoreConnection &server) = 0;
};

ServerBackend &serverBackend();

} // namespace Ordwen::HostEnv

/// The entry point of ordwen_hostenv_pg.
using OrdwenServerBackendEntry = Ordwen::HostEnv::ServerBackend *();
