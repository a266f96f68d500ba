#pragma once

// How the server backend keeps the cells of a table exactly, and which names it can store. The file's
// counterpart is sqlite/sqlitecells_p.h.

#include "profilestore/common/cells_p.h"
#include "profilestore/pg/pgsession_p.h"

#include "platform/variant.h"

namespace Ordwen::HostEnv {

// A cell is its automation type code and one of four value columns: int_value (integers, Boolean,
// Currency × 10000), real_value (Single widened exactly, Double, infinities included), text_value
// (UTF-8) or bytes_value for what those cannot keep exactly: NaN and -0 as their IEEE bits, and texts
// that are not valid UTF-8 or hold a NUL character (which a server text cannot) as UTF-16 code units,
// all little-endian.
struct Cell
{
    qint64 type = 0;
    PgParam intValue, realValue, textValue, bytesValue;
};

/// Whether a text cannot reach the server as text unchanged (a lone surrogate, a NUL character).
bool needsCodeUnits(const QString &text);
/// The cell of a value; false for a value the store cannot keep.
bool encodeCell(const Variant &v, Cell *out);
/// Reads the cell at `column` (its type code) and the four value columns after it; a type code or value
/// that the store does not write fails with NotAStore, naming the table and field.
Variant decodeCell(const PgResult &r, int row, int column, const QString &store, const CellPlace &where);

/// Names are compared by the server and bound as text: a lone surrogate or a NUL character could not
/// reach it unchanged, so such a name is refused before anything is written.
void checkName(const QString &name, const QString &section, const QString &store);

} // namespace Ordwen::HostEnv
