#include "profilestore/common/texts_p.h"
#include "profilestore/sqlite/sqliteconnection_p.h"

#include "profilestore/common/storeerrors.h"
#include "profilestore/sqlite/sqlitefile_p.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>

namespace Ordwen::HostEnv {

namespace {

// Writers of the processes take turns at the write lock through a lock of their own, an open file
// description lock on one byte of the store file that SQLite never uses (past its own lock bytes at
// 1 GiB). Waiting at SQLite's lock instead starved writers under load: SQLite's timeout handler backs
// off to 100 ms between tries, so a process that had waited long only looked now and then while
// newcomers took every lock as it was given back; and every try opens a read transaction for a moment,
// so a crowd of waiters keeps the checkpoint from resetting the log, which makes every commit slower.
// Waiting here touches neither: each waiter tries the turn after a short random pause (0.1 to 1 ms),
// however long it has waited, so each has the same chance each time the turn is handed on.
constexpr off_t kWriterTurnByte = 0x40000800;

bool tryTurn(int fd, short type)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kWriterTurnByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

/// A file-size limit (`ulimit -f`) kills the process with SIGXFSZ on the write that passes it, before
/// anyone can say why. Ignored, the write fails with EFBIG instead, and the save reports an I/O error
/// (31004) with the store as it was. A host that handles the signal itself keeps its handler.
void ignoreFileSizeSignal()
{
    struct sigaction current
    {
    };
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO)
        && current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Scopes

WriteScope::WriteScope(SqliteStoreConnection &c) : m_c(c), m_nested(c.inTransaction())
{
    if (c.transactionIsReadOnly())
        storeError(ProfileStoreError::Transaction,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 上的只读事务不能保存")).arg(nativePath(c.path())));
    if (m_nested)
        c.markTransactionWritten();
    if (!m_nested) {
        c.followPath();
        c.takeWriterTurn();
    }
    const char *sql = m_nested ? "SAVEPOINT profile_save" : "BEGIN IMMEDIATE";
    if (!m_nested)
        c.newTransaction();
    const int rc = c.execCached(sql);
    if (rc != SQLITE_OK) {
        c.endWriterTurn();
        c.fail(rc, QStringLiteral("locked for writing"));
    }
    if (!m_nested) {
        try {
            c.noticeOutsideChanges();
        } catch (...) {
            c.execCached("ROLLBACK");
            c.ownTransactionRolledBack();
            c.endWriterTurn();
            throw;
        }
    }
}

WriteScope::~WriteScope()
{
    if (m_done)
        return;
    if (m_nested) {
        if (sqlite3_get_autocommit(m_c.db())) {
            // SQLite gave the whole transaction up after a hard error.
            m_c.noteTransactionLost();
            return;
        }
        m_c.exec("ROLLBACK TO profile_save");
        m_c.exec("RELEASE profile_save");
        m_c.rolledBack();
    } else {
        if (!sqlite3_get_autocommit(m_c.db()))
            m_c.execCached("ROLLBACK");
        m_c.ownTransactionRolledBack();
        m_c.endWriterTurn();
    }
    m_c.rolledBack();
}

void WriteScope::commit()
{
    const int rc = m_nested ? m_c.execCached("RELEASE profile_save") : m_c.commitOwnTransaction();
    if (rc != SQLITE_OK)
        m_c.fail(rc, QStringLiteral("written"));
    m_done = true;
    if (!m_nested)
        m_c.endWriterTurn();
}

ReadScope::ReadScope(SqliteStoreConnection &c) : m_c(c), m_own(!c.inTransaction())
{
    if (m_own) {
        c.followPath();
        c.newTransaction();
        const int rc = c.execCached("BEGIN");
        if (rc != SQLITE_OK)
            c.fail(rc, QStringLiteral("read"));
        try {
            c.noticeOutsideChanges();
        } catch (...) {
            c.execCached("COMMIT");
            throw;
        }
    }
}

ReadScope::~ReadScope()
{
    if (m_own && !sqlite3_get_autocommit(m_c.db()))
        m_c.execCached("COMMIT");
}

// ---------------------------------------------------------------------------------------------------
// Connection

SqliteStoreConnection::SqliteStoreConnection(QString path) : UnitConnection(std::move(path)) { }

SqliteStoreConnection::~SqliteStoreConnection()
{
    // Statements go before the connection they belong to, the connection before the descriptor.
    m_statements.clear();
    m_db.reset();
    if (m_turnFd >= 0)
        ::close(m_turnFd);
}

std::shared_ptr<SqliteStoreConnection> SqliteStoreConnection::open(const QString &path)
{
    std::shared_ptr<SqliteStoreConnection> c(new SqliteStoreConnection(path));
    c->openFile();
    return c;
}

void SqliteStoreConnection::openFile()
{
    m_openState = OpenState::Opening;
    try {
        openFileChecked();
    } catch (...) {
        m_openState = OpenState::Closed; // the next transaction tries again
        throw;
    }
    m_openState = OpenState::Open;
}

void SqliteStoreConnection::openFileChecked()
{
    // A connection opened again (the path names another file now) starts as a new one.
    m_statements.clear();
    m_db.reset();
    if (m_turnFd >= 0)
        ::close(m_turnFd);
    m_turnFd = -1;
    m_openDevice = 0;
    m_openInode = 0;
    m_hasTurn = false;
    m_integrityChecked = false;
    m_contentChecked = false;
    m_textIndexKnown = false;
    m_seen = SeenFile();
    forgetRemembered();
    ignoreFileSizeSignal();
    const QByteArray native = QFile::encodeName(path());
    if (!QFileInfo::exists(path()))
        createStoreFile(path());
    // The schema is checked once per file and process; the pages are checked before the connection
    // first reads a whole section of the file or writes to it (requireIntegrity()), and every section
    // before it first writes (prepareForWriting()).
    // The files checked are told apart by their identity, so that a file moved into the place of one
    // checked before is checked too.
    static QSet<QString> checked;
    checkFileHeader(path());
    struct stat named
    {
    };
    const QString identity = ::stat(native.constData(), &named) == 0
        ? QStringLiteral("%1:%2:%3").arg(path()).arg(quint64(named.st_dev)).arg(quint64(named.st_ino))
        : path();
    const bool thorough = !checked.contains(identity);

    sqlite3 *raw = nullptr;
    int rc = sqlite3_open_v2(native.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    m_db.reset(raw);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("opened"));
    configureDefensively(db());
    sqlite3_extended_result_codes(db(), 1);
    sqlite3_busy_timeout(db(), kStoreBusyTimeoutMs);
    m_nativePath = native;
    // Kept open as long as the connection: closing any descriptor of the file would drop the locks
    // SQLite holds on it in this process.
    m_turnFd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (m_turnFd < 0)
        m_turnFd = ::open(native.constData(), O_RDONLY | O_CLOEXEC); // still the file's identity
    struct stat opened
    {
    };
    if (m_turnFd >= 0 && ::fstat(m_turnFd, &opened) == 0) {
        m_openDevice = quint64(opened.st_dev);
        m_openInode = quint64(opened.st_ino);
    }

    FileFacts facts = readFacts(db(), path());
    bool laidDown = false;
    if (facts.isEmpty()) {
        // A new (or empty) file: lay the schema down in one transaction, checking again under the lock
        // in case another process was doing the same.
        WriteScope init(*this);
        facts = readFacts(db(), path());
        if (facts.isEmpty()) {
            createSchema(db(), path());
            init.commit();
            laidDown = true;
            facts = readFacts(db(), path());
        }
    }
    checkFacts(facts, path(), false);
    if (!laidDown)
        checkOpenedFile(db(), path(), thorough);
    checked.insert(identity);

    // A saved scheme is a user's work: WAL with full syncs, so a crash leaves each save whole or absent.
    // Switching the journal mode can meet another process that is switching it or recovering the log;
    // SQLite answers that at once instead of waiting, so wait here, as long as the busy timeout.
    QElapsedTimer waited;
    waited.start();
    while (!exec("PRAGMA journal_mode = WAL")) {
        const int code = sqlite3_errcode(db());
        if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || waited.elapsed() > kStoreBusyTimeoutMs)
            fail(code, QStringLiteral("opened"));
        QThread::msleep(5);
    }
    if (!exec("PRAGMA synchronous = FULL") || !exec("PRAGMA foreign_keys = ON"))
        fail(sqlite3_errcode(db()), QStringLiteral("opened"));
}

void SqliteStoreConnection::requireIntegrity()
{
    if (m_integrityChecked)
        return;
    checkFileIntegrity(db(), path());
    m_integrityChecked = true;
}

void SqliteStoreConnection::prepareForWriting()
{
    ++m_ownWrites; // what lookups remember no longer holds
    requireIntegrity();
    if (!m_contentChecked) {
        // Refused, the write is rolled back with the file as it was, and the next write checks again.
        checkEverySection();
        m_contentChecked = true;
    }
    // A store made before the index of text cells gets it with its first save. Added inside the save's
    // transaction: a rollback takes it away again, and the next write looks once more (rolledBack()).
    if (!m_textIndexKnown) {
        addTextCellIndex(db(), path());
        m_textIndexKnown = true;
    }
}

int SqliteStoreConnection::execCached(const char *sql) noexcept
{
    if (!db())
        return SQLITE_MISUSE;
    int rc = SQLITE_OK;
    sqlite3_stmt *s = m_statements.get(db(), sql, &rc);
    if (!s)
        return rc;
    rc = sqlite3_step(s);
    // A failed step leaves its code and message on the connection, where the caller's report reads them.
    sqlite3_reset(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

sqlite3_stmt *SqliteStoreConnection::statement(const char *sql)
{
    int rc = SQLITE_OK;
    sqlite3_stmt *s = m_statements.get(db(), sql, &rc);
    if (!s)
        fail(rc, QStringLiteral("read"));
    return s;
}

ComPtr<Recordset> SqliteStoreConnection::emptyTable(qint64 tableId, qint64 version) const
{
    const auto it = m_emptyTables.constFind(tableId);
    return it != m_emptyTables.constEnd() && it->version == version ? it->table : ComPtr<Recordset>();
}

void SqliteStoreConnection::rememberEmptyTable(qint64 tableId, qint64 version, const ComPtr<Recordset> &table)
{
    if (m_emptyTables.size() >= 256)
        m_emptyTables.clear();
    m_emptyTables.insert(tableId, EmptyTable {version, table});
}

const SqliteStoreConnection::LookupResult *SqliteStoreConnection::lookupResult(
    qint64 tableId, qsizetype field, const QString &text, qint64 version) const
{
    const auto it = m_lookups.constFind(LookupKey {tableId, field, text});
    return it != m_lookups.constEnd() && it->version == version ? &*it : nullptr;
}

void SqliteStoreConnection::rememberLookup(
    qint64 tableId, qsizetype field, const QString &text, const LookupResult &result)
{
    const qsizetype values = result.values.size() + (result.rows ? result.rows->rowCountAll() : 0);
    // Bounded: a few thousand answers, or the values of a few large columns.
    if (m_lookups.size() >= 4096 || m_lookupValues + values > (qsizetype(1) << 20)) {
        m_lookups.clear();
        m_lookupValues = 0;
    }
    m_lookups.insert(LookupKey {tableId, field, text}, result);
    m_lookupValues += values;
}

const SectionLookup *SqliteStoreConnection::askedBefore(const AskedLookup &asked, qint64 dataVersion) const
{
    const auto it = m_asked.constFind(asked);
    return it != m_asked.constEnd() && it->dataVersion == dataVersion && it->ownWrites == m_ownWrites ? &it->answer
                                                                                                      : nullptr;
}

void SqliteStoreConnection::rememberAsked(const AskedLookup &asked, qint64 dataVersion, const SectionLookup &answer)
{
    const qsizetype values = answer.values.size() + (answer.rows ? answer.rows->rowCountAll() : 0);
    // Bounded like the answers by table: a few thousand, or the values of a few large columns.
    if (m_asked.size() >= 4096 || m_askedValues + values > (qsizetype(1) << 20)) {
        m_asked.clear();
        m_askedValues = 0;
    }
    m_asked.insert(asked, AskedAnswer {dataVersion, m_ownWrites, answer});
    m_askedValues += values;
}

qint64 SqliteStoreConnection::dataVersion()
{
    // One snapshot per transaction: asked once in it.
    if (m_dataVersionOf == m_transactionSerial)
        return m_dataVersion;
    Stmt s(*this, "PRAGMA data_version");
    m_dataVersion = s.step(QStringLiteral("read")) ? s.int64(0) : 0;
    m_dataVersionOf = m_transactionSerial;
    return m_dataVersion;
}

void SqliteStoreConnection::forgetRemembered()
{
    ++m_ownWrites;
    m_asked.clear();
    m_askedValues = 0;
    m_lookups.clear();
    m_lookupValues = 0;
    m_emptyTables.clear();
    forgetSectionsAndOrigins();
}

void SqliteStoreConnection::takeWriterTurn()
{
    if (m_hasTurn || m_turnFd < 0)
        return;
    QElapsedTimer waited;
    waited.start();
    thread_local std::minstd_rand random(std::random_device {}());
    while (!tryTurn(m_turnFd, F_WRLCK)) {
        if (errno != EAGAIN && errno != EACCES)
            return; // no such locks here: SQLite's own waiting decides
        if (waited.elapsed() >= kStoreBusyTimeoutMs)
            sqliteError(path(), SQLITE_BUSY, QStringLiteral("locked for writing"), "other writers kept their turn");
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 2000));
    }
    m_hasTurn = true;
}

void SqliteStoreConnection::endWriterTurn() noexcept
{
    if (!m_hasTurn || !sqlite3_get_autocommit(db()))
        return;
    tryTurn(m_turnFd, F_UNLCK);
    m_hasTurn = false;
}

void SqliteStoreConnection::noteTransactionLost()
{
    ownTransactionRolledBack();
    rolledBack();
    m_units.clear();
    forgetRemembered();
    endWriterTurn();
}

// ---------------------------------------------------------------------------------------------------
// Transactions

void SqliteStoreConnection::markTransactionWritten()
{
    m_units.markWritten();
}

void SqliteStoreConnection::beginTransaction(const UserProfile *owner, bool readOnly)
{
    m_units.checkCanBegin(nativePath(path()));
    // A reader needs one snapshot, not the write lock: with the log journal it neither waits for a
    // writer nor holds one up. Its snapshot is taken at its first read.
    followPath();
    if (!readOnly)
        takeWriterTurn();
    newTransaction();
    const int rc = execCached(readOnly ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        endWriterTurn();
        fail(rc, readOnly ? QStringLiteral("read") : QStringLiteral("locked for writing"));
    }
    try {
        noticeOutsideChanges();
    } catch (...) {
        execCached("ROLLBACK");
        endWriterTurn();
        throw;
    }
    m_units.push(owner, readOnly);
}

void SqliteStoreConnection::joinTransaction(const UserProfile *owner, bool readOnly)
{
    if (m_units.isEmpty()) {
        beginTransaction(owner, readOnly);
        return;
    }
    m_units.checkCanJoin(owner, readOnly, nativePath(path()));
    const int rc = sqlite3_exec(db(), "SAVEPOINT profile_unit", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("read"));
    m_units.push(owner, readOnly);
}

void SqliteStoreConnection::commitTransaction(const UserProfile *owner)
{
    if (!ownsTransaction(owner))
        return;
    m_units.checkCanCommit(owner, nativePath(path()));
    if (m_units.size() > 1) {
        const int rc = sqlite3_exec(db(), "RELEASE profile_unit", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (sqlite3_get_autocommit(db()))
                noteTransactionLost();
            fail(rc, QStringLiteral("written"));
        }
        (void)m_units.pop();
        return;
    }
    const int rc = commitOwnTransaction();
    if (rc != SQLITE_OK) {
        if (sqlite3_get_autocommit(db()))
            noteTransactionLost();
        fail(rc, QStringLiteral("written"));
    }
    m_units.clear();
    endWriterTurn();
}

void SqliteStoreConnection::rollbackTransaction(const UserProfile *owner) noexcept
{
    if (!ownsTransaction(owner))
        return;
    // Units joined inside the one rolled back go with it.
    while (!m_units.isEmpty()) {
        const TransactionUnits::Unit unit = m_units.pop();
        if (sqlite3_get_autocommit(db())) {
            // SQLite gave the whole transaction up after a hard error.
            noteTransactionLost();
            return;
        }
        if (m_units.isEmpty()) {
            execCached("ROLLBACK");
            ownTransactionRolledBack();
            endWriterTurn();
        } else {
            exec("ROLLBACK TO profile_unit");
            exec("RELEASE profile_unit");
        }
        // Versions written inside the unit may be handed out again by later saves; a unit that only
        // read (a scheme load) leaves the remembered sections valid.
        if (unit.wrote) {
            forgetRemembered();
            rolledBack();
        }
        if (unit.owner == owner)
            return;
    }
}

} // namespace Ordwen::HostEnv
