#include "profilestore/common/texts_p.h"
#include "profilestore/sqlite/sqlitefile_p.h"

#include "profilestore/common/storeerrors.h"
#include "profilestore/sqlite/sqlitesession_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

namespace Ordwen::HostEnv {

const char *const kStoreSchema = R"sql(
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
CREATE INDEX profile_cell_by_text ON profile_cell(position, value) WHERE value_type = 8 AND position < 2;
INSERT INTO store_meta(key, value) VALUES('format', 'Ordwen profile store'), ('last_version', 0);
)sql";

bool parseRecentCommits(int sqliteType, const QByteArray &blob, QList<CommitEntry> *out)
{
    out->clear();
    if (sqliteType == SQLITE_NULL)
        return true;
    if (sqliteType != SQLITE_BLOB || blob.size() % 16 != 0 || blob.size() / 16 > kRecentCommitsKept)
        return false;
    for (qsizetype at = 0; at < blob.size(); at += 16) {
        const CommitEntry e {
            qFromLittleEndian<qint64>(blob.constData() + at), qFromLittleEndian<quint64>(blob.constData() + at + 8)};
        if (e.id == 0 || e.version < 0 || (!out->isEmpty() && e.version <= out->constLast().version))
            return false;
        out->append(e);
    }
    return true;
}

QByteArray recentCommitsValue(const QList<CommitEntry> &commits)
{
    QByteArray out(commits.size() * 16, Qt::Uninitialized);
    for (qsizetype i = 0; i < commits.size(); ++i) {
        qToLittleEndian(commits[i].version, out.data() + 16 * i);
        qToLittleEndian(commits[i].id, out.data() + 16 * i + 8);
    }
    return out;
}

quint64 newCommitId()
{
    thread_local std::mt19937_64 random(std::random_device {}() ^ (quint64(std::random_device {}()) << 32));
    quint64 id = 0;
    while (id == 0)
        id = random();
    return id;
}

void makeFolders(const QString &dir)
{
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
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            storeError(ProfileStoreError::Io,
                storeText(QT_TRANSLATE_NOOP("oru", "无法创建用户配置存储的文件夹 %1（%2）"))
                    .arg(nativePath(folder), QString::fromLocal8Bit(strerror(errno))));
        ::chmod(native.constData(), 0700);
    }
}

void createStoreFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    makeFolders(QFileInfo(path).path());
    // Created here so that it never exists with wider permissions.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    } else if (errno != EEXIST) {
        storeError(ProfileStoreError::Io,
            storeText(QT_TRANSLATE_NOOP("oru", "无法创建用户配置存储 %1（%2）"))
                .arg(nativePath(path), QString::fromLocal8Bit(strerror(errno))));
    }
}

