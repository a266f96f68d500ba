/*
 * Tests the functions that read, cache, merge, save, delete and invalidate the tables of a profile
 * section, against a fresh store for each test. Sections are written and read back by the
 * fixture's helpers, which create the profile object directly, while the functions under test get
 * theirs through the class registry, where faults can be injected. A load with caching replaces
 * one shared cache object, so the small helpers at the top fetch the cache anew on each call. A
 * second fixture repeats part of the work with wrapped recordsets that can be driven only by
 * member name.
 */
#include "schemes/storefixture.h"

#include "schemes/settingstables.h"

#include <gmock/gmock.h>

using namespace Ordwen;
using namespace Ordwen::StoreTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The same key is the default of storeSection and storedSection, so what those helpers write is
// what the functions under test find.
const QString ORU = QStringLiteral("ORU");

const QList<Column> kColumns = {
    {QStringLiteral("FName"), DataType::VarWChar, 20},
    {QStringLiteral("FNum"), DataType::BigInt},
};

// Numbers the rows from 1 in FNum, so {"a", "b", "c", "b"} gets 1 to 4 and a numeric filter can
// tell the two "b" rows apart.
ComPtr<Recordset> namesTable(const QStringList &names)
{
    QList<QList<Variant>> rows;
    qint64 n = 0;
    for (const QString &name : names)
        rows.append({name, ++n});
    return makeTable(kColumns, rows);
}

// columnValues clears the filter and moves the cursor of the table it is given, so call this only
// after checking the filter or position.
QStringList namesOf(IDispatch *table)
{
    QStringList names;
    for (const Variant &v : columnValues(table, QStringLiteral("FName")))
        names.append(v.toString());
    return names;
}

// Wraps whatever cache is current at the moment of the call. Don't keep the result across a load,
// which puts a new cache object in place; load a section first so that there is a cache to wrap.
AutoObject cache()
{
    return AutoObject(profileTableCache());
}

qint32 cacheCount()
{
    return cache().get(QStringLiteral("Count")).toInt32();
}

// KeyAt counts from 1. The keys come in the cache's own order, which the comparisons below depend
// on.
QStringList cacheKeys()
{
    QStringList keys;
    for (qint32 i = 1; i <= cacheCount(); ++i)
        keys.append(cache().call(QStringLiteral("KeyAt"), {i}).toString());
    return keys;
}

// Null when the key is still listed but its item has been cleared, which is how the invalidation
// test tells a cleared entry from a kept one.
ComPtr<IDispatch> cachedItem(const QString &key)
{
    return cache().call(QStringLiteral("Item"), {key}).toObject();
}

QStringList keysOf(const ComPtr<HostEnv::ProfileDictionary> &d)
{
    return QStringList(d->keys());
}

class ProfileTableCacheTest : public StoreFixture
{
};

// The fixture drops the cache before each test, so there is none at first. A cached load that
// finds no table still returns null but leaves a cache with no entries behind, and none of this
// counts as an error to report.
TEST_F(ProfileTableCacheTest, SectionWithoutTablesGivesNothingAndLeavesAnEmptyCache)
{
    EXPECT_FALSE(profileTableCache());
    EXPECT_FALSE(GetProfileTable(ORU, QStringLiteral("Nothing"), QString(), true));
    ASSERT_TRUE(profileTableCache());
    EXPECT_EQ(cacheCount(), 0);
    EXPECT_FALSE(GetProfileTable(ORU, QStringLiteral("Nothing"), QStringLiteral("Nothing"), false));
    EXPECT_THAT(reports(), IsEmpty());
}

