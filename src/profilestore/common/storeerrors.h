#pragma once

// The profile store's error numbers and the source its errors carry.

#include <QString>
#include <QtGlobal>

namespace Ordwen::HostEnv {

/// Error numbers of the profile store. Every such error has the source "TavBase.UserProfile" and a
/// description that names the store file (where one is involved) and the problem.
namespace ProfileStoreError {
/// The file exists but is not a profile store: not an SQLite database, another program's database, or a
/// store whose bookkeeping is damaged. The file is left untouched.
inline constexpr qint32 NotAStore = 31001;
/// The file is a profile store of a newer schema version than this program reads. Left untouched.
inline constexpr qint32 NewerVersion = 31002;
/// Another process held the store locked for longer than the busy timeout.
inline constexpr qint32 Busy = 31003;
/// The store could not be created, opened, read or written (permissions, disk full, I/O error).
inline constexpr qint32 Io = 31004;
/// Save of a section that this object has not loaded under that application key and section.
inline constexpr qint32 NotLoaded = 31005;
/// A transaction call out of turn: a nested BeginTransaction, or Commit/Rollback without one.
inline constexpr qint32 Transaction = 31006;
/// The dictionary holds something that cannot be stored (an item that is not a table, a value that is
/// not a number, text, Boolean or Null).
inline constexpr qint32 BadItem = 31007;
/// The host's current user could not be read from "TavBase.ClientBase".
inline constexpr qint32 NoUser = 31008;
} // namespace ProfileStoreError

/// The source of every error of the profile store: the ProgID of the host's user-profile store.
inline QString storeErrorSource()
{
    return QStringLiteral("TavBase.UserProfile");
}

} // namespace Ordwen::HostEnv
