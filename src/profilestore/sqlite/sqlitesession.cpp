/*
 * Turns SQLite result codes into store exceptions and keeps prepared statements for reuse.
 * Failures reach sqliteError() directly or through SqliteSession::fail(), which adds the
 * connection's message; StatementCache::get() and exec() report failure to their caller instead of
 * throwing.
 */
#include "profilestore/common/texts_p.h"
#include "profilestore/sqlite/sqlitesession_p.h"

#include "profilestore/common/storeerrors.h"

namespace Ordwen::HostEnv {

SqliteError::SqliteError(qint32 number, const QString &description, int extendedCode)
    : AutomationError(number, description, storeErrorSource()), m_extended(extendedCode)
{
}

void sqliteError(const QString &path, int rc, const QString &whatFailed, const char *message)
{
    const QString what = storeVerb(whatFailed);
    const QString detail = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    // The low byte is the primary code, so extended codes share its case: SQLITE_BUSY_SNAPSHOT,
    // 517, gives 5, SQLITE_BUSY. The exception still carries the full code.
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw SqliteError(ProfileStoreError::Busy,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 被另一个进程锁定，无法%2（%3，代码 %4）"))
                .arg(nativePath(path), what, detail)
                .arg(rc),
            rc);
    case SQLITE_NOTADB:
        throw SqliteError(ProfileStoreError::NotAStore,
            storeText(QT_TRANSLATE_NOOP("oru", "%1 不是用户配置存储：它不是 SQLite 数据库")).arg(nativePath(path)), rc);
    case SQLITE_CORRUPT:
        throw SqliteError(ProfileStoreError::NotAStore,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏（%2）")).arg(nativePath(path), detail), rc);
    default:
        throw SqliteError(ProfileStoreError::Io,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 无法%2（%3）")).arg(nativePath(path), what, detail),
            rc);
    }
}

StatementCache::~StatementCache()
{
    clear();
}

// The database is not part of the key, so one cache must serve one connection only.
sqlite3_stmt *StatementCache::get(sqlite3 *db, const char *sql, int *rc)
{
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd()) {
        *rc = SQLITE_OK;
        return *it;
    }
    sqlite3_stmt *s = nullptr;
    *rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    // A failed statement is not cached, so the next call prepares it again.
    if (*rc != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    m_statements.insert(sql, s);
    return s;
}

// Pointers handed out by get() are invalid afterwards. Emptying the hash lets the destructor call
// this again without finalizing twice.
void StatementCache::clear()
{
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
}

// SQLite keeps only the latest error message, so call this before using the connection again.
void SqliteSession::fail(int rc, const QString &what) const
{
    sqliteError(storePath(), rc, what, db() ? sqlite3_errmsg(db()) : nullptr);
}

// Without an open connection the answer is false.
bool SqliteSession::exec(const char *sql) noexcept
{
    return db() && sqlite3_exec(db(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace Ordwen::HostEnv
