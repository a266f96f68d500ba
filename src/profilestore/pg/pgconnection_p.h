#pragma once

// The PostgreSQL server backend of the profile store: a libpq session with prepared statements and
// the store's errors, and the connection behind the store interface.

#include "profilestore/common/failures_p.h"
#include "profilestore/common/memory_p.h"
#include "profilestore/common/profilestore_p.h"
#include "profilestore/common/storelocation.h"
#include "profilestore/common/units_p.h"

#include "platform/errorinfo.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QThread>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace Ordwen::HostEnv {

/// isServerLocation() and serverDisplayName() as libpq reads a location.
bool libpqServerLocation(const QString &location);
QString libpqDisplayName(const QString &location);

/// The schema version this program lays down and reads.
inline constexpr int kServerSchemaVersion = 2;
/// The key of the store's advisory locks (the bytes "ORPL").
inline constexpr int kServerLockClass = 0x4F52504C;

/// A store failure that came from the server, with the server's SQLSTATE kept.
class PgError : public AutomationError
{
public:
    PgError(qint32 number, const QString &description, QByteArray sqlState, bool connectionLost);
    const QByteArray &sqlState() const { return m_sqlState; }
    /// The connection was lost: nothing of an open transaction remains on the server.
    bool connectionLost() const { return m_connectionLost; }
    /// A failure that the same work, run again from its start, may well not meet again: a lost
    /// connection, a serialisation failure or a deadlock.
    bool transient() const;

private:
    QByteArray m_sqlState;
    bool m_connectionLost;
};

struct PgResultDeleter
{
    void operator()(PGresult *r) const noexcept { PQclear(r); }
};

/// A result's rows in text form.
class PgResult
{
public:
    PgResult() = default;
    explicit PgResult(PGresult *r) : m_r(r) { }
    int rows() const { return m_r ? PQntuples(m_r.get()) : 0; }
    int columns() const { return m_r ? PQnfields(m_r.get()) : 0; }
    bool isNull(int row, int column) const { return PQgetisnull(m_r.get(), row, column) != 0; }
    QByteArray bytes(int row, int column) const
    {
        return QByteArray(PQgetvalue(m_r.get(), row, column), PQgetlength(m_r.get(), row, column));
    }
    QString text(int row, int column) const { return QString::fromUtf8(bytes(row, column)); }
    /// An integer column; `ok` false when it is not one.
    qint64 int64(int row, int column, bool *ok = nullptr) const { return bytes(row, column).toLongLong(ok); }

private:
    std::unique_ptr<PGresult, PgResultDeleter> m_r;
};

/// A bound parameter in text form; no value is SQL NULL.
using PgParam = std::optional<QByteArray>;
inline PgParam pgParam(qint64 v)
{
    return QByteArray::number(v);
}
inline PgParam pgParam(const QString &v)
{
    return v.toUtf8();
}
/// A bytea parameter in its hex form.
PgParam pgBytes(const QByteArray &v);
/// The bytes of a bytea column in its hex form; nullopt when it is not of that form.
std::optional<QByteArray> pgBytesFrom(const QByteArray &hex);
/// A one-dimensional array literal of `items`, every element quoted (NULL where there is no value).
QByteArray pgArray(const QList<PgParam> &items);

/// One libpq connection to the store's database. Every statement with values goes through exec() with
/// bound parameters; a statement used with parameters is prepared once per connection.
class PgSession
{
public:
    explicit PgSession(QString location);
    ~PgSession();
    PgSession(const PgSession &) = delete;
    PgSession &operator=(const PgSession &) = delete;

    /// Connects (again), within the connect timeout (5 s unless the location gives one).
    void connect();
    bool isConnected() const;
    void disconnect() noexcept;
    PGconn *conn() const { return m_conn; }

    /// Runs `sql` (a string literal: prepared statements are keyed by its address) with `params`.
    PgResult exec(const char *sql, std::initializer_list<PgParam> params, const QString &what);
    PgResult exec(const char *sql, const QList<PgParam> &params, const QString &what);
    /// Runs SQL without parameters (transaction control, schema), throwing on failure.
    PgResult run(const char *sql, const QString &what);
    /// Runs SQL without parameters, answering whether it succeeded; never throws.
    bool runQuietly(const char *sql) noexcept;

    const QString &location() const { return m_location; }
    const QString &displayName() const { return m_display; }
    /// Throws the store error of a failed result (or of the connection when there is none).
    [[noreturn]] void fail(PGresult *r, const QString &what) const;

private:
    QString m_location;
    QString m_display;
    PGconn *m_conn = nullptr;
    QHash<const char *, QByteArray> m_prepared;
};

/// The store error raised with `number` naming the server store.
[[noreturn]] void serverStoreError(qint32 number, const QString &description);

/// Creates the store's schema in the database, or brings an older one up to this version, with the
/// roles and policies of row-level security. Needs the rights to create schemas and roles; runs in one
/// transaction, serialised against other initialisations. Returns the version found before (0: none).
int initServerSchema(PgSession &s);
/// The schema version of the database: 0 when it holds no store; fails with NotAStore when the
/// database holds a schema of that name that is not a store.
int serverSchemaVersion(PgSession &s);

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
    /// leaves the transaction usable.
    void lockUser(qint64 userId);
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
/// succeeds or kRetryForMs have passed since the first failure. A server that is not there when the
/// operation starts is an error at once.
template<class Attempt> void runRetried(PgStoreConnection &c, bool lone, Attempt &&attempt)
{
    QElapsedTimer failing;
    for (int tries = 0;; ++tries) {
        if (tries == 0)
            c.ensureConnected();
        try {
            if (tries > 0)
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