TEST_F(ProfileTableCacheTest, OneTableIsTheStoredTablePositionedOnItsFirstRowAndFiltered)
{
    storeSection(QStringLiteral("S"), {{QStringLiteral("S"), namesTable({"a", "b", "c", "b"})}});

    // With FNum running from 1 to 4, FNum >= 3 keeps "c" (3) and the second "b" (4): two rows, the
    // first of them "c". Each case loads the section again, so no filter carries over from the
    // case before.
    const struct
    {
        QString filter;
        qint32 count;
        QString first;
    } cases[] = {
        {QString(), 4, QStringLiteral("a")},
        {QStringLiteral("FName = 'b'"), 2, QStringLiteral("b")},
        {QStringLiteral("FNum >= 3"), 2, QStringLiteral("c")},
        {QStringLiteral("FName = 'zz'"), 0, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        const ComPtr<IDispatch> t = GetProfileTable(ORU, QStringLiteral("S"), c.filter, true);
        ASSERT_TRUE(t);
        AutoObject table(t);
        EXPECT_EQ(table.get(QStringLiteral("RecordCount")).toInt32(), c.count);
        // With no matching row there is no current row to read a value from.
        if (c.count > 0) {
            EXPECT_EQ(table.get(QStringLiteral("Collect"), {QStringLiteral("FName")}).toString(), c.first);
        }
        EXPECT_EQ(table.get(QStringLiteral("Filter")).toString(), c.filter);
        // The returned table is the cached one, under the section's table key, with the stored types.
        EXPECT_THAT(cacheKeys(), ElementsAre(QStringLiteral("ORU_S")));
        // The cache key is the application key, an underscore and the section. The caller gets the
        // cached object itself, so a filter or cursor move on one is seen through the other.
        EXPECT_TRUE(sameObject(cachedItem(QStringLiteral("ORU_S")).get(), t.get()));
        Recordset *rs = dynamic_cast<Recordset *>(t.get());
        ASSERT_NE(rs, nullptr);
        EXPECT_EQ(rs->field(1).type, DataType::BigInt);
        EXPECT_EQ(rs->field(0).definedSize, 20);
    }
}

// The empty table between A and B must neither add a row nor end the merge. The Numeric column of
// size 19 becomes Currency of size 8 in the merged table, with its amounts kept: row index 1 still
// reads 2.5.
TEST_F(ProfileTableCacheTest, SeveralTablesAreMergedIntoOneClientSideTableFirstTableFirst)
{
    const QList<Column> withNumeric
        = {{QStringLiteral("FName"), DataType::VarWChar, 20}, {QStringLiteral("FAmount"), DataType::Numeric, 19}};
    storeSection(QStringLiteral("M"),
        {{QStringLiteral("A"), makeTable(withNumeric, {{QStringLiteral("a1"), 1.25}, {QStringLiteral("a2"), 2.5}})},
            {QStringLiteral("Empty"), makeTable(withNumeric)},
            {QStringLiteral("B"), makeTable(withNumeric, {{QStringLiteral("b1"), 3.0}})}});

    const ComPtr<IDispatch> t = GetProfileTable(ORU, QStringLiteral("M"), QString(), true);
    ASSERT_TRUE(t);
    EXPECT_THAT(namesOf(t.get()), ElementsAre("a1", "a2", "b1"));
    EXPECT_TRUE(sameObject(cachedItem(QStringLiteral("ORU_M")).get(), t.get()));

    Recordset *rs = dynamic_cast<Recordset *>(t.get());
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->cursorLocation(), 3);
    ASSERT_EQ(rs->fieldCount(), 2);
    EXPECT_EQ(rs->field(0).type, DataType::VarWChar);
    EXPECT_EQ(rs->field(1).type, DataType::Currency);
    EXPECT_EQ(rs->field(1).definedSize, 8);
    EXPECT_EQ(rs->field(1).attributes, 120);
    EXPECT_EQ(columnValues(t.get(), QStringLiteral("FAmount")).at(1).toDouble(), 2.5);
}

// The first table, A, sets the fields of the merged one, and B's FExtra has no place there. The
// whole load then gives null instead of a partial table, and the new cache stays empty.
TEST_F(ProfileTableCacheTest, MergeFailsWhenALaterTableHasAFieldTheFirstLacks)
{
    const QList<Column> wider = {{QStringLiteral("FName"), DataType::VarWChar, 20},
        {QStringLiteral("FNum"), DataType::BigInt}, {QStringLiteral("FExtra"), DataType::BigInt}};
    storeSection(QStringLiteral("W"),
        {{QStringLiteral("A"), namesTable({"a"})},
            {QStringLiteral("B"), makeTable(wider, {{QStringLiteral("b"), qint64(1), qint64(2)}})}});

    EXPECT_FALSE(GetProfileTable(ORU, QStringLiteral("W"), QString(), true));
    ASSERT_TRUE(profileTableCache());
    EXPECT_EQ(cacheCount(), 0);
    EXPECT_THAT(reports(), IsEmpty());
}

