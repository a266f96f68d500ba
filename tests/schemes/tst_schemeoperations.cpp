/*
 * Saves, loads, deletes and lists voucher page schemes in the profile store, and checks both the
 * pages and the stored rows. A page is filled from a marker number, saved, loaded into another
 * page and compared member by member, so a wrong or mixed result shows as a difference. Rows are
 * also read straight from the stored sections, past the scheme operations. The fixture collects
 * the error reports and can make chosen store calls fail; such faults are removed before the
 * outcome is read. User id and session language are shared session state, which the tests set
 * before the operation that uses them.
 */
#include "schemes/storefixture.h"

#include "schemes/memberwalk.h"

#include "host/mmts_p.h"
#include "platform/collection.h"
#include "platform/stdfont.h"
#include "schemes/settingstables.h"
#include "settings/voucherpage.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <cmath>

using namespace Ordwen;
using namespace Ordwen::StoreTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Each name serves both as the section and as the key of the component's own table in it.
const QString kMain = QStringLiteral("VoucherPage");
const QString kColor = QStringLiteral("VoucherPageColor");
const QString kFont = QStringLiteral("VoucherPageFont");

/// A page whose every copied member carries `marker` (walking the member list), so that a loaded page
/// shows which save it came from and whether it mixes two.
ComPtr<VoucherPage> markedPage(int marker)
{
    ComPtr<VoucherPage> p = VoucherPage::create();
    setDistinctValues(*p, marker);
    return p;
}

// A copy of a font's properties as plain values, so that fonts of two pages can be compared by
// content and not by object.
struct FontFacts
{
    QString name;
    double size;
    bool bold;
    bool italic;
    bool operator==(const FontFacts &) const = default;
};

// Reads the font through its properties by name, as a client of the object would. The tests pass
// indexes from 1 to 4.
FontFacts factsOf(VoucherPage &p, qint32 i)
{
    AutoObject f(p.font(i));
    return {f.get(QStringLiteral("Name")).toString(), f.get(QStringLiteral("Size")).toDouble(),
        f.get(QStringLiteral("Bold")).toBool(), f.get(QStringLiteral("Italic")).toBool()};
}

/// Every persisted member of two pages agrees (the adjustment captions only with `adjustment`).
void expectSameScheme(VoucherPage &a, VoucherPage &b, bool adjustment = true)
{
    // The group is tested before the slot is cast, because a slot number means a Plain or a
    // Caption member only within that group. The setting name is left out since the reference
    // pages do not carry it; the tests check it on its own.
    const auto persisted = [adjustment](const VoucherPageMember &m) {
        const bool isName = m.group == MemberGroup::Plain && Plain(m.slot) == Plain::SettingName;
        const bool isAdjustment = m.group == MemberGroup::Caption
            && (Caption(m.slot) == Caption::txtAdjustVoucher || Caption(m.slot) == Caption::txtAdjustPeriod);
        return isPersisted(m) && !isName && (adjustment || !isAdjustment);
    };
    EXPECT_EQ(dumpMembers(a, persisted), dumpMembers(b, persisted));
}

// "<nothing>" stands for a call that gave no collection at all, which a test can thus tell from an
// empty list.
QStringList listed(VoucherPage &p)
{
    const ComPtr<IDispatch> names = p.loadSettings();
    if (!names)
        return {QStringLiteral("<nothing>")};
    QStringList out;
    for (const Variant &v : static_cast<Collection *>(names.get())->items())
        out.append(v.toString());
    return out;
}

/// Rows of a section's stored tables whose FSettingName is `name`, as (user id, index) pairs.
QList<std::pair<qint64, qint64>> rowsNamed(const ComPtr<HostEnv::ProfileDictionary> &d, const QString &name)
{
    // Goes through the tables in the order of the section and the rows in table order, and the
    // tests rely on that order. Names are compared exactly, so "Main" and "MAIN" count as
    // different. Each table must have the columns FSettingName and FUserID.
    QList<std::pair<qint64, qint64>> rows;
    for (const Variant &item : d->items()) {
        // An entry may hold Nothing or another object; the cast then gives null and the entry is
        // passed over.
        Recordset *t = dynamic_cast<Recordset *>(item.toObject().get());
        if (!t)
            continue;
        for (const QList<Variant> &values : t->rowValues()) {
            if (values[t->fieldIndex(QStringLiteral("FSettingName"))].toString() != name)
                continue;
            const qsizetype index = t->fieldIndex(QStringLiteral("FIndex"));
            const Variant user = values[t->fieldIndex(QStringLiteral("FUserID"))];
            // A null user id becomes -1 and a table without FIndex gives index 0. A row of the
            // main table, which has neither value, therefore reads as (-1, 0).
            rows.append({user.isNull() ? -1 : user.toInt64(), index < 0 ? 0 : values[index].toInt64()});
        }
    }
    return rows;
}

class SchemeTest : public StoreFixture
{
protected:
    // Gives a null pointer as long as no main table is stored under its own key.
    static ComPtr<Recordset> mainTable()
    {
        return ComPtr<Recordset>(dynamic_cast<Recordset *>(storedTable(kMain, kMain).get()));
    }
};

TEST_F(SchemeTest, ASavedSchemeLoadsBackWhole)
{
    const ComPtr<VoucherPage> saved = markedPage(3);
    ASSERT_TRUE(saved->saveSetting(QStringLiteral("Plan A")));
    EXPECT_EQ(saved->settingName(), QStringLiteral("Plan A"));

    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    // These two settings are not part of a scheme. They are set before the load to show that it
    // leaves them alone.
    loaded->setDetailMode(2);
    loaded->setAllowAutoPrintCyAndQty(false);
    ASSERT_TRUE(loaded->getSetting(QStringLiteral("Plan A")));
    expectSameScheme(*saved, *loaded);
    EXPECT_EQ(loaded->settingName(), QStringLiteral("Plan A"));
    EXPECT_EQ(loaded->detailMode(), 2);
    EXPECT_FALSE(loaded->allowAutoPrintCyAndQty());
    EXPECT_THAT(reports(), IsEmpty());

    // The main row is written in the current layout; its user id stays empty.
    const ComPtr<Recordset> main = mainTable();
    ASSERT_TRUE(main);
    ASSERT_EQ(main->fieldCount(), 53);
    // Names and types are compared position by position, because older layouts are told from this
    // one by which columns are there.
    for (qsizetype i = 0; i < 53; ++i) {
        EXPECT_EQ(main->field(i).name, mainTableColumns().at(i).name);
        EXPECT_EQ(main->field(i).type, mainTableColumns().at(i).type) << i;
    }
    EXPECT_THAT(
        rowsNamed(storedSection(kMain), QStringLiteral("Plan A")), ElementsAre(std::pair<qint64, qint64>(-1, 0)));
}

TEST_F(SchemeTest, TheEmptyNameStandsForTheDefaultScheme)
{
    const ComPtr<VoucherPage> saved = markedPage(1);
    // The old name is set so that the check below shows the save blanking it, not a page that
    // never had a name.
    saved->setSettingName(QStringLiteral("was here"));
    ASSERT_TRUE(saved->saveSetting(QString()));
    EXPECT_EQ(saved->settingName(), QString());
    EXPECT_THAT(listed(*saved), ElementsAre(saved->defaultSettingName()));

    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    loaded->setSettingName(QStringLiteral("other"));
    ASSERT_TRUE(loaded->getSetting(QString()));
    expectSameScheme(*saved, *loaded);
    EXPECT_EQ(loaded->settingName(), QString());

    // The default scheme by its own name is the same scheme, and blanks the name as well.
    ASSERT_TRUE(loaded->saveSetting(loaded->defaultSettingName()));
    EXPECT_EQ(loaded->settingName(), QString());
    EXPECT_THAT(listed(*loaded), ElementsAre(saved->defaultSettingName()));
}

