/*
 * Lists, copies and checks the sections of profile stores, whether a store is a file or lives on a
 * server. Each operation picks its path with isServerLocation(): server queries go through
 * serverBackend() on the store's connection, file queries through a separate read-only SQLite
 * connection. Section contents are loaded and saved through StoreConnection in both cases. Copying
 * and checking start from the list sections() returns, then take storeMutex() for their own work.
 */
#include "profilestore/admin/storeadmin.h"

#include "profilestore/common/serverbackend_p.h"
#include "profilestore/common/storeerrors.h"
#include "profilestore/common/storelocation.h"
#include "profilestore/common/texts_p.h"
#include "profilestore/sqlite/sqlitefile_p.h"
#include "profilestore/sqlite/sqlitesession_p.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace Ordwen::HostEnv::StoreAdmin {

namespace {

QString fileOf(const QString &location)
{
    return QFileInfo(location).absoluteFilePath();
}

/// Opens an existing store (never makes a new file): the backend's own checks run on the way.
std::shared_ptr<StoreConnection> existingStore(const QString &location)
{
    // The existence test applies to files only; a server location is left to forPath() to judge.
    if (!isServerLocation(location) && !QFileInfo::exists(location))
        storeError(ProfileStoreError::Io,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 不存在")).arg(nativePath(fileOf(location))));
    return StoreConnection::forPath(location);
}

/// Rows of an SQL query on a file, read through a read-only connection of its own.
QList<QStringList> fileQuery(const QString &path, const char *sql)
{
    sqlite3 *raw = nullptr;
    SqliteDb db;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Handed over before the result is checked, because SQLite usually returns a handle even when
    // opening fails, and that handle must still be closed.
    db.reset(raw);
    if (rc != SQLITE_OK)
        sqliteError(path, rc, QStringLiteral("opened"), raw ? sqlite3_errmsg(raw) : nullptr);
    // This connection can meet a lock held by another one; it then waits up to the timeout before
    // reporting the file as busy.
    sqlite3_busy_timeout(db.get(), kStoreBusyTimeoutMs);
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr) != SQLITE_OK)
        sqliteError(path, sqlite3_errcode(db.get()), QStringLiteral("read"), sqlite3_errmsg(db.get()));
    QList<QStringList> out;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            // The text has to be fetched before its size: the first call converts the column to
            // UTF-16, and the second then counts the bytes of that form, two to a code unit. An
            // SQL NULL becomes a null string.
            const auto *p = static_cast<const char16_t *>(sqlite3_column_text16(s, i));
            row.append(p ? QString::fromUtf16(p, sqlite3_column_bytes16(s, i) / 2) : QString());
        }
        out.append(row);
    }
    sqlite3_finalize(s);
    // The loop stops at whatever is not a row, and only SQLITE_DONE means the rows ran out. Other
    // results raise an error, so a partial list is not taken for a full one.
    if (step != SQLITE_DONE)
        sqliteError(path, step, QStringLiteral("read"), sqlite3_errmsg(db.get()));
    return out;
}

} // namespace

int initServer(const QString &location, const QList<RoleMapping> &roles)
{
    if (!isServerLocation(location))
        storeError(ProfileStoreError::Io,
            storeText(QT_TRANSLATE_NOOP("oru", "%1 不是服务器上的用户配置存储；文件在第一次使用时建立"))
                .arg(nativePath(location)));
    return serverBackend().initServer(location, roles);
}

QList<SectionKey> sections(const QString &location, std::optional<qint64> userId)
{
    QMutexLocker lock(&storeMutex());
    std::shared_ptr<StoreConnection> c = existingStore(location);
    QList<QStringList> rows;
    if (isServerLocation(location)) {
        rows = serverBackend().query(
            *c, "SELECT user_id, app_key, name FROM ordwen.profile_section ORDER BY user_id, app_key, name");
    } else {
        rows = fileQuery(
            c->path(), "SELECT user_id, app_key, name FROM profile_section ORDER BY user_id, app_key, name");
    }
    QList<SectionKey> out;
    for (const QStringList &r : std::as_const(rows)) {
        SectionKey k {r[0].toLongLong(), r[1], r[2]};
        // Tests whether a user was given, not whether the id is nonzero: an id of 0 selects the
        // sections of user 0, and no id selects them all.
        if (!userId || *userId == k.userId)
            out.append(k);
    }
    return out;
}