// With the last argument false, the third one is the key of a single table and not a row filter:
// "B" picks that table, and the unknown "C" gives null.
TEST_F(ProfileTableCacheTest, WithoutTheCacheTheSingleTableOfAKeyComesBackAsStored)
{
    storeSection(QStringLiteral("M"),
        {{QStringLiteral("A"), namesTable({"a1", "a2"})}, {QStringLiteral("B"), namesTable({"b1"})}});
    // Loading a section without tables puts an empty cache in place, so the checks below can show
    // that uncached reads neither replace it nor add to it.
    GetProfileTable(ORU, QStringLiteral("Other"), QString(), true);
    const ComPtr<IDispatch> cacheBefore = profileTableCache();

    const ComPtr<IDispatch> b = GetProfileTable(ORU, QStringLiteral("M"), QStringLiteral("B"), false);
    ASSERT_TRUE(b);
    EXPECT_THAT(namesOf(b.get()), ElementsAre("b1"));
    EXPECT_FALSE(GetProfileTable(ORU, QStringLiteral("M"), QStringLiteral("C"), false));
    EXPECT_TRUE(sameObject(profileTableCache().get(), cacheBefore.get()));
    EXPECT_EQ(cacheCount(), 0);
}

// The cache holds one load at a time. Callers keep their own references, so a table outlives both
// the replacement of its cache and the later invalidation.
TEST_F(ProfileTableCacheTest, ALoadReplacesTheCacheAndEarlierTablesStayUsable)
{
    storeSection(QStringLiteral("S1"), {{QStringLiteral("S1"), namesTable({"one"})}});
    storeSection(QStringLiteral("S2"), {{QStringLiteral("S2"), namesTable({"two", "three"})}});

    const ComPtr<IDispatch> first = GetProfileTable(ORU, QStringLiteral("S1"), QString(), true);
    const ComPtr<IDispatch> firstCache = profileTableCache();
    const ComPtr<IDispatch> second = GetProfileTable(ORU, QStringLiteral("S2"), QString(), true);

    EXPECT_FALSE(sameObject(profileTableCache().get(), firstCache.get()));
    EXPECT_THAT(cacheKeys(), ElementsAre(QStringLiteral("ORU_S2")));
    EXPECT_THAT(namesOf(first.get()), ElementsAre("one"));
    EXPECT_THAT(namesOf(second.get()), ElementsAre("two", "three"));

    InvalidateProfileCache(QString(), QString());
    EXPECT_THAT(namesOf(second.get()), ElementsAre("two", "three"));
}

TEST_F(ProfileTableCacheTest, InvalidationDropsTheTablesItNames)
{
    InvalidateProfileCache(ORU, QString()); // no cache yet: nothing to do
    EXPECT_FALSE(profileTableCache());

    // Chosen to pin down the match on the application key: "ORUX_Y" shares only the prefix,
    // "oru_Z" differs in case and "XORU" has the text at its end.
    const QStringList keys = {"ORU_S", "ORUX_Y", "oru_Z", "ORU_Other", "XORU"};
    // Without a section, entries whose key starts with the application key, case included, keep
    // their key but lose their item; so "ORU" also clears "ORUX_Y" and leaves "oru_Z" and "XORU".
    // With a section, the one exact key, such as "ORU_S", is removed altogether, and an unknown
    // section changes nothing.
    const struct
    {
        QString appKey;
        QString section;
        QStringList keysLeft;
        QStringList cleared; // keys whose item became Nothing
    } cases[] = {
        {ORU, QString(), keys, {"ORU_S", "ORUX_Y", "ORU_Other"}},
        {ORU, QStringLiteral("S"), {"ORUX_Y", "oru_Z", "ORU_Other", "XORU"}, {}},
        {ORU, QStringLiteral("Missing"), keys, {}},
        {QStringLiteral("oru"), QString(), keys, {"oru_Z"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.appKey + QLatin1Char('/') + c.section).toStdString());
        storeSection(QStringLiteral("S"), {{QStringLiteral("S"), namesTable({"s"})}});
        const ComPtr<IDispatch> loaded = GetProfileTable(ORU, QStringLiteral("S"), QString(), true);
        // The load above has already put "ORU_S" in the cache, so only the remaining four keys are
        // added by hand.
        for (const QString &key : keys.mid(1))
            cache().call(QStringLiteral("SetItem"), {key, Variant(namesTable({key})->asDispatch())});

        InvalidateProfileCache(c.appKey, c.section);

        EXPECT_EQ(cacheKeys(), c.keysLeft);
        // Checked in both directions: an entry is null exactly when it is listed as cleared, so an
        // item cleared by mistake fails as well.
        for (const QString &key : c.keysLeft)
            EXPECT_EQ(!cachedItem(key), c.cleared.contains(key)) << key.toStdString();
        EXPECT_THAT(namesOf(loaded.get()), ElementsAre("s"));
    }

    // An empty application key drops the whole cache even though a section is named. The next load
    // has to build a new one.
    InvalidateProfileCache(QString(), QStringLiteral("S"));
    EXPECT_FALSE(profileTableCache());
    GetProfileTable(ORU, QStringLiteral("S"), QString(), true);
    ASSERT_TRUE(profileTableCache());
    EXPECT_THAT(cacheKeys(), ElementsAre(QStringLiteral("ORU_S")));
}

