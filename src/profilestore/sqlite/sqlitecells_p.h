#pragma once

// How the cells of a table are kept in the store file: each value with its automation type code, in
// the column form that gives it back exactly, and checked when read. The server's counterpart is
// pg/pgcells_p.h.

#include "profilestore/common/cells_p.h"
#include "profilestore/sqlite/sqlitesession_p.h"

#include "platform/variant.h"

namespace Ordwen::HostEnv {

/// Binds a value's type code at `typeIndex` and the value at `valueIndex`; false (nothing bound) for a
/// type that cannot be stored.
bool bindCell(Stmt &s, int typeIndex, int valueIndex, const Variant &v);

/// Reads the value of a cell; a type code or value that the store does not write fails with NotAStore,
/// naming the table and field.
Variant readCell(const Stmt &s, int typeColumn, int valueColumn, const QString &path, const CellPlace &where);

} // namespace Ordwen::HostEnv
