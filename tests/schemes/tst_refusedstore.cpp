// The scheme operations on a store file the store refuses: every operation reports the store's error
// (or, for the list, raises it), leaves the page as it was and writes nothing into the file.

#include "schemes/storefixture.h"

#include "schemes/memberwalk.h"

#include "platform/collection.h"
#include "profilestore/common/profilestore_p.h"
#include "settings/voucherpage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <unistd.h>

#include <functional>
#include <ostream>

using namespace Ordwen;
using namespace Ordwen::StoreTest;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Runs load, save, delete and list calls of VoucherPage against three kinds of failing store: a
// file damaged by SQL, a profile object that answers Busy, and a path where no store can be
// opened. Three parameterised suites each take a table of cases whose fields say which calls fail.
// markedPage() builds pages whose content follows from a marker, so a loaded page can be compared
// with a fresh one of the same marker. A failed load, save or delete returns false and adds to
// reports(), while a failed list raises an error that recordOf() catches. Schemes are saved before
// the damage or fault is set up, since saving needs a working store.
ComPtr<VoucherPage> markedPage(int marker)
{
    ComPtr<VoucherPage> p = VoucherPage::create();
    setDistinctValues(*p, marker);
    return p;
}

/// Runs SQL on the file through a connection of its own, as any tool could write it.
void runSql(const QString &path, const QByteArray &sql)
{
    // Nothing here goes through the profile store's code, so values it would refuse to write can
    // still be put in the file.
    sqlite3 *db = nullptr;
    // The ASSERT_ macros return from the function on failure, which is why this helper has to stay
    // void.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

/// The bytes of the store file and its log, hashed.
QByteArray fileState(const QString &path)
{
    // A change counts whether it lands in the main file or is still only in the log.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &p : {path, path + QStringLiteral("-wal")}) {
        QFile f(p);
        // A log that does not exist adds nothing, just as an empty one does, so a reader that
        // merely creates an empty log leaves the hash as it was.
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
        // Marks where one file ends, so that bytes moving from the log to the end of the main file
        // still change the hash.
        hash.addData("|");
    }
    return hash.result();
}

/// SQL that picks the cells, rows, fields or table of one section's table.
QByteArray tableOf(const char *section)
{
    // The result is a bracketed subquery to put after IN. The section name is pasted in unescaped,
    // so it must hold no quote; the constants below hold none.
    return QByteArray(
               "(SELECT t.table_id FROM profile_table t JOIN profile_section s USING(section_id) WHERE s.name = '")
        + section + "')";
}
QByteArray rowsOf(const char *section)
{
    // Covers the rows of all schemes in the section, so an update limited only by position damages
    // s1, s2 and s3 alike.
    return "(SELECT row_id FROM profile_row WHERE table_id IN " + tableOf(section) + ")";
}

/// One kind of damage, made on a store that holds the schemes s1, s2 and s3.
struct DamageCase
{
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char *label;
    std::function<QByteArray()> sql; // run on the file
    // Whether the load of s2 and the list read the damaged value: a scheme load looks the scheme's rows
    // up and the list reads the names, each checking what it reads (a row count only the list counts).
    bool loadSees;
    // Delete and save have no flag: they are expected to refuse the file in every case, even where
    // both flags are false.
    bool listSees;
};

// GoogleTest finds this by argument type when it prints a parameter; without it a failure would
// show the struct as raw bytes.
void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.label;
}

class RefusedStoreTest : public StoreFixture, public ::testing::WithParamInterface<DamageCase>
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the skip is decided; a skip in SetUp keeps the
        // test body from running.
        StoreFixture::SetUp();
        if (!Ordwen::Test::serverUnderTest().isEmpty())
            GTEST_SKIP() << "damage made with SQLite on a store file";
    }

    void damage()
    {
        // The marker equals the number in the name, so s2 holds the values of markedPage(2), which
        // the test relies on when a load succeeds.
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(markedPage(i)->saveSetting(QStringLiteral("s%1").arg(i)));
        // As another process that opens the file for the first time finds it.
        InvalidateProfileCache(QString(), QString());
        // Cached profiles and idle connections both have to go before the SQL runs. Otherwise a
        // later call could answer from what the three saves left in memory and never meet the
        // damage.
        HostEnv::closeIdleStoreConnections();
        runSql(storeFile(), GetParam().sql());
        // Starts the test from an empty report list, so the counts checked later belong to the
        // operations under test.
        ASSERT_THAT(reports(), IsEmpty());
    }

    /// The last report is the store's refusal of the damaged file.
    void expectRefusal(const char *what)
    {
        // Stops here on an empty list, because constLast() below needs at least one element.
        ASSERT_FALSE(reports().isEmpty()) << what << ": nothing reported";
        // Looks at the newest report only. Callers check the count as well, so that a report left
        // by an earlier operation cannot pass for this one's.
        const ErrorRecord &r = reports().constLast();
        EXPECT_EQ(r.number, HostEnv::ProfileStoreError::NotAStore) << what << ": " << r.description.toStdString();
        EXPECT_EQ(r.source, QStringLiteral("TavBase.UserProfile")) << what;
        EXPECT_TRUE(r.description.contains(storeFile())) << what << ": " << r.description.toStdString();
    }
};

