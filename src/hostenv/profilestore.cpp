/*
 * Stores user profile sections, each a dictionary of tables, in an SQLite file and keeps one
 * connection per file. forPath() opens or creates the file; loadSection() and saveSection() then
 * run a LoadJob or a SaveJob inside a transaction scope. Both jobs lean on what the connection
 * remembers: snapshots of sections spare a load from reading unchanged tables, and origins let a
 * save write just the rows that changed. Version numbers decide whether that memory still matches
 * the file. The connection map has no lock of its own, so storeMutex() has to be held around its
 * use.
 */
#include "hostenv/profilestore_p.h"

#include "hostenv/userprofile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRecursiveMutex>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Ordwen::HostEnv {

namespace {

// Written into the database header together with the schema; checkFacts() refuses a database with
// contents that carries another number.
constexpr qint32 kApplicationId = 0x4F52504C; // "ORPL"
constexpr qint32 kSchemaVersion = 1;
// Used in two places: as SQLite's own wait for a lock, and as the limit of the loop in open() that
// switches the journal mode.
constexpr int kBusyTimeoutMs = 10000;
constexpr qint32 kClientSideCursor = 3;
// Reaching this number empties the whole map in remember(), which bounds its memory without
// tracking which tables are still in use.
constexpr qsizetype kMaxOrigins = 8192;

// A section owns tables, a table owns fields and rows, and a row owns cells. Deleting an owner
// removes what hangs below it through ON DELETE CASCADE, which works only while foreign_keys is on
// for the connection. AUTOINCREMENT stops SQLite from giving a deleted row's number to a new row,
// so a key held in a loaded table does not come to name a row added later. The counter
// last_version serves the whole store, not one section.
const char *const kSchema = R"sql(
CREATE TABLE store_meta(
  key TEXT PRIMARY KEY NOT NULL,
  value
) WITHOUT ROWID;
CREATE TABLE profile_section(
  section_id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL,
  app_key TEXT NOT NULL,
  name TEXT NOT NULL,
  version INTEGER NOT NULL,
  UNIQUE(user_id, app_key, name)
);
CREATE TABLE profile_table(
  table_id INTEGER PRIMARY KEY AUTOINCREMENT,
  section_id INTEGER NOT NULL REFERENCES profile_section(section_id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  table_key TEXT NOT NULL,
  is_nothing INTEGER NOT NULL,
  version INTEGER NOT NULL,
  row_count INTEGER NOT NULL,
  UNIQUE(section_id, table_key)
);
CREATE TABLE profile_field(
  table_id INTEGER NOT NULL REFERENCES profile_table(table_id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  defined_size INTEGER NOT NULL,
  attributes INTEGER NOT NULL,
  PRIMARY KEY(table_id, position)
) WITHOUT ROWID;
CREATE TABLE profile_row(
  row_id INTEGER PRIMARY KEY AUTOINCREMENT,
  table_id INTEGER NOT NULL REFERENCES profile_table(table_id) ON DELETE CASCADE
);
CREATE INDEX profile_row_by_table ON profile_row(table_id, row_id);
CREATE TABLE profile_cell(
  row_id INTEGER NOT NULL REFERENCES profile_row(row_id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  value_type INTEGER NOT NULL,
  value,
  PRIMARY KEY(row_id, position)
) WITHOUT ROWID;
INSERT INTO store_meta(key, value) VALUES('format', 'Ordwen profile store'), ('last_version', 0);
)sql";

QString source()
{
    return UserProfile::progId();
}

[[noreturn]] void storeError(qint32 number, const QString &description)
{
    throw AutomationError(number, description, source());
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

/// Error of an SQLite result code, naming the file.
[[noreturn]] void sqliteError(const QString &path, int rc, const QString &what, const char *message)
{
    const QString detail = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    // The low byte is the primary result code, while open() turns extended codes on:
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY. The full code still goes into
    // the text of the busy error.
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        storeError(ProfileStoreError::Busy,
            QStringLiteral("The profile store %1 is locked by another process and could not be %2 (%3, code %4)")
                .arg(nativePath(path), what, detail)
                .arg(rc));
    case SQLITE_NOTADB:
        storeError(ProfileStoreError::NotAStore,
            QStringLiteral("%1 is not a profile store: it is not an SQLite database").arg(nativePath(path)));
    case SQLITE_CORRUPT:
        storeError(ProfileStoreError::NotAStore,
            QStringLiteral("The profile store %1 is damaged (%2)").arg(nativePath(path), detail));
    default:
        storeError(ProfileStoreError::Io,
            QStringLiteral("The profile store %1 could not be %2 (%3)").arg(nativePath(path), what, detail));
    }
}

// Order counts and names are compared with their letter case, so moving or respelling a field
// makes the lists differ and leads canWriteChangesOnly() to a whole rewrite.
bool sameFields(const QList<FieldDef> &a, const QList<FieldDef> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].definedSize != b[i].definedSize
            || a[i].attributes != b[i].attributes)
            return false;
    }
    return true;
}

QList<FieldDef> fieldsOf(const Recordset &rs)
{
    QList<FieldDef> fields;
    fields.reserve(rs.fieldCount());
    for (qsizetype i = 0; i < rs.fieldCount(); ++i)
        fields.append(rs.field(i));
    return fields;
}

Recordset *asRecordset(const Variant &item)
{
    if (!item.isObject())
        return nullptr;
    // The pointer is borrowed: the temporary reference ends with this line, so the caller must
    // keep `item`, or another reference, for as long as it uses the result.
    IDispatch *object = item.toObject().get();
    // Comparing the address of the type information proves the class, which makes the static_cast
    // valid; an object that merely offers the same members is not accepted.
    if (object && object->GetTypeInfo() == &Recordset::dispatchTable().typeInfo())
        return static_cast<Recordset *>(object);
    return nullptr;
}

