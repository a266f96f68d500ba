/*
 * Tests the profile store through UserProfile objects: tables go into a dictionary, are saved as a
 * section under a user and an application, and are loaded again and compared. Parameterised store
 * cases run on a file and on a server database, while others open the SQLite file on a second
 * connection to see cells, versions and settings that the objects do not show. A store remembers
 * what it has read, so a test that wants the stored state releases its profiles and closes the
 * idle connections before loading again. The executable also serves as its own child process:
 * main() looks for a mode argument before GoogleTest runs, which gives writers, dumps and
 * size-limited saves a process of their own. Faults come from damaged files, from SQL triggers and
 * from an SQLite VFS that fails one chosen operation.
 */
#include "hostenv/sharedpropertymanager.h"
#include "hostenv/userprofile.h"
#include "profilestore/common/profiledictionary.h"
#include "profilestore/common/profilestore_p.h"
#include "profilestore/exactform.h"
#include "profilestore/fakeclientbase.h"
#include "profilestore/profiletables.h"

#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "platform/forwardingwrapper.h"
#include "platform/platformtest.h"
#include "platform/recordset_p.h"
#include "serverstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

using namespace Ordwen;
using namespace Ordwen::HostEnv;
using namespace Ordwen::Test;

namespace {

// ---- tables ----

ComPtr<Recordset> colourTable(int rows, qint64 colourBase = 0)
{
    // Twelve rows make one scheme, and the index within it starts at 1: row 15 is {7, "scheme 1",
    // 4, colourBase + 15}. Tests pick a row by scheme name and index and then check position 3,
    // the colour, which equals the row number while colourBase is 0.
    QList<QList<Variant>> values;
    for (int i = 0; i < rows; ++i)
        values.append({qint64(7), QStringLiteral("scheme %1").arg(i / 12), qint64(i % 12 + 1), qint64(colourBase + i)});
    return makeTable(kColourFields, values);
}

// Hands out a plain pointer that keeps nothing alive: the table lives as long as the dictionary or
// variant that holds it. A caller that goes on using the table after dropping its profile wraps
// the result in a ComPtr first.
Recordset *tableOf(const Variant &item)
{
    Recordset *table = ourObject<Recordset>(item.toObject().get());
    EXPECT_TRUE(table) << "not a recordset";
    return table;
}

// Copies the values out of the recordset's storage without using its cursor. The copy stays valid
// after the table is gone, which matters where the profile is a temporary, as in
// rowsOf(*tableOf(loaded(...)->dictionary()->item(...))): profile and table end with that
// statement, the rows do not. The first index is the row, the second the position of the field.
QList<QList<Variant>> rowsOf(const Recordset &rs)
{
    QList<QList<Variant>> out;
    for (const RecordsetStorage::StoredRow &r : RecordsetStorage::allRows(rs))
        out.append(r.values);
    return out;
}

// ---- the store ----

ComPtr<UserProfile> loaded(const QString &app, const QString &section)
{
    // Makes a new object per call, so two calls for one section give two independent profiles. A
    // refused load throws out of this helper, and tests that expect this wrap the call in
    // recordOf().
    ComPtr<UserProfile> p = UserProfile::create();
    p->load(app, section);
    return p;
}

/// Runs SQL on the store file through a connection of its own (to look at the file as another tool would).
QList<QList<QString>> query(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE a path with no file behind it fails this check instead of quietly
    // becoming a new empty database.
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Waits up to five seconds for a lock that the store's own connection may hold, instead of
    // giving up at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    QList<QList<QString>> out;
    sqlite3_stmt *s = nullptr;
    const char *tail = sql;
    while (tail && *tail) {
        if (sqlite3_prepare_v2(db, tail, -1, &s, &tail) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db);
            break;
        }
        // No error and no statement means that only blanks or a comment were left in the script.
        if (!s)
            break;
        while (sqlite3_step(s) == SQLITE_ROW) {
            QList<QString> row;
            // Values are read as text whatever their type, so a count compares as "52". For an SQL
            // NULL sqlite3_column_text gives a null pointer, which fromUtf8 turns into a null
            // string.
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i))));
            out.append(row);
        }
        // Has to come before the close below: sqlite3_close refuses with SQLITE_BUSY while a
        // statement is still open, and the connection would stay behind with its locks.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

/// The backends every case of ProfileStoreTest runs on.
enum class Backend {
    File,
    Server, // skipped unless the program runs under tests/pgcluster.sh
};

/// The store of each test: a fresh file, or a fresh database on the throwaway server.
class ProfileStoreFixture : public ::testing::Test
{
protected:
    // Forms the whole body of both SetUp methods, so a failed ASSERT or the skip, which return
    // from here alone, still keep the test body from running. The path has to be set before the
    // test loads anything, since loads take the store from it.
    void open(Backend backend)
    {
        // Sends the standard locations to Qt's test folders, so that even a default store path
        // does not lead to the real profile of the person running the tests.
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        if (backend == Backend::Server) {
            const QByteArray server = Ordwen::Test::serverUnderTest();
            if (server.isEmpty())
                GTEST_SKIP() << "no server: the server cases run under tests/pgcluster.sh";
            m_path = Ordwen::Test::freshServerDatabase(server);
        } else {
            // Neither "data" nor "ordwen" exists yet. The store makes both folders on its first
            // use, and NewStoreIsPrivateToTheUser checks the mode they are given.
            m_path = m_dir.filePath(QStringLiteral("data/ordwen/profile.db"));
        }
        setProfileStorePath(m_path);
        // The user is a global that some tests change, so it is set again for each test instead of
        // trusting what the previous one left.
        g_user = 7;
    }
    void TearDown() override
    {
        // Runs before the fixture is destroyed, and thus before m_dir deletes its folder: no idle
        // connection is left on a file that is about to vanish, and the next test starts without
        // this one's path.
        setProfileStorePath({});
        closeIdleStoreConnections();
    }

    /// Forgets everything the process remembers about the store, so the next load reads the file.
    void reopen() { closeIdleStoreConnections(); }

    /// After a refused save: section "S" of "ORU", read again from the store, holds only table "t" with
    /// `rows` rows, as saved before.
    void expectOnlyTableT(qsizetype rows)
    {
        // Closes idle connections alone, so callers release the profile they loaded before they
        // come here. Otherwise the load below could be answered from what the process remembers
        // instead of from the store.
        reopen();
        ComPtr<UserProfile> again = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
        EXPECT_EQ(again->dictionary()->keys(), QStringList {QStringLiteral("t")});
        EXPECT_EQ(tableOf(again->dictionary()->item(QStringLiteral("t")))->rowCountAll(), rows);
    }

    /// Saves `tables` as the whole content of a section.
    void store(const QString &app, const QString &section, const QList<std::pair<QString, Variant>> &tables)
    {
        // The load is needed even though its content is thrown away: save() refuses a section that
        // the object has not loaded. After removeAll() the given tables replace the old ones, so a
        // second store() of a section leaves nothing of the first.
        ComPtr<UserProfile> p = loaded(app, section);
        p->dictionary()->removeAll();
        for (const auto &[key, item] : tables)
            p->dictionary()->setItem(key, item);
        p->save(app, section);
    }

    QTemporaryDir m_dir;
    // A file path for the file backend, and for the server whatever freshServerDatabase()
    // returned. Tests that pass it to query() or to file functions therefore belong to the file
    // fixture.
    QString m_path;
};

/// The store's behaviour, the same on every backend: each case runs once per backend.
class ProfileStoreTest : public ProfileStoreFixture, public ::testing::WithParamInterface<Backend>
{
protected:
    void SetUp() override { open(GetParam()); }
};

// GoogleTest puts this text at the end of the test name, as in
// On/ProfileStoreTest.LoadsHandOutTablesOfTheirOwn/File. The texts have to differ from one another
// and stay free of blanks and punctuation.
std::string backendName(const ::testing::TestParamInfo<Backend> &param)
{
    return param.param == Backend::File ? "File" : "Server";
}

INSTANTIATE_TEST_SUITE_P(On, ProfileStoreTest, ::testing::Values(Backend::File, Backend::Server), backendName);

/// The cases that look inside the store file itself, or that the file backend alone has.
class ProfileStoreFileTest : public ProfileStoreFixture
{
protected:
    void SetUp() override { open(Backend::File); }
};

// ---------------------------------------------------------------------------------------------------

TEST(ProfileDictionary, KeepsInsertionOrderAndComparesKeysExactly)
{
    registerFakes();
    // Goes through late-bound calls by member name instead of the C++ methods, so that the names
    // and the optional arguments are tested along with the behaviour.
    const AutoObject d = AutoObject::create(QStringLiteral("TavBase.ProfileDictionary"));
    // The first two keys differ in case alone and must stay two entries. The fourth call meets the
    // first key again and changes its value in place, so the count is 3, not 4, and "ORU_x" keeps
    // position 1.
    d.call(QStringLiteral("SetItem"), {QStringLiteral("ORU_x"), qint32(1)});
    d.call(QStringLiteral("SetItem"), {QStringLiteral("oru_x"), qint32(2)});
    d.call(QStringLiteral("SetItem"), {QStringLiteral("third"), qint32(3)});
    d.call(QStringLiteral("SetItem"), {QStringLiteral("ORU_x"), qint32(10)}); // replaced in place

    EXPECT_EQ(d.get(QStringLiteral("Count")).toInt32(), 3);
    const QStringList expected {QStringLiteral("ORU_x"), QStringLiteral("oru_x"), QStringLiteral("third")};
    for (qint32 i = 1; i <= 3; ++i)
        EXPECT_EQ(d.call(QStringLiteral("KeyAt"), {i}).toString(), expected[i - 1]);
    QList<Variant> args {QStringLiteral("ORU_x")};
    // Calls the default member by its dispatch id with both flags set, as late-bound callers do
    // when the syntax does not tell a property from a method.
    EXPECT_EQ(d.invoke(DispIdConst::Value, InvokeFlag::PropertyGet | InvokeFlag::Method, args), Variant(qint32(10)));
    EXPECT_EQ(d.call(QStringLiteral("Item"), {QStringLiteral("oru_x")}), Variant(qint32(2)));
    EXPECT_TRUE(d.call(QStringLiteral("Exists"), {QStringLiteral("oru_x"), qint32(1)}).toBool());
    EXPECT_FALSE(d.call(QStringLiteral("Exists"), {QStringLiteral("Oru_X")}).toBool());
    EXPECT_EQ(d.call(QStringLiteral("GetValue"), {QStringLiteral("absent"), QStringLiteral("dflt")}),
        Variant(QStringLiteral("dflt")));
    // An absent key without a default gives an Empty variant and no error, in contrast to Item,
    // which refuses it.
    EXPECT_TRUE(d.call(QStringLiteral("GetValue"), {QStringLiteral("absent")}).isEmpty());
    EXPECT_EQ(d.call(QStringLiteral("GetValue"), {QStringLiteral("third"), qint32(0)}), Variant(qint32(3)));

    // Removing the second of three keys closes the gap: "third" moves from position 3 to 2 and
    // must still be found by its key. When "oru_x" is set again it counts as new and goes to the
    // end, at position 3.
    d.call(QStringLiteral("Remove"), {QStringLiteral("oru_x")});
    EXPECT_EQ(d.call(QStringLiteral("KeyAt"), {qint32(2)}).toString(), QStringLiteral("third"));
    EXPECT_EQ(d.call(QStringLiteral("Item"), {QStringLiteral("third")}), Variant(qint32(3)));
    d.call(QStringLiteral("SetItem"), {QStringLiteral("oru_x"), Variant::nothing()});
    EXPECT_EQ(d.call(QStringLiteral("KeyAt"), {qint32(3)}).toString(), QStringLiteral("oru_x"));
    // Nothing is an object variant that holds no object, so the entry exists and isObject() is
    // true. It must not come back as Empty, which stands for an absent key.
    EXPECT_TRUE(d.call(QStringLiteral("Item"), {QStringLiteral("oru_x")}).isObject());

    d.call(QStringLiteral("RemoveAll"));
    EXPECT_EQ(d.get(QStringLiteral("Count")).toInt32(), 0);
    EXPECT_FALSE(d.call(QStringLiteral("Exists"), {QStringLiteral("third")}).toBool());
}