TEST_F(SchemeTest, SavingAgainOverwritesTheRowsOfTheSameUser)
{
    setSessionUserID(7);
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("S")));
    const ComPtr<VoucherPage> second = markedPage(2);
    ASSERT_TRUE(second->saveSetting(QStringLiteral("S")));

    EXPECT_THAT(rowsNamed(storedSection(kMain), QStringLiteral("S")), SizeIs(1));
    // One save of a name by one user makes 12 colour rows and 4 font rows. Had the second save
    // added rows instead of updating them, there would be 24 and 8.
    EXPECT_THAT(rowsNamed(storedSection(kColor), QStringLiteral("S")), SizeIs(12));
    EXPECT_THAT(rowsNamed(storedSection(kFont), QStringLiteral("S")), SizeIs(4));
    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    ASSERT_TRUE(loaded->getSetting(QStringLiteral("S")));
    expectSameScheme(*second, *loaded);
}

TEST_F(SchemeTest, SavesAndDeletesOfTheSameNamesReachASteadyStore)
{
    // The colour and font rows a deletion leaves are the ones the next save of the name writes again.
    const auto round = [&] {
        for (const char *name : {"a", "b"})
            ASSERT_TRUE(markedPage(1)->saveSetting(QString::fromLatin1(name)));
        for (const char *name : {"a", "b"})
            ASSERT_TRUE(VoucherPage::create()->deleteSetting(QString::fromLatin1(name)));
    };
    // The counts come section by section with "a" before "b" in each, so the list reads main a,
    // main b, colour a, colour b, font a, font b.
    const auto rowsStored = [&] {
        QList<qsizetype> rows;
        for (const QString &section : {kMain, kColor, kFont}) {
            for (const char *name : {"a", "b"})
                rows.append(rowsNamed(storedSection(section), QString::fromLatin1(name)).size());
        }
        return rows;
    };
    // On a file, the cells and rows kept in it as well.
    const auto cellsInFile = [&]() -> QList<qsizetype> {
        // The tables are counted straight in the SQLite file, which a run against a server does
        // not have. The empty list then compares equal to itself below.
        if (!Ordwen::Test::serverUnderTest().isEmpty())
            return {};
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(storeFile().toUtf8().constData(), &db), SQLITE_OK);
        QList<qsizetype> counts;
        for (const char *sql : {"SELECT count(*) FROM profile_cell", "SELECT count(*) FROM profile_row"}) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            // A query that gives no row counts as -1, which no real count can be.
            counts.append(sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return counts;
    };
    round();
    const QList<qsizetype> first = rowsStored();
    const QList<qsizetype> firstCells = cellsInFile();
    // After a round the main rows are gone, while 12 colour and 4 font rows for each name are
    // still there.
    EXPECT_EQ(first, QList<qsizetype>({0, 0, 12, 12, 4, 4}));
    // Rows that a save failed to find and reuse would add up over these rounds and change the
    // counts.
    for (int i = 0; i < 5; ++i)
        round();
    EXPECT_EQ(rowsStored(), first);
    EXPECT_EQ(cellsInFile(), firstCells);
    EXPECT_THAT(reports(), IsEmpty());
}

TEST_F(SchemeTest, ColourAndFontRowsBelongToTheUserWhoSavedThem)
{
    setSessionUserID(1);
    const ComPtr<VoucherPage> first = markedPage(1);
    ASSERT_TRUE(first->saveSetting(QStringLiteral("Shared")));
    setSessionUserID(2);
    const ComPtr<VoucherPage> second = markedPage(2);
    ASSERT_TRUE(second->saveSetting(QStringLiteral("Shared")));

    // The main row is found by name alone, so the second user's save replaces it. Colour and font
    // rows are found by user, name and index, so both users' rows stay: 2 x 12 colours and 2 x 4
    // fonts.
    EXPECT_THAT(rowsNamed(storedSection(kMain), QStringLiteral("Shared")), SizeIs(1));
    const auto colours = rowsNamed(storedSection(kColor), QStringLiteral("Shared"));
    const auto fonts = rowsNamed(storedSection(kFont), QStringLiteral("Shared"));
    ASSERT_THAT(colours, SizeIs(24));
    ASSERT_THAT(fonts, SizeIs(8));
    // The first 12 rows belong to user 1 and the next 12 to user 2, and the stored index starts at
    // 1. With i = 0, colours[0] is (1, 1) and colours[12] is (2, 1).
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(colours[i], (std::pair<qint64, qint64>(1, i + 1)));
        EXPECT_EQ(colours[12 + i], (std::pair<qint64, qint64>(2, i + 1)));
    }

    // Loading ignores the user: the main row is the latest, colours and fonts the first in table order.
    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    ASSERT_TRUE(loaded->getSetting(QStringLiteral("Shared")));
    // The result is a mix on purpose: the caption comes from the second save, the colours and
    // fonts from the first.
    EXPECT_EQ(loaded->caption(Caption::txtCaption), second->caption(Caption::txtCaption));
    for (qint32 i = 1; i <= 12; ++i)
        EXPECT_EQ(loaded->color(i), first->color(i));
    for (qint32 i = 1; i <= 4; ++i)
        EXPECT_TRUE(factsOf(*loaded, i) == factsOf(*first, i));
}

TEST_F(SchemeTest, BeforeAnyFormLoadedRowsCarryTheUserIdZero)
{
    // The rest of the test means something only if no earlier step has set a user id.
    ASSERT_EQ(SessionUserID(), 0);
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("Z")));
    for (const auto &[user, index] :
        rowsNamed(storedSection(kColor), QStringLiteral("Z")) + rowsNamed(storedSection(kFont), QStringLiteral("Z")))
        EXPECT_EQ(user, 0) << index;
    EXPECT_TRUE(indexSavingFilter(0, QStringLiteral("Z"), 3).startsWith(QStringLiteral("FUserID =0 And")));
}

