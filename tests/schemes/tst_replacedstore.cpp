// A running host whose store file another program restores from a backup, changes, replaces or
// overwrites: the host notices, reads the file as it is now and loses no save of another process.

#include "schemes/storefixture.h"

#include "schemes/memberwalk.h"

#include "profilestore/common/profilestore_p.h"
#include "settings/voucherpage.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <ostream>

using namespace Ordwen;
using namespace Ordwen::StoreTest;
using ::testing::IsEmpty;

namespace {

ComPtr<VoucherPage> markedPage(int marker)
{
    ComPtr<VoucherPage> p = VoucherPage::create();
    setDistinctValues(*p, marker);
    return p;
}

/// Every persisted member but the name agrees.
void expectSameMembers(VoucherPage &a, VoucherPage &b)
{
    const auto persisted = [](const VoucherPageMember &m) {
        return isPersisted(m) && !(m.group == MemberGroup::Plain && Plain(m.slot) == Plain::SettingName);
    };
    EXPECT_EQ(dumpMembers(a, persisted), dumpMembers(b, persisted));
}

/// Copies the database `from` into `to` with SQLite's backup, as the shell's `.backup` and `.restore`
/// do (`.restore` is a backup into the live file).
void backup(const QString &from, const QString &to)
{
    sqlite3 *src = nullptr;
    sqlite3 *dst = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(from).constData(), &src), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(QFile::encodeName(to).constData(), &dst), SQLITE_OK);
    sqlite3_busy_timeout(dst, 5000);
    sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
    ASSERT_TRUE(b) << sqlite3_errmsg(dst);
    EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE) << sqlite3_errmsg(dst);
    sqlite3_backup_finish(b);
    sqlite3_close(dst);
    sqlite3_close(src);
}

void runSql(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

/// Runs this test program as another process of a host; its exit status and output.
std::pair<int, QString> inAnotherProcess(const QStringList &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(60000))
        return {-1, QString()};
    return {child.exitCode(), QString::fromUtf8(child.readAllStandardOutput())};
}

/// What another process lists, one name a line.
QStringList listedElsewhere(const QString &store)
{
    const auto [status, out] = inAnotherProcess({QStringLiteral("--list-schemes"), store});
    EXPECT_EQ(status, 0);
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool savedElsewhere(const QString &store, const QString &name, int marker)
{
    return inAnotherProcess({QStringLiteral("--save-scheme"), store, name, QString::number(marker)}).first == 0;
}

class ReplacedStoreTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (!Ordwen::Test::serverUnderTest().isEmpty())
            GTEST_SKIP() << "store files only";
    }

    /// This process saves s1 to s3 and loads them, so that it remembers the store.
    void hostRuns()
    {
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(markedPage(i)->saveSetting(QStringLiteral("s%1").arg(i)));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(VoucherPage::create()->getSetting(QStringLiteral("s%1").arg(i)));
    }

    QString sideFile(const char *name) const { return storeFile() + QLatin1Char('.') + QLatin1String(name); }
};

TEST_F(ReplacedStoreTest, ABackupRestoredUnderTheHostLosesNoSaveOfAnotherProcess)
{
    hostRuns();
    const QString saved = sideFile("backup");
    backup(storeFile(), saved);
    ASSERT_TRUE(markedPage(4)->saveSetting(QStringLiteral("s4")));
    ASSERT_TRUE(VoucherPage::create()->getSetting(QStringLiteral("s4")));

    // The backup goes back in place; another process then saves s5, which takes the version number
    // s4 had, and is told that it is saved.
    backup(saved, storeFile());
    ASSERT_TRUE(savedElsewhere(storeFile(), QStringLiteral("s5"), 5));

    // The host deletes s4, which only its memory holds, and loads and lists what the file holds.
    const ComPtr<VoucherPage> page = VoucherPage::create();
    EXPECT_TRUE(page->deleteSetting(QStringLiteral("s4")));
    EXPECT_FALSE(page->getSetting(QStringLiteral("s4")));
    ASSERT_TRUE(page->getSetting(QStringLiteral("s5")));
    expectSameMembers(*page, *markedPage(5));
    EXPECT_THAT(reports(), IsEmpty());
    EXPECT_EQ(listedElsewhere(storeFile()), QStringList({"s1", "s2", "s3", "s5"}));
}