TEST(ProfileDictionary, RefusesAbsentKeysAndPositions)
{
    ComPtr<ProfileDictionary> d = ProfileDictionary::create();
    d->setItem(QStringLiteral("a"), qint32(1));
    // The same dictionary is held twice, as the object itself and behind a late-bound wrapper: the
    // refused calls go through the wrapper and the final count is read from the object.
    const AutoObject o(d->asDispatch());
    struct Case
    {
        const char *what;
        std::function<void()> call;
        qint32 number;
    };
    // With one key "a" in place, positions 0 and 2 are the nearest ones on either side of the
    // valid range 1 to 1. Asking for "A" also shows that the refusal follows the exact comparison
    // of keys.
    const Case cases[] = {
        {"Item of an absent key", [&] { o.call(QStringLiteral("Item"), {QStringLiteral("A")}); },
            StdError::InvalidCall},
        {"Remove of an absent key", [&] { o.call(QStringLiteral("Remove"), {QStringLiteral("b")}); },
            StdError::InvalidCall},
        {"KeyAt 0", [&] { o.call(QStringLiteral("KeyAt"), {qint32(0)}); }, StdError::SubscriptOutOfRange},
        {"KeyAt past Count", [&] { o.call(QStringLiteral("KeyAt"), {qint32(2)}); }, StdError::SubscriptOutOfRange},
    };
    for (const Case &c : cases) {
        const ErrorRecord r = recordOf(c.call);
        EXPECT_EQ(r.number, c.number) << c.what;
        EXPECT_EQ(r.source, QStringLiteral("TavBase.ProfileDictionary")) << c.what;
    }
    EXPECT_TRUE(recordOf([&] {
        o.call(QStringLiteral("Item"), {QStringLiteral("A")});
    }).description.contains(QStringLiteral("\"A\"")));
    // Asking for an absent key must not create it, unlike Scripting.Dictionary, where reading an
    // unknown key adds an empty entry.
    EXPECT_EQ(d->count(), 1);
}

// ---------------------------------------------------------------------------------------------------

TEST_P(ProfileStoreTest, TablesComeBackWithTheirFieldsTypesAndValues)
{
    registerFakes();
    // Each of these characters takes three bytes in UTF-8, so the text comes to 15000 bytes, more
    // than one page of SQLite's default size of 4096.
    const QString longText(5000, QChar(u'长'));
    // After the name and the type come the defined size and the attributes. All four are compared
    // after the load, including attributes of -1.
    const QList<FieldDef> fields = {
        {QStringLiteral("FSize"), DataType::Single, 0, -1},
        {QStringLiteral("FMoney"), DataType::Currency, 8, 0x78},
        {QStringLiteral("FFlag"), DataType::Boolean, 0, -1},
        {QStringLiteral("FBig"), DataType::BigInt, 0, -1},
        {QStringLiteral("FName"), DataType::VarWChar, 50, -1},
        {QStringLiteral("FNumber"), DataType::Numeric, 19, 0x60},
        {QStringLiteral("FLong"), DataType::LongVarWChar, 0, -1},
    };
    // The large integers show whether a value passes through a double on its way: 9007199254740993
    // is 2^53 + 1 and would come back as 9007199254740992. The second row holds a null for each of
    // the types, the third negative numbers and a text with a line break.
    const QList<QList<Variant>> rows = {
        {0.1f, Currency {922337203685477580}, true, qint64(9007199254740993), QStringLiteral("凭证 'x'"), 12.5,
            longText},
        {Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null(),
            Variant::null()},
        {-3.5e30f, Currency {-1}, false, qint64(-1), QString(), -0.0001, QStringLiteral("设置方案\n二")},
    };
    store(QStringLiteral("ORU"), QStringLiteral("Types"),
        {{QStringLiteral("Types"), Variant(makeTable(fields, rows)->asDispatch())}});
    reopen();

    const AutoObject profile = AutoObject::create(QStringLiteral("TavBase.UserProfile"));
    profile.call(QStringLiteral("Load"), {QStringLiteral("ORU"), QStringLiteral("Types")});
    const AutoObject dict(profile.get(QStringLiteral("Dictionary")).toObject());
    ASSERT_EQ(dict.get(QStringLiteral("Count")).toInt32(), 1);
    Recordset *rs = tableOf(dict.call(QStringLiteral("Item"), {QStringLiteral("Types")}));
    ASSERT_TRUE(rs->isOpen());
    EXPECT_EQ(rs->cursorLocation(), 3);
    EXPECT_EQ(rs->filter(), QString());
    ASSERT_EQ(rs->fieldCount(), fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(rs->field(i).name, fields[i].name);
        EXPECT_EQ(rs->field(i).type, fields[i].type);
        EXPECT_EQ(rs->field(i).definedSize, fields[i].definedSize);
        EXPECT_EQ(rs->field(i).attributes, fields[i].attributes);
    }
    EXPECT_FALSE(rs->eof());
    // Read without moving the cursor, so a fresh table must already stand on its first row.
    EXPECT_EQ(rs->value(QStringLiteral("FName")), Variant(QStringLiteral("凭证 'x'"))); // on the first row
    const QList<QList<Variant>> back = rowsOf(*rs);
    ASSERT_EQ(back.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype f = 0; f < fields.size(); ++f) {
            const Variant expected = rows[r][f].isNull() ? Variant::null() : rows[r][f];
            EXPECT_EQ(back[r][f], expected) << "row " << r << " field " << fields[f].name.toStdString();
        }
    }
    // A loaded row counts as unchanged and carries the key of its stored row. Saving depends on
    // both: it writes changed cells for rows with a key and whole rows for new ones, as
    // SaveWritesOnlyWhatChanged measures.
    for (const RecordsetStorage::StoredRow &row : RecordsetStorage::allRows(*rs)) {
        EXPECT_FALSE(row.dirty);
        EXPECT_NE(row.storeKey, 0);
    }
    EXPECT_TRUE(RecordsetStorage::deletedStoreKeys(*rs).isEmpty());
}

TEST_P(ProfileStoreTest, SectionsAreKeptApartByUserApplicationAndSection)
{
    registerFakes();
    // Gives each table a single row with a colour of its own, so a table that turns up in the
    // wrong section is recognised by its number.
    const auto one = [](qint64 v) { return Variant(colourTable(1, v)->asDispatch()); };
    store(QStringLiteral("ORU"), QStringLiteral("S"),
        {{QStringLiteral("b"), one(1)}, {QStringLiteral("a"), one(2)}, {QStringLiteral("gone"), Variant::nothing()},
            {QStringLiteral("c"), one(3)}});
    store(QStringLiteral("ORU"), QStringLiteral("s"), {{QStringLiteral("x"), one(4)}});
    store(QStringLiteral("GL"), QStringLiteral("S"), {{QStringLiteral("y"), one(5)}});
    // Loads and saves work for the user set here, so the same application and section names now
    // mean a different section.
    g_user = 8;
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("z"), one(6)}});
    reopen();

    struct Case
    {
        qint32 user;
        const char16_t *app;
        const char16_t *section;
        QStringList keys;
        QList<qint64> colours; // -1: Nothing
    };
    // The keys of the first case come back as b, a, gone, c, the order in which they were set and
    // not a sorted one. User 9 and the section "never" have nothing stored, which gives an empty
    // dictionary and no error.
    const Case cases[] = {
        {7, u"ORU", u"S", {"b", "a", "gone", "c"}, {1, 2, -1, 3}},
        {7, u"ORU", u"s", {"x"}, {4}},
        {7, u"GL", u"S", {"y"}, {5}},
        {8, u"ORU", u"S", {"z"}, {6}},
        {9, u"ORU", u"S", {}, {}},
        {7, u"ORU", u"never", {}, {}},
    };
    for (const Case &c : cases) {
        g_user = c.user;
        ComPtr<UserProfile> p = loaded(QString::fromUtf16(c.app), QString::fromUtf16(c.section));
        ComPtr<ProfileDictionary> d = p->dictionary();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->keys(), c.keys) << c.user;
        // The second bound keeps items()[i] in range when the comparison of keys above has already
        // failed, since an EXPECT lets the test go on.
        for (qsizetype i = 0; i < c.colours.size() && i < d->count(); ++i) {
            if (c.colours[i] < 0) {
                // The entry "gone" was saved as Nothing: its key is kept, and its value is an
                // object variant without an object.
                EXPECT_FALSE(d->items()[i].toObject());
            } else {
                EXPECT_EQ(rowsOf(*tableOf(d->items()[i]))[0][3], Variant(c.colours[i]));
            }
        }
    }
    EXPECT_FALSE(UserProfile::create()->dictionary()) << "no dictionary before Load";
}

TEST_F(ProfileStoreFileTest, SaveWritesRowChangesDeletesAdditionsAndRemovedTables)
{
    registerFakes();
    // The first table starts with 24 rows, twelve each of "scheme 0" and "scheme 1". The block
    // below changes one colour, deletes the twelve rows of "scheme 1" and adds one row, which
    // leaves 24 - 12 + 1 = 13.
    store(QStringLiteral("ORU"), QStringLiteral("VoucherPageColor"),
        {{QStringLiteral("VoucherPageColor"), Variant(colourTable(24)->asDispatch())},
            {QStringLiteral("Old"), Variant(colourTable(2)->asDispatch())}});
    {
        ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("VoucherPageColor"));
        Recordset *rs = tableOf(p->dictionary()->item(QStringLiteral("VoucherPageColor")));
        rs->setFilter(QStringLiteral("FSettingName = 'scheme 0' And FIndex = 3"));
        rs->setValue(QStringLiteral("FColor"), qint64(-5));
        rs->setFilter(QStringLiteral("FSettingName = 'scheme 1'"));
        while (!rs->eof()) {
            // A deleted row stays current until the cursor moves, so the loop has to step on by
            // itself. The eof check before moveNext() covers a deletion that leaves no row to move
            // from.
            rs->deleteCurrent();
            if (!rs->eof())
                rs->moveNext();
        }
        rs->setFilter(QString());
        rs->addNew();
        rs->setValue(QStringLiteral("FSettingName"), QStringLiteral("new"));
        rs->setValue(QStringLiteral("FColor"), qint64(99)); // left pending: Save takes it in
        p->dictionary()->remove(QStringLiteral("Old"));
        p->save(QStringLiteral("ORU"), QStringLiteral("VoucherPageColor"));
        // A save also cleans the table in memory: the list of deleted keys is emptied and each
        // row, the new one included, has a store key and no change mark. The same table can then
        // be edited and saved again without repeating old work.
        EXPECT_TRUE(RecordsetStorage::deletedStoreKeys(*rs).isEmpty());
        for (const RecordsetStorage::StoredRow &row : RecordsetStorage::allRows(*rs))
            EXPECT_TRUE(row.storeKey != 0 && !row.dirty);
    }
    for (int pass = 0; pass < 2; ++pass) { // from the process's snapshot, then from the file
        SCOPED_TRACE(pass);
        ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("VoucherPageColor"));
        ASSERT_EQ(p->dictionary()->keys(), QStringList {QStringLiteral("VoucherPageColor")});
        const QList<QList<Variant>> rows = rowsOf(*tableOf(p->dictionary()->items()[0]));
        ASSERT_EQ(rows.size(), 13);
        // Row 2 is "scheme 0" with FIndex 3, the one given -5. Row 11 is the last of "scheme 0"
        // and still holds its own number. Row 12 is the added one, whose first field was never set
        // and so comes back as null.
        EXPECT_EQ(rows[2][3], Variant(qint64(-5)));
        EXPECT_EQ(rows[11][3], Variant(qint64(11)));
        EXPECT_EQ(rows[12][1], Variant(QStringLiteral("new")));
        EXPECT_EQ(rows[12][3], Variant(qint64(99)));
        EXPECT_TRUE(rows[12][0].isNull());
        // Has to come before reopen(), which leaves a connection open while a profile holds it.
        // Released first, the second pass reads the file itself.
        p.reset();
        reopen();
    }
    EXPECT_EQ(query(m_path, "SELECT count(*) FROM profile_table")[0][0], QStringLiteral("1"));
    // 13 rows of four fields make 52 cells. Fields that were never set count as well: the added
    // row has two values and two nulls and still takes four cells.
    EXPECT_EQ(query(m_path, "SELECT count(*) FROM profile_cell")[0][0], QStringLiteral("52"))
        << "cells of deleted rows go too";
}