TEST_F(SchemeTest, FilterTextsQuoteTheNameThemselves)
{
    // Each apostrophe in a name is doubled inside the quotes. The name of two apostrophes becomes
    // four, and with the enclosing quotes six. The blanks at the start and around the equals sign
    // are part of the expected text and differ from filter to filter.
    const struct
    {
        QString actual;
        const char *expected;
    } cases[] = {
        {mainSavingFilter(QStringLiteral("A'B")), " FSettingName ='A''B'"},
        {mainLoadingFilter(QStringLiteral("A'B")), "FSettingName ='A''B'"},
        {mainDeletingFilter(QStringLiteral("''")), "FSettingName=''''''"},
        {indexSavingFilter(-4, QStringLiteral("x'"), 12), "FUserID =-4 And FSettingName ='x''' And FIndex=12"},
        {indexLoadingFilter(QStringLiteral("plain"), 1), " FSettingName ='plain' And FIndex=1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST_F(SchemeTest, NamesWithApostrophesAreSchemesLikeAnyOther)
{
    // Put into a filter without doubling, the last name would give FSettingName ='' Or
    // FSettingName <> '', which matches the rows of other schemes. "A'B" and "A''B" are both there
    // to show that doubling does not make one name into the other.
    const QStringList names = {"A", "A'B", "B", "'", "A''B", "' Or FSettingName <> '"};
    // The marker is i + 1, so each scheme has values of its own and a load that picks another
    // scheme's row is noticed.
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE(markedPage(i + 1)->saveSetting(names[i])) << names[i].toStdString();
    EXPECT_EQ(listed(*VoucherPage::create()), names);

    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const ComPtr<VoucherPage> loaded = VoucherPage::create();
        ASSERT_TRUE(loaded->getSetting(names[i]));
        EXPECT_EQ(loaded->settingName(), names[i]);
        expectSameScheme(*markedPage(i + 1), *loaded);
        EXPECT_THAT(rowsNamed(storedSection(kColor), names[i]), SizeIs(12));
    }

    // "A''B" must stay in the list: it is the doubled spelling of the deleted name and yet another
    // scheme.
    ASSERT_TRUE(VoucherPage::create()->deleteSetting(QStringLiteral("A'B")));
    EXPECT_EQ(listed(*VoucherPage::create()), QStringList({"A", "B", "'", "A''B", "' Or FSettingName <> '"}));
    EXPECT_THAT(reports(), IsEmpty());
}

/// Two names that look alike or differ only in letter case, blanks or Unicode form.
struct AlikeNamesCase
{
    const char *what;
    QString first;
    QString second;
};

void PrintTo(const AlikeNamesCase &c, std::ostream *os)
{
    *os << c.what;
}

class AlikeNamesTest : public StoreFixture, public ::testing::WithParamInterface<AlikeNamesCase>
{
};

TEST_P(AlikeNamesTest, AreTwoSchemesThatNoOperationMixes)
{
    const AlikeNamesCase &c = GetParam();
    setSessionUserID(3);
    // The order of the saves is first, second, first again, with markers 1, 2 and 3. In the end
    // the first name must hold marker 3 and the second still marker 2.
    ASSERT_TRUE(markedPage(1)->saveSetting(c.first));
    ASSERT_TRUE(markedPage(2)->saveSetting(c.second));
    // Saving the first again must update its own rows, not those of the second.
    ASSERT_TRUE(markedPage(3)->saveSetting(c.first));
    // Saving the first name again keeps its row in place, so it is still listed ahead of the
    // second.
    EXPECT_EQ(listed(*VoucherPage::create()), QStringList({c.first, c.second}));

    for (const auto &[name, marker] : {std::pair(c.first, 3), std::pair(c.second, 2)}) {
        SCOPED_TRACE(marker);
        const ComPtr<VoucherPage> loaded = VoucherPage::create();
        ASSERT_TRUE(loaded->getSetting(name));
        EXPECT_EQ(loaded->settingName(), name);
        expectSameScheme(*markedPage(marker), *loaded);
        EXPECT_THAT(rowsNamed(storedSection(kMain), name), SizeIs(1));
        EXPECT_THAT(rowsNamed(storedSection(kColor), name), SizeIs(12));
        EXPECT_THAT(rowsNamed(storedSection(kFont), name), SizeIs(4));
    }

    // Deleting one leaves the other listed and whole.
    ASSERT_TRUE(VoucherPage::create()->deleteSetting(c.second));
    EXPECT_EQ(listed(*VoucherPage::create()), QStringList({c.first}));
    // The name left in the store is the one most like the deleted one, so this also shows that a
    // load does not fall back to it.
    EXPECT_FALSE(VoucherPage::create()->getSetting(c.second));
    const ComPtr<VoucherPage> kept = VoucherPage::create();
    ASSERT_TRUE(kept->getSetting(c.first));
    expectSameScheme(*markedPage(3), *kept);
    EXPECT_THAT(reports(), IsEmpty());
}

// Some pairs look the same on screen: the accented letter is one character in the first name and a
// plain "e" with a combining accent in the second. Names are compared by their characters, with no
// Unicode normalization and no case folding.
INSTANTIATE_TEST_SUITE_P(Names, AlikeNamesTest,
    ::testing::Values(AlikeNamesCase {"letter case", u"Main"_qs, u"MAIN"_qs},
        AlikeNamesCase {"lower first", u"main"_qs, u"Main"_qs},
        AlikeNamesCase {"trailing blank", u"Main"_qs, u"Main "_qs},
        AlikeNamesCase {"leading blank", u"Main"_qs, u" Main"_qs},
        AlikeNamesCase {"composed and decomposed accent", u"Caf\u00e9"_qs, u"Cafe\u0301"_qs},
        AlikeNamesCase {"full-width and ASCII", u"Main"_qs, u"\uff2d\uff41\uff49\uff4e"_qs},
        AlikeNamesCase {"full-width letter case", u"\uff2d\uff41\uff49\uff4e"_qs, u"\uff2d\uff21\uff29\uff2e"_qs},
        AlikeNamesCase {"Greek letter case", u"\u03a3\u03c7\u03ad\u03b4\u03b9\u03bf"_qs,
            u"\u03c3\u03c7\u03ad\u03b4\u03b9\u03bf"_qs},
        AlikeNamesCase {"Chinese name and case of a Latin suffix", u"\u51ed\u8bc1a"_qs, u"\u51ed\u8bc1A"_qs}));

TEST_F(SchemeTest, AMissingSchemeIsFalseWithoutAReportAndChangesNothing)
{
    const ComPtr<VoucherPage> page = markedPage(5);
    page->setSettingName(QStringLiteral("mine"));
    // A load that succeeds sets the scale to 10, as the test of the units shows, so 4 is kept only
    // if the failed load stops before that.
    page->setUserDefinedScale(4);
    EXPECT_FALSE(page->getSetting(QStringLiteral("nowhere"))); // no main table at all
    // From here on there is a main table without the name asked for, which is another case than
    // having no table.
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("elsewhere")));
    EXPECT_FALSE(page->getSetting(QStringLiteral("nowhere")));
    // The empty name asks for the default scheme, and that has not been saved either.
    EXPECT_FALSE(page->getSetting(QString()));

    expectSameScheme(*page, *markedPage(5));
    EXPECT_EQ(page->settingName(), QStringLiteral("mine"));
    EXPECT_EQ(page->userDefinedScale(), 4);
    EXPECT_THAT(reports(), IsEmpty());
}

TEST_F(SchemeTest, LengthsAreStoredInHimetricWhateverTheCallersUnit)
{
    const ComPtr<VoucherPage> saved = VoucherPage::create();
    saved->setScaleMode(ScaleModes::Centimeters);
    // A himetric unit is a hundredth of a millimetre, so 1 cm is stored as 1000 and 2.54 cm, which
    // is one inch, as 2540.
    saved->setLength(Length::TopMargin, 1.0f);
    saved->setColWidth(1, 2.54f);
    ASSERT_TRUE(saved->saveSetting(QStringLiteral("cm")));
    const ComPtr<Recordset> main = mainTable();
    // The scheme saved above is the only one in the table, so the first row is its row.
    main->moveFirst();
    EXPECT_FLOAT_EQ(main->value(QStringLiteral("FTopMargin")).toSingle(), 1000.0f);
    EXPECT_FLOAT_EQ(main->value(QStringLiteral("FColWidth1")).toSingle(), 2540.0f);

    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    // The loading page has another unit than the saving one. It keeps its own unit and turns the
    // stored lengths into it: 1000 / 2540 is about 0.394 inch, and 2540 / 2540 is 1 inch.
    loaded->setScaleMode(ScaleModes::Inches);
    loaded->setUserDefinedScale(3);
    ASSERT_TRUE(loaded->getSetting(QStringLiteral("cm")));
    EXPECT_EQ(loaded->scaleMode(), ScaleModes::Inches);
    // The load replaces the scale of 3 set above with 10.
    EXPECT_EQ(loaded->userDefinedScale(), 10);
    EXPECT_NEAR(loaded->length(Length::TopMargin), 1000.0 / 2540.0, 1e-5);
    EXPECT_NEAR(loaded->colWidth(1), 1.0, 1e-5);
    EXPECT_NEAR(loaded->storedLength(Length::TopMargin), 1000.0, 1e-2);
}

