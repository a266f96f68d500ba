#pragma once

// Which store locations name a PostgreSQL server, and how such a location is shown.

#include "hostenv/hostenv_global.h"

#include <QString>

namespace Ordwen::HostEnv {

/// Whether a store location names a server: a connection URI (`postgresql://`, `postgres://`) or a
/// keyword string (`host=... dbname=...`) of keywords libpq knows. Anything else is a file path.
ORDWEN_HOSTENV_EXPORT bool isServerLocation(const QString &location);

/// The location as error texts and reports show it: its host, port, database, user, TLS mode and
/// service, never the password.
ORDWEN_HOSTENV_EXPORT QString serverDisplayName(const QString &location);

} // namespace Ordwen::HostEnv