TEST_F(ProfileStoreFileTest, SaveWritesOnlyWhatChanged)
{
    registerFakes();
    const QString section = QStringLiteral("VoucherPageColor");
    store(QStringLiteral("ORU"), section, {{section, Variant(colourTable(1200)->asDispatch())}});
    // The triggers count inserted and updated cells, and deletions are not counted. A trigger
    // makes the store refuse a file it meets for the first time, as HostileFileTest shows, but
    // this process has opened this path already, so the reopens below still work.
    query(m_path,
        "CREATE TABLE tst_writes(n INTEGER);"
        "CREATE TRIGGER tst_ins AFTER INSERT ON profile_cell BEGIN INSERT INTO tst_writes VALUES(1); END;"
        "CREATE TRIGGER tst_upd AFTER UPDATE ON profile_cell BEGIN INSERT INTO tst_writes VALUES(1); END;");
    // Reads the counter and clears it, so a call reports the writes since the previous call. Where
    // the result is dropped further down, the call serves to discard the writes of the save before
    // it.
    const auto writes = [&] {
        const QString n = query(m_path, "SELECT count(*) FROM tst_writes")[0][0];
        query(m_path, "DELETE FROM tst_writes");
        return n.toInt();
    };

    // As the component's cache does it: the table of one load is put into the dictionary of a second.
    ComPtr<UserProfile> first = loaded(QStringLiteral("ORU"), section);
    // Takes a reference of its own before the profile is released. The table lives on with its
    // store keys, and these let the later save through another profile tell changed rows from
    // unchanged ones.
    ComPtr<Recordset> table(tableOf(first->dictionary()->item(section)));
    first.reset();
    // Finds row 5 * 12 + 3 = 63, whose colour goes from 63 to 1. The row appended next is number
    // 1201 and has to be written with all four of its cells.
    table->setFilter(QStringLiteral("FSettingName = 'scheme 5' And FIndex = 4"));
    table->setValue(QStringLiteral("FColor"), qint64(1));
    table->addNew();
    table->setValue(QStringLiteral("FIndex"), qint64(13));
    table->update();
    {
        ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), section);
        p->dictionary()->setItem(section, Variant(table->asDispatch()));
        p->save(QStringLiteral("ORU"), section);
    }
    EXPECT_EQ(writes(), 5) << "one changed cell and one new row of four cells";

    // Another writer got in between: the table is written whole, and the store holds exactly it.
    ComPtr<UserProfile> stale = loaded(QStringLiteral("ORU"), section);
    {
        // Saves after "stale" was loaded, so the table in "stale" rests on a state the store no
        // longer has. Writing its changed cell alone would leave out the row deleted here and mix
        // the two tables.
        ComPtr<UserProfile> other = loaded(QStringLiteral("ORU"), section);
        tableOf(other->dictionary()->item(section))->deleteCurrent();
        other->save(QStringLiteral("ORU"), section);
    }
    writes();
    tableOf(stale->dictionary()->item(section))->setValue(QStringLiteral("FColor"), qint64(-7));
    stale->save(QStringLiteral("ORU"), section);
    // The stale table still has all 1201 rows of four cells, so a full write makes 4804. The last
    // save wins: the row deleted by the other profile is back, as its colour of -7 at position 0
    // shows below.
    EXPECT_EQ(writes(), 1201 * 4);
    stale.reset();
    reopen();
    const QList<QList<Variant>> rows
        = rowsOf(*tableOf(loaded(QStringLiteral("ORU"), section)->dictionary()->item(section)));
    ASSERT_EQ(rows.size(), 1201);
    EXPECT_EQ(rows[0][3], Variant(qint64(-7)));
    EXPECT_EQ(rows[5 * 12 + 3][3], Variant(qint64(1)));

    // A table replaced by a recordset of its own is written whole too.
    {
        ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), section);
        // These rows come from makeTable() and not from a load, so none of them is known to the
        // store under a key. All 3 * 4 = 12 cells are written, and the 1201 old rows go.
        p->dictionary()->setItem(section, Variant(colourTable(3, 100)->asDispatch()));
        p->save(QStringLiteral("ORU"), section);
    }
    EXPECT_EQ(writes(), 12);
    reopen();
    EXPECT_EQ(rowsOf(*tableOf(loaded(QStringLiteral("ORU"), section)->dictionary()->item(section))).size(), 3);
}

TEST_P(ProfileStoreTest, LoadsHandOutTablesOfTheirOwn)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(12)->asDispatch())}});
    ComPtr<UserProfile> a = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
    ComPtr<UserProfile> b = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
    Recordset *ta = tableOf(a->dictionary()->item(QStringLiteral("t")));
    Recordset *tb = tableOf(b->dictionary()->item(QStringLiteral("t")));
    // Both loads may be answered from the same remembered state, yet each must get a table of its
    // own. The changes of value and filter made to the first would otherwise show in the second.
    ASSERT_NE(ta, tb);
    ta->setValue(QStringLiteral("FColor"), qint64(42));
    ta->setFilter(QStringLiteral("FIndex = 5"));
    EXPECT_EQ(tb->value(QStringLiteral("FColor")), Variant(qint64(0)));
    EXPECT_EQ(tb->recordCount(), 12);
    // The filter on "a" shows a single row at this point. The save must still keep all twelve, and
    // the filter itself is no part of what is stored, as the load of "c" confirms.
    a->save(QStringLiteral("ORU"), QStringLiteral("S"));
    ComPtr<UserProfile> c = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
    Recordset *tc = tableOf(c->dictionary()->item(QStringLiteral("t")));
    EXPECT_EQ(tc->value(QStringLiteral("FColor")), Variant(qint64(42)));
    EXPECT_EQ(tc->filter(), QString());
    EXPECT_EQ(tc->recordCount(), 12);
}

TEST_P(ProfileStoreTest, SaveRefusesWhatWasNotLoadedAndWhatIsNoTable)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(2)->asDispatch())}});
    ComPtr<UserProfile> never = UserProfile::create();
    EXPECT_EQ(recordOf([&] { never->save(QStringLiteral("ORU"), QStringLiteral("S")); }).number,
        ProfileStoreError::NotLoaded);
    ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
    // The profile has loaded "S" of "ORU". Names are compared exactly, so "s" and "oru" count as a
    // section and an application it never loaded.
    EXPECT_EQ(
        recordOf([&] { p->save(QStringLiteral("ORU"), QStringLiteral("s")); }).number, ProfileStoreError::NotLoaded);
    EXPECT_EQ(
        recordOf([&] { p->save(QStringLiteral("oru"), QStringLiteral("S")); }).number, ProfileStoreError::NotLoaded);

    // A good change comes before the bad item in the dictionary. If the save wrote items as it
    // went, the store would then hold five rows under "t"; finding the two old ones shows that the
    // refusal left the section alone.
    p->dictionary()->setItem(QStringLiteral("t"), Variant(colourTable(5)->asDispatch()));
    p->dictionary()->setItem(QStringLiteral("bad"), QStringLiteral("text"));
    const ErrorRecord r = recordOf([&] { p->save(QStringLiteral("ORU"), QStringLiteral("S")); });
    EXPECT_EQ(r.number, ProfileStoreError::BadItem);
    EXPECT_EQ(r.source, QStringLiteral("TavBase.UserProfile"));
    EXPECT_TRUE(r.description.contains(QStringLiteral("\"bad\""))) << r.description.toStdString();
    p.reset();
    expectOnlyTableT(2);
}

TEST_P(ProfileStoreTest, AWrapperOfATableIsRefusedCleanlyNotTakenForTheTable)
{
    // A host wraps a table and forwards its type information and calls; the store must not take the
    // wrapper for its own table (reading it as one would crash), whether or not the wrapper also hands
    // out the table for other interfaces.
    registerFakes();
    for (const bool forwardQueries : {false, true}) {
        SCOPED_TRACE(forwardQueries);
        // The first round meets an empty section, the second the one saved by the first. Either
        // way "t" has five rows in the store before the wrapper is tried.
        ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
        p->dictionary()->setItem(QStringLiteral("t"), Variant(colourTable(5)->asDispatch()));
        p->save(QStringLiteral("ORU"), QStringLiteral("S"));
        const ComPtr<IDispatch> wrapper
            = TestObjects::ForwardingWrapper::wrap(colourTable(3)->asDispatch(), forwardQueries);
        // The wrapper answers with the very type information object of Recordset, so that object
        // cannot serve to tell the two apart. Without this equality the test would not reach the
        // case it is about.
        ASSERT_EQ(wrapper->GetTypeInfo(), &Recordset::dispatchTable().typeInfo());
        p->dictionary()->setItem(QStringLiteral("wrapped"), Variant(wrapper));
        const ErrorRecord r = recordOf([&] { p->save(QStringLiteral("ORU"), QStringLiteral("S")); });
        EXPECT_EQ(r.number, ProfileStoreError::BadItem);
        EXPECT_TRUE(r.description.contains(QStringLiteral("\"wrapped\""))) << r.description.toStdString();
        p.reset();
        expectOnlyTableT(5);
    }
}

