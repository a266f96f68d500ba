#pragma once

// How a store file is recognised, checked and laid down. The server's counterpart is pg/pgschema_p.h.

#include <QList>
#include <QString>

#include <sqlite3.h>

namespace Ordwen::HostEnv {

inline constexpr qint32 kStoreApplicationId = 0x4F52504C; // "ORPL"
inline constexpr qint32 kStoreSchemaVersion = 1;
inline constexpr int kStoreBusyTimeoutMs = 10000;

/// The tables and first rows of a new store.
extern const char *const kStoreSchema;

/// What the header of a database says about it.
struct FileFacts
{
    qint32 applicationId = 0;
    qint32 userVersion = 0;
    qint64 schemaObjects = 0;
    bool isEmpty() const { return applicationId == 0 && userVersion == 0 && schemaObjects == 0; }
};

/// Reads the facts of the open database `db` from one snapshot.
FileFacts readFacts(sqlite3 *db, const QString &path);
/// Fails unless the facts describe a store this program reads; `allowEmpty` lets an empty database pass.
void checkFacts(const FileFacts &f, const QString &path, bool allowEmpty);
/// An object of a database's schema as SQLite records it.
struct SchemaObject
{
    QString type;
    QString name;
    QString table;
    QString sql;
    friend bool operator==(const SchemaObject &, const SchemaObject &) = default;
};
/// The tables and indexes the schema of a new store lays down, as SQLite records them, read from the
/// schema's text; the indexes SQLite makes for constraints are not among them.
QList<SchemaObject> storeSchemaObjects();
/// The objects of the open database `db` that the store compares with storeSchemaObjects().
QList<SchemaObject> recordedSchemaObjects(sqlite3 *db, const QString &path);

/// The index of the text cells of each table's first kTextIndexFields fields (where tables keep the
/// user and the name they are looked up by) by field position and value, which finds rows by a name
/// without reading the table. Only those fields: every indexed cell costs each save that writes or
/// deletes it, and a row of many texts deleted from a large store would touch a page per text. A store made before it
/// was added lacks it until its next save.
inline constexpr const char *kTextCellIndex = "profile_cell_by_text";
inline constexpr qsizetype kTextIndexFields = 2;
/// The store_meta key of the last transactions of store saves that changed the file: a BLOB of entries
/// of 16 bytes, the version counter the transaction left (8 bytes, little-endian) and a random commit
/// id (8 bytes, never 0), the newest last, at most kRecentCommitsKept. A connection that finds the
/// commit it saw last in that list, with the counter it saw, and the newest entry at the file's
/// counter, knows that the file went on from what it saw through store saves only. A file without the
/// key (made before it) has an empty list; its first save adds it.
inline constexpr const char *kRecentCommitsKey = "recent_commits";
inline constexpr qsizetype kRecentCommitsKept = 32;
struct CommitEntry
{
    qint64 version = 0;
    quint64 id = 0;
    friend bool operator==(const CommitEntry &, const CommitEntry &) = default;
};
/// The list a store_meta value holds; false when the value is no such list (no row is an empty list).
bool parseRecentCommits(int sqliteType, const QByteArray &blob, QList<CommitEntry> *out);
/// The store_meta value of a list of commits.
QByteArray recentCommitsValue(const QList<CommitEntry> &commits);
/// A new commit id, random and never 0.
quint64 newCommitId();

/// Checks an existing file's header with plain reads, before SQLite ever opens it, so that nothing is
/// ever written to (or laid beside) a file that is not ours: refused unless it is a regular file that
/// is empty (a new store) or a database with our application id and a schema version we read. The
/// caller then opens its own connection, reads the facts again (the log may hold a newer header, or
/// another process may have laid a new store down meanwhile) and, unless it laid the schema down
/// itself, checks the schema on it (checkOpenedFile()) before it reads or writes anything else.
void checkFileHeader(const QString &path);
/// Checks on the caller's connection to a store whose header is ours that the schema holds exactly the
/// store's own objects (when `thorough`).
void checkOpenedFile(sqlite3 *db, const QString &path, bool thorough);
/// SQLite's quick check of every page of the open database `db`: fails with NotAStore when the pages,
/// records and indexes do not hold together. Reads the whole file.
void checkFileIntegrity(sqlite3 *db, const QString &path);
/// Adds the index of the text cells to a store made without it, inside the caller's write transaction.
void addTextCellIndex(sqlite3 *db, const QString &path);
/// The settings every connection to a store file has, before it reads anything.
void configureDefensively(sqlite3 *db);
/// Creates the folders of `dir` that are missing, each with mode 0700.
void makeFolders(const QString &dir);
/// Creates an empty store file with mode 0600 unless a file is there (another process may have won the
/// race, which is fine).
void createStoreFile(const QString &path);
/// Lays the schema of a new store down inside the caller's write transaction.
void createSchema(sqlite3 *db, const QString &path);

} // namespace Ordwen::HostEnv
