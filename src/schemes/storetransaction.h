#pragma once

#include "platform/dispatchcall.h"
#include "settings/ordwen_global.h"

namespace Ordwen {

/// One unit of work against the host profile store.
///
/// Each scheme operation loads and saves whole sections several times over; without a unit around
/// them, a scheme another process saves in between is overwritten, and a failure between two table
/// writes leaves a scheme half old, half new. The guard creates a host profile object and calls its
/// `BeginTransaction` before the first read, so that writers of every process take their turns; the
/// profile objects the routines create meanwhile share the unit. When the host has a transaction of
/// its own open on the store (`BeginTransaction` answers that one is open), the guard calls
/// `JoinTransaction` instead: the unit nests inside the host's, and the host's commit or rollback
/// decides. `commit()` ends it with
/// `CommitTransaction`; a guard destroyed without a commit calls `RollbackTransaction`, ignoring any
/// failure of its own, so that the store is as it was before the operation.
///
/// A profile component without transactions (one a host puts in place of its own store that has no
/// `BeginTransaction` member) is used as it is, one load and save at a time.
class ORDWEN_EXPORT StoreTransaction
{
public:
    enum class Mode : quint8 { ReadWrite, ReadOnly };
    /// Failures pass on (the store cannot be reached, the unit cannot be opened). A read-only unit reads
    /// one snapshot of the store and does not hold up writers.
    explicit StoreTransaction(Mode mode = Mode::ReadWrite);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction &) = delete;
    StoreTransaction &operator=(const StoreTransaction &) = delete;

    /// Makes the unit's writes permanent; failures pass on and leave the unit to be rolled back.
    void commit();
    /// Whether this guard opened a unit that is still to be committed or rolled back.
    bool isOpen() const { return m_open; }

private:
    AutoObject m_profile;
    bool m_open = false;
};

} // namespace Ordwen