TEST_F(ProfileStoreFileTest, AFailureInTheMiddleOfASaveLeavesTheOldSection)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"),
        {{QStringLiteral("first"), Variant(colourTable(12)->asDispatch())},
            {QStringLiteral("second"), Variant(colourTable(12)->asDispatch())}});
    // The file refuses one value, as a full disk would refuse a page, after the first table is written.
    query(m_path,
        "CREATE TRIGGER tst_refuse BEFORE INSERT ON profile_cell WHEN NEW.value = 'refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
    ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
    Recordset *first = tableOf(p->dictionary()->item(QStringLiteral("first")));
    // Holds the table while it is taken out of the dictionary and put back below. Without this
    // reference the removal could free it.
    ComPtr<Recordset> second(tableOf(p->dictionary()->item(QStringLiteral("second"))));
    first->setValue(QStringLiteral("FColor"), qint64(1000));
    first->appendRow({qint64(1), QStringLiteral("added"), qint64(1), qint64(1)});
    second->appendRow({qint64(1), QStringLiteral("refused"), qint64(1), qint64(1)});
    p->dictionary()->remove(QStringLiteral("second"));
    p->dictionary()->setItem(QStringLiteral("second"), Variant(second->asDispatch()));

    const ErrorRecord r = recordOf([&] { p->save(QStringLiteral("ORU"), QStringLiteral("S")); });
    EXPECT_EQ(r.number, ProfileStoreError::Io);
    // The message names the file by its absolute path, so the reader of the error knows which
    // store has failed.
    EXPECT_TRUE(r.description.contains(QFileInfo(m_path).absoluteFilePath())) << r.description.toStdString();

    const auto check = [&](qint64 firstColour, qsizetype firstRows) {
        ComPtr<UserProfile> q = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
        ASSERT_EQ(q->dictionary()->count(), 2);
        const QList<QList<Variant>> rows = rowsOf(*tableOf(q->dictionary()->item(QStringLiteral("first"))));
        EXPECT_EQ(rows.size(), firstRows);
        EXPECT_EQ(rows[0][3], Variant(firstColour));
    };
    // What the file holds, read past everything this process remembers (the profile object still
    // holds the connection, so a reconnect here would not be one).
    const auto checkFile = [&](const QString &firstColour, int firstRows, int secondRows) {
        // Position 3 is the colour and a row has one such cell, so counting these lines counts
        // rows. They are sorted by row id, which puts the oldest row of "first" in front, and that
        // is the row whose colour the test changes. The other colours are not compared.
        const QList<QList<QString>> rows = query(m_path,
            "SELECT t.table_key, c.value FROM profile_table t JOIN profile_row r USING(table_id) "
            "JOIN profile_cell c USING(row_id) WHERE c.position = 3 ORDER BY t.table_key, r.row_id");
        int firstSeen = 0;
        int secondSeen = 0;
        for (const QList<QString> &cell : rows) {
            if (cell[0] == QStringLiteral("first")) {
                if (firstSeen++ == 0) {
                    EXPECT_EQ(cell[1], firstColour);
                }
            } else if (cell[0] == QStringLiteral("second")) {
                ++secondSeen;
            }
        }
        EXPECT_EQ(firstSeen, firstRows);
        EXPECT_EQ(secondSeen, secondRows);
    };
    check(0, 12);
    checkFile(QStringLiteral("0"), 12, 12);

    // Inside a host's transaction the failed save goes back to its own savepoint: the host's other
    // writes, before and after it, commit with the transaction.
    {
        ComPtr<UserProfile> host = UserProfile::create();
        // The transaction spans the saves of other profile objects in this process as well. Both
        // store() calls below, which use profiles of their own, and the failing save of "p"
        // therefore run inside it.
        host->beginTransaction();
        store(QStringLiteral("ORU"), QStringLiteral("Before"),
            {{QStringLiteral("t"), Variant(colourTable(1)->asDispatch())}});
        EXPECT_EQ(recordOf([&] { p->save(QStringLiteral("ORU"), QStringLiteral("S")); }).number, ProfileStoreError::Io);
        EXPECT_TRUE(host->inTransaction());
        store(QStringLiteral("ORU"), QStringLiteral("After"),
            {{QStringLiteral("t"), Variant(colourTable(2)->asDispatch())}});
        host->commitTransaction();
    }
    check(0, 12);
    checkFile(QStringLiteral("0"), 12, 12);
    // One row from "Before" and two from "After" make three. Losing the first would mean that the
    // failed save rolled back too far, losing the second that the transaction was no longer usable
    // after it.
    EXPECT_EQ(query(m_path,
                  "SELECT count(*) FROM profile_section s JOIN profile_table t USING(section_id) "
                  "JOIN profile_row r USING(table_id) WHERE s.name IN ('Before', 'After')")[0][0],
        QStringLiteral("3"));

    // The tables kept their change marks, so the same save succeeds once the file accepts it.
    query(m_path, "DROP TRIGGER tst_refuse");
    p->save(QStringLiteral("ORU"), QStringLiteral("S"));
    checkFile(QStringLiteral("1000"), 13, 13);
    p.reset();
    reopen();
    check(1000, 13);
}

TEST_F(ProfileStoreFileTest, TransactionsCommitRollBackAndRollBackWhenReleased)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(1)->asDispatch())}});
    // Loads the section again on each call, so it shows what a new reader in this process gets,
    // including uncommitted writes of an open transaction.
    const auto colour = [&] {
        return rowsOf(*tableOf(
            loaded(QStringLiteral("ORU"), QStringLiteral("S"))->dictionary()->item(QStringLiteral("t"))))[0][3];
    };
    const auto setColour = [&](qint64 v) {
        ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
        tableOf(p->dictionary()->item(QStringLiteral("t")))->setValue(QStringLiteral("FColor"), v);
        p->save(QStringLiteral("ORU"), QStringLiteral("S"));
    };

    ComPtr<UserProfile> unit = UserProfile::create();
    const AutoObject u(unit->asDispatch());
    u.call(QStringLiteral("BeginTransaction"));
    EXPECT_TRUE(u.get(QStringLiteral("InTransaction")).toBool());
    EXPECT_EQ(recordOf([&] { u.call(QStringLiteral("BeginTransaction")); }).number, ProfileStoreError::Transaction);
    // A second object cannot begin a transaction while one is open in the process, yet it does not
    // count as being in one itself: inTransaction() speaks for the object that began it.
    EXPECT_EQ(recordOf([&] { UserProfile::create()->beginTransaction(); }).number, ProfileStoreError::Transaction);
    EXPECT_FALSE(UserProfile::create()->inTransaction());
    setColour(1); // another object's save joins the transaction
    setColour(2);
    EXPECT_EQ(colour(), Variant(qint64(2)));
    EXPECT_EQ(query(m_path, "SELECT value FROM profile_cell WHERE position = 3")[0][0], QStringLiteral("0"))
        << "nothing is visible outside before commit";
    u.call(QStringLiteral("RollbackTransaction"));
    EXPECT_FALSE(u.get(QStringLiteral("InTransaction")).toBool());
    EXPECT_EQ(colour(), Variant(qint64(0)));
    // After the rollback the object has no transaction, so ending it once more, either way, is an
    // error and not a silent success.
    EXPECT_EQ(recordOf([&] { u.call(QStringLiteral("CommitTransaction")); }).number, ProfileStoreError::Transaction);
    EXPECT_EQ(recordOf([&] { u.call(QStringLiteral("RollbackTransaction")); }).number, ProfileStoreError::Transaction);

    unit->beginTransaction();
    setColour(3);
    unit->commitTransaction();
    reopen();
    EXPECT_EQ(colour(), Variant(qint64(3)));

    ComPtr<UserProfile> dropped = UserProfile::create();
    dropped->beginTransaction();
    setColour(4);
    dropped.reset(); // released without commit
    // This first check goes through what the process remembers, which must have dropped the 4 of
    // the rolled back save. The second one, after reopen(), reads the file.
    EXPECT_EQ(colour(), Variant(qint64(3)));
    reopen();
    EXPECT_EQ(colour(), Variant(qint64(3)));
    // The temporary begins a transaction and is released at the end of the statement, which rolls
    // it back. If "dropped" had left its transaction open, this call would throw and the test
    // would fail.
    UserProfile::create()->beginTransaction(); // the lock was given back
}

TEST_F(ProfileStoreFileTest, ReadOnlyTransactionsReadOneSnapshotWithoutTheWriteLock)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(1)->asDispatch())}});
    const auto colour = [&] {
        return rowsOf(*tableOf(
            loaded(QStringLiteral("ORU"), QStringLiteral("S"))->dictionary()->item(QStringLiteral("t"))))[0][3];
    };
    // Another writer holds the write lock and has changed the row, uncommitted (as a save does, it
    // gives the section a new version).
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &writer), SQLITE_OK);
    // The versions go up together with the cell because the process remembers tables it has read.
    // Without a new version the load after the commit could still be answered with the remembered
    // 0.
    ASSERT_EQ(sqlite3_exec(writer,
                  "BEGIN IMMEDIATE; UPDATE profile_cell SET value = 9 WHERE position = 3;"
                  "UPDATE profile_section SET version = 1000000; UPDATE profile_table SET version = 1000000;"
                  "UPDATE store_meta SET value = 1000000 WHERE key = 'last_version';",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);

    ComPtr<UserProfile> reader = UserProfile::create();
    const AutoObject r(reader->asDispatch());
    r.call(QStringLiteral("BeginTransaction"), {Variant(true)}); // would wait for the lock without ReadOnly
    EXPECT_TRUE(r.get(QStringLiteral("InTransaction")).toBool());
    // The writer's 9 is not committed, so the reader gets the 0 without waiting, as WAL mode
    // allows. This load has to come before the writer's COMMIT: it settles the snapshot that the
    // next check looks at.
    EXPECT_EQ(colour(), Variant(qint64(0)));
    ASSERT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(colour(), Variant(qint64(0))) << "the snapshot of the first read holds to the end";

    ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
    EXPECT_EQ(
        recordOf([&] { p->save(QStringLiteral("ORU"), QStringLiteral("S")); }).number, ProfileStoreError::Transaction)
        << "a read-only transaction saves nothing";
    r.call(QStringLiteral("CommitTransaction"));
    // Ending the transaction lets go of the snapshot. The next load sees the new version and
    // fetches the 9, so nothing read under the old snapshot is kept as current.
    EXPECT_EQ(colour(), Variant(qint64(9)));
    sqlite3_close(writer);
}

// ---- a second process ----

/// Adds `count` rows to table "t" of `section`, each in a read-modify-write unit when `unit` is set.
int runWriter(const QString &path, qint32 user, int count, const QString &tag, const QString &section, bool useUnit)
{
    registerFakes();
    setProfileStorePath(path);
    g_user = user;
    try {
        for (int i = 0; i < count; ++i) {
            ComPtr<UserProfile> unit = UserProfile::create();
            if (useUnit)
                unit->beginTransaction();
            // In a unit the load lies between taking the write lock and the save, so no other
            // process can save in between. Two processes that both loaded 10 rows without it would
            // each save 11, and one of the two rows would be lost. Without a unit each writer
            // therefore needs a section of its own.
            ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), section);
            Variant item = p->dictionary()->value(QStringLiteral("t"), Variant::nothing());
            // In a new section there is no "t" yet, so value() gives back the default Nothing and
            // the writer starts from an empty table with the usual fields.
            ComPtr<Recordset> table = item.toObject() ? ComPtr<Recordset>(tableOf(item)) : makeTable(kColourFields);
            table->appendRow({qint64(user), tag, qint64(i), qint64(0)});
            p->dictionary()->setItem(QStringLiteral("t"), Variant(table->asDispatch()));
            p->save(QStringLiteral("ORU"), section);
            if (useUnit)
                unit->commitTransaction();
        }
    } catch (const AutomationError &e) {
        // The parent forwards the child's error channel, so this text appears in the test output,
        // and the return value 1 becomes the exit code that the parent checks.
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

TEST_P(ProfileStoreTest, TwoProcessesSavingAtOnceBothSucceed)
{
    registerFakes();
    // Both rounds add up to 2 * 40 = 80 rows: in one shared section the first time, as 40 in each
    // of two sections the second time.
    constexpr int perProcess = 40;
    // Read-modify-write units on one section, then plain saves of a section each.
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "one section in units" : "own sections");
        const auto sectionOf
            = [&](int w) { return shared ? QStringLiteral("Shared") : QStringLiteral("Own%1").arg(w); };
        for (int w = 0; w < 2; ++w)
            (void)loaded(QStringLiteral("ORU"), sectionOf(w)); // this process now remembers the sections
        // This process has saved, alone and in a unit, and stays open while the others write: a turn to
        // write ends with the transaction that took it.
        ComPtr<UserProfile> mine = loaded(QStringLiteral("ORU"), QStringLiteral("Mine"));
        mine->dictionary()->setItem(QStringLiteral("t"), Variant(colourTable(1)->asDispatch()));
        mine->save(QStringLiteral("ORU"), QStringLiteral("Mine"));
        ComPtr<UserProfile> unit = UserProfile::create();
        unit->beginTransaction();
        mine->save(QStringLiteral("ORU"), QStringLiteral("Mine"));
        unit->commitTransaction();
        QProcess writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // With the program name these six arguments give the argc of 7 that main() asks for.
            // The path names a file or a server database alike, so the child opens the same store
            // on both backends.
            writers[w].start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--profile-writer"), m_path, QString::number(perProcess), QStringLiteral("w%1").arg(w),
                    sectionOf(w), shared ? QStringLiteral("unit") : QStringLiteral("plain")});
        }
        for (QProcess &w : writers) {
            ASSERT_TRUE(w.waitForFinished(120000));
            EXPECT_EQ(w.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(w.exitCode(), 0);
        }
        QList<QList<Variant>> rows;
        // In the shared round one section holds the rows of both writers and is read once. Reading
        // it for each writer would give 160 rows.
        for (int w = 0; w < (shared ? 1 : 2); ++w)
            rows += rowsOf(
                *tableOf(loaded(QStringLiteral("ORU"), sectionOf(w))->dictionary()->item(QStringLiteral("t"))));
        ASSERT_EQ(rows.size(), 2 * perProcess);
        // The rows of the two writers may be mixed in any way, so they are checked one writer at a
        // time. The numbers of a tag must run 0, 1, 2 up to 39 without a gap, which shows that no
        // row was lost, doubled or moved.
        for (int w = 0; w < 2; ++w) {
            qint64 next = 0;
            for (const QList<Variant> &r : rows) {
                if (r[1] == Variant(QStringLiteral("w%1").arg(w))) {
                    EXPECT_EQ(r[2], Variant(next)) << "rows of one writer keep their order";
                    ++next;
                }
            }
            EXPECT_EQ(next, perProcess);
        }
    }
}

