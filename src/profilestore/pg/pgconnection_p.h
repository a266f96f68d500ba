#pragma once

// The PostgreSQL server backend of the profile store: the connection behind the store interface. The
// file's counterpart is sqlite/sqliteconnection_p.h.

#include "profilestore/common/memory_p.h"
#include "profilestore/common/profilestore_p.h"
#include "profilestore/common/units_p.h"
#include "profilestore/pg/pgsession_p.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace Ordwen::HostEnv {

/// This process's connection to one server store. It remembers where each table it handed out came
/// from, so that saving it writes only what changed.
class PgStoreConnection final : public UnitConnection, public StoreMemory
{
public:
    /// Connects to the server at `location`; a database without the store's schema gets it when the role
    /// may create it.
    static std::shared_ptr<PgStoreConnection> open(const QString &location);
    ~PgStoreConnection() override;

    ComPtr<ProfileDictionary> loadSection(const SectionKey &key) override;
    void saveSection(const SectionKey &key, const ProfileDictionary &dictionary) override;

    void beginTransaction(const UserProfile *owner, bool readOnly = false) override;
    void joinTransaction(const UserProfile *owner, bool readOnly = false) override;
    void commitTransaction(const UserProfile *owner) override;
    void rollbackTransaction(const UserProfile *owner) noexcept override;

    PgSession &session() { return m_s; }
    /// Serialises the scheme operations of `userId` until the open transaction ends; a lock that times out
    /// leaves the transaction usable. The lock is sent with the next statement, whose call reports a
    /// failure to take it.
    void lockUser(qint64 userId);
    /// The user's write lock as the open transaction holds it (see TransactionUnits).
    bool holdsLock(qint64 userId) const;
    void noteLocked(qint64 userId);
    void forgetLock(qint64 userId);
    /// Reconnects when the connection was lost and no transaction was open on it; inside an open
    /// transaction a lost connection fails the transaction.
    void ensureConnected();
    /// After a failure: forgets the open transaction when the server no longer has it.
    void noteFailure(const PgError &e) noexcept;

private:
    explicit PgStoreConnection(const QString &location);
    void checkSchema();

    PgSession m_s;
};

/// How long a load or save on its own keeps trying after its connection was lost or it met a
/// serialisation failure or deadlock: as long as a lock is waited for, so that a server restart or a
/// dropped connection does not fail it.
constexpr qint64 kRetryForMs = 10000;

/// Runs `attempt` once; on its own (`lone`), an attempt that failed for a reason that may pass runs again
/// from its start on a new connection, at once and then after waits that grow to a second, until it
/// succeeds or kRetryForMs have passed since the first failure. A connection lost before the operation
/// starts (by an earlier one, say, whose commit was on its way when the server went down) is made
/// again in the same way.
template<class Attempt> void runRetried(PgStoreConnection &c, bool lone, Attempt &&attempt)
{
    QElapsedTimer failing;
    for (int tries = 0;; ++tries) {
        try {
            c.ensureConnected();
            attempt();
            return;
        } catch (const PgError &e) {
            c.noteFailure(e);
            if (!failing.isValid())
                failing.start();
            if (!lone || !e.transient() || failing.elapsed() >= kRetryForMs)
                throw;
        }
        if (tries > 0)
            QThread::msleep(std::min(50UL << std::min(tries, 5), 1000UL));
    }
}

} // namespace Ordwen::HostEnv