TEST_F(SchemeTest, MissingColourRowsAndNullFontValuesKeepThoseOfANewObject)
{
    ASSERT_TRUE(markedPage(2)->saveSetting(QStringLiteral("S")));
    // Takes all 12 colour rows of the scheme out and leaves its main row and font rows in place.
    DeleteProfileRows(QStringLiteral("ORU"), kColor, QStringLiteral("FSettingName='S'"));
    {
        ComPtr<HostEnv::UserProfile> p = HostEnv::UserProfile::create();
        p->load(QStringLiteral("ORU"), kFont);
        Recordset *fonts = dynamic_cast<Recordset *>(p->dictionary()->item(kFont).toObject().get());
        ASSERT_NE(fonts, nullptr);
        // The filter narrows the table to a single font row, which the next line changes. This
        // works because only one user has saved one scheme, so each FIndex occurs once.
        fonts->setFilter(QStringLiteral("FIndex = 2"));
        fonts->setValue(QStringLiteral("FFontName"), Variant::null());
        fonts->setFilter(QStringLiteral("FIndex = 3"));
        fonts->setValue(QStringLiteral("FFontSize"), Variant::null());
        // The filter is cleared before the table is saved, so that the save sees the whole table.
        fonts->setFilter(QString());
        p->save(QStringLiteral("ORU"), kFont);
    }

    // The target page starts with marker 9. Colours and font values missing from the store must
    // come out as those of a new page, and not as what this page held before.
    const ComPtr<VoucherPage> loaded = markedPage(9);
    ASSERT_TRUE(loaded->getSetting(QStringLiteral("S")));
    const ComPtr<VoucherPage> fresh = VoucherPage::create();
    for (qint32 i = 1; i <= 12; ++i)
        EXPECT_EQ(loaded->color(i), fresh->color(i)) << i;
    const FontFacts saved2 = factsOf(*markedPage(2), 2);
    const FontFacts saved3 = factsOf(*markedPage(2), 3);
    // Only the null cell falls back to the default: font 2 takes its name from a new page and the
    // rest from the save, and font 3 does the same with its size.
    EXPECT_TRUE(factsOf(*loaded, 2) == (FontFacts {factsOf(*fresh, 2).name, saved2.size, saved2.bold, saved2.italic}));
    EXPECT_TRUE(factsOf(*loaded, 3) == (FontFacts {saved3.name, factsOf(*fresh, 3).size, saved3.bold, saved3.italic}));
    EXPECT_EQ(loaded->caption(Caption::txtTotal), markedPage(2)->caption(Caption::txtTotal));
    EXPECT_THAT(reports(), IsEmpty());
}

TEST_F(SchemeTest, AnUnreadableMainRowIsReportedAndChangesNothing)
{
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("S")));
    ComPtr<Recordset> main = mainTable();
    main->moveFirst();
    // The top margin has to be a number, so a null here makes the row unreadable although the
    // scheme is found by its name.
    main->setValue(QStringLiteral("FTopMargin"), Variant::null());
    main->update();
    // The changed table has to be written back, since the load reads the stored one.
    SaveProfileTable(QStringLiteral("ORU"), kMain, kMain, main->asDispatch());

    const ComPtr<VoucherPage> page = markedPage(4);
    page->setSettingName(QStringLiteral("mine"));
    EXPECT_FALSE(page->getSetting(QStringLiteral("S")));
    ASSERT_THAT(reports(), SizeIs(1));
    EXPECT_EQ(reports()[0].number, StdError::InvalidUseOfNull);
    // For the page to stay as it was, the load has to read the complete row before it sets the
    // first member.
    expectSameScheme(*page, *markedPage(4));
    EXPECT_EQ(page->settingName(), QStringLiteral("mine"));
}

/// A main table of an older layout: the current columns without `dropped`, optionally renamed.
struct LayoutCase
{
    const char *label;
    QStringList dropped;
    QString renameFrom;
    QString renameTo;
    // False means that getSetting answers False without a report, as it does for a scheme that is
    // not there.
    bool readable;
    // False means that the two adjustment captions come out empty although the rest of the scheme
    // is loaded.
    bool readsAdjustment;
};

void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.label;
}

class OlderLayoutTest : public StoreFixture, public ::testing::WithParamInterface<LayoutCase>
{
protected:
    /// Stores a main table of the case's layout holding the scheme "Old" of markedPage(1).
    static void storeOldTable(const LayoutCase &c)
    {
        ComPtr<Recordset> t = Recordset::create();
        for (const SettingsColumn &col : mainTableColumns()) {
            // Leaves the dropped columns out but keeps the order of the others, so the table is a
            // true narrower layout.
            if (c.dropped.contains(col.name))
                continue;
            t->appendField(
                FieldDef {col.name == c.renameFrom ? c.renameTo : col.name, col.type, col.definedSize, col.attributes});
        }
        t->open();
        // The row is what a save of the current layout writes, minus the dropped columns.
        markedPage(1)->saveSetting(QStringLiteral("Old"));
        const ComPtr<Recordset> saved(
            dynamic_cast<Recordset *>(storedTable(QStringLiteral("VoucherPage"), QStringLiteral("VoucherPage")).get()));
        saved->moveFirst();
        t->addNew();
        for (qsizetype i = 0; i < t->fieldCount(); ++i) {
            // A renamed column takes its value from the column of the current layout it stands
            // for, so the row loses no data through the new name.
            const QString name = t->field(i).name == c.renameTo ? c.renameFrom : t->field(i).name;
            t->setValue(qint32(i), saved->value(name));
        }
        t->update();
        storeSection(QStringLiteral("VoucherPage"), {{QStringLiteral("VoucherPage"), t}});
    }
};

TEST_P(OlderLayoutTest, IsReadAsFarAsItsLayoutAllows)
{
    const LayoutCase &c = GetParam();
    storeOldTable(c);

    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    // Tells the two outcomes apart: a layout that is read without the adjustment captions blanks
    // this text, while an unreadable layout leaves it.
    loaded->setCaption(Caption::txtAdjustVoucher, QStringLiteral("before"));
    EXPECT_EQ(loaded->getSetting(QStringLiteral("Old")), c.readable);
    EXPECT_THAT(reports(), IsEmpty());
    if (!c.readable) {
        EXPECT_EQ(loaded->caption(Caption::txtAdjustVoucher), QStringLiteral("before"));
        return;
    }
    expectSameScheme(*markedPage(1), *loaded, c.readsAdjustment);
    if (!c.readsAdjustment) {
        EXPECT_EQ(loaded->caption(Caption::txtAdjustVoucher), QString());
        EXPECT_EQ(loaded->caption(Caption::txtAdjustPeriod), QString());
    }
}

