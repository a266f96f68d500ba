#pragma once

// Administration of profile stores, files and servers alike: what the `ordwen-store` tool does.

#include "profilestore/common/profilestore_global.h"
#include "profilestore/common/profilestore_p.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Ordwen::HostEnv::StoreAdmin {

/// A workstation role of the server and the user id whose sections it may read and change.
struct RoleMapping
{
    QString role;
    qint64 userId = 0;
};

/// Creates the store's schema on the server at `location`, or brings an older one up to this version,
/// and maps each role to its user id (creating a login role that does not exist yet, and making it a
/// member of `ordwen_user`). Returns the schema version found before (0: none). Throws the store's
/// automation errors.
ORDWEN_PROFILESTORE_EXPORT int initServer(const QString &location, const QList<RoleMapping> &roles);

/// The sections of the store at `location` (a file or a server), of one user or of all, in order.
/// A file that does not exist is an error here, not a new store.
ORDWEN_PROFILESTORE_EXPORT QList<SectionKey> sections(const QString &location, std::optional<qint64> userId = {});

/// Copies the sections of one user, or of all, from one store to another (each a file or a server);
/// each section replaces the one of its key in `to`, in a save of its own. Returns how many were copied.
ORDWEN_PROFILESTORE_EXPORT int copySections(const QString &from, const QString &to, std::optional<qint64> userId = {});

/// What check() found.
struct CheckReport
{
    QString kind; ///< "file" or "server"
    int schemaVersion = 0;
    qint64 sections = 0, tables = 0, rows = 0, cells = 0;
    QStringList problems; ///< empty: every section reads back whole
};

/// Reads the store's version and counts and loads every section, as the component would.
ORDWEN_PROFILESTORE_EXPORT CheckReport check(const QString &location);

} // namespace Ordwen::HostEnv::StoreAdmin
