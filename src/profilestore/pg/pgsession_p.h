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

} // namespace Ordwen::HostEnv
