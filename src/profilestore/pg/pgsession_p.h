#pragma once

// The libpq session of the server backend, with prepared statements and the store's errors. The
// file's counterpart is sqlite/sqlitesession_p.h.

#include "profilestore/common/failures_p.h"
#include "profilestore/common/storelocation.h"

#include "platform/errorinfo.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <libpq-fe.h>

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
    PGresult *get() const { return m_r.get(); }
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

    /// Runs `sql` (a string literal: prepared statements are keyed by its address) with `params`, in one
    /// round trip with whatever was deferred before it.
    PgResult exec(const char *sql, std::initializer_list<PgParam> params, const QString &what);
    PgResult exec(const char *sql, const QList<PgParam> &params, const QString &what);
    /// Runs SQL without parameters (transaction control, schema), throwing on failure; what was deferred
    /// is sent first.
    PgResult run(const char *sql, const QString &what);
    /// Runs SQL without parameters, answering whether it succeeded; never throws. What was deferred is
    /// sent first, and its failures are not reported.
    bool runQuietly(const char *sql) noexcept;

    /// Queues one statement (a string literal) whose result is not needed: it goes to the server with
    /// the next statement that waits for a result (exec(), run(), flush()), in the same round trip, in
    /// the order queued. A failure of it is thrown there, with its own `what`, and nothing queued after
    /// it runs; `recovery` (SQL without parameters), when given, is run quietly after a failure of this
    /// statement before that error is thrown.
    void defer(const char *sql, const QList<PgParam> &params, const QString &what, const char *recovery = nullptr);
    /// Sends what was deferred and waits for it, throwing the first failure.
    void flush();
    /// After a failure of what was deferred: whether the server said that a statement before the last
    /// one failed, so that the last did not run.
    bool stoppedBeforeTheLast() const { return m_stoppedBeforeTheLast; }
    /// Whether the server holds a transaction block open on this session (also a failed one).
    bool transactionOpen() const;

    const QString &location() const { return m_location; }
    const QString &displayName() const { return m_display; }
    /// Throws the store error of a failed result (or of the connection when there is none).
    [[noreturn]] void fail(PGresult *r, const QString &what) const;

private:
    struct Deferred
    {
        const char *sql;
        QList<PgParam> params;
        QString what;
        const char *recovery;
    };
    /// Sends the deferred statements as one pipeline and reads their results; answers the last one's.
    PgResult sendDeferred();
    [[noreturn]] void failBroken(const QString &what, bool beforeTheLast);

    QString m_location;
    QString m_display;
    PGconn *m_conn = nullptr;
    QHash<const char *, QByteArray> m_prepared;
    QList<Deferred> m_deferred;
    bool m_stoppedBeforeTheLast = false;
};

/// The store error raised with `number` naming the server store.
[[noreturn]] void serverStoreError(qint32 number, const QString &description);

} // namespace Ordwen::HostEnv