/// A prepared statement of the connection's cache, reset and unbound when the scope ends.
class Stmt
{
public:
    // The statement belongs to the connection's cache. Two live objects on the same entry would
    // share one sqlite3_stmt, and the end of one would reset the other, so do not nest uses of the
    // same SQL.
    Stmt(StoreConnection &c, const char *sql) : m_c(c), m_s(c.statement(sql)) { }
    ~Stmt()
    {
        // Resetting keeps the bindings, hence the second call. Without the reset, a SELECT left
        // before its last row would stay active and hold its read open.
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    // Parameter numbers start at 1, column numbers in the readers below at 0. An int converts
    // equally well to qint64 and double, which makes the call ambiguous, so such values are cast
    // to qint64 first.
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
    Stmt &bindNull(int i)
    {
        check(sqlite3_bind_null(m_s, i));
        return *this;
    }

    /// True while there is a row.
    bool step(const QString &what)
    {
        // SQLITE_ROW and SQLITE_DONE are the two good outcomes. fail() throws, so nothing is
        // returned after it.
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
        // Rows that a statement may return are dropped. The reset finishes the statement at once
        // instead of at the end of the scope.
        while (step(what)) { }
        sqlite3_reset(m_s);
    }

    int columnType(int i) const { return sqlite3_column_type(m_s, i); }
    qint64 int64(int i) const { return sqlite3_column_int64(m_s, i); }
    double real(int i) const { return sqlite3_column_double(m_s, i); }
    QString text(int i) const
    {
        // The text must be asked for before its size: sqlite3_column_text16() may convert the
        // value to UTF-16, and the byte count then refers to that form. Six bytes make three
        // UTF-16 units; an SQL NULL gives a null string.
        const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(m_s, i));
        const int bytes = sqlite3_column_bytes16(m_s, i);
        return p ? QString::fromUtf16(p, bytes / 2) : QString();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            m_c.fail(rc, QStringLiteral("prepared"));
    }

    StoreConnection &m_c;
    // Borrowed from the connection, which finalizes it; this class just resets it.
    sqlite3_stmt *m_s;
};