/// Prints the cells of every table of a section, one per line, in exactForm().
int runDump(const QString &path, const QString &app, const QString &section)
{
    // Leaves g_user at its starting value, in contrast to runWriter(), so the section has to be
    // stored under that same user by the parent.
    registerFakes();
    setProfileStorePath(path);
    try {
        ComPtr<UserProfile> p = loaded(app, section);
        for (const QString &key : p->dictionary()->keys()) {
            // Keys and rows are printed in stored order, which lets the parent match lines to
            // values by position. It also needs exactForm() to put a text with a line break on a
            // single line, since the parent splits at line breaks.
            for (const QList<Variant> &row : rowsOf(*tableOf(p->dictionary()->item(key)))) {
                for (const Variant &v : row)
                    printf("%s\n", exactForm(v).toUtf8().constData());
            }
        }
    } catch (const AutomationError &e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

/// What another process reads of a section, in exactForm().
QStringList dumpedByAnotherProcess(const QString &path, const QString &app, const QString &section)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--profile-dump"), path, app, section});
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    // The last line ends in a line break too, so a plain split would give an empty string at the
    // end. Skipping empty parts drops it.
    return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// ---- files that are not ours ----

struct ForeignFile
{
    const char *what;
    // Writes the file before the store looks at the path. The folder is there already when this
    // runs.
    std::function<void(const QString &path)> make;
    // The error number that both load() and beginTransaction() must report for the file.
    qint32 number;
};

// GoogleTest finds this function through the type of its argument and uses it to show the
// parameter in messages. Without it the parameter would be shown as raw bytes.
void PrintTo(const ForeignFile &f, std::ostream *os)
{
    *os << f.what;
}

class ForeignFileTest : public ProfileStoreFileTest, public ::testing::WithParamInterface<ForeignFile>
{
};

TEST_P(ForeignFileTest, IsRefusedAndLeftUntouched)
{
    registerFakes();
    // In other tests the store creates these folders on first use. Here the foreign file has to be
    // in place before that.
    QDir().mkpath(QFileInfo(m_path).path());
    GetParam().make(m_path);
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    ComPtr<UserProfile> p = UserProfile::create();
    const ErrorRecord load = recordOf([&] { p->load(QStringLiteral("ORU"), QStringLiteral("S")); });
    EXPECT_EQ(load.number, GetParam().number);
    EXPECT_EQ(load.source, QStringLiteral("TavBase.UserProfile"));
    EXPECT_TRUE(load.description.contains(QFileInfo(m_path).absoluteFilePath())) << load.description.toStdString();
    EXPECT_FALSE(p->dictionary());
    // A transaction can be the first thing asked of a store, so it has to check the file just as
    // load() does.
    EXPECT_EQ(recordOf([&] { p->beginTransaction(); }).number, GetParam().number);

    // The file is compared byte by byte, which covers its header as well. Opening a WAL database
    // in the usual way creates -wal and -shm files even for reading, so the check below matters
    // most for the WAL case.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Nothing beside it either.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(m_path + QLatin1String(suffix))) << suffix;
}

void makeDatabase(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The last connection to close merges the log into the database and removes it, so even the
    // WAL case leaves a single file for the test to compare.
    sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(ProfileStore, ForeignFileTest,
    ::testing::Values(ForeignFile {"garbage",
                          [](const QString &path) {
                              QFile f(path);
                              ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                              QByteArray bytes;
                              // A fixed formula in place of random bytes: each run gets the same
                              // 8192 bytes, beginning with 0x00 0xEF 0xDE, which is not the header
                              // of an SQLite file.
                              for (int i = 0; i < 8192; ++i)
                                  bytes.append(char((i * 7919) & 0xFF));
                              f.write(bytes);
                          },
                          ProfileStoreError::NotAStore},
        ForeignFile {"another program's database",
            [](const QString &path) {
                // A sound SQLite file whose application id was never set and is therefore 0. It
                // has to be refused for what it is, since nothing in it is damaged.
                makeDatabase(
                    path, "CREATE TABLE accounts(id INTEGER, name TEXT); INSERT INTO accounts VALUES(1, 'cash');");
            },
            ProfileStoreError::NotAStore},
        ForeignFile {"another program's database in WAL mode",
            [](const QString &path) {
                makeDatabase(path, "PRAGMA journal_mode=WAL; PRAGMA application_id=77; CREATE TABLE t(x);");
            },
            ProfileStoreError::NotAStore},
        ForeignFile {"a store of a newer version",
            [](const QString &path) {
                // Carries the application id that NewStoreIsPrivateToTheUser finds in a new store,
                // but user version 2 where that one has 1. It is recognised as a store and refused
                // for its version, with a different error from the foreign files.
                makeDatabase(
                    path, "PRAGMA application_id = 1330794572; PRAGMA user_version = 2; CREATE TABLE future(x);");
            },
            ProfileStoreError::NewerVersion}),
    [](const ::testing::TestParamInfo<ForeignFile> &p) {
        // Keeps letters alone, as test names take no blanks or apostrophes: "another program's
        // database" becomes "anotherprogramsdatabase". The descriptions must still differ after
        // that, because GoogleTest does not accept two parameters of one name.
        std::string name;
        for (const char *c = p.param.what; *c; ++c) {
            if (std::isalpha(static_cast<unsigned char>(*c)))
                name += *c;
        }
        return name;
    });

TEST_F(ProfileStoreFileTest, NewStoreIsPrivateToTheUser)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(1)->asDispatch())}});
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(m_path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Checks "data/ordwen" and then "data" above it. The store had to create both, and a parent
    // folder open to others would not do.
    for (const QString &folder : {QFileInfo(m_path).path(), QFileInfo(QFileInfo(m_path).path()).path()}) {
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder.toStdString();
    }
    const QList<QList<QString>> facts
        = query(m_path, "PRAGMA application_id; PRAGMA user_version; PRAGMA journal_mode");
    ASSERT_EQ(facts.size(), 3);
    EXPECT_EQ(facts[0][0], QStringLiteral("1330794572"));
    EXPECT_EQ(facts[1][0], QStringLiteral("1"));
    EXPECT_EQ(facts[2][0], QStringLiteral("wal"));
}

TEST(ProfileStorePath, ComesFromTheCallThenTheEnvironmentThenTheDataFolder)
{
    QStandardPaths::setTestModeEnabled(true);
    // A null array stands for a variable that is not set, an empty one for a variable set to
    // nothing. The end of the test uses this difference to leave the environment as it was.
    const QByteArray saved = qgetenv("ORDWEN_PROFILE_STORE");
    // Clears the path given by a call, which outranks the other two sources. The test then adds
    // the sources from weakest to strongest, and each new one must win over those before it.
    setProfileStorePath({});
    qunsetenv("ORDWEN_PROFILE_STORE");
    EXPECT_EQ(profileStorePath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ordwen/profile.db"));
    qputenv("ORDWEN_PROFILE_STORE", "/tmp/from-env.db");
    EXPECT_EQ(profileStorePath(), QStringLiteral("/tmp/from-env.db"));
    setProfileStorePath(QStringLiteral("/tmp/from-call.db"));
    EXPECT_EQ(profileStorePath(), QStringLiteral("/tmp/from-call.db"));
    setProfileStorePath({});
    if (saved.isNull())
        qunsetenv("ORDWEN_PROFILE_STORE");
    else
        qputenv("ORDWEN_PROFILE_STORE", saved);
}

// ---- values and names kept exactly ----

template<typename To, typename From> To bitsAs(From from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    // Copying the bytes is the defined way to see one type's bits as another's; reading through a
    // converted pointer would break the aliasing rules. It keeps a chosen NaN payload, and the
    // assertion above ensures that both types have the same size.
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Becomes a table of one field and one row. The description is its key in the dictionary as well,
// so two cases with the same text would overwrite each other.
struct ExactValue
{
    const char *what;
    FieldDef field;
    Variant value;
};

TEST_P(ProfileStoreTest, TypedCellsComeBackExactlyInAnotherProcess)
{
    registerFakes();
    const FieldDef dbl {QStringLiteral("FValue"), DataType::Double, 0, -1};
    const FieldDef sgl {QStringLiteral("FValue"), DataType::Single, 0, -1};
    const FieldDef txt {QStringLiteral("FValue"), DataType::VarWChar, 50, -1};
    const double inf = std::numeric_limits<double>::infinity();
    // Ordinary comparison is no use for these values: a NaN differs from itself and -0.0 equals
    // 0.0. The test compares exactForm() texts instead. Some literals are split in two because a
    // hex escape takes in all hex digits after it: written in one piece, \xD800 followed by b
    // would read as the single escape \xD800b.
    const ExactValue cases[] = {
        {"Double NaN with a payload", dbl, bitsAs<double>(quint64(0x7ff8000000000123))},
        {"Double negative NaN", dbl, bitsAs<double>(quint64(0xfff0000000000001))},
        {"Double -0", dbl, -0.0},
        {"Double +0", dbl, 0.0},
        {"Double +Infinity", dbl, inf},
        {"Double -Infinity", dbl, -inf},
        {"Double smallest denormal", dbl, std::numeric_limits<double>::denorm_min()},
        {"Single NaN with a payload", sgl, bitsAs<float>(quint32(0x7fc00123))},
        {"Single -0", sgl, -0.0f},
        {"Single -Infinity", sgl, -std::numeric_limits<float>::infinity()},
        {"text with leading and trailing blanks", txt, QStringLiteral("  凭证 设置  ")},
        {"text of blanks, tabs and a newline", txt, QStringLiteral(" \t\n ")},
        {"text with a lone high surrogate", txt,
            QString::fromUtf16(u"a\xD800"
                               "b")},
        {"text starting with a lone low surrogate", txt,
            QString::fromUtf16(u"\xDC00"
                               "a")},
        {"text ending in a high surrogate", txt, QString::fromUtf16(u"ab\xD83D")},
        {"text with a surrogate pair", txt,
            QString::fromUtf16(u"a\xD83D\xDE00"
                               "b")},
        {"text with a NUL", txt, QString(QStringLiteral("a\0b").data(), 3)},
    };
    QList<std::pair<QString, Variant>> tables;
    for (const ExactValue &c : cases)
        tables.append({QString::fromUtf8(c.what), Variant(makeTable({c.field}, {{c.value}})->asDispatch())});
    store(QStringLiteral("ORU"), QStringLiteral("Exact"), tables);

    const QStringList back = dumpedByAnotherProcess(m_path, QStringLiteral("ORU"), QStringLiteral("Exact"));
    // Each table has one cell and the keys keep their order, so line i of the child's output
    // belongs to case i. The sizes must agree before the loop uses the index for both.
    ASSERT_EQ(back.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i], exactForm(cases[i].value)) << cases[i].what;
    // And in this process once it has let go of what it remembers.
    reopen();
    ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("Exact"));
    for (const ExactValue &c : cases)
        EXPECT_EQ(
            exactForm(rowsOf(*tableOf(p->dictionary()->item(QString::fromUtf8(c.what))))[0][0]), exactForm(c.value))
            << c.what;
}

