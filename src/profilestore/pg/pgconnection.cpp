#include "profilestore/common/texts_p.h"
#include "profilestore/pg/pgconnection_p.h"
#include "profilestore/pg/pgschema_p.h"

#include "profilestore/common/storeerrors.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace Ordwen::HostEnv {

PgStoreConnection::PgStoreConnection(const QString &location)
    : UnitConnection(libpqDisplayName(location)), m_s(location)
{
}

PgStoreConnection::~PgStoreConnection() = default;

std::shared_ptr<PgStoreConnection> PgStoreConnection::open(const QString &location)
{
    std::shared_ptr<PgStoreConnection> c(new PgStoreConnection(location));
    c->m_s.connect();
    c->checkSchema();
    return c;
}

void PgStoreConnection::checkSchema()
{
    int version = serverSchemaVersion(m_s);
    if (version < kServerSchemaVersion) {
        // As a missing file becomes a store, a database without the store gets one, where the role may
        // create it; a store of an older version is brought up to this one.
        try {
            initServerSchema(m_s);
        } catch (const PgError &e) {
            if (e.sqlState() != "42501")
                throw;
            serverStoreError(ProfileStoreError::Io,
                storeText(
                    QT_TRANSLATE_NOOP("oru",
                        "数据库 %1 中还没有版本 %2 的用户配置存储，而此角色无权创建它；请先运行 ordwen-store init"))
                    .arg(m_s.displayName())
                    .arg(kServerSchemaVersion));
        }
        version = serverSchemaVersion(m_s);
    }
    if (version > kServerSchemaVersion)
        serverStoreError(ProfileStoreError::NewerVersion,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 的结构版本为 %2；本程序只能读取 %3 及以下的版本"))
                .arg(m_s.displayName())
                .arg(version)
                .arg(kServerSchemaVersion));
}

void PgStoreConnection::ensureConnected()
{
    if (m_s.isConnected())
        return;
    if (!m_units.isEmpty()) {
        m_units.clear();
        serverStoreError(ProfileStoreError::Io,
            storeText(
                QT_TRANSLATE_NOOP("oru", "与用户配置存储 %1 的连接已断开，打开的事务已经失去，其中的写入都没有保存"))
                .arg(m_s.displayName()));
    }
    m_s.connect();
}

void PgStoreConnection::noteFailure(const PgError &e) noexcept
{
    if (e.connectionLost())
        m_units.clear();
}

void PgStoreConnection::lockUser(qint64 userId)
{
    // Held until the transaction ends, or until the unit it was taken in rolls back: taken once.
    if (m_units.holdsLock(userId))
        return;
    // Inside the host's transaction, a lock that times out must not abort the transaction: the host
    // sees the lock's own error (31003) and may go on or roll back. Sent with the statement that follows.
    const QString what = QStringLiteral("locked for writing");
    m_s.defer("SAVEPOINT profile_lock", {}, what);
    m_s.defer("SELECT pg_advisory_xact_lock($1, hashint8($2::bigint))",
        {pgParam(qint64(kServerLockClass)), pgParam(userId)}, what,
        "ROLLBACK TO SAVEPOINT profile_lock; RELEASE SAVEPOINT profile_lock");
    m_s.defer("RELEASE SAVEPOINT profile_lock", {}, what);
    m_units.noteLocked(userId);
}

void PgStoreConnection::noteLocked(qint64 userId)
{
    m_units.noteLocked(userId);
}

void PgStoreConnection::forgetLock(qint64 userId)
{
    m_units.forgetLock(userId);
}

bool PgStoreConnection::holdsLock(qint64 userId) const
{
    return m_units.holdsLock(userId);
}

void PgStoreConnection::beginTransaction(const UserProfile *owner, bool readOnly)
{
    m_units.checkCanBegin(path());
    ensureConnected();
    // A reader reads one snapshot and never waits for writers; a writer's scheme operations take the
    // lock of their user as they come.
    // Sent with the transaction's first statement.
    m_s.defer(readOnly ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN ISOLATION LEVEL READ COMMITTED", {},
        readOnly ? QStringLiteral("read") : QStringLiteral("written"));
    m_units.push(owner, readOnly);
}

void PgStoreConnection::joinTransaction(const UserProfile *owner, bool readOnly)
{
    if (m_units.isEmpty()) {
        beginTransaction(owner, readOnly);
        return;
    }
    m_units.checkCanJoin(owner, readOnly, path());
    ensureConnected();
    try {
        m_s.run("SAVEPOINT profile_unit", QStringLiteral("read"));
    } catch (const PgError &e) {
        noteFailure(e);
        throw;
    }
    m_units.push(owner, readOnly);
}

void PgStoreConnection::commitTransaction(const UserProfile *owner)
{
    if (!ownsTransaction(owner))
        return;
    m_units.checkCanCommit(owner, path());
    ensureConnected();
    try {
        if (m_units.size() > 1) {
            m_s.run("RELEASE SAVEPOINT profile_unit", QStringLiteral("written"));
            m_units.popCommitted();
            return;
        }
        // A failed COMMIT ends the transaction on the server as well: nothing of it was stored.
        m_units.clear();
        m_s.run("COMMIT", QStringLiteral("written"));
    } catch (const PgError &e) {
        noteFailure(e);
        throw;
    }
}

void PgStoreConnection::rollbackTransaction(const UserProfile *owner) noexcept
{
    if (!ownsTransaction(owner))
        return;
    while (!m_units.isEmpty()) {
        const TransactionUnits::Unit unit = m_units.pop();
        if (!m_s.isConnected()) {
            m_units.clear(); // the server gave the transaction up with the connection
            return;
        }
        if (m_units.isEmpty()) {
            m_s.runQuietly("ROLLBACK");
        } else {
            m_s.runQuietly("ROLLBACK TO SAVEPOINT profile_unit");
            m_s.runQuietly("RELEASE SAVEPOINT profile_unit");
        }
        if (unit.owner == owner)
            return;
    }
}

} // namespace Ordwen::HostEnv
