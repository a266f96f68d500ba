// The file backend's watch on its file: a connection notices when the path names another file, or
// when another program changed the file past the store's saves, and starts afresh then.

#include "hostenv/profilestoreconnection_p.h"

#include "hostenv/profilestorefile_p.h"

#include <QFile>

#include <sys/stat.h>

#include <string>

namespace Ordwen::HostEnv {

void SqliteStoreConnection::followPath()
{
    if (m_openState == OpenState::Opening)
        return;
    if (m_openState == OpenState::Closed) {
        openFile();
        return;
    }
    struct stat open
    {
    };
    struct stat named
    {
    };
    const QByteArray native = QFile::encodeName(path());
    if (::fstat(m_turnFd, &open) == 0 && ::stat(native.constData(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino)
        return;
    // Writing on would go into a file nobody reads any more (or that is gone). SQLite leaves the log of
    // a file that was moved away where it is, beside the file now at the path, which would take its
    // pages for its own: the log goes into the old file first and is emptied.
    sqlite3_wal_checkpoint_v2(db(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    openFile();
}

void SqliteStoreConnection::noticeOutsideChanges()
{
    if (m_openState != OpenState::Open)
        return; // the store is being laid down or checked
    struct stat st
    {
    };
    const bool statted = m_turnFd >= 0 && ::fstat(m_turnFd, &st) == 0;
    const qint64 version = dataVersion();
    // Another process's commit changes the data version; a program that overwrote the file in place,
    // past SQLite, changes only its status change time, which nobody can set back.
    const bool touched = !statted || st.st_ctim.tv_sec != m_seen.ctimeSec || st.st_ctim.tv_nsec != m_seen.ctimeNsec
        || qint64(st.st_size) != m_seen.size;
    if (m_seen.known && version == m_seen.dataVersion && !touched)
        return;
    if (touched)
        sqlite3_db_release_memory(db()); // pages cached before may no longer be what the file holds

    qint64 counter = -1;
    QList<quint64> commits;
    bool readable = true;
    {
        Stmt s(*this,
            "SELECT (SELECT value FROM store_meta WHERE key = 'last_version'), "
            "(SELECT value FROM store_meta WHERE key = 'recent_commits')");
        if (s.step(QStringLiteral("read"))) {
            counter = s.columnType(0) == SQLITE_INTEGER ? s.int64(0) : -1;
            readable = parseRecentCommits(s.columnType(1), s.blob(1), &commits);
        }
    }
    static_assert(std::char_traits<char>::length(kRecentCommitsKey) == 14, "the statement above names the key");

    // The file went on from what was seen through store saves only when the newest commit seen is in
    // the list, followed by one commit for each version handed out since. Anything else (the same
    // commits under another data version, a counter moved back, a list that lost the commit, a file
    // changed in place) may have handed out versions the connection remembers for other contents.
    bool wentOn = false;
    if (m_seen.known && readable && counter > m_seen.counter) {
        const qint64 since = counter - m_seen.counter;
        const qsizetype at = m_seen.commitId == 0 ? -1 : commits.lastIndexOf(m_seen.commitId);
        wentOn = m_seen.commitId == 0 ? since == commits.size() : at >= 0 && commits.size() - 1 - at == since;
    }
    if (m_seen.known && !wentOn)
        fileRewritten();
    m_seen.known = true;
    m_seen.dataVersion = version;
    m_seen.ctimeSec = statted ? st.st_ctim.tv_sec : 0;
    m_seen.ctimeNsec = statted ? st.st_ctim.tv_nsec : 0;
    m_seen.size = statted ? qint64(st.st_size) : -1;
    m_seen.commitId = commits.isEmpty() ? 0 : commits.constLast();
    m_seen.counter = counter;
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
    // What this transaction's saves left in the file is read before the commit, in the transaction: a
    // unit rolled back inside it may have taken some of them back.
    qint64 counter = -1;
    QList<quint64> commits;
    bool known = false;
    if (m_wroteCommit) {
        try {
            Stmt s(*this,
                "SELECT (SELECT value FROM store_meta WHERE key = 'last_version'), "
                "(SELECT value FROM store_meta WHERE key = 'recent_commits')");
            if (s.step(QStringLiteral("read")) && s.columnType(0) == SQLITE_INTEGER) {
                counter = s.int64(0);
                known = parseRecentCommits(s.columnType(1), s.blob(1), &commits);
            }
        } catch (...) {
            known = false;
        }
    }
    const int rc = execCached("COMMIT");
    if (rc != SQLITE_OK)
        return rc;
    if (m_wroteCommit) {
        if (known && m_seen.known) {
            m_seen.counter = counter;
            m_seen.commitId = commits.isEmpty() ? 0 : commits.constLast();
        } else {
            m_seen.known = false; // the next transaction takes the file as it finds it
        }
    }
    m_wroteCommit = false;
    // The commit may have checkpointed the log into the file; that is no change of anyone else's.
    struct stat st
    {
    };
    if (m_seen.known && m_turnFd >= 0 && ::fstat(m_turnFd, &st) == 0) {
        m_seen.ctimeSec = st.st_ctim.tv_sec;
        m_seen.ctimeNsec = st.st_ctim.tv_nsec;
        m_seen.size = qint64(st.st_size);
    }
    return SQLITE_OK;
}

} // namespace Ordwen::HostEnv
