// The file backend's watch on its file: a connection notices when the path names another file, or
// when another program changed the file past the store's saves, and starts afresh then.

#include "profilestore/sqlite/sqliteconnection_p.h"

#include "profilestore/sqlite/sqlitefile_p.h"

#include <QFile>

#include <sys/stat.h>

#include <string>

namespace Ordwen::HostEnv {

namespace {

/// The store's bookkeeping as a transaction sees it: the version counter (-1: unreadable) and the
/// list of recent commits (false: unreadable).
struct Bookkeeping
{
    qint64 counter = -1;
    QList<CommitEntry> commits;
    bool commitsReadable = false;
};

Bookkeeping readBookkeeping(SqliteStoreConnection &c)
{
    static_assert(std::char_traits<char>::length(kRecentCommitsKey) == 14, "the statement below names the key");
    Bookkeeping b;
    Stmt s(c,
        "SELECT (SELECT value FROM store_meta WHERE key = 'last_version'), "
        "(SELECT value FROM store_meta WHERE key = 'recent_commits')");
    if (s.step(QStringLiteral("read"))) {
        b.counter = s.columnType(0) == SQLITE_INTEGER ? s.int64(0) : -1;
        b.commitsReadable = parseRecentCommits(s.columnType(1), s.blob(1), &b.commits);
    }
    return b;
}

} // namespace

void SqliteStoreConnection::followPath()
{
    if (m_openState == OpenState::Opening)
        return;
    if (m_openState == OpenState::Closed) {
        openFile();
        return;
    }
    // One call per transaction: the status of what the path names, which noticeOutsideChanges() takes
    // for the open file's once it is known to be that file.
    struct stat named
    {
    };
    m_named = FileStatus();
    if (::stat(m_nativePath.constData(), &named) == 0 && quint64(named.st_dev) == m_openDevice
        && quint64(named.st_ino) == m_openInode) {
        m_named = FileStatus {true, qint64(named.st_ctim.tv_sec), qint64(named.st_ctim.tv_nsec), qint64(named.st_size)};
        return;
    }
    // Writing on would go into a file nobody reads any more (or that is gone). SQLite leaves the log of
    // a file that was moved away where it is, beside the file now at the path, which would take its
    // pages for its own: the log goes into the old file first and is emptied.
    sqlite3_wal_checkpoint_v2(db(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    openFile();
}

SqliteStoreConnection::FileStatus SqliteStoreConnection::statusNow()
{
    struct stat st
    {
    };
    if (m_turnFd < 0 || ::fstat(m_turnFd, &st) != 0)
        return {};
    return {true, qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec), qint64(st.st_size)};
}

void SqliteStoreConnection::noticeOutsideChanges()
{
    if (m_openState != OpenState::Open)
        return; // the store is being laid down or checked
    const FileStatus now = m_named.valid ? m_named : statusNow();
    m_named = FileStatus();
    const qint64 version = dataVersion();
    // Another process's commit changes the data version; a program that overwrote the file in place,
    // past SQLite, changes only its status change time, which nobody can set back.
    const bool touched
        = !now.valid || now.ctimeSec != m_seen.ctimeSec || now.ctimeNsec != m_seen.ctimeNsec || now.size != m_seen.size;
    if (m_seen.known && version == m_seen.dataVersion && !touched)
        return;
    if (touched)
        sqlite3_db_release_memory(db()); // pages cached before may no longer be what the file holds

    const Bookkeeping b = readBookkeeping(*this);
    // The file went on from what was seen through store saves only when the commit seen last is in the
    // list with the counter seen, and the newest entry is at the file's counter. Anything else (a write
    // that is no store save, a counter moved back, a list that lost the commit, a file changed in
    // place, more saves since than the list keeps) may have handed out versions the connection
    // remembers for other contents.
    bool wentOn = false;
    if (m_seen.known && b.commitsReadable && !b.commits.isEmpty() && m_seen.commitId != 0) {
        wentOn = b.commits.constLast().version == b.counter
            && b.commits.contains(CommitEntry {m_seen.counter, m_seen.commitId});
        // The same commit and counter under another data version: a write that was no store save.
        wentOn = wentOn && b.counter > m_seen.counter;
    }
    if (m_seen.known && !wentOn)
        fileRewritten();
    m_seen.known = true;
    m_seen.dataVersion = version;
    m_seen.ctimeSec = now.ctimeSec;
    m_seen.ctimeNsec = now.ctimeNsec;
    m_seen.size = now.valid ? now.size : -1;
    m_seen.commitId = b.commitsReadable && !b.commits.isEmpty() ? b.commits.constLast().id : 0;
    m_seen.counter = b.counter;
}

void SqliteStoreConnection::fileRewritten() noexcept
{
    forgetRemembered();
    m_integrityChecked = false;
    m_contentChecked = false;
    m_textIndexKnown = false;
}

int SqliteStoreConnection::commitOwnTransaction() noexcept
{
    CommitEntry mine;
    if (m_wroteCommit) {
        // The transaction's commit, recorded in it: the counter its saves left, and an id of its own.
        try {
            const Bookkeeping b = readBookkeeping(*this);
            QList<CommitEntry> commits = b.commitsReadable ? b.commits : QList<CommitEntry>();
            while (!commits.isEmpty() && commits.constLast().version >= b.counter)
                commits.removeLast(); // a list that cannot be one (the checks before the write refuse it)
            mine = CommitEntry {b.counter, newCommitId()};
            commits.append(mine);
            while (commits.size() > kRecentCommitsKept)
                commits.removeFirst();
            const QByteArray value = recentCommitsValue(commits);
            Stmt s(*this,
                "INSERT INTO store_meta(key, value) VALUES('recent_commits', ?1) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
            s.bindBlob(1, value.constData(), int(value.size())).run(QStringLiteral("written"));
        } catch (const SqliteError &e) {
            return e.extendedCode();
        } catch (...) {
            return SQLITE_ERROR;
        }
    }
    const int rc = execCached("COMMIT");
    if (rc != SQLITE_OK)
        return rc;
    if (m_wroteCommit && m_seen.known) {
        m_seen.counter = mine.version;
        m_seen.commitId = mine.id;
    }
    m_wroteCommit = false;
    // The commit may have checkpointed the log into the file; that is no change of anyone else's.
    const FileStatus now = statusNow();
    if (m_seen.known && now.valid) {
        m_seen.ctimeSec = now.ctimeSec;
        m_seen.ctimeNsec = now.ctimeNsec;
        m_seen.size = now.size;
    }
    return SQLITE_OK;
}

} // namespace Ordwen::HostEnv