FileFacts readFacts(sqlite3 *db, const QString &path)
{
    FileFacts f;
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

void checkFacts(const FileFacts &f, const QString &path, bool allowEmpty)
{
    if (allowEmpty && f.isEmpty())
        return;
    if (f.applicationId != kStoreApplicationId)
        storeError(ProfileStoreError::NotAStore,
            storeText(QT_TRANSLATE_NOOP("oru", "%1 不是用户配置存储：它是其他程序的 SQLite 数据库"))
                .arg(nativePath(path)));
    if (f.userVersion > kStoreSchemaVersion)
        storeError(ProfileStoreError::NewerVersion,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 的结构版本为 %2；本程序只能读取 %3 及以下的版本"))
                .arg(nativePath(path))
                .arg(f.userVersion)
                .arg(kStoreSchemaVersion));
    if (f.userVersion < 1)
        storeError(ProfileStoreError::NotAStore,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：没有结构版本")).arg(nativePath(path)));
}

// Plain reads, as even a read-only SQLite connection lays `-shm` and `-wal` files beside a database in
// WAL mode, and a file that is not ours must be left exactly as it was, with nothing beside it.
void checkFileHeader(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that a FIFO in the file's place cannot hold the open up.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        storeError(ProfileStoreError::Io,
            storeText(QT_TRANSLATE_NOOP("oru", "无法打开用户配置存储 %1（%2）"))
                .arg(nativePath(path), QString::fromLocal8Bit(strerror(errno))));
    struct stat st
    {
    };
    unsigned char header[100];
    ssize_t got = 0;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && st.st_size > 0) {
        while (got < ssize_t(sizeof header)) {
            const ssize_t n = ::read(fd, header + got, sizeof header - size_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
    }
    ::close(fd);
    if (!regular)
        storeError(ProfileStoreError::NotAStore,
            storeText(QT_TRANSLATE_NOOP("oru", "%1 不是用户配置存储：它不是普通文件")).arg(nativePath(path)));
    if (st.st_size == 0)
        return;
    static const char magic[] = "SQLite format 3";
    if (got < ssize_t(sizeof header) || std::memcmp(header, magic, sizeof magic) != 0)
        storeError(ProfileStoreError::NotAStore,
            storeText(QT_TRANSLATE_NOOP("oru", "%1 不是用户配置存储：它不是 SQLite 数据库")).arg(nativePath(path)));
    const auto be32 = [&](int at) {
        return qint32(quint32(header[at]) << 24 | quint32(header[at + 1]) << 16 | quint32(header[at + 2]) << 8
            | quint32(header[at + 3]));
    };
    FileFacts f;
    f.userVersion = be32(60);
    f.applicationId = be32(68);
    f.schemaObjects = 1; // a database with a header is never taken as a new store
    checkFacts(f, path, false);
}

namespace {

QList<SchemaObject> schemaObjects(sqlite3 *db, const QString &path)
{
    QList<SchemaObject> out;
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name", -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> s(raw, sqlite3_finalize);
    const auto text = [&](int i) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(raw, i));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(raw, i)) : QString();
    };
    while (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
        out.append(SchemaObject {text(0), text(1), text(2), text(3)});
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE)
        sqliteError(path, rc, QStringLiteral("read"), sqlite3_errmsg(db));
    return out;
}

/// Whether an object is one SQLite makes itself for a table's UNIQUE or PRIMARY KEY constraint. Nobody
/// can create an object of that name; it follows from the table's definition, which is compared.
bool isAutomaticIndex(const SchemaObject &o)
{
    return o.type == QLatin1String("index") && o.name.startsWith(QLatin1String("sqlite_autoindex_"));
}

} // namespace

QList<SchemaObject> storeSchemaObjects()
{
    // SQLite records the text of each CREATE statement as it was written, without the semicolon; the
    // statements of the schema are written in the form it keeps (keywords in capitals, one space).
    QList<SchemaObject> out;
    const QString schema = QString::fromUtf8(kStoreSchema);
    for (QString statement : schema.split(QLatin1Char(';'))) {
        statement = statement.trimmed();
        const bool table = statement.startsWith(QLatin1String("CREATE TABLE "));
        const bool index = statement.startsWith(QLatin1String("CREATE INDEX "));
        if (!table && !index)
            continue;
        const auto word = [&](qsizetype from) {
            qsizetype end = from;
            while (end < statement.size() && (statement[end].isLetterOrNumber() || statement[end] == u'_'))
                ++end;
            return statement.mid(from, end - from);
        };
        const QString name = word(13);
        const QString on = index ? word(statement.indexOf(QLatin1String(" ON ")) + 4) : name;
        out.append(SchemaObject {table ? QStringLiteral("table") : QStringLiteral("index"), name, on, statement});
    }
    // SQLite's table of AUTOINCREMENT counters comes with the first such table, in this form.
    if (schema.contains(QLatin1String("AUTOINCREMENT")))
        out.append(SchemaObject {QStringLiteral("table"), QStringLiteral("sqlite_sequence"),
            QStringLiteral("sqlite_sequence"), QStringLiteral("CREATE TABLE sqlite_sequence(name,seq)")});
    return out;
}

QList<SchemaObject> recordedSchemaObjects(sqlite3 *db, const QString &path)
{
    QList<SchemaObject> out = schemaObjects(db, path);
    out.removeIf(isAutomaticIndex);
    return out;
}