TEST_P(OlderLayoutTest, SavingCarriesEverySchemeIntoTheCurrentLayout)
{
    const LayoutCase &c = GetParam();
    storeOldTable(c);

    const ComPtr<VoucherPage> added = markedPage(2);
    ASSERT_TRUE(added->saveSetting(QStringLiteral("New")));
    const ComPtr<Recordset> main(
        dynamic_cast<Recordset *>(storedTable(QStringLiteral("VoucherPage"), QStringLiteral("VoucherPage")).get()));
    ASSERT_TRUE(main);
    // The save brings a narrower table up to the current 53 columns, and after that even a layout
    // that could not be loaded before can be.
    EXPECT_GE(main->fieldCount(), 53);
    EXPECT_EQ(listed(*added), QStringList({"Old", "New"}));

    // A narrower table is carried into the current layout; a table of 53 columns is written as it is.
    const bool carried = !c.dropped.isEmpty();
    const ComPtr<VoucherPage> newOne = VoucherPage::create();
    ASSERT_TRUE(newOne->getSetting(QStringLiteral("New")));
    // The table with a differently spelled adjustment column already has 53 columns and is not
    // carried over. Its adjustment captions are still not read, so they are left out of the
    // comparison.
    expectSameScheme(*added, *newOne, carried || c.readsAdjustment);

    const ComPtr<VoucherPage> old = VoucherPage::create();
    ASSERT_TRUE(old->getSetting(QStringLiteral("Old")));
    // The columns the older table lacked come in empty or 0.
    const ComPtr<VoucherPage> expectedOld = markedPage(1);
    // Builds what "Old" should look like after the move: the page of marker 1 with each dropped
    // single-value member set to an empty text or to 0, by column type. For the case of fifty
    // columns this also sets the member of FViewRmb to 0.
    VoucherLayout carriedLayout = expectedOld->layout();
    for (const VoucherPageMember &m : voucherPageMembers())
        if (m.column && m.indexCount == 0 && c.dropped.contains(m.columnName()))
            setLayoutValue(
                carriedLayout, m, 0, m.columnType == DataType::VarWChar ? Variant(QString()) : Variant(qint32(0)));
    expectedOld->setLayout(carriedLayout);
    expectSameScheme(*expectedOld, *old, false);
    // "Old" was in the table before "New" was added, so it is the first row.
    const QList<Variant> oldRow = main->rowValues().at(0);
    for (const QString &dropped : c.dropped) {
        const SettingsColumn &column = mainTableColumns().at(main->fieldIndex(dropped));
        EXPECT_EQ(oldRow.at(main->fieldIndex(dropped)),
            column.type == DataType::VarWChar ? Variant(QString()) : Variant(qint64(0)))
            << dropped.toStdString();
    }
    EXPECT_THAT(reports(), IsEmpty());
}

// Width alone does not decide. With 51 columns, or 52 where FTxtAdjustVoucher is the missing one,
// the scheme loads without adjustment captions. With 52 columns where FTxtAdjustVoucher is there
// but FTxtAdjustPeriod is not, or with 50, it does not load. The spelling of the column matters as
// well: "FtxtAdjustVoucher" makes the captions unread.
INSTANTIATE_TEST_SUITE_P(Layouts, OlderLayoutTest,
    ::testing::Values(LayoutCase {"Current", {}, {}, {}, true, true},
        LayoutCase {"FiftyOneColumns", {"FTxtAdjustVoucher", "FTxtAdjustPeriod"}, {}, {}, true, false},
        LayoutCase {"FiftyTwoWithoutAdjustVoucher", {"FTxtAdjustVoucher"}, {}, {}, true, false},
        LayoutCase {"FiftyTwoWithAdjustVoucher", {"FTxtAdjustPeriod"}, {}, {}, false, false},
        LayoutCase {"AdjustVoucherInOtherCase", {}, "FTxtAdjustVoucher", "FtxtAdjustVoucher", true, false},
        LayoutCase {"FiftyColumns", {"FTxtAdjustVoucher", "FTxtAdjustPeriod", "FViewRmb"}, {}, {}, false, false}),
    [](const auto &tp) { return std::string(tp.param.label); });

/// A text too long for its column.
struct LongTextCase
{
    const char *label;
    // Applied to a page of marker 1, so the member it changes is the only text over its limit. The
    // case "Name" changes nothing, because there the scheme name itself is too long.
    std::function<void(VoucherPage &)> lengthen;
    QString name;
    const char *message;
};

void PrintTo(const LongTextCase &c, std::ostream *os)
{
    *os << c.label;
}

class LongTextTest : public StoreFixture, public ::testing::WithParamInterface<LongTextCase>
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The refusals are shown in the session language; these cases read them in English.
        HostEnv::setSessionProperties(QStringLiteral("Language=ENG;"));
        // The language is held in session state, so that state is reset after the properties
        // change for the new value to be taken up.
        detail::resetHostSessionState();
    }
    void TearDown() override
    {
        // The properties and the session state are put back before the base class ends the
        // fixture, so that the next test does not inherit English.
        HostEnv::setSessionProperties(QString());
        detail::resetHostSessionState();
        StoreFixture::TearDown();
    }
};

TEST_P(LongTextTest, IsRefusedWithAReportAndNothingStored)
{
    const LongTextCase &c = GetParam();
    const ComPtr<VoucherPage> page = markedPage(1);
    page->setSettingName(QStringLiteral("unchanged"));
    c.lengthen(*page);

    EXPECT_FALSE(page->saveSetting(c.name));
    ASSERT_THAT(reports(), SizeIs(1));
    EXPECT_EQ(reports()[0].description, QString::fromUtf8(c.message));
    EXPECT_EQ(page->settingName(), QStringLiteral("unchanged"));
    // "<nothing>" says that not even an empty main table was made: the length is checked before
    // the store is written.
    EXPECT_EQ(listed(*page), QStringList({"<nothing>"}));
    EXPECT_FALSE(storedTable(kColor, kColor));
    EXPECT_FALSE(storedTable(kFont, kFont));
}

// One character more than the 50 that the caption, title and font name columns take.
const QString k51 = QString(51, QLatin1Char('x'));

// The long name is made of 31 Chinese characters, which shows that the limit counts characters and
// not Latin letters. The messages name the member with its index, as in txtTitle(10), so that the
// user can find the text.
INSTANTIATE_TEST_SUITE_P(Members, LongTextTest,
    ::testing::Values(LongTextCase {"Name", [](VoucherPage &) {}, QString(31, QChar(0x540D)),
                          "SettingName is longer than 30 characters"},
        LongTextCase {"Caption", [](VoucherPage &p) { p.setCaption(Caption::txtCaption, k51); }, QStringLiteral("S"),
            "txtCaption is longer than 50 characters"},
        LongTextCase {"TransNo", [](VoucherPage &p) { p.setCaption(Caption::TxtTransNo, k51); }, QStringLiteral("S"),
            "TxtTransNo is longer than 50 characters"},
        LongTextCase {"AdjustPeriod", [](VoucherPage &p) { p.setCaption(Caption::txtAdjustPeriod, k51); },
            QStringLiteral("S"), "txtAdjustPeriod is longer than 50 characters"},
        LongTextCase {"Title", [](VoucherPage &p) { p.setTitle(10, k51); }, QStringLiteral("S"),
            "txtTitle(10) is longer than 50 characters"},
        LongTextCase {"FontName", [](VoucherPage &p) { AutoObject(p.font(3)).put(QStringLiteral("Name"), k51); },
            QStringLiteral("S"), "Font(3).Name is longer than 50 characters"}),
    [](const auto &tp) { return std::string(tp.param.label); });

TEST_F(SchemeTest, TextsThatFillTheirColumnsAreKeptWhole)
{
    // Exactly 30 and 50 characters, the longest texts allowed. The non-Latin ones would be cut or
    // refused if the limit were counted in bytes of UTF-8.
    const QString name(30, QChar(0x540D));
    const ComPtr<VoucherPage> page = markedPage(1);
    page->setCaption(Caption::txtFootNote, QString(50, QChar(0x6CE8)));
    page->setTitle(1, QString(50, QLatin1Char('t')));
    ASSERT_TRUE(page->saveSetting(name));
    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    ASSERT_TRUE(loaded->getSetting(name));
    expectSameScheme(*page, *loaded);
    EXPECT_EQ(loaded->settingName(), name);
}