TEST_F(ProfileStoreFileTest, NamesWithALoneSurrogateAreRefusedAndNothingIsStored)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(1)->asDispatch())}});
    // Ends in the first half of a surrogate pair, which has no valid UTF-8 form. Cell values with
    // such halves are kept exactly, as the test before this one shows, but names with them are
    // refused.
    const QString lone = QString::fromUtf16(u"x\xD800");
    struct Case
    {
        const char *what;
        std::function<void()> call;
    };
    // The first two cases load well and are refused by the save, the last two are refused by the
    // load. The error must have the same number and source in both places.
    const Case cases[] = {
        {"a table key",
            [&] {
                ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
                p->dictionary()->setItem(lone, Variant(colourTable(1)->asDispatch()));
                p->save(QStringLiteral("ORU"), QStringLiteral("S"));
            }},
        {"a field name",
            [&] {
                ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
                p->dictionary()->setItem(QStringLiteral("u"),
                    Variant(makeTable({{lone, DataType::BigInt, 0, -1}}, {{qint64(1)}})->asDispatch()));
                p->save(QStringLiteral("ORU"), QStringLiteral("S"));
            }},
        {"a section", [&] { (void)loaded(QStringLiteral("ORU"), lone); }},
        {"an application key", [&] { (void)loaded(lone, QStringLiteral("S")); }},
    };
    for (const Case &c : cases) {
        const ErrorRecord r = recordOf(c.call);
        EXPECT_EQ(r.number, ProfileStoreError::BadItem) << c.what;
        EXPECT_EQ(r.source, QStringLiteral("TavBase.UserProfile")) << c.what;
    }
    // Just the table and the section from the start of the test are there: the refused saves
    // stored no table, and the refused loads created no section.
    EXPECT_EQ(query(m_path, "SELECT count(*) FROM profile_table")[0][0], QStringLiteral("1"));
    EXPECT_EQ(query(m_path, "SELECT count(*) FROM profile_section")[0][0], QStringLiteral("1"));
}

TEST_F(ProfileStoreFileTest, ASaveThatChangesASectionAdvancesItsVersion)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(2)->asDispatch())}});
    store(
        QStringLiteral("ORU"), QStringLiteral("Other"), {{QStringLiteral("t"), Variant(colourTable(1)->asDispatch())}});
    // Gives the store's last version, the version of section "S" and the version of its table, in
    // this order. They are taken in one statement, so they belong to the same state, and the array
    // lets a test compare all three at once.
    const auto versions = [&] {
        const QList<QList<QString>> v = query(m_path,
            "SELECT (SELECT value FROM store_meta WHERE key = 'last_version'), "
            "(SELECT version FROM profile_section WHERE name = 'S'), "
            "(SELECT t.version FROM profile_table t JOIN profile_section s USING(section_id) WHERE s.name = 'S')");
        return std::array<qint64, 3> {v[0][0].toLongLong(), v[0][1].toLongLong(), v[0][2].toLongLong()};
    };
    const auto before = versions();
    // A save that writes takes the next number of a counter shared by all sections. "S" took one
    // and "Other" the next, so "S" lies exactly one behind the counter.
    EXPECT_EQ(before[1], before[0] - 1) << "the other section was saved last";

    ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
    tableOf(p->dictionary()->item(QStringLiteral("t")))->setValue(QStringLiteral("FColor"), qint64(99));
    p->save(QStringLiteral("ORU"), QStringLiteral("S"));
    const auto changed = versions();
    EXPECT_EQ(changed[0], before[0] + 1);
    EXPECT_EQ(changed[1], changed[0]) << "the section takes the new version";
    EXPECT_EQ(changed[2], changed[0]) << "so does the table written";

    // The save before this one cleared the table's change marks, so there is nothing to write.
    // Taking a version anyway would make other readers fetch an unchanged section again.
    p->save(QStringLiteral("ORU"), QStringLiteral("S"));
    EXPECT_EQ(versions(), changed) << "a save that changes nothing hands out no version";
    store(
        QStringLiteral("ORU"), QStringLiteral("Other"), {{QStringLiteral("t"), Variant(colourTable(3)->asDispatch())}});
    const auto other = versions();
    EXPECT_EQ(other[0], changed[0] + 1);
    EXPECT_EQ(other[1], changed[1]) << "another section's save leaves this one's version";
}

// ---- units joined inside an open transaction ----

TEST_F(ProfileStoreFileTest, AJoinedUnitNestsInTheOpenTransaction)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(1)->asDispatch())}});
    const auto colour = [&] {
        return rowsOf(*tableOf(
            loaded(QStringLiteral("ORU"), QStringLiteral("S"))->dictionary()->item(QStringLiteral("t"))))[0][3];
    };
    const auto setColour = [&](qint64 v) {
        ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
        tableOf(p->dictionary()->item(QStringLiteral("t")))->setValue(QStringLiteral("FColor"), v);
        p->save(QStringLiteral("ORU"), QStringLiteral("S"));
    };
    // Reads through a connection of its own and so sees committed values alone, while colour()
    // also sees the open transaction. "S" has a single row, hence the one result.
    const auto inFile = [&] {
        return query(m_path,
            "SELECT c.value FROM profile_cell c JOIN profile_row r USING(row_id) JOIN profile_table t "
            "USING(table_id) JOIN profile_section s USING(section_id) WHERE s.name = 'S' AND c.position = 3")[0][0];
    };

    // The host's transaction decides over a unit that joined and committed.
    ComPtr<UserProfile> host = UserProfile::create();
    host->beginTransaction();
    ComPtr<UserProfile> unit = UserProfile::create();
    const AutoObject u(unit->asDispatch());
    u.call(QStringLiteral("JoinTransaction"));
    EXPECT_TRUE(u.get(QStringLiteral("InTransaction")).toBool());
    setColour(5);
    // The refusal leaves both open: after the unit has ended, the host is still in its
    // transaction.
    EXPECT_EQ(recordOf([&] { host->commitTransaction(); }).number, ProfileStoreError::Transaction)
        << "the unit joined inside is still open";
    u.call(QStringLiteral("CommitTransaction"));
    EXPECT_FALSE(unit->inTransaction());
    EXPECT_TRUE(host->inTransaction());
    // The 5 is visible in this process, but the unit's commit has handed it to the host's
    // transaction and not to the file. That is why the host's rollback below can still undo it.
    EXPECT_EQ(colour(), Variant(qint64(5)));

    // A unit's rollback undoes its own writes only.
    unit->joinTransaction();
    // The colour goes from 5 to 6 and back to 5. The unit's rollback reaches back to the point
    // where it joined and leaves the earlier 5, which belongs to the host by now.
    setColour(6);
    unit->rollbackTransaction();
    EXPECT_EQ(colour(), Variant(qint64(5)));
    // Takes back the 5 as well, although the unit that wrote it had committed. Both the process
    // and the file are at 0 again.
    host->rollbackTransaction();
    EXPECT_EQ(colour(), Variant(qint64(0)));
    EXPECT_EQ(inFile(), QStringLiteral("0"));

    // Committed by the host, the unit's writes are in the file; a rollback of the host takes an open
    // unit with it.
    host->beginTransaction();
    unit->joinTransaction();
    setColour(7);
    unit->commitTransaction();
    host->commitTransaction();
    EXPECT_EQ(inFile(), QStringLiteral("7"));
    host->beginTransaction();
    unit->joinTransaction();
    setColour(8);
    host->rollbackTransaction();
    // The unit's place in the transaction went with the host's rollback, so the unit must not
    // believe it is still open. It can join again afterwards, as the next steps do.
    EXPECT_FALSE(unit->inTransaction());
    EXPECT_EQ(inFile(), QStringLiteral("7"));

    // A read-write unit cannot join a read-only transaction; a read-only one can.
    host->beginTransaction(true);
    // A unit asks for read and write unless told otherwise, and a transaction that holds no write
    // lock cannot give it that. The argument true in the next join asks for reading alone.
    EXPECT_EQ(recordOf([&] { unit->joinTransaction(); }).number, ProfileStoreError::Transaction);
    EXPECT_FALSE(unit->inTransaction());
    unit->joinTransaction(true);
    EXPECT_EQ(colour(), Variant(qint64(7)));
    unit->commitTransaction();
    host->commitTransaction();

    // With no transaction open, joining is beginning one.
    unit->joinTransaction();
    // The unit now owns the outer transaction, so another object cannot begin one, and the unit's
    // commit below goes straight to the file with no host to decide over it.
    EXPECT_EQ(recordOf([&] { host->beginTransaction(); }).number, ProfileStoreError::Transaction);
    setColour(9);
    unit->commitTransaction();
    EXPECT_EQ(inFile(), QStringLiteral("9"));
}

// ---- hostile store files ----

/// A store file made from a good one (or from nothing) by a small fixture.
struct HostileFile
{
    const char *what;
    /// SQL run on a copy of a good store, or null when `make` builds the file.
    const char *sql;
    // Builds the file at a path where nothing exists yet. Left empty in the cases that use SQL.
    std::function<void(const QString &path)> make;
};

void PrintTo(const HostileFile &f, std::ostream *os)
{
    *os << f.what;
}

