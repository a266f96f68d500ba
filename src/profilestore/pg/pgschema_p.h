#pragma once

// The server store's schema. The file's counterpart is sqlite/sqlitefile_p.h.

#include "profilestore/pg/pgsession_p.h"

namespace Ordwen::HostEnv {

/// Creates the store's schema in the database, or brings an older one up to this version, with the
/// roles and policies of row-level security. Needs the rights to create schemas and roles; runs in one
/// transaction, serialised against other initialisations. Returns the version found before (0: none).
int initServerSchema(PgSession &s);
/// The schema version of the database: 0 when it holds no store; fails with NotAStore when the
/// database holds a schema of that name that is not a store.
int serverSchemaVersion(PgSession &s);

} // namespace Ordwen::HostEnv