/// One write: a transaction of its own, or a savepoint inside the process's open transaction. Rolls
/// back unless committed; the destructor never throws.
class WriteScope
{
public:
    // If this constructor throws, the destructor does not run, so nothing is rolled back that was
    // not begun.
    explicit WriteScope(StoreConnection &c) : m_c(c), m_nested(c.transactionOwner() != nullptr)
    {
        if (c.transactionIsReadOnly())
            storeError(ProfileStoreError::Transaction,
                QStringLiteral("A read-only transaction on the profile store %1 cannot save")
                    .arg(nativePath(c.path())));
        // Marked before anything is written: even if this save fails, a later rollback of the
        // outer transaction drops the remembered versions.
        if (m_nested)
            c.markTransactionWritten();
        // BEGIN IMMEDIATE takes the write lock now and waits for it up to the busy timeout. With a
        // plain BEGIN the save would read first, and its first write could fail because another
        // process had written in between.
        const char *sql = m_nested ? "SAVEPOINT profile_save" : "BEGIN IMMEDIATE";
        const int rc = sqlite3_exec(c.db(), sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            c.fail(rc, QStringLiteral("locked for writing"));
    }
    ~WriteScope()
    {
        if (m_done)
            return;
        if (m_nested) {
            if (sqlite3_get_autocommit(m_c.db())) {
                // SQLite gave the whole transaction up after a hard error.
                m_c.noteTransactionLost();
                return;
            }
            // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE
            // removes it, while the outer transaction goes on. exec() reports failure by its
            // result, so nothing throws from here.
            m_c.exec("ROLLBACK TO profile_save");
            m_c.exec("RELEASE profile_save");
        } else if (!sqlite3_get_autocommit(m_c.db())) {
            m_c.exec("ROLLBACK");
        }
    }
    WriteScope(const WriteScope &) = delete;
    WriteScope &operator=(const WriteScope &) = delete;

    // In the nested case the save lasts only if the outer transaction commits later. If the
    // statement fails, m_done stays false and the destructor rolls back.
    void commit()
    {
        const int rc = sqlite3_exec(m_c.db(), m_nested ? "RELEASE profile_save" : "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            m_c.fail(rc, QStringLiteral("written"));
        m_done = true;
    }

private:
    StoreConnection &m_c;
    bool m_nested;
    bool m_done = false;
};

/// A consistent read: a read transaction of its own unless the process's transaction is open.
class ReadScope
{
public:
    // BEGIN takes no lock yet; the snapshot starts at the first SELECT, and later ones in the
    // scope see the same state even if another process saves meanwhile.
    explicit ReadScope(StoreConnection &c) : m_c(c), m_own(c.transactionOwner() == nullptr)
    {
        if (m_own) {
            const int rc = sqlite3_exec(c.db(), "BEGIN", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                c.fail(rc, QStringLiteral("read"));
        }
    }
    ~ReadScope()
    {
        // Ends the read; there is nothing to write. The check skips a transaction that SQLite has
        // already closed after an error.
        if (m_own && !sqlite3_get_autocommit(m_c.db()))
            m_c.exec("COMMIT");
    }
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;

private:
    StoreConnection &m_c;
    bool m_own;
};

/// Creates the folders of `dir` that are missing, each with mode 0700.
void makeFolders(const QString &dir)
{
    // Walks up to the first folder that exists, so parents end up before children: with just /a
    // present, /a/b/c gives /a/b and then /a/b/c. The root is its own parent, which ends the loop
    // there.
    QStringList missing;
    QString at = QDir::cleanPath(dir);
    while (!at.isEmpty() && !QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    for (const QString &folder : std::as_const(missing)) {
        const QByteArray native = QFile::encodeName(folder);
        // EEXIST means that another process made the folder first. The mode passed to mkdir() is
        // reduced by the umask, so chmod() sets it exactly afterwards.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            storeError(ProfileStoreError::Io,
                QStringLiteral("The folder %1 of the profile store could not be created (%2)")
                    .arg(nativePath(folder), QString::fromLocal8Bit(strerror(errno))));
        ::chmod(native.constData(), 0700);
    }
}

// What tells whose database a file is: two numbers from its header and the count of its schema
// objects. All three are zero for a file of no bytes, which SQLite opens as an empty database.
struct FileFacts
{
    qint32 applicationId = 0;
    qint32 userVersion = 0;
    qint64 schemaObjects = 0;
    bool isEmpty() const { return applicationId == 0 && userVersion == 0 && schemaObjects == 0; }
};

FileFacts readFacts(sqlite3 *db, const QString &path)
{
    FileFacts f;
    // Reads one number; a query without a row gives 0. The statement is finalized before an error
    // is thrown, on success and failure alike.
    const auto scalar = [&](const char *sql) -> qint64 {
        sqlite3_stmt *s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        qint64 v = 0;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) {
                v = sqlite3_column_int64(s, 0);
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            sqliteError(path, rc, QStringLiteral("read"), sqlite3_errmsg(db));
        return v;
    };
    // All three from one snapshot: read one by one, a file that another process is laying down at
    // this moment could show its tables without its application id and pass for another program's.
    // A savepoint is a read transaction outside a transaction and nests inside one.
    const bool snapshot = sqlite3_exec(db, "SAVEPOINT read_facts", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The savepoint has to be released on the error path as well, or the transaction it opened
    // would stay open and a following BEGIN would fail. If it could not be set, the facts are
    // still read, one by one.
    try {
        f.applicationId = qint32(scalar("PRAGMA application_id"));
        f.userVersion = qint32(scalar("PRAGMA user_version"));
        f.schemaObjects = scalar("SELECT count(*) FROM sqlite_master");
    } catch (...) {
        if (snapshot)
            sqlite3_exec(db, "RELEASE read_facts", nullptr, nullptr, nullptr);
        throw;
    }
    if (snapshot)
        sqlite3_exec(db, "RELEASE read_facts", nullptr, nullptr, nullptr);
    return f;
}

/// Fails unless the facts describe a store this program reads; `allowEmpty` lets an empty database pass.
void checkFacts(const FileFacts &f, const QString &path, bool allowEmpty)
{
    if (allowEmpty && f.isEmpty())
        return;
    // The order of the tests picks the message: the application id is judged first, so the version
    // of a foreign database does not matter. With kSchemaVersion at 1, version 2 is too new, 0
    // counts as damage and 1 alone passes.
    if (f.applicationId != kApplicationId)
        storeError(ProfileStoreError::NotAStore,
            QStringLiteral("%1 is not a profile store: it is an SQLite database of another program")
                .arg(nativePath(path)));
    if (f.userVersion > kSchemaVersion)
        storeError(ProfileStoreError::NewerVersion,
            QStringLiteral("The profile store %1 has schema version %2; this program reads versions up to %3")
                .arg(nativePath(path))
                .arg(f.userVersion)
                .arg(kSchemaVersion));
    if (f.userVersion < 1)
        storeError(ProfileStoreError::NotAStore,
            QStringLiteral("The profile store %1 is damaged: it has no schema version").arg(nativePath(path)));
}

/// Checks an existing file on a read-only connection, so that nothing is ever written to a file that is
/// not ours (a read-only connection neither checkpoints nor rolls back a journal of another program).
void checkExistingFile(const QString &path)
{
    sqlite3 *db = nullptr;
    const QByteArray native = QFile::encodeName(path);
    int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the handle and must be copied before the close. SQLite can return
        // a handle even when opening fails, so it is closed here too; closing a null one does
        // nothing.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        sqliteError(path, rc, QStringLiteral("opened"), message.isEmpty() ? nullptr : message.toUtf8().constData());
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    try {
        // An empty database passes at this stage, since open() has still to lay the schema down in
        // a new file.
        checkFacts(readFacts(db, path), path, true);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

Variant decodeCell(const Stmt &s, int typeColumn, int valueColumn, const QString &path)
{
    const qint64 vt = s.int64(typeColumn);
    // The counterpart of bindValue(): the stored type number chooses how the value column is read,
    // so a type added to one must be added to the other. Object, Variant, Array and numbers that
    // match no case leave the switch and end in the error below.
    switch (VarType(vt)) {
    case VarType::Empty:
        return Variant();
    case VarType::Null:
        return Variant::null();
    case VarType::Int16:
        return Variant(qint16(s.int64(valueColumn)));
    case VarType::Int32:
        return Variant(qint32(s.int64(valueColumn)));
    case VarType::Int64:
        return Variant(qint64(s.int64(valueColumn)));
    case VarType::Single:
        return Variant(float(s.real(valueColumn)));
    case VarType::Double:
        return Variant(s.real(valueColumn));
    case VarType::Currency:
        return Variant(Currency {s.int64(valueColumn)});
    case VarType::String:
        return Variant(s.text(valueColumn));
    case VarType::Bool:
        return Variant(s.int64(valueColumn) != 0);
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        break;
    }
    storeError(ProfileStoreError::NotAStore,
        QStringLiteral("The profile store %1 is damaged: a value has the unknown type %2")
            .arg(nativePath(path))
            .arg(vt));
}

} // namespace

// One lock for all connections of the process. Being recursive, it can be taken again by a thread
// that holds it, as when closeIdleStoreConnections() is called from code already under the lock.
QRecursiveMutex &storeMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

// ---------------------------------------------------------------------------------------------------
// Connection

namespace {
// Keyed by absolute path, so a relative path and its absolute form share one connection and one
// memory of the file's sections.
QHash<QString, std::shared_ptr<StoreConnection>> &connections()
{
    static QHash<QString, std::shared_ptr<StoreConnection>> all;
    return all;
}

void closeIdleExcept(const QString &keep)
{
    auto &all = connections();
    for (auto it = all.begin(); it != all.end();) {
        // A use count of 1 means that the map holds the last reference. A connection with an open
        // transaction stays even then, because closing it would roll the transaction back.
        if (it.key() != keep && it->use_count() == 1 && !(*it)->transactionOwner())
            it = all.erase(it);
        else
            ++it;
    }
}
} // namespace

void closeIdleStoreConnections()
{
    // Takes the lock itself, unlike closeIdleExcept() and forPath(), which rely on the caller for
    // it.
    QMutexLocker lock(&storeMutex());
    closeIdleExcept(QString());
}

std::shared_ptr<StoreConnection> StoreConnection::forPath(const QString &path)
{
    auto &all = connections();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Close connections to other files that nobody uses any more (tests and hosts switch files).
    closeIdleExcept(absolute);
    auto found = all.constFind(absolute);
    if (found != all.constEnd())
        return *found;
    // The connection enters the map only after open() has succeeded. If open() throws, the pointer
    // frees the half-opened connection and the next call starts afresh.
    std::shared_ptr<StoreConnection> c(new StoreConnection(absolute));
    c->open();
    all.insert(absolute, c);
    return c;
}

StoreConnection::StoreConnection(QString path) : m_path(std::move(path)) { }

StoreConnection::~StoreConnection()
{
    // Statements are finalized before the close; sqlite3_close_v2() would otherwise keep the
    // database open until the last of them is gone. m_db is still null when open() failed before
    // it got that far.
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    if (m_db)
        sqlite3_close_v2(m_db);
}

// The order matters: create the file, look at it through a read-only connection, open it for
// writing, lay down a missing schema, check the facts again, and set the connection's modes last.
// A file refused by the first look is not opened for writing.
void StoreConnection::open()
{
    const QByteArray native = QFile::encodeName(m_path);
    if (!QFileInfo::exists(m_path)) {
        makeFolders(QFileInfo(m_path).path());
        // Create the file ourselves so that it never exists with wider permissions; another process may
        // have won the race, which is fine.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        } else if (errno != EEXIST) {
            storeError(ProfileStoreError::Io,
                QStringLiteral("The profile store %1 could not be created (%2)")
                    .arg(nativePath(m_path), QString::fromLocal8Bit(strerror(errno))));
        }
    }
    checkExistingFile(m_path);

    // Without SQLITE_OPEN_CREATE a file that has vanished since the check is an error, not a new
    // file. After a failure m_db may still be set; the destructor closes it.
    int rc = sqlite3_open_v2(native.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("opened"));
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);

    FileFacts facts = readFacts(m_db, m_path);
    if (facts.isEmpty()) {
        // A new (or empty) file: lay the schema down in one transaction, checking again under the lock
        // in case another process was doing the same.
        WriteScope init(*this);
        // When another process has laid the schema down in the meantime, the facts are no longer
        // empty, the block below is skipped and `init` rolls back a transaction that wrote
        // nothing.
        facts = readFacts(m_db, m_path);
        if (facts.isEmpty()) {
            char *message = nullptr;
            rc = sqlite3_exec(m_db, kSchema, nullptr, nullptr, &message);
            if (rc != SQLITE_OK) {
                const QString text = QString::fromUtf8(message ? message : "");
                sqlite3_free(message);
                sqliteError(m_path, rc, QStringLiteral("created"), text.toUtf8().constData());
            }
            const QByteArray pragmas = QByteArrayLiteral("PRAGMA application_id = ")
                + QByteArray::number(kApplicationId) + QByteArrayLiteral("; PRAGMA user_version = ")
                + QByteArray::number(kSchemaVersion);
            rc = sqlite3_exec(m_db, pragmas.constData(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                fail(rc, QStringLiteral("created"));
            init.commit();
            facts = readFacts(m_db, m_path);
        }
    }
    checkFacts(facts, m_path, false);

    // A saved scheme is a user's work: WAL with full syncs, so a crash leaves each save whole or absent.
    // Switching the journal mode can meet another process that is switching it or recovering the log;
    // SQLite answers that at once instead of waiting, so wait here, as long as the busy timeout.
    QElapsedTimer waited;
    waited.start();
    // This has to follow the end of `init`: SQLite cannot switch to WAL inside a transaction.
    while (!exec("PRAGMA journal_mode = WAL")) {
        const int code = sqlite3_errcode(m_db);
        if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || waited.elapsed() > kBusyTimeoutMs)
            fail(code, QStringLiteral("opened"));
        QThread::msleep(5);
    }
    // Both settings belong to the connection, not to the file, and must be made each time one is
    // opened. foreign_keys is ignored inside a transaction; without it the cascades in the schema
    // would leave rows and cells behind.
    if (!exec("PRAGMA synchronous = FULL") || !exec("PRAGMA foreign_keys = ON"))
        fail(sqlite3_errcode(m_db), QStringLiteral("opened"));
}

sqlite3_stmt *StoreConnection::statement(const char *sql)
{
    // The connection owns what it returns and finalizes it in the destructor, so callers must not.
    // A statement that fails to prepare is not cached.
    auto it = m_statements.constFind(sql);
    if (it != m_statements.constEnd())
        return *it;
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        fail(rc, QStringLiteral("read"));
    }
    m_statements.insert(sql, s);
    return s;
}

void StoreConnection::fail(int rc, const QString &what) const
{
    // The text is that of the connection's latest SQLite call, so fail() has to come before any
    // further call on m_db.
    const char *message = m_db ? sqlite3_errmsg(m_db) : nullptr;
    sqliteError(m_path, rc, what, message);
}

// Does not throw and accepts a missing database, which lets destructors and rollbackTransaction()
// use it. The result code is not passed on; open() fetches it with sqlite3_errcode().
bool StoreConnection::exec(const char *sql) noexcept
{
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void StoreConnection::forgetRemembered()
{
    // Costs speed, not data: the next load reads its tables from the file, and the next save of a
    // table handed out earlier rewrites it whole.
    m_snapshots.clear();
    m_origins.clear();
}

void StoreConnection::noteTransactionLost()
{
    m_txnOwner = nullptr;
    forgetRemembered();
}

// The key is a bare address and keeps no table alive, so an entry alone proves nothing;
// canWriteChangesOnly() compares the origin with the table and the store before it relies on it.
void StoreConnection::remember(const Recordset *table, const Origin &origin)
{
    if (m_origins.size() >= kMaxOrigins)
        m_origins.clear(); // only costs a whole rewrite of tables handed out before
    m_origins.insert(table, origin);
}

void StoreConnection::beginTransaction(const UserProfile *owner, bool readOnly)
{
    // SQLite does not nest BEGIN, so a connection has one owner at a time; saves made meanwhile
    // become savepoints of this transaction.
    if (m_txnOwner)
        storeError(ProfileStoreError::Transaction,
            QStringLiteral("A transaction on the profile store %1 is already open").arg(nativePath(m_path)));
    // A reader needs one snapshot, not the write lock: with the log journal it neither waits for a
    // writer nor holds one up. Its snapshot is taken at its first read.
    const int rc = sqlite3_exec(m_db, readOnly ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, readOnly ? QStringLiteral("read") : QStringLiteral("locked for writing"));
    // Set after BEGIN has worked, so that a failed start leaves no owner behind.
    m_txnOwner = owner;
    m_txnWrote = false;
    m_txnReadOnly = readOnly;
}

void StoreConnection::commitTransaction()
{
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // A failed COMMIT, for example on a lock, can leave the transaction open; the owner then
        // stays, so that it can try again or roll back. If autocommit is back on, SQLite has ended
        // the transaction and what was remembered from it is dropped.
        if (sqlite3_get_autocommit(m_db))
            noteTransactionLost();
        fail(rc, QStringLiteral("written"));
    }
    m_txnOwner = nullptr;
}

void StoreConnection::rollbackTransaction() noexcept
{
    // Suppose last_version is 7 and a save in this transaction wrote version 8. The rollback
    // brings the counter back to 7, the next save uses 8 again for other data, and a remembered
    // version 8 would wrongly look current.
    if (!sqlite3_get_autocommit(m_db))
        exec("ROLLBACK");
    // Versions written inside the transaction may be handed out again by later saves; a transaction
    // that only read (a scheme load) leaves the remembered sections valid.
    if (m_txnWrote)
        noteTransactionLost();
    else
        m_txnOwner = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Load

class LoadJob
{
public:
    LoadJob(StoreConnection &c) : m_c(c) { }

    // Finds the section and its version, takes the tables from the remembered snapshot or the
    // file, and hands out copies. The copies are made after the read scope has ended, since they
    // need nothing but memory.
    ComPtr<ProfileDictionary> run(const SectionKey &key)
    {
        ComPtr<ProfileDictionary> dict = ProfileDictionary::create();
        StoreConnection::SectionSnapshot snapshot;
        {
            ReadScope read(m_c);
            qint64 sectionId = 0;
            {
                Stmt s(m_c,
                    "SELECT section_id, version FROM profile_section WHERE user_id = ?1 AND app_key = ?2 AND name = "
                    "?3");
                s.bind(1, key.userId).bind(2, key.appKey).bind(3, key.section);
                // An unknown section is an empty dictionary, not an error. Returning here ends the
                // statement first and the read transaction after it.
                if (!s.step(QStringLiteral("read"))) {
                    m_c.m_snapshots.remove(key);
                    return dict;
                }
                sectionId = s.int64(0);
                snapshot.version = s.int64(1);
            }
            const auto cached = m_c.m_snapshots.constFind(key);
            // Equal versions mean equal contents, because a save that changes something takes a
            // new number from the store's counter. The version has just been read from the file,
            // so saves by other processes are noticed.
            if (cached != m_c.m_snapshots.constEnd() && cached->version == snapshot.version) {
                snapshot = *cached;
            } else {
                // The outdated snapshot is still of use: readTables() takes from it the tables
                // whose own version has not moved. The pointer into the map is used before the
                // insert below, which could invalidate it.
                snapshot.tables = readTables(sectionId, cached != m_c.m_snapshots.constEnd() ? &*cached : nullptr);
                m_c.m_snapshots.insert(key, snapshot);
            }
        }
        for (const StoreConnection::TableSnapshot &t : std::as_const(snapshot.tables)) {
            if (!t.master) {
                dict->setItem(t.key, Variant::nothing());
                continue;
            }
            // The master stays with the connection; edits by the caller touch just the copy.
            // Remembering the copy's origin is what lets a later save of it write changes only.
            ComPtr<Recordset> copy = t.master->cloneTable();
            m_c.remember(copy.get(), t.origin);
            dict->setItem(t.key, Variant(copy->asDispatch()));
        }
        return dict;
    }

    static StoreConnection::Origin originFor(const Recordset &rs, qint64 tableId, qint64 version)
    {
        StoreConnection::Origin o;
        o.tableId = tableId;
        o.version = version;
        // These are the facts that canWriteChangesOnly() compares later: the fields, the number of
        // stored rows and a checksum over their keys.
        o.fields = fieldsOf(rs);
        if (rs.isOpen()) {
            // A table just loaded holds nothing but loaded rows.
            const Recordset::StoreKeySummary keys = rs.storeKeySummary();
            o.keyCount = keys.count;
            o.keyHash = keys.checksum;
        }
        return o;
    }

private:
    QList<StoreConnection::TableSnapshot> readTables(qint64 sectionId, const StoreConnection::SectionSnapshot *previous)
    {
        QList<StoreConnection::TableSnapshot> tables;
        // Runs parallel to `tables` and marks entries stored as Nothing, whose master stays null.
        QList<bool> nothing;
        {
            Stmt s(m_c,
                "SELECT table_id, table_key, is_nothing, version FROM profile_table WHERE section_id = ?1 ORDER BY "
                "position");
            s.bind(1, sectionId);
            while (s.step(QStringLiteral("read"))) {
                StoreConnection::TableSnapshot t;
                t.tableId = s.int64(0);
                t.key = s.text(1);
                t.version = s.int64(3);
                tables.append(t);
                nothing.append(s.int64(2) != 0);
            }
        }
        for (qsizetype i = 0; i < tables.size(); ++i) {
            StoreConnection::TableSnapshot &t = tables[i];
            if (nothing[i])
                continue;
            if (previous) {
                for (const StoreConnection::TableSnapshot &p : previous->tables) {
                    // Same table id and same version: the earlier master is shared instead of read
                    // again. Of ten tables with one changed, one is read.
                    if (p.tableId == t.tableId && p.version == t.version && p.master) {
                        t.master = p.master;
                        t.origin = p.origin;
                        break;
                    }
                }
            }
            if (!t.master) {
                t.master = readTable(t.tableId);
                t.origin = originFor(*t.master, t.tableId, t.version);
            }
        }
        return tables;
    }

    ComPtr<Recordset> readTable(qint64 tableId)
    {
        ComPtr<Recordset> rs = Recordset::create();
        rs->setCursorLocation(kClientSideCursor);
        {
            Stmt s(m_c,
                "SELECT name, type, defined_size, attributes FROM profile_field WHERE table_id = ?1 ORDER BY position");
            s.bind(1, tableId);
            while (s.step(QStringLiteral("read"))) {
                FieldDef f;
                f.name = s.text(0);
                f.type = qint32(s.int64(1));
                f.definedSize = qint32(s.int64(2));
                f.attributes = qint32(s.int64(3));
                rs->appendField(f);
            }
        }
        rs->open();
        const qsizetype fieldCount = rs->fieldCount();
        // Gives one line per cell, sorted so that the cells of a row stand together. The LEFT JOIN
        // keeps a row without cells, which comes back once with a NULL position.
        Stmt s(m_c,
            "SELECT r.row_id, c.position, c.value_type, c.value FROM profile_row r "
            "LEFT JOIN profile_cell c ON c.row_id = r.row_id WHERE r.table_id = ?1 ORDER BY r.row_id, c.position");
        s.bind(1, tableId);
        // 0 stands for no row yet; SQLite numbers AUTOINCREMENT rows from 1.
        qint64 current = 0;
        QList<Variant> values;
        const auto flush = [&] {
            if (current != 0)
                rs->appendRow(values, current);
        };
        while (s.step(QStringLiteral("read"))) {
            const qint64 rowId = s.int64(0);
            // A new row id closes the row before it. For the lines (5,0), (5,1), (6,0) of a table
            // with two fields, row 5 is added when 6 appears, and row 6 by the last flush(), with
            // Null in its second field because no cell was stored for it.
            if (rowId != current) {
                flush();
                current = rowId;
                values = QList<Variant>(fieldCount, Variant::null());
            }
            if (s.columnType(1) == SQLITE_NULL)
                continue;
            const qint64 pos = s.int64(1);
            // A cell whose position has no field is passed over.
            if (pos >= 0 && pos < fieldCount)
                values[pos] = decodeCell(s, 2, 3, m_c.path());
        }
        flush();
        if (rs->rowCountAll() > 0)
            rs->moveFirst();
        return rs;
    }

    StoreConnection &m_c;
};

ComPtr<ProfileDictionary> StoreConnection::loadSection(const SectionKey &key)
{
    return LoadJob(*this).run(key);
}

// ---------------------------------------------------------------------------------------------------
// Save

class SaveJob
{
public:
    SaveJob(StoreConnection &c, const SectionKey &key) : m_c(c), m_key(key) { }

    // Runs in four stages: check the entries, bring the stored tables in line with them, commit,
    // and only then update the recordsets and the connection's memory. An exception up to and
    // including the commit comes before acceptChanges(), so the recordsets keep their change marks
    // and the save can be repeated.
    void run(const ProfileDictionary &dictionary)
    {
        // Everything that can be refused is refused before the store is touched.
        const QList<QString> &keys = dictionary.keys();
        const QList<Variant> &items = dictionary.items();
        QList<Entry> entries;
        entries.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            Entry e;
            e.key = keys[i];
            e.position = i + 1;
            e.item = items[i];
            // An object variant without an object is Nothing, which is stored as an entry without
            // a table. Anything else that is not a recordset refuses the whole save.
            if (items[i].isObject() && !items[i].toObject()) {
                e.table = nullptr;
            } else {
                e.table = asRecordset(items[i]);
                if (!e.table)
                    storeError(ProfileStoreError::BadItem,
                        QStringLiteral(
                            "The entry \"%1\" of the section \"%2\" is not a table and cannot be saved to %3")
                            .arg(e.key, m_key.section, nativePath(m_c.path())));
            }
            entries.append(e);
        }

        WriteScope write(m_c);
        qint64 version = 0;
        {
            Stmt s(m_c, "SELECT value FROM store_meta WHERE key = 'last_version'");
            if (!s.step(QStringLiteral("read")))
                storeError(ProfileStoreError::NotAStore,
                    QStringLiteral("The profile store %1 is damaged: its version counter is missing")
                        .arg(nativePath(m_c.path())));
            // Read under the write lock, so two processes cannot take the same number. A save that
            // changes nothing drops it again.
            version = s.int64(0) + 1;
        }
        m_version = version;
        const qint64 sectionId = sectionIdFor();
        QHash<QString, Stored> stored = storedTables(sectionId);

        // Tables no longer in the dictionary go first, so that rows moved to another key keep their keys.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (std::none_of(entries.cbegin(), entries.cend(), [&](const Entry &e) { return e.key == it.key(); })) {
                // The table's fields, rows and cells go along through the cascades, which frees
                // row keys that writeWhole() may want to claim.
                Stmt s(m_c, "DELETE FROM profile_table WHERE table_id = ?1");
                s.bind(1, it->tableId).run(QStringLiteral("written"));
                m_changed = true;
            }
        }

        // Tables whose changes can be written on their own first, then whole rewrites.
        QSet<const Recordset *> seen;
        for (Entry &e : entries) {
            const auto it = stored.constFind(e.key);
            if (it != stored.constEnd())
                e.stored = *it;
            // The same recordset can stand under two keys. A row carries one store key, so the
            // first entry alone may keep it; later entries are written whole with new keys.
            if (e.table && !seen.contains(e.table)) {
                seen.insert(e.table);
                e.first = true;
                e.incremental = canWriteChangesOnly(e);
            }
        }
        for (Entry &e : entries) {
            if (e.incremental)
                writeChanges(e);
        }
        // writeWhole() tries to claim the row keys its table carries, so the deletions made by
        // writeChanges() come first and free theirs.
        for (Entry &e : entries) {
            if (!e.incremental)
                writeWhole(e, sectionId);
        }
        // A save that found no difference leaves the versions alone, so snapshots held by other
        // processes stay valid.
        if (m_changed) {
            {
                Stmt s(m_c, "UPDATE profile_section SET version = ?1 WHERE section_id = ?2");
                s.bind(1, m_version).bind(2, sectionId).run(QStringLiteral("written"));
            }
            Stmt s(m_c, "UPDATE store_meta SET value = ?1 WHERE key = 'last_version'");
            s.bind(1, m_version).run(QStringLiteral("written"));
        }
        write.commit();

        // The store holds the new state; now the tables and what the process remembers follow it.
        StoreConnection::SectionSnapshot snapshot;
        // An unchanged section keeps the version read by sectionIdFor(); a new section counts as
        // changed.
        snapshot.version = m_changed ? m_version : m_sectionVersion;
        bool cacheable = true;
        for (Entry &e : entries) {
            StoreConnection::TableSnapshot t;
            t.key = e.key;
            t.tableId = e.stored.tableId;
            t.version = e.stored.version;
            if (e.table) {
                if (e.first) {
                    // acceptChanges() receives the new keys in the order in which the added rows
                    // were inserted, and must run before savedOrigin() sums the keys up.
                    if (e.table->isOpen())
                        e.table->acceptChanges(e.newKeys);
                    t.origin = savedOrigin(e);
                    // When a row had to be stored under another key than it carries, its marks no
                    // longer describe the store; dropping the origin makes the next save a whole
                    // rewrite.
                    if (e.keysConsistent)
                        m_c.remember(e.table, t.origin);
                    else
                        m_c.m_origins.remove(e.table);
                }
                // In these cases the recordset's keys do not stand for what was stored under this
                // entry, or there are no open rows to copy. Without a snapshot the next load reads
                // the section from the file.
                if (!e.keysConsistent || !e.first || !e.table->isOpen()) {
                    cacheable = false;
                } else {
                    // A copy of its own, so later edits of the caller's table do not reach the
                    // snapshot. The filter is cleared and the cursor put on the first row, so that
                    // loads start from the full table.
                    t.master = e.table->cloneTable();
                    t.master->setFilter(QString());
                    if (t.master->rowCountAll() > 0)
                        t.master->moveFirst();
                }
            }
            snapshot.tables.append(t);
        }
        if (cacheable)
            m_c.m_snapshots.insert(m_key, snapshot);
        else
            m_c.m_snapshots.remove(m_key);
    }

private:
    // A row of profile_table as found at the start of the save; finishTable() brings it up to
    // date, and the new snapshot takes its id and version from it.
    struct Stored
    {
        qint64 tableId = 0;
        qint64 version = 0;
        qint64 position = 0;
        qint64 rowCount = 0;
        bool isNothing = false;
    };
    struct Entry
    {
        QString key;
        qint64 position = 0;
        Variant item;
        Recordset *table = nullptr; // null: Nothing
        Stored stored; // tableId 0 while the key has no table in the store
        bool first = false; // first entry of this recordset object in the dictionary
        bool incremental = false;
        // False once a row was stored under another key than it carries; run() then forgets the
        // table's origin and the section's snapshot.
        bool keysConsistent = true;
        QList<Recordset::StoredRow> rows; // a whole rewrite's rows, taken once
        // Keys of added rows in the order they were written; run() uses them for the first entry
        // of a recordset only.
        QList<qint64> newKeys;
    };

    /// The origin of a table just saved: its rows now carry their old keys or the new ones, in order.
    static StoreConnection::Origin savedOrigin(const Entry &e)
    {
        StoreConnection::Origin o;
        o.tableId = e.stored.tableId;
        o.version = e.stored.version;
        o.fields = fieldsOf(*e.table);
        // Taken after acceptChanges(): every row now carries the key it has in the store.
        const Recordset::StoreKeySummary keys = e.table->storeKeySummary();
        o.keyCount = keys.count;
        o.keyHash = keys.checksum;
        return o;
    }

    qint64 sectionIdFor()
    {
        {
            Stmt s(m_c,
                "SELECT section_id, version FROM profile_section WHERE user_id = ?1 AND app_key = ?2 AND name = ?3");
            s.bind(1, m_key.userId).bind(2, m_key.appKey).bind(3, m_key.section);
            if (s.step(QStringLiteral("read"))) {
                m_sectionVersion = s.int64(1);
                return s.int64(0);
            }
        }
        // Reached when the section is new. It counts as a change, so the counter is written even
        // for an empty dictionary.
        Stmt s(m_c, "INSERT INTO profile_section(user_id, app_key, name, version) VALUES(?1, ?2, ?3, ?4)");
        s.bind(1, m_key.userId)
            .bind(2, m_key.appKey)
            .bind(3, m_key.section)
            .bind(4, m_version)
            .run(QStringLiteral("written"));
        m_changed = true;
        return sqlite3_last_insert_rowid(m_c.db());
    }

    QHash<QString, Stored> storedTables(qint64 sectionId)
    {
        QHash<QString, Stored> stored;
        Stmt s(m_c,
            "SELECT table_id, table_key, version, position, row_count, is_nothing FROM profile_table WHERE section_id "
            "= ?1");
        s.bind(1, sectionId);
        while (s.step(QStringLiteral("read"))) {
            Stored t;
            t.tableId = s.int64(0);
            t.version = s.int64(2);
            t.position = s.int64(3);
            t.rowCount = s.int64(4);
            t.isNothing = s.int64(5) != 0;
            stored.insert(s.text(1), t);
        }
        return stored;
    }

    /// True when the table is the stored one as it was handed out or last saved, so that its change marks
    /// describe exactly how it differs from the store.
    bool canWriteChangesOnly(const Entry &e) const
    {
        // Changes need an open recordset and a stored table to apply to; an entry stored as
        // Nothing has no rows or fields.
        if (e.stored.tableId == 0 || e.stored.isNothing || !e.table->isOpen())
            return false;
        const auto it = m_c.m_origins.constFind(e.table);
        if (it == m_c.m_origins.constEnd())
            return false;
        const StoreConnection::Origin &o = *it;
        // If the table was handed out at version 7 and another process has since saved version 9,
        // its marks describe changes against 7, so the whole table is written and replaces the
        // other's rows.
        if (o.tableId != e.stored.tableId || o.version != e.stored.version || !sameFields(o.fields, fieldsOf(*e.table)))
            return false;
        // The keys must be the stored rows (those still there and those deleted), in stored order, with
        // added rows after them; the table keeps that summary as it goes, so this costs nothing per row.
        const Recordset::StoreKeySummary keys = e.table->storeKeySummary();
        // Loading sorts rows by id, so `ordered` is needed: stored rows keep their place by key,
        // and added ones, which get higher ids, come last.
        return keys.ordered && keys.count == o.keyCount && keys.checksum == o.keyHash
            && keys.count == e.stored.rowCount;
    }

    void bindValue(Stmt &s, int typeIndex, int valueIndex, const Variant &v, const Entry &e, qsizetype field)
    {
        const VarType t = v.type();
        // The type is stored beside the value, because SQLite's own value types cannot tell Int16
        // from Int64, or Empty from Null. decodeCell() reads the pair back.
        s.bind(typeIndex, qint64(t));
        switch (t) {
        case VarType::Empty:
        case VarType::Null:
            s.bindNull(valueIndex);
            return;
        case VarType::Int16:
        case VarType::Int32:
        case VarType::Int64:
            s.bind(valueIndex, v.toInt64());
            return;
        case VarType::Bool:
            s.bind(valueIndex, qint64(v.toBool() ? 1 : 0));
            return;
        case VarType::Currency:
            s.bind(valueIndex, v.toCurrency().scaled);
            return;
        case VarType::Single:
            // A float fits in a double without loss, so reading it back gives the same number.
            s.bind(valueIndex, double(v.toSingle()));
            return;
        case VarType::Double:
            s.bind(valueIndex, v.toDouble());
            return;
        case VarType::String:
            s.bind(valueIndex, v.toString());
            return;
        case VarType::Object:
        case VarType::Variant:
        case VarType::Array:
            break;
        }
        // By now the write scope of run() is open, so this error rolls the whole save back.
        storeError(ProfileStoreError::BadItem,
            QStringLiteral("The field \"%1\" of the table \"%2\" holds a value of type %3, which cannot be saved to %4")
                .arg(e.table->field(field).name, e.key, varTypeName(t), nativePath(m_c.path())));
    }

    /// Writes the cells of a row; `only` limits that to the fields whose bits are set.
    void writeCells(qint64 rowId, const QList<Variant> &values, const Entry &e, quint64 only = ~quint64(0))
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            // The mask has 64 bits, so fields from index 64 on are written regardless of it. A
            // mask of 5 writes fields 0 and 2, and those from 64 up; the default of all ones
            // writes every field.
            if (i < 64 && !(only & (quint64(1) << i)))
                continue;
            // One statement serves new and existing cells: an insert that meets the same row and
            // position turns into an update.
            Stmt s(m_c,
                "INSERT INTO profile_cell(row_id, position, value_type, value) VALUES(?1, ?2, ?3, ?4) "
                "ON CONFLICT(row_id, position) DO UPDATE SET value_type = excluded.value_type, value = excluded.value");
            s.bind(1, rowId).bind(2, qint64(i));
            bindValue(s, 3, 4, values[i], e, i);
            s.run(QStringLiteral("written"));
        }
    }

    qint64 insertRow(qint64 tableId, const QList<Variant> &values, const Entry &e)
    {
        Stmt s(m_c, "INSERT INTO profile_row(table_id) VALUES(?1)");
        s.bind(1, tableId).run(QStringLiteral("written"));
        // AUTOINCREMENT makes the id higher than those used before, so added rows come last when
        // the table is loaded.
        const qint64 id = sqlite3_last_insert_rowid(m_c.db());
        writeCells(id, values, e);
        return id;
    }

    void writeChanges(Entry &e)
    {
        bool changed = false;
        // Kept by counting, not by a query: 10 stored rows, 2 deleted and 3 added give 11.
        qint64 rows = e.stored.rowCount;
        for (qint64 k : e.table->deletedStoreKeys()) {
            // The table id in the condition keeps a key from removing a row of another table; the
            // cells go with the row.
            Stmt s(m_c, "DELETE FROM profile_row WHERE row_id = ?1 AND table_id = ?2");
            s.bind(1, k).bind(2, e.stored.tableId).run(QStringLiteral("written"));
            changed = true;
            --rows;
        }
        for (const Recordset::StoredRow &row : e.table->changedRows()) {
            // A key of 0 marks a row the store does not have yet. For a stored row just the fields
            // marked as changed are written, and one without such marks is skipped.
            if (row.storeKey == 0) {
                e.newKeys.append(insertRow(e.stored.tableId, row.values, e));
                changed = true;
                ++rows;
            } else if (row.dirty && row.changedFields != 0) {
                writeCells(row.storeKey, row.values, e, row.changedFields);
                changed = true;
            }
        }
        finishTable(e, changed, rows);
    }

    void writeWhole(Entry &e, qint64 sectionId)
    {
        if (e.stored.tableId == 0) {
            // The row count starts at 0 and is filled in by finishTable() once the rows are
            // written.
            Stmt s(m_c,
                "INSERT INTO profile_table(section_id, position, table_key, is_nothing, version, row_count) "
                "VALUES(?1, ?2, ?3, ?4, ?5, 0)");
            s.bind(1, sectionId).bind(2, e.position).bind(3, e.key).bind(4, qint64(e.table ? 0 : 1)).bind(5, m_version);
            s.run(QStringLiteral("written"));
            e.stored.tableId = sqlite3_last_insert_rowid(m_c.db());
            e.stored.position = e.position;
            e.stored.isNothing = !e.table;
        } else {
            // Nothing was stored and Nothing stays: at most the position is updated, and the
            // version is kept.
            if (!e.table && e.stored.isNothing) {
                finishTable(e, false, 0);
                return;
            }
            // The profile_table row stays, and with it the table id; just its contents are
            // replaced. The cells go with their rows.
            Stmt rows(m_c, "DELETE FROM profile_row WHERE table_id = ?1");
            rows.bind(1, e.stored.tableId).run(QStringLiteral("written"));
            Stmt fields(m_c, "DELETE FROM profile_field WHERE table_id = ?1");
            fields.bind(1, e.stored.tableId).run(QStringLiteral("written"));
        }
        qint64 rowCount = 0;
        if (e.table) {
            for (qsizetype i = 0; i < e.table->fieldCount(); ++i) {
                const FieldDef &f = e.table->field(i);
                Stmt s(m_c,
                    "INSERT INTO profile_field(table_id, position, name, type, defined_size, attributes) "
                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
                s.bind(1, e.stored.tableId).bind(2, qint64(i)).bind(3, f.name).bind(4, qint64(f.type));
                s.bind(5, qint64(f.definedSize)).bind(6, qint64(f.attributes)).run(QStringLiteral("written"));
            }
            // A closed recordset has its fields stored but no rows.
            if (e.table->isOpen()) {
                e.rows = e.table->allRows();
                for (const Recordset::StoredRow &row : std::as_const(e.rows)) {
                    // Added rows get a new key, and so do the rows of a later entry of the same
                    // recordset, since the old keys belong to the first entry.
                    if (row.storeKey == 0 || !e.first) {
                        const qint64 id = insertRow(e.stored.tableId, row.values, e);
                        if (row.storeKey == 0)
                            e.newKeys.append(id);
                    } else {
                        // Keep the row's key where it is free, so the table stays usable for saving changes only.
                        Stmt s(m_c, "INSERT OR IGNORE INTO profile_row(row_id, table_id) VALUES(?1, ?2)");
                        s.bind(1, row.storeKey).bind(2, e.stored.tableId).run(QStringLiteral("written"));
                        // 0 changes mean that the insert was ignored because the key is taken. If
                        // a copy of a table is saved under a second name, row 5 still belongs to
                        // the first, so the copy's row gets a new id, say 9, and no longer matches
                        // the key it carries.
                        if (sqlite3_changes(m_c.db()) == 1) {
                            writeCells(row.storeKey, row.values, e);
                        } else {
                            insertRow(e.stored.tableId, row.values, e);
                            e.keysConsistent = false;
                        }
                    }
                    ++rowCount;
                }
            }
        }
        // Needed when an existing entry turns from a table into Nothing or back; for one just
        // inserted it writes the same value again.
        Stmt s(m_c, "UPDATE profile_table SET is_nothing = ?1 WHERE table_id = ?2");
        s.bind(1, qint64(e.table ? 0 : 1)).bind(2, e.stored.tableId).run(QStringLiteral("written"));
        e.stored.isNothing = !e.table;
        finishTable(e, true, rowCount);
    }

    void finishTable(Entry &e, bool changed, qint64 rowCount)
    {
        if (!changed && e.stored.position == e.position)
            return;
        // A mere move changes the position but not the table's version, so origins of copies
        // handed out remain usable. m_changed still raises the section's version, which makes
        // other loads see the new order.
        if (changed) {
            e.stored.version = m_version;
            e.stored.rowCount = rowCount;
        }
        e.stored.position = e.position;
        Stmt s(m_c, "UPDATE profile_table SET position = ?1, version = ?2, row_count = ?3 WHERE table_id = ?4");
        s.bind(1, e.position).bind(2, e.stored.version).bind(3, e.stored.rowCount).bind(4, e.stored.tableId);
        s.run(QStringLiteral("written"));
        m_changed = true;
    }

    StoreConnection &m_c;
    SectionKey m_key;
    // The number this save gives to the tables and the section it changes.
    qint64 m_version = 0;
    // The section's version before this save; stays 0 when the section is new.
    qint64 m_sectionVersion = 0;
    bool m_changed = false;
};

void StoreConnection::saveSection(const SectionKey &key, const ProfileDictionary &dictionary)
{
    // Each save gets a fresh job, because m_changed and the versions must start from their initial
    // values.
    SaveJob(*this, key).run(dictionary);
}

} // namespace Ordwen::HostEnv