int copySections(const QString &from, const QString &to, std::optional<qint64> userId)
{
    // sections() takes storeMutex() itself and has released it by the time the lock below is
    // taken. It also refuses a missing source file before the target is opened.
    const QList<SectionKey> keys = sections(from, userId);
    QMutexLocker lock(&storeMutex());
    std::shared_ptr<StoreConnection> source = existingStore(from);
    // The target does not go through existingStore(), so a file that is not there yet is not
    // refused at this point.
    std::shared_ptr<StoreConnection> target = StoreConnection::forPath(to);
    if (source == target)
        storeError(ProfileStoreError::Io,
            storeText(QT_TRANSLATE_NOOP("oru", "不能把用户配置存储 %1 复制到它自己")).arg(nativePath(source->path())));
    int copied = 0;
    // An error in loading or saving ends the copy and reaches the caller without a count; sections
    // saved before it stay in the target.
    for (const SectionKey &k : keys) {
        const ComPtr<ProfileDictionary> dict = source->loadSection(k);
        target->saveSection(k, *dict);
        ++copied;
    }
    return copied;
}

CheckReport check(const QString &location)
{
    CheckReport report;
    const QList<SectionKey> keys = sections(location);
    QMutexLocker lock(&storeMutex());
    std::shared_ptr<StoreConnection> c = existingStore(location);
    QList<QStringList> counts;
    if (isServerLocation(location)) {
        report.kind = QStringLiteral("server");
        report.schemaVersion = serverBackend().schemaVersion(*c);
        counts = serverBackend().query(*c,
            "SELECT (SELECT count(*) FROM ordwen.profile_section), (SELECT count(*) FROM ordwen.profile_table), "
            "(SELECT count(*) FROM ordwen.profile_row), (SELECT count(*) FROM ordwen.profile_cell)");
    } else {
        report.kind = QStringLiteral("file");
        // A query without rows falls back to an empty string here, which reads as version 0.
        report.schemaVersion = fileQuery(c->path(), "PRAGMA user_version").value(0).value(0).toInt();
        counts = fileQuery(c->path(),
            "SELECT (SELECT count(*) FROM profile_section), (SELECT count(*) FROM profile_table), "
            "(SELECT count(*) FROM profile_row), (SELECT count(*) FROM profile_cell)");
        const QList<QStringList> integrity = fileQuery(c->path(), "PRAGMA integrity_check");
        // SQLite answers with the single row "ok" for a sound file and otherwise with one row per
        // problem, each of which goes into the report.
        if (integrity.value(0).value(0) != QLatin1String("ok"))
            for (const QStringList &r : integrity)
                report.problems.append(r.value(0));
    }
    const QStringList n = counts.value(0);
    report.sections = n.value(0).toLongLong();
    report.tables = n.value(1).toLongLong();
    report.rows = n.value(2).toLongLong();
    report.cells = n.value(3).toLongLong();
    // Every section read as the component reads it: each value is checked on the way.
    for (const SectionKey &k : keys) {
        // Caught per section, so one damaged section becomes a line in the report, such as
        // "7/app/main: ...", and the rest are still read.
        try {
            (void)c->loadSection(k);
        } catch (const AutomationError &e) {
            report.problems.append(
                QStringLiteral("%1/%2/%3: %4").arg(k.userId).arg(k.appKey, k.section, e.record().description));
        }
    }
    return report;
}

} // namespace Ordwen::HostEnv::StoreAdmin