namespace {

/// The objects a new store has, as SQLite records them (tables and our indexes).
const QList<SchemaObject> &expectedObjects()
{
    static const QList<SchemaObject> objects = storeSchemaObjects();
    return objects;
}

/// Refuses a store whose schema is not exactly the one the store lays down: a trigger, view or table of
/// anyone else's could run or change what the store reads and writes. The index of text cells may be
/// missing: stores made before it get it with their next save.
void checkSchemaObjects(sqlite3 *db, const QString &path)
{
    const QList<SchemaObject> found = recordedSchemaObjects(db, path);
    const QList<SchemaObject> &expected = expectedObjects();
    for (const SchemaObject &o : found) {
        if (!expected.contains(o))
            storeError(ProfileStoreError::NotAStore,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 含有本程序不创建的对象 %2（%3），不能使用"))
                    .arg(nativePath(path), o.name, o.type));
    }
    for (const SchemaObject &o : expected) {
        if (o.name == QLatin1String(kTextCellIndex))
            continue;
        if (!found.contains(o))
            storeError(ProfileStoreError::NotAStore,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：缺少 %2")).arg(nativePath(path), o.name));
    }
}

/// `PRAGMA quick_check`: the pages, records and indexes hold together.
void checkIntegrity(sqlite3 *db, const QString &path)
{
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> s(raw, sqlite3_finalize);
    QString answer;
    if (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(raw, 0));
        answer = p ? QString::fromUtf8(p) : QString();
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE && (rc & 0xFF) != SQLITE_CORRUPT)
        sqliteError(path, rc, QStringLiteral("read"), sqlite3_errmsg(db));
    if (answer != QLatin1String("ok"))
        storeError(ProfileStoreError::NotAStore,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 未通过完整性检查（%2），不能使用"))
                .arg(nativePath(path), answer.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc)) : answer));
}

} // namespace

void configureDefensively(sqlite3 *db)
{
    // The file may come from anyone: its schema may not run functions with side effects, nor change
    // the database's own records, and no extension is loaded.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
}

void checkOpenedFile(sqlite3 *db, const QString &path, bool thorough)
{
    if (thorough)
        checkSchemaObjects(db, path);
}

void checkFileIntegrity(sqlite3 *db, const QString &path)
{
    checkIntegrity(db, path);
}

void addTextCellIndex(sqlite3 *db, const QString &path)
{
    static const QByteArray sql = [] {
        // The statement as the schema lays it down, so that the file's record of it is the same.
        const QByteArray schema(kStoreSchema);
        const qsizetype at = schema.indexOf("CREATE INDEX profile_cell_by_text");
        return schema.mid(at, schema.indexOf(';', at) - at);
    }();
    sqlite3_stmt *raw = nullptr;
    int rc
        = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1", -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> s(raw, sqlite3_finalize);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(raw, 1, kTextCellIndex, -1, SQLITE_STATIC);
        rc = sqlite3_step(raw);
    }
    if (rc == SQLITE_ROW)
        return;
    if (rc != SQLITE_DONE)
        sqliteError(path, rc, QStringLiteral("read"), sqlite3_errmsg(db));
    s.reset();
    rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        sqliteError(path, rc, QStringLiteral("written"), sqlite3_errmsg(db));
}

void createSchema(sqlite3 *db, const QString &path)
{
    char *message = nullptr;
    int rc = sqlite3_exec(db, kStoreSchema, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QByteArray text(message ? message : "");
        sqlite3_free(message);
        sqliteError(path, rc, QStringLiteral("created"), text.constData());
    }
    const QByteArray pragmas = QByteArrayLiteral("PRAGMA application_id = ") + QByteArray::number(kStoreApplicationId)
        + QByteArrayLiteral("; PRAGMA user_version = ") + QByteArray::number(kStoreSchemaVersion);
    rc = sqlite3_exec(db, pragmas.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        sqliteError(path, rc, QStringLiteral("created"), sqlite3_errmsg(db));
}

} // namespace Ordwen::HostEnv