TEST_P(RefusedStoreTest, EveryOperationReportsTheRefusalAndWritesNothing)
{
    damage();
    // Taken after the damage and before the first operation, so the comparison at the end covers
    // all four operations.
    const QByteArray before = fileState(storeFile());

    // Marker 7 and the name "before" match none of the saved schemes, so even a partly applied
    // load would show against the twin page, which is never loaded.
    const ComPtr<VoucherPage> page = markedPage(7);
    page->setSettingName(QStringLiteral("before"));
    const ComPtr<VoucherPage> untouched = markedPage(7);
    untouched->setSettingName(QStringLiteral("before"));
    if (GetParam().loadSees) {
        EXPECT_FALSE(page->getSetting(QStringLiteral("s2")));
        expectRefusal("GetSetting");
        EXPECT_EQ(dumpMembers(*page, isPersisted), dumpMembers(*untouched, isPersisted));
    } else {
        // A second page takes the successful load, so that the first still carries the name
        // "before" when the failed save is checked.
        const ComPtr<VoucherPage> other = VoucherPage::create();
        EXPECT_TRUE(other->getSetting(QStringLiteral("s2")));
        // Loading also sets the page's name, so the expected page needs the name s2 besides the
        // values of marker 2.
        const ComPtr<VoucherPage> saved = markedPage(2);
        saved->setSettingName(QStringLiteral("s2"));
        EXPECT_EQ(dumpMembers(*other, isPersisted), dumpMembers(*saved, isPersisted));
        EXPECT_THAT(reports(), IsEmpty());
    }

    // Is 1 when the load was refused and 0 when it succeeded. From 1, the delete must bring the
    // count to 2 and the save to 3: one report for each failed call.
    const qsizetype reportsBefore = reports().size();
    EXPECT_FALSE(page->deleteSetting(QStringLiteral("s2")));
    ASSERT_THAT(reports(), SizeIs(reportsBefore + 1));
    expectRefusal("DeleteSetting");
    EXPECT_FALSE(page->saveSetting(QStringLiteral("s2")));
    ASSERT_THAT(reports(), SizeIs(reportsBefore + 2));
    expectRefusal("SaveSetting");
    // A save that fails must not rename the page to the name it was asked to save under.
    EXPECT_EQ(page->settingName(), QStringLiteral("before"));

    ComPtr<IDispatch> names;
    // The list raises its error instead of reporting it. The record's number is 0 when nothing was
    // raised, and after an error the assignment has not happened, so names stays null.
    const ErrorRecord listed = recordOf([&] { names = page->loadSettings(); });
    if (GetParam().listSees) {
        EXPECT_EQ(listed.number, HostEnv::ProfileStoreError::NotAStore) << listed.description.toStdString();
        EXPECT_FALSE(names);
    } else {
        EXPECT_EQ(listed.number, 0) << listed.description.toStdString();
        ASSERT_TRUE(names);
        // Damage the list does not read must not cost it a name: s1, s2 and s3 are all counted.
        EXPECT_EQ(static_cast<Collection *>(names.get())->count(), 3);
    }

    EXPECT_EQ(fileState(storeFile()), before) << "the refused file was written";
}

// Damage in the colour and font sections, which a scheme load reads after the main row, in the main
// section, and in the bookkeeping all sections share.
const char kColor[] = "VoucherPageColor";
const char kFont[] = "VoucherPageFont";
const char kMain[] = "VoucherPage";

