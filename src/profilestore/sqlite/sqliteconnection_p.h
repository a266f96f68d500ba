#pragma once

// The SQLite file backend of the profile store: the connection with what it remembers between calls.
// The server's counterpart is pg/pgconnection_p.h.

#include "profilestore/common/memory_p.h"
#include "profilestore/common/profilestore_p.h"
#include "profilestore/common/units_p.h"
#include "profilestore/sqlite/sqlitesession_p.h"

#include "platform/recordset_p.h"

#include <QHash>
#include <QList>

namespace Ordwen::HostEnv {

/// This process's connection to one store file. It remembers the snapshot of each section it has read
/// or written, and where each table it handed out came from.
class SqliteStoreConnection final : public UnitConnection, public SqliteSession, public StoreMemory
{
public:
    /// Opens `path` (absolute), creating the store when there is no file, or checking the one there.
    static std::shared_ptr<SqliteStoreConnection> open(const QString &path);
    ~SqliteStoreConnection() override;

    ComPtr<ProfileDictionary> loadSection(const SectionKey &key) override;
    void saveSection(const SectionKey &key, const ProfileDictionary &dictionary) override;
    SectionLookup findRows(const SectionKey &key, const QString &field, const QString &text) override;
    SectionLookup columnValues(const SectionKey &key, const QString &field) override;

    void beginTransaction(const UserProfile *owner, bool readOnly = false) override;
    void joinTransaction(const UserProfile *owner, bool readOnly = false) override;
    void commitTransaction(const UserProfile *owner) override;
    void rollbackTransaction(const UserProfile *owner) noexcept override;
    /// A save inside the open transaction: a rollback must forget what the process remembers.
    void markTransactionWritten();
    /// Waits for this process's turn to write (see the implementation); failures pass on as Busy.
    void takeWriterTurn();
    /// Hands the turn on once no write transaction is open any more.
    void endWriterTurn() noexcept;
    /// SQLite gave the open transaction up after a hard error.
    void noteTransactionLost();

    /// SQLite's check of every page, before the process first reads a whole section of the file or
    /// writes to it (once per file and process); a lookup of a few rows relies on the checks SQLite
    /// makes of the pages it reads and on the checks of every value read.
    void requireIntegrity();
    /// Before the first write of a transaction: the integrity check, the checks of a whole load on
    /// every section (once per file and process: a file any load would refuse is never written), and
    /// the index of text cells for a store made without it.
    void prepareForWriting();
    /// Reads every section of the file with the checks of a whole load (sqlite/sqliteload.cpp).
    void checkEverySection();
    /// A write was rolled back: what it may have added to the schema is looked at again.
    void rolledBack() noexcept { m_textIndexKnown = false; }

    /// Runs a statement without results (a transaction's begin or end) through the statement cache, so
    /// that it is parsed once per connection; SQLITE_OK or the error code, as sqlite3_exec gives them.
    int execCached(const char *sql) noexcept;

    // SqliteSession
    sqlite3 *db() const override { return m_db.get(); }
    sqlite3_stmt *statement(const char *sql) override;
    const QString &storePath() const override { return path(); }

    // What the process remembers, for the load and the save, beside the sections and origins.
    void forgetRemembered();
    /// An open table without rows, of the fields of a stored table as of `version`, for lookups to
    /// clone; null when none is remembered.
    ComPtr<Recordset> emptyTable(qint64 tableId, qint64 version) const;
    void rememberEmptyTable(qint64 tableId, qint64 version, const ComPtr<Recordset> &table);
    /// What a lookup found in a stored table as of `version`: the rows found by a text in a field, or the
    /// values of a field (`text` null), so that asking again reads nothing but the table's version.
    struct LookupResult
    {
        qint64 version = 0;
        ComPtr<Recordset> rows;
        QList<Variant> values;
    };
    const LookupResult *lookupResult(qint64 tableId, qsizetype field, const QString &text, qint64 version) const;
    void rememberLookup(qint64 tableId, qsizetype field, const QString &text, const LookupResult &result);

    /// A lookup's whole answer as the caller asked it. It holds while no connection of any process has
    /// committed to the file (SQLite's data version of the snapshot read) and this connection has not
    /// written since, so that asking again reads nothing but that version.
    struct AskedLookup
    {
        SectionKey key;
        QString field;
        QString text;
        bool column = false;
        friend bool operator==(const AskedLookup &, const AskedLookup &) = default;
        friend size_t qHash(const AskedLookup &a, size_t seed = 0)
        {
            return qHashMulti(seed, a.key, a.field, a.text, a.column);
        }
    };
    /// The answer remembered for `asked`, when it still holds; `dataVersion` is the snapshot's.
    const SectionLookup *askedBefore(const AskedLookup &asked, qint64 dataVersion) const;
    void rememberAsked(const AskedLookup &asked, qint64 dataVersion, const SectionLookup &answer);
    /// SQLite's data version of the snapshot being read (inside a read or write transaction).
    qint64 dataVersion();
    /// A transaction is about to begin: it reads a snapshot of its own.
    void newTransaction() noexcept { ++m_transactionSerial; }

