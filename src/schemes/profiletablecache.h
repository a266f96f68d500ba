#pragma once

#include "ordwen_global.h"
#include "platform/recordsetfields.h"
#include "platform/unknown.h"

#include <QString>

namespace Ordwen {

/// ProgIDs of the host's profile store and of its keyed collection of tables.
inline QString userProfileProgId()
{
    return QStringLiteral("TavBase.UserProfile");
}
inline QString profileDictionaryProgId()
{
    return QStringLiteral("TavBase.ProfileDictionary");
}

/// The key under which a section's table is cached: application key, "_", section.
ORDWEN_EXPORT QString profileTableKey(const QString &appKey, const QString &section);

/// A section's table. With `throughCache` the section's tables are loaded as one table (see
/// LoadProfileTable) with `filterOrKey` as its filter; without, the single table stored under the key
/// `filterOrKey` is returned as it is, neither merged, cached nor filtered.
/// Reports nothing: any failure gives null (or the table already obtained).
ORDWEN_EXPORT ComPtr<IDispatch> GetProfileTable(
    QString appKey, QString section, QString filterOrKey, bool throughCache);

/// Loads a section into a new cache: null when it has no table; its one table itself; or, for several,
/// a new client-side table holding the rows of all of them, the first table's rows first. The table
/// returned is the one the cache holds, positioned on its first row, with `filter` set.
/// Failures pass on, leaving the cache empty.
ORDWEN_EXPORT ComPtr<IDispatch> LoadProfileTable(const QString &appKey, const QString &section, const QString &filter);

/// A new, closed client-side recordset with the fields of `source` (numeric fields become currency).
ORDWEN_EXPORT ComPtr<IDispatch> CloneRecordset(const ComPtr<IDispatch> &source);

/// Stores `table` under `tableKey` in the section and saves the section. Failures pass on.
ORDWEN_EXPORT void SaveProfileTable(
    const QString &appKey, const QString &section, const QString &tableKey, const ComPtr<IDispatch> &table);

/// Stores `table` under `tableKey` as the only table of the section and saves the section. For a table
/// that GetProfileTable merged from several stored tables: the others are removed, so that their rows,
/// now in `table`, are neither kept twice nor merged again on the next load. Failures pass on.
ORDWEN_EXPORT void SaveMergedProfileTable(
    const QString &appKey, const QString &section, const QString &tableKey, const ComPtr<IDispatch> &table);

/// Deletes from a section: every table for an empty `filter`, the table of that key when `filter`
/// names one, otherwise the rows that pass `filter` (its texts compared as `comparison` says) in every
/// table (an entry that holds Nothing is left as it is). Reports nothing; a failure leaves the store
/// as it was.
ORDWEN_EXPORT void DeleteProfileRows(const QString &appKey, const QString &section, const QString &filter,
    TextComparison comparison = TextComparison::IgnoreCase);
/// DeleteProfileRows for callers that tell the user the outcome: failures pass on.
ORDWEN_EXPORT void removeProfileRows(const QString &appKey, const QString &section, const QString &filter,
    TextComparison comparison = TextComparison::IgnoreCase);

/// Drops cached tables: the whole cache for an empty `appKey`; the table of the section; or, for an
/// empty section, the table of every key that starts with `appKey` (letter case counts; the keys stay).
ORDWEN_EXPORT void InvalidateProfileCache(const QString &appKey, const QString &section);

/// The module's cache of loaded tables (a ProfileDictionary), or null before the first load and after
/// a full invalidation.
ORDWEN_EXPORT ComPtr<IDispatch> profileTableCache();

} // namespace Ordwen