// The flags follow from what each call reads. Colour and font damage never reaches the list, which
// takes its names from the main section. A row count of 5 in the colour table passes a load while
// -1 does not, so a load checks that number's range, not its match with the rows. In the main
// table three schemes are saved, so a count of 2 fails the list.
INSTANTIATE_TEST_SUITE_P(Damage, RefusedStoreTest,
    ::testing::Values(
        DamageCase {"ColourInt16CellOf70000",
            [] {
                // Type 2 is the Int16 of the label, whose largest value is 32767, so 70000 cannot
                // be held by it.
                return "UPDATE profile_cell SET value_type = 2, value = 70000 WHERE position = 3 AND row_id IN "
                    + rowsOf(kColor);
            },
            true, false},
        DamageCase {"ColourNullCell",
            [] { return "UPDATE profile_cell SET value = NULL WHERE position = 3 AND row_id IN " + rowsOf(kColor); },
            true, false},
        DamageCase {"ColourRowCountMinusOne",
            [] { return "UPDATE profile_table SET row_count = -1 WHERE table_id IN " + tableOf(kColor); }, true, false},
        DamageCase {"ColourRowCountWrong",
            [] { return "UPDATE profile_table SET row_count = 5 WHERE table_id IN " + tableOf(kColor); }, false, false},
        DamageCase {"ColourRowIdZero",
            [] {
                // The first colour row of s2, the scheme loaded.
                const QByteArray first
                    = "(SELECT min(row_id) FROM profile_cell WHERE position = 1 AND value = 's2' AND row_id IN "
                    + rowsOf(kColor) + ")";
                return "UPDATE profile_cell SET row_id = 0 WHERE row_id = " + first
                    + "; UPDATE profile_row SET row_id = 0 WHERE row_id = " + first + ";";
            },
            true, false},
        DamageCase {"ColourIsNothing2",
            [] { return "UPDATE profile_table SET is_nothing = 2 WHERE table_id IN " + tableOf(kColor); }, true, false},
        DamageCase {"ColourFieldPositionGap",
            [] {
                // Leaves no field at position 3, so the positions no longer run without a gap.
                return "UPDATE profile_field SET position = 7 WHERE position = 3 AND table_id IN " + tableOf(kColor);
            },
            true, false},
        DamageCase {"ColourDuplicateField",
            [] {
                return "UPDATE profile_field SET name = 'FColor' WHERE position = 2 AND table_id IN " + tableOf(kColor);
            },
            true, false},
        DamageCase {"ColourCellBeyondTheFields",
            [] { return "UPDATE profile_cell SET position = 9 WHERE position = 3 AND row_id IN " + rowsOf(kColor); },
            true, false},
        DamageCase {"FontMissingField",
            [] { return "DELETE FROM profile_field WHERE position = 6 AND table_id IN " + tableOf(kFont); }, true,
            false},
        DamageCase {"FontBoolCellMinusOne",
            [] { return "UPDATE profile_cell SET value = -1 WHERE position = 6 AND row_id IN " + rowsOf(kFont); }, true,
            false},
        DamageCase {"FontSingleCellHoldingText",
            [] { return "UPDATE profile_cell SET value = 'x' WHERE position = 4 AND row_id IN " + rowsOf(kFont); },
            true, false},
        DamageCase {"MainSingleCellHoldingText",
            [] { return "UPDATE profile_cell SET value = 'x' WHERE value_type = 4 AND row_id IN " + rowsOf(kMain); },
            true, false},
        DamageCase {"MainRowCountWrong",
            [] { return "UPDATE profile_table SET row_count = 2 WHERE table_id IN " + tableOf(kMain); }, false, true},
        DamageCase {"MainOddLengthNameBlob",
            [] {
                // Three bytes, an odd length, replace the name of s1 only. A load of s2 does not
                // read that name and succeeds; the list reads all the names and fails.
                return "UPDATE profile_cell SET value = x'414243' WHERE position = 1 AND value = 's1' AND row_id IN "
                    + rowsOf(kMain);
            },
            false, true},
        DamageCase {"MainFieldTypeOf2To31",
            [] {
                // 2147483648 is one more than a signed 32-bit integer can hold. The field list
                // belongs to the whole table, so both the load and the list meet it.
                return "UPDATE profile_field SET type = 2147483648 WHERE position = 0 AND table_id IN "
                    + tableOf(kMain);
            },
            true, true},
        DamageCase {"MainSectionVersionText",
            [] { return QByteArray("UPDATE profile_section SET version = 'x' WHERE name = 'VoucherPage';"); }, true,
            true},
        DamageCase {"CommitListCutShort",
            [] { return QByteArray("UPDATE store_meta SET value = x'0102' WHERE key = 'recent_commits';"); }, false,
            false},
        DamageCase {"VersionCounterBelowTheTables",
            [] { return QByteArray("UPDATE store_meta SET value = 1 WHERE key = 'last_version';"); }, true, true}),
    [](const auto &tp) { return std::string(tp.param.label); });