// The clone takes over the field definitions but no open state, so the caller must open it before
// adding rows. Numeric is the exception among the fields: it becomes Currency with size 8 and
// attributes 0x78, the 120 that the merge test expects.
TEST_F(ProfileTableCacheTest, CloneHasTheSourceFieldsAndIsNotOpen)
{
    ComPtr<Recordset> source = Recordset::create();
    source->appendField(FieldDef {QStringLiteral("FText"), DataType::VarWChar, 30, FieldAttr::Unspecified});
    source->appendField(FieldDef {QStringLiteral("FFlag"), DataType::Boolean, 0, FieldAttr::IsNullable});
    source->appendField(FieldDef {QStringLiteral("FNumeric"), DataType::Numeric, 19, FieldAttr::Unspecified});
    source->open();

    const ComPtr<IDispatch> c = CloneRecordset(source->asDispatch());
    Recordset *clone = dynamic_cast<Recordset *>(c.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->isOpen());
    EXPECT_EQ(clone->cursorLocation(), 3);
    ASSERT_EQ(clone->fieldCount(), 3);
    const FieldDef expected[] = {
        {QStringLiteral("FText"), DataType::VarWChar, 30, FieldAttr::Unspecified},
        {QStringLiteral("FFlag"), DataType::Boolean, 0, FieldAttr::IsNullable},
        {QStringLiteral("FNumeric"), DataType::Currency, 8, 0x78},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clone->field(i).name, expected[i].name);
        EXPECT_EQ(clone->field(i).type, expected[i].type) << i;
        EXPECT_EQ(clone->field(i).definedSize, expected[i].definedSize) << i;
        EXPECT_EQ(clone->field(i).attributes, expected[i].attributes) << i;
    }
}

// A save adds its table beside those already in the section. Unlike loading and deleting, it lets
// a failure reach the caller: 3051 is the number of FaultyObject's default failure.
TEST_F(ProfileTableCacheTest, SaveStoresTheTableUnderItsKeyAndPassesFailuresOn)
{
    storeSection(QStringLiteral("S"), {{QStringLiteral("Keep"), namesTable({"k"})}});
    SaveProfileTable(ORU, QStringLiteral("S"), QStringLiteral("New"), namesTable({"n"})->asDispatch());
    EXPECT_THAT(keysOf(storedSection(QStringLiteral("S"))), ElementsAre("Keep", "New"));
    EXPECT_THAT(namesOf(storedTable(QStringLiteral("S"), QStringLiteral("New")).get()), ElementsAre("n"));

    failOn(QStringLiteral("Save"));
    EXPECT_EQ(errorOf([] {
        SaveProfileTable(ORU, QStringLiteral("S"), QStringLiteral("Keep"), namesTable({"x"})->asDispatch());
    }),
        3051);
    // storedTable creates its profile object without the registry, so it reads the real store
    // although the Save fault is still in force.
    EXPECT_THAT(namesOf(storedTable(QStringLiteral("S"), QStringLiteral("Keep")).get()), ElementsAre("k"));
}

// One filter and the state of the section expected after it. The rows of a table are compared only
// if its key is among keysLeft, so they stay empty for a deleted table.
struct DeleteCase
{
    const char *filter;
    QStringList keysLeft;
    QStringList rowsOfA;
    QStringList rowsOfB;
};

// GoogleTest finds this by its name and parameter type and uses it to show the filter in messages
// instead of the raw bytes of the struct.
void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << '"' << c.filter << '"';
}