class HostileFileTest : public ProfileStoreFileTest, public ::testing::WithParamInterface<HostileFile>
{
protected:
    /// A good store with one section of every cell type, written by this process and then copied to a
    /// path the process has never opened (so that it is checked as a file seen for the first time).
    QString goodStoreCopy()
    {
        // The SQL of the cases relies on this layout: six fields at positions 0 to 5, two rows,
        // and one cell type per field. It finds cells by value type, as with 3 for the Integer
        // field or 11 for the Boolean one, so a changed field list can leave a case with no row to
        // damage.
        const QList<FieldDef> fields = {
            {QStringLiteral("FShort"), DataType::SmallInt, 0, -1},
            {QStringLiteral("FLong"), DataType::Integer, 0, -1},
            {QStringLiteral("FSingle"), DataType::Single, 0, -1},
            {QStringLiteral("FDouble"), DataType::Double, 0, -1},
            {QStringLiteral("FText"), DataType::VarWChar, 30, -1},
            {QStringLiteral("FFlag"), DataType::Boolean, 0, -1},
        };
        store(QStringLiteral("ORU"), QStringLiteral("S"),
            {{QStringLiteral("t"),
                Variant(makeTable(fields,
                    {{qint16(5), qint32(7), 1.5f, 2.5, QStringLiteral("text"), true},
                        {qint16(6), qint32(8), 2.5f, 3.5, QStringLiteral("more"), false}})
                            ->asDispatch())}});
        reopen(); // the last connection checkpoints the log into the file and removes it
        const QString copy = m_dir.filePath(QStringLiteral("hostile.db"));
        EXPECT_TRUE(QFile::copy(m_path, copy));
        return copy;
    }
};

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_P(HostileFileTest, IsRefusedWithAClearErrorAndLeftUntouched)
{
    registerFakes();
    const HostileFile &c = GetParam();
    QString path;
    if (c.sql) {
        path = goodStoreCopy();
        // Through a connection of its own without the store's safeguards, as anyone could write a file.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    } else {
        path = m_dir.filePath(QStringLiteral("special"));
        c.make(path);
    }
    const QFileInfo info(path);
    // A FIFO or a folder has no content to compare, and opening a FIFO for reading would block
    // until somebody writes to it. Regular files alone are therefore read, here and at the end.
    const QByteArray before = info.isFile() ? contentOf(path) : QByteArray();
    // Set after the file has been damaged, so the first look the store takes at this path already
    // meets the finished case.
    setProfileStorePath(path);

    ComPtr<UserProfile> p = UserProfile::create();
    const ErrorRecord r = recordOf([&] { p->load(QStringLiteral("ORU"), QStringLiteral("S")); });
    EXPECT_EQ(r.number, ProfileStoreError::NotAStore) << r.description.toStdString();
    EXPECT_EQ(r.source, QStringLiteral("TavBase.UserProfile"));
    EXPECT_TRUE(r.description.contains(info.absoluteFilePath())) << r.description.toStdString();
    EXPECT_FALSE(p->dictionary());
    // Refused again, not taken once it has been seen.
    EXPECT_EQ(
        recordOf([&] { p->load(QStringLiteral("ORU"), QStringLiteral("S")); }).number, ProfileStoreError::NotAStore);
    if (info.isFile()) {
        EXPECT_EQ(contentOf(path), before) << "the file was changed";
    }
}

void makeFileOf(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each SQL case changes one thing in an otherwise good store. Many numbers are chosen so that
// cutting them down would hide the damage: 4294967298 is 2^32 + 2 and becomes 2 in 32 bits, 70000
// becomes 4464 in 16 bits, and 1e300 turns into infinity as a Single. A reader must therefore
// check the range before it converts.
INSTANTIATE_TEST_SUITE_P(ProfileStore, HostileFileTest,
    ::testing::Values(
        // Values of the bookkeeping.
        HostileFile {"a first row with the id 0",
            "UPDATE profile_cell SET row_id = 0 WHERE row_id = (SELECT min(row_id) FROM profile_row);"
            "UPDATE profile_row SET row_id = 0 WHERE row_id = (SELECT min(row_id) FROM profile_row);",
            {}},
        HostileFile {"a row with a negative id",
            "UPDATE profile_cell SET row_id = -5 WHERE row_id = (SELECT max(row_id) FROM profile_row);"
            "UPDATE profile_row SET row_id = -5 WHERE row_id = (SELECT max(row_id) FROM profile_row);",
            {}},
        HostileFile {"a row count that differs from the rows", "UPDATE profile_table SET row_count = 3;", {}},
        HostileFile {"a table key that is a blob", "UPDATE profile_table SET table_key = x'74';", {}},
        HostileFile {"an is_nothing of 7", "UPDATE profile_table SET is_nothing = 7;", {}},
        HostileFile {"a section version that is text", "UPDATE profile_section SET version = 'x';", {}},
        HostileFile {"a defined size of 2^32", "UPDATE profile_field SET defined_size = 4294967296;", {}},
        HostileFile {"a negative defined size", "UPDATE profile_field SET defined_size = -1 WHERE position = 4;", {}},
        HostileFile {
            "a field type beyond 32 bits", "UPDATE profile_field SET type = 4294967298 WHERE position = 0;", {}},
        HostileFile {"a gap in the field positions", "UPDATE profile_field SET position = 9 WHERE position = 5;", {}},
        HostileFile {"two fields of one name", "UPDATE profile_field SET name = 'FShort' WHERE position = 1;", {}},
        HostileFile {"a cell beyond the fields", "UPDATE profile_cell SET position = 6 WHERE position = 5;", {}},
        // Cells of the wrong type or size.
        HostileFile {
            "an Int32 cell of 10^12", "UPDATE profile_cell SET value = 1000000000000 WHERE value_type = 3;", {}},
        HostileFile {"an Int16 cell of 70000", "UPDATE profile_cell SET value = 70000 WHERE value_type = 2;", {}},
        HostileFile {"a Single cell holding text", "UPDATE profile_cell SET value = 'abc' WHERE value_type = 4;", {}},
        HostileFile {
            "a Single cell beyond single precision", "UPDATE profile_cell SET value = 1e300 WHERE value_type = 4;", {}},
        HostileFile {"a Double cell holding a blob of 3 bytes",
            "UPDATE profile_cell SET value = x'010203' WHERE value_type = 5;", {}},
        HostileFile {"a Boolean cell of 2", "UPDATE profile_cell SET value = 2 WHERE value_type = 11;", {}},
        HostileFile {"a Boolean cell of -1", "UPDATE profile_cell SET value = -1 WHERE value_type = 11;", {}},
        HostileFile {"a text cell holding a number", "UPDATE profile_cell SET value = 12 WHERE value_type = 8;", {}},
        HostileFile {"a value type of 2^62",
            "UPDATE profile_cell SET value_type = 4611686018427387904 WHERE value_type = 3;", {}},
        HostileFile {
            "a value type that is a fraction", "UPDATE profile_cell SET value_type = 3.5 WHERE value_type = 3;", {}},
        // Objects the store does not create.
        HostileFile {
            "a trigger", "CREATE TRIGGER hostile AFTER INSERT ON profile_cell BEGIN DELETE FROM profile_row; END;", {}},
        HostileFile {"a view", "CREATE VIEW hostile AS SELECT * FROM profile_cell;", {}},
        HostileFile {"a table of another program", "CREATE TABLE hostile(x);", {}},
        HostileFile {"an index of another program", "CREATE INDEX hostile ON profile_cell(value);", {}},
        HostileFile {"a table of the store with a column added", "ALTER TABLE profile_cell ADD COLUMN extra;", {}},
        HostileFile {"a table of the store missing", "DROP INDEX profile_row_by_table;", {}},
        // Damage that only an integrity check sees.
        HostileFile {"an index over another table's pages",
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = "
            "'sqlite_autoindex_profile_section_1') WHERE name = 'profile_row_by_table';",
            {}},
        // Files that are no store at all.
        HostileFile {"a file of one byte", nullptr, [](const QString &path) { makeFileOf(path, "x"); }},
        HostileFile {"a file of zeros", nullptr, [](const QString &path) { makeFileOf(path, QByteArray(4096, '\0')); }},
        HostileFile {"an empty SQLite database", nullptr,
            [](const QString &path) { makeDatabase(path, "PRAGMA user_version = 0; VACUUM;"); }},
        HostileFile {"a FIFO", nullptr,
            [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        HostileFile {"a folder", nullptr, [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }}),
    [](const ::testing::TestParamInfo<HostileFile> &p) {
        // Digits are kept here besides letters because some descriptions differ in nothing else:
        // "a Boolean cell of 2" and "a Boolean cell of -1" become names ending in 2 and 1, and
        // without the digits GoogleTest would see one name twice.
        std::string name;
        for (const char *c = p.param.what; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        }
        return name;
    });

TEST_F(ProfileStoreFileTest, AVersionCounterAtItsMaximumStopsTheSaveAndChangesNothing)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(1)->asDispatch())}});
    ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
    // The largest signed 64-bit number, so there is no next version to hand out. The counter is
    // changed after the load, which makes the save the one to discover it.
    query(m_path, "UPDATE store_meta SET value = 9223372036854775807 WHERE key = 'last_version'");
    tableOf(p->dictionary()->item(QStringLiteral("t")))->setValue(QStringLiteral("FColor"), qint64(5));
    const ErrorRecord r = recordOf([&] { p->save(QStringLiteral("ORU"), QStringLiteral("S")); });
    EXPECT_EQ(r.number, ProfileStoreError::NotAStore) << r.description.toStdString();
    EXPECT_EQ(query(m_path, "SELECT value FROM profile_cell WHERE position = 3")[0][0], QStringLiteral("0"));
}

/// Saves a table of `kilobytes` KB of text under a file-size limit of `limit` bytes, printing the error.
int runUnderFileSizeLimit(const QString &path, qint64 limit, int kilobytes)
{
    registerFakes();
    setProfileStorePath(path);
    try {
        (void)loaded(QStringLiteral("ORU"), QStringLiteral("S")); // opens the store within the limit
        // Holds the limit for the size of files this process writes. It applies to each file
        // separately, so it covers the store's log as well as the database.
        struct rlimit rl
        {
        };
        rl.rlim_cur = rlim_t(limit);
        rl.rlim_max = rlim_t(limit);
        // The exit code 3 tells a limit that could not be set from the outcome of the save. The
        // parent expects 0, so the test does not pass without a limit.
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            return 3;
        ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
        const QList<FieldDef> fields = {{QStringLiteral("FText"), DataType::LongVarWChar, 0, -1}};
        QList<QList<Variant>> rows;
        // Each row has 512 characters, or 1 KB in UTF-16. With the parent's 512 rows that makes
        // 262144 characters, at least one byte each, against the 65536 bytes that the limit allows
        // beyond the size of the file.
        for (int i = 0; i < kilobytes; ++i)
            rows.append({QString(512, QChar(u'a' + i % 26))});
        p->dictionary()->setItem(QStringLiteral("big"), Variant(makeTable(fields, rows)->asDispatch()));
        p->save(QStringLiteral("ORU"), QStringLiteral("S"));
        printf("saved\n");
    } catch (const AutomationError &e) {
        // The error number goes to standard output for the parent to compare, the text to the
        // error channel. The process still ends with 0, because a refused save is the expected
        // result.
        printf("%d\n", e.number());
        fprintf(stderr, "%s\n", e.what());
    }
    return 0;
}

TEST_F(ProfileStoreFileTest, AFileSizeLimitIsReportedAsAnIoError)
{
    registerFakes();
    store(QStringLiteral("ORU"), QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(12)->asDispatch())}});
    reopen();
    // Taken after reopen(), when the log has been merged into the file, so its size is that of the
    // whole store and makes a fair base for the limit.
    const QByteArray before = contentOf(m_path);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--profile-fsize"), m_path, QString::number(before.size() + 64 * 1024), QStringLiteral("512")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // A write beyond the limit raises SIGXFSZ, which ends a process that has not arranged
    // otherwise. The save has to come back with an error instead, so a normal exit is part of what
    // is tested.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "killed by a signal";
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(child.readAllStandardOutput().trimmed(), QByteArray::number(ProfileStoreError::Io));
    ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
    EXPECT_EQ(p->dictionary()->keys(), QStringList {QStringLiteral("t")}) << "the store is as it was";
}

// ---- faults of the file system ----