/// Where the store gives up on a scheme operation with its own error (a lock held beyond the timeout).
struct GiveUpCase
{
    const char *label;
    // The profile member whose call fails, compared without regard to case.
    const char *member;
    const char *section; // empty: any
    // Hides FindRows and ColumnValues, so loading and listing have to fall back on Load, the
    // member that then fails.
    bool hideLookups; // a profile object without the lookups, whose loads are whole
    bool loadMeets; // GetSetting meets the failure
    bool listMeets; // LoadSettings meets it
};

void PrintTo(const GiveUpCase &c, std::ostream *os)
{
    *os << c.label;
}

// Adds no skip of its own, unlike the two file suites: the failure comes from the profile object's
// members, so no store file has to be altered.
class StoreGivesUpTest : public StoreFixture, public ::testing::WithParamInterface<GiveUpCase>
{
};

TEST_P(StoreGivesUpTest, TheLoadReportsItAndTheListRaisesIt)
{
    // Saved before the fault is injected, so these calls still reach the working store.
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(markedPage(i)->saveSetting(QStringLiteral("s%1").arg(i)));
    const QString member = QString::fromLatin1(GetParam().member);
    const QString section = QString::fromLatin1(GetParam().section);
    const ErrorRecord busy {HostEnv::ProfileStoreError::Busy, QStringLiteral("locked beyond the timeout"),
        QStringLiteral("TavBase.UserProfile"), {}, 0};
    injectFault(
        [member, section](const QString &m, const QList<Variant> &args) {
            // The section is the second argument, so the size is checked before args[1] is read.
            // With a section given, a call with fewer arguments goes through; with an empty one,
            // any call of the member fails.
            return m.compare(member, Qt::CaseInsensitive) == 0
                && (section.isEmpty() || (args.size() >= 2 && args[1].toString() == section));
        },
        GetParam().hideLookups ? QStringList {QStringLiteral("FindRows"), QStringLiteral("ColumnValues")}
                               : QStringList {},
        busy);

    const ComPtr<VoucherPage> page = markedPage(7);
    page->setSettingName(QStringLiteral("before"));
    // The expected result is the reverse of the flag: a load that never calls the failing member
    // must succeed.
    EXPECT_EQ(page->getSetting(QStringLiteral("s2")), !GetParam().loadMeets);
    if (GetParam().loadMeets) {
        ASSERT_THAT(reports(), SizeIs(1));
        EXPECT_EQ(reports()[0].number, HostEnv::ProfileStoreError::Busy);
        EXPECT_EQ(page->settingName(), QStringLiteral("before"));
    }
    ComPtr<IDispatch> names;
    const ErrorRecord listed = recordOf([&] { names = page->loadSettings(); });
    EXPECT_EQ(listed.number, GetParam().listMeets ? HostEnv::ProfileStoreError::Busy : 0);
    EXPECT_EQ(!names, GetParam().listMeets);
    useRealProfile();
    // With the fault gone, the same page must load s2: a failed attempt may leave neither the page
    // nor the store unusable.
    ASSERT_TRUE(page->getSetting(QStringLiteral("s2")));
}

// A load looks up rows in the main, colour and font sections inside a transaction, so a failure at
// any of these stops it. The list needs only ColumnValues, or a whole Load of the main section
// when the lookups are hidden, which is why a failing font Load leaves it alone.
INSTANTIATE_TEST_SUITE_P(Points, StoreGivesUpTest,
    ::testing::Values(GiveUpCase {"MainLookup", "FindRows", "VoucherPage", false, true, false},
        GiveUpCase {"ColourLookup", "FindRows", "VoucherPageColor", false, true, false},
        GiveUpCase {"FontLookup", "FindRows", "VoucherPageFont", false, true, false},
        GiveUpCase {"NameList", "ColumnValues", "", false, false, true},
        GiveUpCase {"ReadingUnit", "BeginTransaction", "", false, true, false},
        GiveUpCase {"WholeMainLoad", "Load", "VoucherPage", true, true, true},
        GiveUpCase {"WholeFontLoad", "Load", "VoucherPageFont", true, true, false}),
    [](const auto &tp) { return std::string(tp.param.label); });