class DeleteProfileRowsTest : public StoreFixture, public ::testing::WithParamInterface<DeleteCase>
{
};

// The filter has three readings: the key of a table removes that table, an empty text removes them
// all, and anything else is applied as a row filter to each table. Both tables hold "x", so a row
// filter has to work on A and B alike.
TEST_P(DeleteProfileRowsTest, DeletesTablesOrRowsAndSavesTheSection)
{
    const DeleteCase &c = GetParam();
    storeSection(QStringLiteral("D"),
        {{QStringLiteral("A"), namesTable({"x", "x", "y", "x"})}, {QStringLiteral("B"), namesTable({"x", "z"})}});

    DeleteProfileRows(ORU, QStringLiteral("D"), QString::fromUtf8(c.filter));

    EXPECT_EQ(keysOf(storedSection(QStringLiteral("D"))), c.keysLeft);
    if (c.keysLeft.contains(QStringLiteral("A"))) {
        EXPECT_EQ(namesOf(storedTable(QStringLiteral("D"), QStringLiteral("A")).get()), c.rowsOfA);
    }
    if (c.keysLeft.contains(QStringLiteral("B"))) {
        EXPECT_EQ(namesOf(storedTable(QStringLiteral("D"), QStringLiteral("B")).get()), c.rowsOfB);
    }
    EXPECT_THAT(reports(), IsEmpty());
}

// "FName = 'x'" takes three rows from A and one from B, leaving "y" and "z". The lower-case "a" is
// neither a key, since keys match by case, nor a usable filter, so the section stays as it was.
INSTANTIATE_TEST_SUITE_P(Filters, DeleteProfileRowsTest,
    ::testing::Values(DeleteCase {"A", {"B"}, {}, {"x", "z"}}, DeleteCase {"", {}, {}, {}},
        DeleteCase {"FName = 'x'", {"A", "B"}, {"y"}, {"z"}},
        DeleteCase {"FName = 'none'", {"A", "B"}, {"x", "x", "y", "x"}, {"x", "z"}},
        DeleteCase {"a", {"A", "B"}, {"x", "x", "y", "x"}, {"x", "z"}}));

// Each step would change or read the section if it worked. The rows must still be "x" and "y" at
// the end, with no pending error and no report.
TEST_F(ProfileTableCacheTest, FailuresOfGetAndDeleteAreSilentAndChangeNothing)
{
    storeSection(QStringLiteral("D"), {{QStringLiteral("A"), namesTable({"x", "y"})}});

    // A malformed filter, then a store that cannot save, then one that cannot load.
    DeleteProfileRows(ORU, QStringLiteral("D"), QStringLiteral("FName = "));
    // Loading still works under this fault, so the deletion gets as far as writing its result back
    // before it fails.
    failOn(QStringLiteral("Save"));
    DeleteProfileRows(ORU, QStringLiteral("D"), QStringLiteral("FName = 'x'"));
    DeleteProfileRows(ORU, QStringLiteral("D"), QString());
    // The fault sets the pending error when it strikes, so this holds only if the deletion clears
    // it again.
    EXPECT_FALSE(ErrorInfo::pending());
    // Registers a new wrapper around a real profile object in place of the last one, so from here
    // Load fails and Save no longer does.
    failOn(QStringLiteral("Load"));
    DeleteProfileRows(ORU, QStringLiteral("D"), QStringLiteral("A"));
    EXPECT_FALSE(GetProfileTable(ORU, QStringLiteral("D"), QString(), true));
    EXPECT_FALSE(GetProfileTable(ORU, QStringLiteral("D"), QStringLiteral("A"), false));
    useRealProfile();

    EXPECT_FALSE(ErrorInfo::pending());
    EXPECT_THAT(reports(), IsEmpty());
    EXPECT_THAT(namesOf(storedTable(QStringLiteral("D"), QStringLiteral("A")).get()), ElementsAre("x", "y"));
}

} // namespace

