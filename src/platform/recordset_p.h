#pragma once

// What a store needs of a table beyond the public table model: each loaded row carries the store's own
// key, and the table tracks what changed since it was loaded, so that a save writes only that. Only the
// profile store (and tests of it) include this header.

#include "recordset.h"

namespace Ordwen::RecordsetStorage {

/// One row as the store sees it.
struct StoredRow
{
    qint64 storeKey = 0; ///< 0: added since the table was loaded
    bool dirty = false; ///< a value was assigned since loading (always true for added rows)
    QList<Variant> values;
    /// Bit i: field i took a different value since loading (every bit for fields past the 64th), so
    /// that a store rewrites only those.
    quint64 changedFields = 0;
};

/// What the table holds of the store's keys: the number and checksum (a sum of mixStoreKey) of the keys
/// of its loaded rows, deleted ones included until acceptChanges(); and whether the loaded rows came in
/// rising key order, before any added row.
struct StoreKeySummary
{
    qint64 count = 0;
    quint64 checksum = 0;
    bool ordered = true;
};

/// A number that names this table object for the life of the process: unlike its address, it is never
/// given to another table, so a store can key what it remembers about a table by it. A clone is another
/// table with a token of its own.
ORDWEN_PLATFORM_EXPORT quint64 token(const Recordset &table);

/// Every row in table order, a pending new row last as if it had been taken in.
ORDWEN_PLATFORM_EXPORT QList<StoredRow> allRows(const Recordset &table);

/// Appends a row loaded from the store under `storeKey` (never 0) to an open table; values are coerced
/// to the field types like assignments. A key of 0 appends an added row, as Recordset::appendRow does.
ORDWEN_PLATFORM_EXPORT void appendRow(Recordset &table, const QList<Variant> &values, qint64 storeKey);

/// Keys of loaded rows deleted since loading (or since the last acceptChanges()).
ORDWEN_PLATFORM_EXPORT QList<qint64> deletedStoreKeys(const Recordset &table);

/// Marks every row clean; `newKeys` gives, in table order, the keys of the rows that had key 0 (a
/// pending new row is taken in first).
ORDWEN_PLATFORM_EXPORT void acceptChanges(Recordset &table, const QList<qint64> &newKeys);

/// The rows whose values were assigned or that were added since loading (or since the last
/// acceptChanges()), in table order, a pending new row last; deleted rows are not among them. Costs what
/// changed, not the size of the table.
ORDWEN_PLATFORM_EXPORT QList<StoredRow> changedRows(const Recordset &table);

ORDWEN_PLATFORM_EXPORT StoreKeySummary storeKeySummary(const Recordset &table);

/// `value` as a field of `def` holds it once assigned or loaded (Null and Empty become Null). Fails as an
/// assignment would.
ORDWEN_PLATFORM_EXPORT Variant coercedValue(const FieldDef &def, const Variant &value);

/// Whether the field compares its values as texts in filters (every value it holds is a text or Null).
ORDWEN_PLATFORM_EXPORT bool isTextField(const FieldDef &def);

/// The term a store key adds to the checksum.
ORDWEN_PLATFORM_EXPORT quint64 mixStoreKey(qint64 key);

} // namespace Ordwen::RecordsetStorage

// Rows move by memcpy when the row list grows.
Q_DECLARE_TYPEINFO(Ordwen::RecordsetStorage::StoredRow, Q_RELOCATABLE_TYPE);
