#pragma once

// The store's errors as both backends raise them.

#include "platform/errorinfo.h"

#include <QString>

namespace Ordwen::HostEnv {

/// The automation error of the store with the store's error source.
[[noreturn]] void storeError(qint32 number, const QString &description);
/// While reading table `table` of the store named `store` (as error texts name it), the table model
/// refused what the store holds (two fields of one name, a text longer than its field) with `e`: the
/// store is damaged, not the caller's data, and the error says so. Callers let the store's own errors
/// (of UserProfile's source) pass as they are.
[[noreturn]] void tableUnreadable(const QString &store, const QString &table, const AutomationError &e);
/// Fails with NotAStore unless the table `table` of the store `store` holds as many rows as its
/// bookkeeping says.
void checkRowCount(const QString &store, const QString &table, qint64 expected, qint64 found);
/// The path as error texts show it.
QString nativePath(const QString &path);

} // namespace Ordwen::HostEnv