TEST_F(ReplacedStoreTest, AVersionCounterMovedBackIsRefusedBeforeAnyWrite)
{
    hostRuns();
    runSql(storeFile(), "UPDATE store_meta SET value = 1 WHERE key = 'last_version'");
    EXPECT_FALSE(markedPage(4)->saveSetting(QStringLiteral("s4")));
    ASSERT_EQ(reports().size(), 1);
    EXPECT_EQ(reports()[0].number, HostEnv::ProfileStoreError::NotAStore) << reports()[0].description.toStdString();
    EXPECT_FALSE(savedElsewhere(storeFile(), QStringLiteral("s5"), 5));
    HostEnv::closeIdleStoreConnections();
    runSql(storeFile(), "UPDATE store_meta SET value = 1000 WHERE key = 'last_version'");
    EXPECT_EQ(listedElsewhere(storeFile()), QStringList({"s1", "s2", "s3"}));
}

TEST_F(ReplacedStoreTest, AFileMovedIntoThePlaceOfTheStoreIsTheOneWritten)
{
    hostRuns();
    const QString other = sideFile("new");
    backup(storeFile(), other);
    ASSERT_TRUE(savedElsewhere(other, QStringLiteral("s9"), 9));
    runSql(other, "PRAGMA journal_mode = DELETE"); // a whole file of its own, with no log beside it
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(storeFile()).constData()), 0);

    ASSERT_TRUE(markedPage(4)->saveSetting(QStringLiteral("s4")));
    EXPECT_THAT(reports(), IsEmpty());
    EXPECT_EQ(listedElsewhere(storeFile()), QStringList({"s1", "s2", "s3", "s9", "s4"}));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QStringLiteral("s9")));
    expectSameMembers(*page, *markedPage(9));
}

TEST_F(ReplacedStoreTest, AFileOverwrittenInPlaceIsReadAgainBeforeTheNextSave)
{
    hostRuns();
    // The host starts again and reads the schemes: its connection holds the pages, the log is empty.
    HostEnv::closeIdleStoreConnections();
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(VoucherPage::create()->getSetting(QStringLiteral("s%1").arg(i)));

    // A copy of the store in which a tool changed the caption of s2, every version as it was, is laid
    // over the store in place, with the file's times kept.
    const QString other = sideFile("other");
    ASSERT_TRUE(QFile::copy(storeFile(), other));
    runSql(other,
        "UPDATE profile_cell SET value = 'changed elsewhere' WHERE position = 2 AND row_id = (SELECT row_id FROM "
        "profile_cell WHERE position = 1 AND value = 's2' AND value_type = 8 ORDER BY row_id LIMIT 1)");
    QFile from(other);
    ASSERT_TRUE(from.open(QIODevice::ReadOnly));
    const QByteArray bytes = from.readAll();
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(storeFile()).constData(), &before), 0);
    ASSERT_EQ(bytes.size(), before.st_size);
    {
        QFile to(storeFile());
        ASSERT_TRUE(to.open(QIODevice::ReadWrite)); // in place: neither truncated nor replaced
        ASSERT_EQ(to.write(bytes), bytes.size());
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(storeFile()).constData(), times, 0), 0);

    const ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QStringLiteral("s2")));
    EXPECT_EQ(page->caption(Caption::txtCaption), QStringLiteral("changed elsewhere"));
    ASSERT_TRUE(markedPage(4)->saveSetting(QStringLiteral("s2")));
    ASSERT_TRUE(markedPage(5)->saveSetting(QStringLiteral("s5")));
    EXPECT_THAT(reports(), IsEmpty());
    EXPECT_EQ(listedElsewhere(storeFile()), QStringList({"s1", "s2", "s3", "s5"}));
    const auto [status, elsewhere]
        = inAnotherProcess({QStringLiteral("--load-scheme"), storeFile(), QStringLiteral("s2")});
    EXPECT_EQ(status, 0);
    const ComPtr<VoucherPage> expected = markedPage(4);
    expected->setSettingName(QStringLiteral("s2"));
    EXPECT_EQ(elsewhere, dumpMembers(*expected, isPersisted).join(QLatin1Char('\n')));
}

} // namespace