namespace {

/// Recordsets that are not ours, as another host's table component would hand them out: the store
/// code must drive them by name.
class ForeignTableTest : public StoreFixture
{
protected:
    // Recordsets that the store code creates through the registry now come wrapped too, not only
    // those the tests pass in.
    void SetUp() override
    {
        StoreFixture::SetUp();
        ClassRegistry::registerClass(
            Recordset::progId(), Recordset::classId(), [] { return foreign(Recordset::create()); });
    }
    // The registry is shared by the whole process, so the wrapped class must not stay registered
    // for later tests.
    void TearDown() override
    {
        ClassRegistry::unregisterClass(Recordset::progId());
        StoreFixture::TearDown();
    }
    // The empty rule lets each call through, so the wrapper's only effect is to hide the concrete
    // type: a cast to Recordset gives null and the code has to go through Invoke.
    static ComPtr<IDispatch> foreign(const ComPtr<Recordset> &table)
    {
        return ComPtr<IDispatch>(makeObject<FaultyObject>(table->asDispatch(), FaultyObject::Rule()));
    }
    // Goes from Fields to Item by name, as late-bound code would. The index counts from 0.
    static AutoObject fieldOf(const ComPtr<IDispatch> &table, qint32 i)
    {
        return AutoObject(AutoObject(AutoObject(table).get(QStringLiteral("Fields")).toObject())
                              .get(QStringLiteral("Item"), {i})
                              .toObject());
    }
};

TEST_F(ForeignTableTest, CloneAndLayoutWorkThroughLateBinding)
{
    const ComPtr<IDispatch> source = foreign(makeTable(
        {{QStringLiteral("FText"), DataType::VarWChar, 30}, {QStringLiteral("FNumeric"), DataType::Numeric, 19}}));
    const ComPtr<IDispatch> clone = CloneRecordset(source);
    // Shows that the clone was itself created through the registry; a directly created Recordset
    // would pass the cast.
    ASSERT_EQ(dynamic_cast<Recordset *>(clone.get()), nullptr);
    EXPECT_EQ(AutoObject(clone).get(QStringLiteral("CursorLocation")).toInt32(), 3);
    EXPECT_EQ(fieldOf(clone, 0).get(QStringLiteral("DefinedSize")).toInt32(), 30);
    EXPECT_EQ(fieldOf(clone, 1).get(QStringLiteral("Type")).toInt32(), DataType::Currency);
    EXPECT_EQ(fieldOf(clone, 1).get(QStringLiteral("Attributes")).toInt32(), 120);

    // Blanks around the name are ignored, but its case counts.
    EXPECT_TRUE(HasField(source, QStringLiteral(" FText ")));
    EXPECT_FALSE(HasField(source, QStringLiteral("ftext")));
}

TEST_F(ForeignTableTest, AnOlderMainTableIsCarriedThroughLateBinding)
{
    QList<Column> columns;
    // The older layout is the leading part of the current column list, so cutting the list short
    // is enough to build it.
    for (const SettingsColumn &c : mainTableColumns().mid(0, SettingsStore::OldMainColumnCount))
        columns.append({c.name, c.type, c.definedSize});
    QList<Variant> row;
    // Each text cell holds the name of its own column, so a value carried into the wrong column
    // shows up. The other cells cycle through 0, 1 and 2.
    for (qsizetype i = 0; i < columns.size(); ++i)
        row.append(columns[i].type == DataType::VarWChar ? Variant(columns[i].name) : Variant(qint32(i % 3)));
    // A null must come through as null, which the FUserID check below confirms.
    row[0] = Variant::null();
    const ComPtr<IDispatch> older = foreign(makeTable(columns, {row, row}));
    EXPECT_EQ(mainLayoutOf(older), MainLayout::WithoutAdjustment);

    const ComPtr<IDispatch> carried = carryIntoCurrentMainLayout(older);
    EXPECT_EQ(mainLayoutOf(carried), MainLayout::Current);
    AutoObject t(carried);
    EXPECT_EQ(t.get(QStringLiteral("RecordCount")).toInt32(), 2);
    t.call(QStringLiteral("MoveFirst"));
    EXPECT_TRUE(t.get(QStringLiteral("Collect"), {QStringLiteral("FUserID")}).isNull());
    EXPECT_EQ(
        t.get(QStringLiteral("Collect"), {QStringLiteral("FTxtCaption")}).toString(), QStringLiteral("FTxtCaption"));
    // A text column the older table lacks is filled with an empty text. The separate null check is
    // there because the text comparison alone need not tell the two apart.
    EXPECT_EQ(t.get(QStringLiteral("Collect"), {QStringLiteral("FTxtAdjustPeriod")}).toString(), QString());
    EXPECT_FALSE(t.get(QStringLiteral("Collect"), {QStringLiteral("FTxtAdjustPeriod")}).isNull());
}

} // namespace