TEST_F(SchemeTest, DeletingRemovesTheMainRowOnly)
{
    // Deleting a scheme that does not exist answers True, both here, where nothing is stored yet,
    // and below, where the table exists.
    EXPECT_TRUE(VoucherPage::create()->deleteSetting(QStringLiteral("never saved")));
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("keep")));
    ASSERT_TRUE(markedPage(2)->saveSetting(QStringLiteral("drop")));
    ASSERT_TRUE(markedPage(3)->saveSetting(QString()));

    const ComPtr<VoucherPage> page = markedPage(4);
    page->setSettingName(QStringLiteral("drop"));
    EXPECT_TRUE(page->deleteSetting(QStringLiteral("missing")));
    EXPECT_EQ(listed(*page), QStringList({"keep", "drop", page->defaultSettingName()}));
    EXPECT_TRUE(page->deleteSetting(QStringLiteral("drop")));
    EXPECT_TRUE(page->deleteSetting(QString()));
    EXPECT_EQ(listed(*page), QStringList({"keep"}));
    // Deleting works on the store alone. The page keeps its name and its values even though the
    // scheme of that name is gone.
    EXPECT_EQ(page->settingName(), QStringLiteral("drop"));
    expectSameScheme(*page, *markedPage(4));

    EXPECT_THAT(rowsNamed(storedSection(kColor), QStringLiteral("drop")), SizeIs(12));
    EXPECT_THAT(rowsNamed(storedSection(kFont), QStringLiteral("drop")), SizeIs(4));
    // The colour and font rows still there do not make a scheme; without its main row it cannot be
    // loaded.
    EXPECT_FALSE(page->getSetting(QStringLiteral("drop")));
    EXPECT_THAT(reports(), IsEmpty());

    // A deletion the store refuses is reported and answers False; the scheme stays.
    failOn(QStringLiteral("Save"));
    EXPECT_FALSE(page->deleteSetting(QStringLiteral("keep")));
    useRealProfile();
    ASSERT_THAT(reports(), SizeIs(1));
    EXPECT_EQ(reports()[0].number, 3051);
    EXPECT_EQ(listed(*page), QStringList({"keep"}));
}

TEST_F(SchemeTest, DeletingPassesOverAnEntryThatHoldsNothing)
{
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("keep")));
    ASSERT_TRUE(markedPage(2)->saveSetting(QStringLiteral("drop")));
    {
        // A valid store: the main section holds Nothing under a second key, beside its table.
        ComPtr<HostEnv::UserProfile> p = HostEnv::UserProfile::create();
        p->load(QStringLiteral("ORU"), kMain);
        p->dictionary()->setItem(QStringLiteral("Empty"), Variant::nothing());
        p->save(QStringLiteral("ORU"), kMain);
    }
    const ComPtr<VoucherPage> page = VoucherPage::create();
    EXPECT_TRUE(page->deleteSetting(QStringLiteral("drop")));
    EXPECT_THAT(reports(), IsEmpty());
    EXPECT_EQ(listed(*page), QStringList({"keep"}));
    const ComPtr<HostEnv::ProfileDictionary> stored = storedSection(kMain);
    ASSERT_TRUE(stored->exists(QStringLiteral("Empty")));
    // The deletion writes the section back, and the empty entry must come through that with its
    // key and still without an object.
    EXPECT_FALSE(stored->value(QStringLiteral("Empty")).toObject());
}

TEST_F(SchemeTest, TheListHoldsEveryMainRowInTableOrder)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    // No main table gives no collection, while the table without rows stored next gives a
    // collection of count 0.
    EXPECT_FALSE(page->loadSettings());

    storeSection(
        kMain, {{kMain, ComPtr<Recordset>(dynamic_cast<Recordset *>(newSettingsTable(mainTableColumns()).get()))}});
    const ComPtr<IDispatch> empty = page->loadSettings();
    ASSERT_TRUE(empty);
    EXPECT_EQ(static_cast<Collection *>(empty.get())->count(), 0);

    // A table with nothing but the name column is enough for the list. Repeated names are listed
    // as often as they occur, and nothing is sorted.
    const QList<Column> narrow = {{QStringLiteral("FSettingName"), DataType::VarWChar, 30}};
    storeSection(
        kMain, {{kMain, makeTable(narrow, {{QStringLiteral("b")}, {QStringLiteral("a")}, {QStringLiteral("b")}})}});
    EXPECT_EQ(listed(*page), QStringList({"b", "a", "b"}));
}

/// Where a save breaks off part-way.
struct BreakCase
{
    const char *label;
    const char *member;
    // Empty for the members that begin and commit a transaction; for the others it picks which
    // table's load or save fails.
    const char *section;
};

void PrintTo(const BreakCase &c, std::ostream *os)
{
    *os << c.label;
}

class BrokenSaveTest : public StoreFixture, public ::testing::WithParamInterface<BreakCase>
{
};

TEST_P(BrokenSaveTest, LeavesEverySchemeAsItWas)
{
    const BreakCase &c = GetParam();
    const ComPtr<VoucherPage> original = markedPage(1);
    ASSERT_TRUE(original->saveSetting(QStringLiteral("S")));

    failOn(QString::fromUtf8(c.member), QString::fromUtf8(c.section));
    const ComPtr<VoucherPage> changed = markedPage(2);
    changed->setSettingName(QStringLiteral("before"));
    // The first failing save overwrites an existing scheme and the second adds a new one. Each
    // makes a report of its own, so two are expected below.
    EXPECT_FALSE(changed->saveSetting(QStringLiteral("S")));
    EXPECT_FALSE(markedPage(3)->saveSetting(QStringLiteral("T")));
    useRealProfile();

    ASSERT_THAT(reports(), SizeIs(2));
    EXPECT_EQ(reports()[0].number, 3051);
    EXPECT_EQ(changed->settingName(), QStringLiteral("before"));

    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    ASSERT_TRUE(loaded->getSetting(QStringLiteral("S")));
    // The main table is saved before the colour and font tables, so in the later cases it has been
    // written when the fault comes. The old values are back only if the transaction is undone as a
    // whole.
    expectSameScheme(*original, *loaded);
    EXPECT_EQ(listed(*loaded), QStringList({"S"}));
    EXPECT_THAT(rowsNamed(storedSection(kColor), QStringLiteral("T")), IsEmpty());
    EXPECT_THAT(rowsNamed(storedSection(kFont), QStringLiteral("T")), IsEmpty());

    // The store takes the next save as usual.
    ASSERT_TRUE(changed->saveSetting(QStringLiteral("S")));
    ASSERT_TRUE(loaded->getSetting(QStringLiteral("S")));
    expectSameScheme(*changed, *loaded);
}

// The points go from the start of the transaction to its end. In the case "Commit" all three
// tables have been written, and the save must still leave no trace.
INSTANTIATE_TEST_SUITE_P(Points, BrokenSaveTest,
    ::testing::Values(BreakCase {"Begin", "BeginTransaction", ""}, BreakCase {"MainTable", "Save", "VoucherPage"},
        BreakCase {"ColourTable", "Save", "VoucherPageColor"}, BreakCase {"FontTable", "Save", "VoucherPageFont"},
        BreakCase {"FontLoad", "Load", "VoucherPageFont"}, BreakCase {"Commit", "CommitTransaction", ""}),
    [](const auto &tp) { return std::string(tp.param.label); });

TEST_F(SchemeTest, AStoreWithoutTransactionsIsUsedAsItIs)
{
    // Hides the four transaction members instead of making them fail. A profile object without
    // them is no error: save and delete then run without a transaction.
    injectFault({},
        {QStringLiteral("BeginTransaction"), QStringLiteral("CommitTransaction"), QStringLiteral("RollbackTransaction"),
            QStringLiteral("InTransaction")});
    const ComPtr<VoucherPage> saved = markedPage(1);
    ASSERT_TRUE(saved->saveSetting(QStringLiteral("S")));
    ASSERT_TRUE(saved->deleteSetting(QStringLiteral("S")));
    ASSERT_TRUE(saved->saveSetting(QStringLiteral("S")));
    useRealProfile();
    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    ASSERT_TRUE(loaded->getSetting(QStringLiteral("S")));
    expectSameScheme(*saved, *loaded);
    EXPECT_THAT(reports(), IsEmpty());
}