/// A store that cannot be used at all: what the list and a load give.
struct UnusableCase
{
    const char *label;
    // Gets the path the store will be given and prepares that place on disk; it runs before the
    // host is pointed there.
    std::function<void(const QString &path)> make;
    qint32 error;
};

void PrintTo(const UnusableCase &c, std::ostream *os)
{
    *os << c.label;
}

class UnusableStoreTest : public StoreFixture, public ::testing::WithParamInterface<UnusableCase>
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (!Ordwen::Test::serverUnderTest().isEmpty())
            GTEST_SKIP() << "store files only";
    }
    void TearDown() override
    {
        // The ReadOnlyFolder case takes away write permission, without which entries in the folder
        // cannot be removed. It is given back before the base fixture tears down.
        QFile::setPermissions(
            storeFile() + QStringLiteral(".unusable"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        StoreFixture::TearDown();
    }
};

TEST_P(UnusableStoreTest, IsAnErrorTheHostSeesNeverAnEmptyList)
{
    const QString path = storeFile() + QStringLiteral(".unusable/profile.db");
    GetParam().make(path);
    // Root may write despite the permission bits, so the store could be created there and the
    // expected Io error would not come.
    if (QByteArray(GetParam().label) == "ReadOnlyFolder" && ::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";
    HostEnv::setProfileStorePath(path);

    const ComPtr<VoucherPage> page = VoucherPage::create();
    ComPtr<IDispatch> names;
    const ErrorRecord listed = recordOf([&] { names = page->loadSettings(); });
    EXPECT_EQ(listed.number, GetParam().error) << listed.description.toStdString();
    EXPECT_EQ(listed.source, QStringLiteral("TavBase.UserProfile"));
    EXPECT_FALSE(names);

    // False alone could also mean that no such scheme exists. The single report with the expected
    // number tells the two apart, and shows that the list before it raised its error without
    // reporting it too.
    EXPECT_FALSE(page->getSetting(QStringLiteral("s1")));
    ASSERT_THAT(reports(), SizeIs(1));
    EXPECT_EQ(reports()[0].number, GetParam().error) << reports()[0].description.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableStoreTest,
    ::testing::Values(UnusableCase {"RandomBytes",
                          [](const QString &path) {
                              QDir().mkpath(QFileInfo(path).path());
                              QFile f(path);
                              ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                              QByteArray bytes(4096, '\0');
                              // A fixed seed gives the same bytes on every run, so a failure can
                              // be repeated.
                              quint32 x = 12345;
                              for (char &b : bytes) {
                                  // Unsigned arithmetic wraps at 2 to the 32nd, as the generator
                                  // needs. The first step gives 3554416254, whose top byte is
                                  // 0xD3, so the file does not begin with the "S" of SQLite's
                                  // header.
                                  x = x * 1103515245u + 12345u;
                                  // Uses the top byte because the low bits of such a generator
                                  // repeat after short periods.
                                  b = char(x >> 24);
                              }
                              f.write(bytes);
                          },
                          HostEnv::ProfileStoreError::NotAStore},
        UnusableCase {"ReadOnlyFolder",
            [](const QString &path) {
                const QString folder = QFileInfo(path).path();
                ASSERT_TRUE(QDir().mkpath(folder));
                // Read and execute stay, so the folder can be entered and listed; only creating
                // the database in it is denied.
                ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            },
            HostEnv::ProfileStoreError::Io},
        UnusableCase {"FolderThatIsAFile",
            [](const QString &path) {
                // Creates the folder two levels above the database, then puts an empty file where
                // the store's own folder should be, so no path below it can be opened.
                QDir().mkpath(QFileInfo(QFileInfo(path).path()).path());
                QFile f(QFileInfo(path).path());
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            },
            HostEnv::ProfileStoreError::Io}),
    [](const auto &tp) { return std::string(tp.param.label); });

} // namespace