    /// Before a transaction of its own begins: when the path no longer names the file the connection
    /// has open (another file was moved into its place, or it was removed), the connection opens what
    /// the path names now, as a file it has never seen.
    void followPath();
    /// Just after a transaction of its own began: when another program has changed the file since the
    /// connection last looked (a backup restored over it, a version counter changed, an overwrite),
    /// the connection drops everything it remembers and checks the file again before it next writes.
    /// Store saves of other processes leave what it remembers valid: each transaction that saved
    /// records the counter it left and a commit id in the file's list of recent commits, and the
    /// connection finds there the commit it saw last, with the counter it saw, and the newest entry at
    /// the file's counter. Fails (with the transaction still open) only when the file cannot be read.
    void noticeOutsideChanges();
    /// A save inside the open transaction advanced the version counter.
    void noteOwnCommit() noexcept { m_wroteCommit = true; }
    /// Commits the transaction of its own (`COMMIT`); when it saved, it first records its commit in
    /// the file's list and takes that as seen. SQLITE_OK or the error code.
    int commitOwnTransaction() noexcept;
    /// The transaction of its own was rolled back.
    void ownTransactionRolledBack() noexcept { m_wroteCommit = false; }

private:
    explicit SqliteStoreConnection(QString path);
    void openFile();
    void openFileChecked();
    SectionLookup findRowsRead(const SectionKey &key, const QString &field, const QString &text);
    SectionLookup columnValuesRead(const SectionKey &key, const QString &field);

    void fileRewritten() noexcept;

    int m_turnFd = -1; // the store file, for the writers' turns (and its identity)
    // What the connection last saw of the file: its status change time and size, SQLite's data
    // version, its newest commit id (0: none recorded) and the version counter.
    struct SeenFile
    {
        bool known = false;
        qint64 ctimeSec = 0;
        qint64 ctimeNsec = 0;
        qint64 size = -1;
        qint64 dataVersion = 0;
        quint64 commitId = 0;
        qint64 counter = 0;
    };
    SeenFile m_seen;
    QByteArray m_nativePath; // the path as the system takes it
    quint64 m_openDevice = 0; // the identity of the file the connection has open
    quint64 m_openInode = 0;
    struct FileStatus
    {
        bool valid = false;
        qint64 ctimeSec = 0;
        qint64 ctimeNsec = 0;
        qint64 size = -1;
    };
    FileStatus m_named; // the status of the file at the path, as followPath() found it
    FileStatus statusNow();
    bool m_wroteCommit = false;
    enum class OpenState { Closed, Opening, Open };
    OpenState m_openState = OpenState::Closed;
    bool m_hasTurn = false;
    bool m_integrityChecked = false;
    bool m_contentChecked = false; // every section passed the checks of a whole load
    bool m_textIndexKnown = false; // the index of text cells is known to be in the file
    SqliteDb m_db;
    StatementCache m_statements;
    struct EmptyTable
    {
        qint64 version = 0;
        ComPtr<Recordset> table;
    };
    QHash<qint64, EmptyTable> m_emptyTables; // by table id
    struct LookupKey
    {
        qint64 tableId = 0;
        qsizetype field = 0;
        QString text;
        friend bool operator==(const LookupKey &, const LookupKey &) = default;
        friend size_t qHash(const LookupKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.tableId, k.field, k.text);
        }
    };
    QHash<LookupKey, LookupResult> m_lookups;
    struct AskedAnswer
    {
        qint64 dataVersion = 0;
        quint64 ownWrites = 0;
        SectionLookup answer;
    };
    QHash<AskedLookup, AskedAnswer> m_asked;
    qsizetype m_askedValues = 0; // values held by m_asked
    quint64 m_ownWrites = 0; // writes and rollbacks of this connection, which SQLite's version misses
    quint64 m_transactionSerial = 1;
    quint64 m_dataVersionOf = 0; // the transaction whose data version m_dataVersion is
    qint64 m_dataVersion = 0;
    qsizetype m_lookupValues = 0; // values held by m_lookups, to bound its memory
};

/// One write: a transaction of its own, or a savepoint inside the process's open transaction. Rolls
/// back unless committed; the destructor never throws.
class WriteScope
{
public:
    explicit WriteScope(SqliteStoreConnection &c);
    ~WriteScope();
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

    void commit();

private:
    SqliteStoreConnection &m_c;
    bool m_nested;
    bool m_done = false;
};

/// A consistent read: a read transaction of its own unless the process's transaction is open.
class ReadScope
{
public:
    explicit ReadScope(SqliteStoreConnection &c);
    ~ReadScope();
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    SqliteStoreConnection &m_c;
    bool m_own;
};

} // namespace Ordwen::HostEnv
