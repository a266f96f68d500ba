#pragma once

// The SQLite wrappers of the profile store's file backend: the owner of a connection, the error type,
// prepared statements and the read and write scopes. The server's counterpart is pg/pgsession_p.h.

#include "profilestore/common/failures_p.h"

#include "platform/errorinfo.h"

#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <memory>

namespace Ordwen::HostEnv {

/// Closes a connection; `sqlite3_close_v2` also copes with statements still open.
struct SqliteCloser
{
    void operator()(sqlite3 *db) const noexcept { sqlite3_close_v2(db); }
};
/// The one owner of an SQLite connection.
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;

/// A store failure that came from SQLite: the automation error the caller sees, with SQLite's codes kept.
class SqliteError : public AutomationError
{
public:
    SqliteError(qint32 number, const QString &description, int extendedCode);
    /// The primary result code (SQLITE_BUSY, SQLITE_IOERR, ...).
    int primaryCode() const { return m_extended & 0xFF; }
    /// The extended result code (SQLITE_IOERR_WRITE, ...).
    int extendedCode() const { return m_extended; }

private:
    int m_extended;
};

/// Error of an SQLite result code about the store `path`; `what` is the past participle of what failed
/// ("read", "written", ...). `message` is SQLite's own text, or null.
[[noreturn]] void sqliteError(const QString &path, int rc, const QString &what, const char *message);

/// A connection's prepared statements, kept for its lifetime.
class StatementCache
{
public:
    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    /// The prepared statement of `sql` (a string literal: the cache is keyed by its address); null with
    /// the result code in `rc` when it cannot be prepared.
    sqlite3_stmt *get(sqlite3 *db, const char *sql, int *rc);
    void clear();

private:
    QHash<const char *, sqlite3_stmt *> m_statements;
};

/// What the wrappers need of a connection.
class SqliteSession
{
public:
    virtual ~SqliteSession() = default;
    virtual sqlite3 *db() const = 0;
    virtual sqlite3_stmt *statement(const char *sql) = 0;
    /// The store file, as error texts name it.
    virtual const QString &storePath() const = 0;
    /// Throws the store error of `rc`, with SQLite's message of the connection.
    [[noreturn]] void fail(int rc, const QString &what) const;
    /// Runs SQL, answering whether it succeeded; never throws.
    bool exec(const char *sql) noexcept;
};

/// A prepared statement of the connection's cache, reset and unbound when the scope ends.
class Stmt
{
public:
    Stmt(SqliteSession &c, const char *sql) : m_c(c), m_s(c.statement(sql)) { }
    ~Stmt()
    {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &bind(int i, qint64 v)
    {
        check(sqlite3_bind_int64(m_s, i, v));
        return *this;
    }
    Stmt &bind(int i, double v)
    {
        check(sqlite3_bind_double(m_s, i, v));
        return *this;
    }
    Stmt &bind(int i, const QString &v)
    {
        // SQLITE_TRANSIENT: the bytes are copied, so the text may go away before the step.
        check(sqlite3_bind_text16(m_s, i, v.utf16(), int(v.size() * 2), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt &bindBlob(int i, const void *data, int bytes)
    {
        check(sqlite3_bind_blob(m_s, i, data, bytes, SQLITE_TRANSIENT));
        return *this;
    }
    Stmt &bindNull(int i)
    {
        check(sqlite3_bind_null(m_s, i));
        return *this;
    }

    /// True while there is a row.
    bool step(const QString &what)
    {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        sqlite3_reset(m_s);
        m_c.fail(rc, what);
    }
    void run(const QString &what)
    {
        while (step(what)) { }
        sqlite3_reset(m_s);
    }

    int columnType(int i) const { return sqlite3_column_type(m_s, i); }
    qint64 int64(int i) const { return sqlite3_column_int64(m_s, i); }
    double real(int i) const { return sqlite3_column_double(m_s, i); }
    QString text(int i) const
    {
        const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(m_s, i));
        const int bytes = sqlite3_column_bytes16(m_s, i);
        return p ? QString::fromUtf16(p, bytes / 2) : QString();
    }
    /// A text cell as the store wrote it (UTF-8): decoded by Qt, which is faster than SQLite's own
    /// conversion to UTF-16 and its copy.
    QString textFromUtf8(int i) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_s, i));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_s, i)) : QString();
    }
    QByteArray blob(int i) const
    {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_s, i));
        const int bytes = sqlite3_column_bytes(m_s, i);
        return p ? QByteArray(p, bytes) : QByteArray();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            m_c.fail(rc, QStringLiteral("prepared"));
    }

    SqliteSession &m_c;
    sqlite3_stmt *m_s;
};

} // namespace Ordwen::HostEnv