TEST_F(SchemeTest, SaveAndDeleteDropTheCachedTables)
{
    // The first save finds no font table to cache; the second leaves the font table's key behind.
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("S")));
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("S")));
    AutoObject cache(profileTableCache());
    ASSERT_EQ(cache.get(QStringLiteral("Count")).toInt32(), 1);
    EXPECT_EQ(cache.call(QStringLiteral("KeyAt"), {qint32(1)}).toString(), QStringLiteral("ORU_VoucherPageFont"));
    // The key is still in the cache but holds no table, so the next use has to read the section
    // again.
    EXPECT_FALSE(cache.call(QStringLiteral("Item"), {QStringLiteral("ORU_VoucherPageFont")}).toObject());

    // A scheme load reads its rows through the store's lookups where the store has them, which leaves
    // the cache alone; the table routines put the section's table in.
    ASSERT_TRUE(VoucherPage::create()->getSetting(QStringLiteral("S")));
    ASSERT_TRUE(GetProfileTable(QStringLiteral("ORU"), QStringLiteral("VoucherPageFont"), QString(), true));
    ASSERT_TRUE(AutoObject(profileTableCache())
                    .call(QStringLiteral("Item"), {QStringLiteral("ORU_VoucherPageFont")})
                    .toObject());
    // The deletion changes only the main section, and yet the cached font table has to go as well.
    ASSERT_TRUE(VoucherPage::create()->deleteSetting(QStringLiteral("S")));
    EXPECT_FALSE(AutoObject(profileTableCache())
                     .call(QStringLiteral("Item"), {QStringLiteral("ORU_VoucherPageFont")})
                     .toObject());
}

} // namespace

TEST_F(SchemeTest, ASectionWhoseTablesCannotBeReadIsNotReplacedBySave)
{
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("kept")));
    // A second table in the main section with a field the first lacks: the section cannot be merged,
    // so the table routines see no table at all.
    const ComPtr<Recordset> stored = mainTable();
    // A small table with a name and a column of its own; it needs no more than that to make the
    // two tables impossible to merge.
    ComPtr<Recordset> extra = Recordset::create();
    extra->appendField({QStringLiteral("FSettingName"), 202, 30});
    extra->appendField({QStringLiteral("FOther"), 202, 10});
    extra->open();
    extra->addNew();
    extra->setValue(Variant(u"FSettingName"), Variant(u"x"));
    extra->setValue(Variant(u"FOther"), Variant(u"y"));
    extra->update();
    storeSection(kMain, {{kMain, stored->cloneTable()}, {QStringLiteral("Other"), extra}});

    const ComPtr<VoucherPage> page = markedPage(2);
    // A section that cannot be read must not be taken for an empty one, or the save would write a
    // new table over the schemes stored there.
    EXPECT_FALSE(page->saveSetting(QStringLiteral("new")));
    ASSERT_EQ(reports().size(), 1);
    EXPECT_TRUE(reports()[0].description.contains(QStringLiteral("cannot be read")))
        << reports()[0].description.toStdString();
    EXPECT_THAT(rowsNamed(storedSection(kMain), QStringLiteral("kept")), SizeIs(1)) << "the stored scheme survives";
    EXPECT_THAT(rowsNamed(storedSection(kMain), QStringLiteral("new")), IsEmpty());
}

TEST_F(SchemeTest, LoadingDoesNotWaitForAWriter)
{
    const ComPtr<VoucherPage> saved = markedPage(4);
    ASSERT_TRUE(saved->saveSetting(QStringLiteral("busy")));
    // Another process is in the middle of a save: it holds the store's write lock.
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().toUtf8().constData(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, before anything is written. Other
    // connections can still read, but a second writer has to wait.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // With the write lock wanted, the load would wait out the busy timeout and fail with a report.
    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    EXPECT_TRUE(loaded->getSetting(QStringLiteral("busy")));
    expectSameScheme(*saved, *loaded);
    EXPECT_THAT(reports(), IsEmpty());
    // Nothing was written on this connection, so the rollback only releases the lock before the
    // connection is closed.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

namespace {

struct ForeignTableCase
{
    const char *label;
    qsizetype droppedColumns; // the foreign table lacks the last columns of the current layout
    bool foreignFirst;
};

void PrintTo(const ForeignTableCase &c, std::ostream *os)
{
    *os << c.label;
}

class ForeignMainTableTest : public StoreFixture, public ::testing::WithParamInterface<ForeignTableCase>
{
};

TEST_P(ForeignMainTableTest, IsMergedOnceAndNoRowIsDuplicated)
{
    const ForeignTableCase &c = GetParam();
    // With two columns dropped the foreign table has 53 - 2 = 51, the older layout without the
    // adjustment captions.
    const QList<SettingsColumn> foreignColumns = mainTableColumns().mid(0, 53 - c.droppedColumns);
    const std::pair<QString, ComPtr<Recordset>> own {kMain, tableOfSchemes(mainTableColumns(), {"Own"})};
    const std::pair<QString, ComPtr<Recordset>> foreign {
        QStringLiteral("Older"), tableOfSchemes(foreignColumns, {"Foreign 1", "Foreign 2"})};
    if (c.foreignFirst)
        storeSection(kMain, {foreign, own});
    else
        storeSection(kMain, {own, foreign});

    const ComPtr<VoucherPage> page = markedPage(1);
    // The first save merges the foreign table into the main one. If it left the foreign table in
    // the section, the next round would merge the same rows again and list them twice.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(page->saveSetting(QStringLiteral("Mine")));
        EXPECT_THAT(reports(), IsEmpty());
        QStringList names = listed(*page);
        // The order of the merged rows depends on which table came first, so the names are sorted
        // before they are compared.
        names.sort();
        EXPECT_EQ(names, QStringList({"Foreign 1", "Foreign 2", "Mine", "Own"}));
        // A single table must be left in the section after each save; the list alone would not
        // show a leftover empty one.
        EXPECT_EQ(storedSection(kMain)->count(), 1);
    }
    for (const char *name : {"Own", "Foreign 1", "Foreign 2", "Mine"}) {
        const ComPtr<VoucherPage> loaded = VoucherPage::create();
        EXPECT_TRUE(loaded->getSetting(QString::fromUtf8(name))) << name;
    }
    const ComPtr<VoucherPage> mine = VoucherPage::create();
    ASSERT_TRUE(mine->getSetting(QStringLiteral("Mine")));
    expectSameScheme(*page, *mine);
}

INSTANTIATE_TEST_SUITE_P(Tables, ForeignMainTableTest,
    ::testing::Values(ForeignTableCase {"CurrentLayoutAfter", 0, false},
        ForeignTableCase {"CurrentLayoutBefore", 0, true}, ForeignTableCase {"FiftyOneColumnsAfter", 2, false}),
    [](const auto &tp) { return std::string(tp.param.label); });

TEST_F(SchemeTest, ATableUnderAnotherKeyIsNotKeptBesideTheMainOne)
{
    // One table only, but stored under a key of its own (here one of the older, narrower layout): the
    // save must not leave it beside its copy, where the next load would merge it in again.
    storeSection(kColor, {{QStringLiteral("Elsewhere"), tableOfSchemes(colorTableColumns(), {})}});
    storeSection(kMain, {{QStringLiteral("Elsewhere"), tableOfSchemes(mainTableColumns().mid(0, 51), {"Kept"})}});
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("S")));
    // The second save shows whether the first left the old table behind: its row "Kept" would then
    // be listed twice.
    ASSERT_TRUE(markedPage(2)->saveSetting(QStringLiteral("S")));
    EXPECT_EQ(listed(*VoucherPage::create()), QStringList({"Kept", "S"}));
    EXPECT_EQ(storedSection(kMain)->keys(), QList<QString>({kMain}));
    EXPECT_EQ(storedSection(kColor)->keys(), QList<QString>({kColor}));
    EXPECT_THAT(rowsNamed(storedSection(kColor), QStringLiteral("S")), SizeIs(12));
    EXPECT_TRUE(VoucherPage::create()->getSetting(QStringLiteral("Kept")));
    EXPECT_THAT(reports(), IsEmpty());
}