/// A VFS over the default one that fails the n-th write, sync or lock with a given code, for the
/// connections opened while it is registered as the default.
namespace faultvfs {

enum class Op : quint8 { Write, Sync, Lock };

// The plan and the count of one fault. "seen" counts operations of the chosen kind since arm(),
// and the one that brings it to failAt gets the error code. The state is global because SQLite
// calls the methods below with no place for a pointer of the test.
struct State
{
    bool armed = false;
    Op op = Op::Write;
    int failAt = 0;
    int seen = 0;
    int fired = 0;
    int code = SQLITE_IOERR;
};
State g_state;
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// SQLite reserves szOsFile bytes for an open file and treats them as an sqlite3_file, so "base"
// has to stay the first member. The file of the real VFS lies directly behind this struct in the
// same block, and "real" points to it, so neither part is freed separately.
struct File
{
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

// Decides for one operation and counts it. With failAt 3 the first two calls return false, the
// third true, and later ones false again, so a retry gets through. The tests stand in this order
// so that operations of another kind, or those made while disarmed, are not counted.
bool fails(Op op)
{
    if (!g_state.armed || op != g_state.op || ++g_state.seen != g_state.failAt)
        return false;
    ++g_state.fired;
    return true;
}

int xClose(sqlite3_file *f)
{
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 at)
{
    return real(f)->pMethods->xRead(real(f), p, n, at);
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 at)
{
    // A failed write is not passed on at all, so none of its bytes reach the file.
    return fails(Op::Write) ? g_state.code : real(f)->pMethods->xWrite(real(f), p, n, at);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file *f, int flags)
{
    return fails(Op::Sync) ? g_state.code : real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file *f, int level)
{
    return fails(Op::Lock) ? g_state.code : real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **p)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, p);
}
// Counts a call when it takes an exclusive lock. Shared locks of readers and the release of a lock
// go straight through: a release that failed would leave the lock held.
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    // The log's locks: the write lock of a transaction among them.
    if ((flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE) && fails(Op::Lock))
        return g_state.code;
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file *f, sqlite3_int64 at, int n, void **p)
{
    return real(f)->pMethods->xFetch(real(f), at, n, p);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 at, void *p)
{
    return real(f)->pMethods->xUnfetch(real(f), at, p);
}

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *f = reinterpret_cast<File *>(file);
    // The first address after the wrapper, inside the block SQLite provided. install() asks for
    // enough room for both.
    f->real = reinterpret_cast<sqlite3_file *>(f + 1);
    // Cleared first, because SQLite closes a file after a failed open if its methods are set. The
    // wrapper copies the outcome below: it shows its own methods exactly when the real file has
    // some, so xClose does not reach a file that was never opened.
    f->real->pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    f->base.pMethods = f->real->pMethods ? &g_methods : nullptr;
    return rc;
}

/// Registers the VFS as the default, once; arm() and disarm() choose the fault.
void install()
{
    // The pointer doubles as the mark that the VFS is registered. A second run would find this VFS
    // as the default and make it forward to itself without end.
    if (g_real)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    // The copy keeps the real VFS's other functions, such as those that delete files or look for
    // them. What is replaced below is the name, the size of a file and the open call.
    g_vfs = *g_real;
    g_vfs.zName = "ordwen-test-faults";
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.xOpen = xOpen;
    // Version 3 tells SQLite that the shared-memory and fetch methods are filled in; WAL mode
    // cannot do without the shared-memory ones. The values follow the order of the members in
    // sqlite3_io_methods, so they must not be rearranged.
    g_methods = sqlite3_io_methods {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
        xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
        xShmUnmap, xFetch, xUnfetch};
    // The 1 makes it the default for connections opened from now on, those of query() included. It
    // is not unregistered and simply forwards while no fault is armed.
    sqlite3_vfs_register(&g_vfs, 1);
}

// Replaces the whole state, so counting starts again at the next operation of this kind.
void arm(Op op, int failAt, int code)
{
    g_state = State {true, op, failAt, 0, 0, code};
}

// Stops the fault and tells how many times it struck: 1 if the operation was reached, 0 if there
// were fewer of them than failAt.
int disarm()
{
    g_state.armed = false;
    return g_state.fired;
}

} // namespace faultvfs

struct FaultCase
{
    const char *what;
    faultvfs::Op op;
    int code;
    bool waitedOut; // a lock that is busy once is waited for, not reported
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.what;
}

class FileFaultTest : public ProfileStoreFileTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(FileFaultTest, EveryFailedWriteIsReportedAndLeavesTheStoreWhole)
{
    registerFakes();
    faultvfs::install();
    const FaultCase &c = GetParam();
    // Puts each cell into one line of text, so two states can be compared as lists. The ifnull is
    // needed because joining NULL to a text gives NULL, and the line would lose its table, row and
    // position.
    const char *cells = "SELECT t.table_key || '/' || r.row_id || '/' || c.position || '=' || ifnull(c.value, 'NULL') "
                        "FROM profile_table t JOIN profile_row r USING(table_id) JOIN profile_cell c USING(row_id) "
                        "ORDER BY t.table_key, r.row_id, c.position";
    int faultsMet = 0;
    int faultsFired = 0;
    // Round n fails the n-th operation of the save. If a save needs six writes, rounds 1 to 6 each
    // meet a fault at a different step, and round 7 finishes without one and ends the loop. The
    // bound of 500 stops the test should that never happen.
    for (int n = 1; n < 500; ++n) {
        SCOPED_TRACE(n);
        // Each round has a store file of its own, so what an earlier fault may have left cannot
        // influence the next.
        setProfileStorePath(m_dir.filePath(QStringLiteral("faults%1.db").arg(n)));
        const QString path = QFileInfo(profileStorePath()).absoluteFilePath();
        store(QStringLiteral("ORU"), QStringLiteral("S"),
            {{QStringLiteral("kept"), Variant(colourTable(12)->asDispatch())},
                {QStringLiteral("dropped"), Variant(colourTable(4)->asDispatch())}});
        const QList<QList<QString>> before = query(path, cells);

        // A save that changes, adds and deletes rows and deletes a whole table.
        ComPtr<UserProfile> p = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
        Recordset *kept = tableOf(p->dictionary()->item(QStringLiteral("kept")));
        kept->setValue(QStringLiteral("FColor"), qint64(4242));
        kept->appendRow({qint64(7), QStringLiteral("added"), qint64(1), qint64(77)});
        // Goes to the second row for the deletion. The first row carries the changed colour 4242,
        // which is looked for at the end of the round and so has to survive.
        kept->moveFirst();
        kept->moveNext();
        kept->deleteCurrent();
        p->dictionary()->remove(QStringLiteral("dropped"));

        // Armed for the save alone. The connections opened by query() use the same VFS, so a wider
        // span would count their operations and could fail the test's own reading.
        faultvfs::arm(c.op, n, c.code);
        const ErrorRecord r = recordOf([&] { p->save(QStringLiteral("ORU"), QStringLiteral("S")); });
        const bool fired = faultvfs::disarm() > 0;
        faultsFired += fired ? 1 : 0;
        const QList<QList<QString>> after = query(path, cells);
        // The number 0 means that nothing was thrown. A save has two permitted outcomes: an error
        // with the store exactly as before, or success with the change visible in the file.
        if (r.number != 0) {
            EXPECT_TRUE(r.number == ProfileStoreError::Io || r.number == ProfileStoreError::Busy) << r.number;
            EXPECT_EQ(r.source, QStringLiteral("TavBase.UserProfile"));
            EXPECT_TRUE(r.description.contains(path)) << r.description.toStdString();
            EXPECT_EQ(after, before) << "a failed save left part of itself";
            ++faultsMet;
            // Once the fault is gone, the same save goes through.
            p->save(QStringLiteral("ORU"), QStringLiteral("S"));
        } else {
            EXPECT_NE(after, before) << "a save reported as done wrote nothing";
        }
        // After either outcome the save has gone through by now, at once or at the second try. The
        // profile is released before reopen(), so the check below reads the finished result from
        // the file.
        p.reset();
        reopen();
        ComPtr<UserProfile> q = loaded(QStringLiteral("ORU"), QStringLiteral("S"));
        EXPECT_EQ(q->dictionary()->keys(), QStringList {QStringLiteral("kept")});
        EXPECT_EQ(rowsOf(*tableOf(q->dictionary()->item(QStringLiteral("kept"))))[0][3], Variant(qint64(4242)));
        q.reset();
        closeIdleStoreConnections();
        if (!fired)
            break; // the save needed fewer operations of this kind than n: every one has failed once
    }
    EXPECT_GT(faultsFired, 0) << "no fault reached the save";
    // A lock that is busy once is to be waited for, so that case expects no reported error
    // although the fault did strike. For the other cases the two counts must agree: a smaller
    // number of reports would mean that an error was swallowed.
    if (c.waitedOut)
        EXPECT_EQ(faultsMet, 0) << "a lock busy for a moment failed a save";
    else
        EXPECT_EQ(faultsMet, faultsFired) << "a failed operation went unreported";
}

INSTANTIATE_TEST_SUITE_P(ProfileStore, FileFaultTest,
    ::testing::Values(FaultCase {"WriteFull", faultvfs::Op::Write, SQLITE_FULL, false},
        FaultCase {"WriteIoError", faultvfs::Op::Write, SQLITE_IOERR_WRITE, false},
        FaultCase {"SyncIoError", faultvfs::Op::Sync, SQLITE_IOERR_FSYNC, false},
        FaultCase {"LockBusy", faultvfs::Op::Lock, SQLITE_BUSY, true}),
    [](const ::testing::TestParamInfo<FaultCase> &p) { return std::string(p.param.what); });

// ---- texts ----

TEST_P(ProfileStoreTest, ErrorTextsAreInTheSessionLanguage)
{
    registerFakes();
    struct Case
    {
        const char *language;
        const char *expected;
    };
    const Case cases[] = {
        {"CHS", "没有可提交的事务"},
        {"CHT", "沒有可認可的交易"},
        {"ENG", "There is no open transaction to commit"},
    };
    for (const Case &c : cases) {
        // The language is looked up when the error is made, so changing this property between two
        // profiles in one process is enough to change the text.
        SharedPropertyManager::setProperty(
            QStringLiteral("PropsString"), QStringLiteral("Language=%1;").arg(QLatin1String(c.language)));
        ComPtr<UserProfile> p = UserProfile::create();
        // Committing with no transaction open is an error that needs no stored data, which keeps
        // the case the same on both backends.
        const ErrorRecord r = recordOf([&] { p->commitTransaction(); });
        EXPECT_EQ(r.number, ProfileStoreError::Transaction) << c.language;
        EXPECT_EQ(r.description, QString::fromUtf8(c.expected)) << c.language;
    }
    // The properties outlive the test, so they are cleared to keep later tests from getting their
    // messages in the last language used here. The checks above do not stop the test, so this line
    // is reached even when one fails.
    SharedPropertyManager::clear();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // These counts include the program name and have to match the argument lists at the places
    // that start the child. A mode with a different number of arguments is not recognised here and
    // falls through to the normal test run.
    if (argc == 5 && QByteArray(argv[1]) == "--profile-fsize")
        return runUnderFileSizeLimit(
            QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(), QByteArray(argv[4]).toInt());
    if (argc == 5 && QByteArray(argv[1]) == "--profile-dump")
        return runDump(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    // The writer works as user 7, the user that the fixture sets. Otherwise the parent would look
    // for the rows in a section of another user and find none.
    if (argc == 7 && QByteArray(argv[1]) == "--profile-writer")
        return runWriter(QString::fromLocal8Bit(argv[2]), 7, QByteArray(argv[3]).toInt(),
            QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), QByteArray(argv[6]) == "unit");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