TEST_F(SchemeTest, IntegersOfTheSingleColumnsAreSavedOnlyWhenTheyLoadBackExactly)
{
    // A single has 24 significant bits. 16777216 is 2^24 and exact, but 16777217 would come back
    // as 16777216, and 2147483647 as 2147483648. Larger powers of two such as 1 << 30 and the
    // smallest qint32, -2^31, are exact again, so size alone does not decide.
    const struct
    {
        const char *member;
        qint32 value;
        bool saved;
    } cases[] = {
        {"PrintCy", 16777216, true},
        {"PrintCy", -16777216, true},
        {"PrintCy", 16777217, false},
        {"PrintQty", 2147483647, false},
        {"PrintQty", -2147483647, false},
        {"PrintQty", 1 << 30, true},
        {"PrintCy", std::numeric_limits<qint32>::min(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.value));
        const ComPtr<VoucherPage> page = markedPage(1);
        if (QLatin1String(c.member) == QLatin1String("PrintCy"))
            page->setPrintCy(c.value);
        else
            page->setPrintQty(c.value);
        // The values all differ, so each case gets a scheme name of its own and a refused save
        // cannot be hidden by an earlier one.
        const QString name = QStringLiteral("v%1").arg(c.value);
        const qsizetype reportsBefore = reports().size();
        EXPECT_EQ(page->saveSetting(name), c.saved);
        const ComPtr<VoucherPage> loaded = VoucherPage::create();
        EXPECT_EQ(loaded->getSetting(name), c.saved);
        if (c.saved) {
            expectSameScheme(*page, *loaded);
            EXPECT_EQ(reports().size(), reportsBefore);
        } else {
            // One report in all: the refused save makes it, and the load of the missing scheme
            // after it adds none.
            ASSERT_EQ(reports().size(), reportsBefore + 1);
            EXPECT_TRUE(reports().last().description.contains(QString::number(c.value)))
                << reports().last().description.toStdString();
            EXPECT_THAT(rowsNamed(storedSection(kColor), name), IsEmpty());
        }
    }
}

TEST_F(SchemeTest, AMissingColumnIsReportedWithItsTableAndName)
{
    const struct
    {
        const char *label;
        const char *section;
        const char *column;
        bool saving;
    } cases[] = {
        {"saving into a main table without FTopMargin", "VoucherPage", "FTopMargin", true},
        {"loading from a main table without FTxtTitle4", "VoucherPage", "FTxtTitle4", false},
        {"saving into a colour table without FColor", "VoucherPageColor", "FColor", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts without cached tables and with empty main and colour sections, as the
        // case before leaves a table with a renamed column.
        InvalidateProfileCache(QString(), QString());
        storeSection(kMain, {});
        storeSection(kColor, {});
        // Writes all three sections first, so that the table replaced below is the only one that
        // lacks a column.
        ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("S")));
        const QString section = QString::fromUtf8(c.section);
        QList<SettingsColumn> columns = section == kMain ? mainTableColumns() : colorTableColumns();
        for (SettingsColumn &col : columns)
            if (col.name == QLatin1String(c.column))
                col.name += QStringLiteral("X"); // the table keeps its width but lacks the column
        storeSection(section, {{section, tableOfSchemes(columns, {"S"})}});

        const qsizetype before = reports().size();
        const ComPtr<VoucherPage> page = markedPage(2);
        EXPECT_FALSE(c.saving ? page->saveSetting(QStringLiteral("S")) : page->getSetting(QStringLiteral("S")));
        ASSERT_EQ(reports().size(), before + 1);
        const ErrorRecord &r = reports().last();
        EXPECT_EQ(r.number, 3265);
        // The description has to name both the section and the column, or a user could not tell
        // which table is damaged.
        EXPECT_TRUE(r.description.contains(section) && r.description.contains(QLatin1String(c.column)))
            << r.description.toStdString();
    }
}

TEST_F(SchemeTest, EveryTableIsSavedWithItsFilterCleared)
{
    // Stores the three tables beforehand, so that the save under test finds them, filters them for
    // its rows and has them in the cache.
    ASSERT_TRUE(markedPage(1)->saveSetting(QStringLiteral("S")));
    // A stand-in of the host's profile object that looks at the table it is about to store: the one
    // the table routines hold in their cache.
    QStringList filtersAtSave;
    injectFault([&filtersAtSave](const QString &member, const QList<Variant> &args) {
        if (member.compare(QLatin1String("Save"), Qt::CaseInsensitive) == 0 && args.size() >= 2) {
            AutoObject cache(profileTableCache());
            // The cache names a table by the application key and the section, for example
            // ORU_VoucherPageFont.
            const QString key = QStringLiteral("ORU_") + args[1].toString();
            const Variant table = cache ? cache.call(QStringLiteral("Item"), {key}) : Variant();
            filtersAtSave.append(table.isObject() ? args[1].toString() + QLatin1Char('=')
                        + AutoObject(table.toObject()).get(QStringLiteral("Filter")).toString()
                                                  : args[1].toString() + QStringLiteral(" not cached"));
        }
        // The hook only looks; false lets the save go on as usual.
        return false;
    });
    ASSERT_TRUE(markedPage(2)->saveSetting(QStringLiteral("S")));
    useRealProfile();
    // Nothing after the equals sign means that the filter is empty. The list also fixes the order
    // of the saves: main, colours, fonts.
    EXPECT_EQ(filtersAtSave, QStringList({"VoucherPage=", "VoucherPageColor=", "VoucherPageFont="}));
}

struct RefusalLanguageCase
{
    const char *language;
    const char *expected;
};

class RefusalLanguageTest : public StoreFixture, public ::testing::WithParamInterface<RefusalLanguageCase>
{
protected:
    void TearDown() override
    {
        // The test sets the language itself from its parameter, so only the way back is needed
        // here: properties first, then the state derived from them.
        HostEnv::setSessionProperties(QString());
        detail::resetHostSessionState();
        StoreFixture::TearDown();
    }
};

TEST_P(RefusalLanguageTest, IsShownInTheSessionLanguageWithItsNumber)
{
    HostEnv::setSessionProperties(QStringLiteral("Language=%1;").arg(QLatin1String(GetParam().language)));
    detail::resetHostSessionState();
    const ComPtr<VoucherPage> page = VoucherPage::create();
    // One character over the limit of 30 is enough to be refused, and nothing has to be stored for
    // it.
    EXPECT_FALSE(page->saveSetting(QString(31, QLatin1Char('n'))));
    ASSERT_THAT(reports(), SizeIs(1));
    // The error number must be the same in each language; only the description is translated.
    EXPECT_EQ(reports()[0].number, StdError::InvalidCall);
    EXPECT_EQ(reports()[0].description, QString::fromUtf8(GetParam().expected));
}

// The language codes also serve as the names of the tests, so each may occur only once in this
// list.
INSTANTIATE_TEST_SUITE_P(Languages, RefusalLanguageTest,
    ::testing::Values(RefusalLanguageCase {"CHS", "SettingName 的长度超过 30 个字符"},
        RefusalLanguageCase {"CHT", "SettingName 的長度超過 30 個字元"},
        RefusalLanguageCase {"ENG", "SettingName is longer than 30 characters"}),
    [](const auto &tp) { return std::string(tp.param.language); });

} // namespace
