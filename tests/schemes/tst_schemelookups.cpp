// Scheme loads and the scheme list give the same outcomes whether the profile object answers the
// store's row lookups, does not offer them, or fails them.

#include "schemes/storefixture.h"

#include "schemes/memberwalk.h"

#include "platform/collection.h"
#include "schemes/settingstables.h"
#include "settings/sessionuser.h"
#include "settings/voucherpage.h"

#include <gmock/gmock.h>

#include <ostream>

using namespace Ordwen;
using namespace Ordwen::StoreTest;
using ::testing::IsEmpty;

namespace {

// Cells of the stored tables that a readable scheme needs.
const QHash<QString, qint32> kFilled {{QStringLiteral("FColor"), 0x123456}, {QStringLiteral("FIndex"), 1}};

// The section name is also the key under which the component keeps its own table in that section,
// so storedRecordset(kMain, kMain) finds the table a save has written.
const QString kMain = QStringLiteral("VoucherPage");
const QString kColor = QStringLiteral("VoucherPageColor");

// Two calls with the same marker have to give pages that dump alike: a loaded scheme is checked
// against a second markedPage of its marker, not against the page that was saved.
ComPtr<VoucherPage> markedPage(int marker)
{
    ComPtr<VoucherPage> p = VoucherPage::create();
    setDistinctValues(*p, marker);
    return p;
}

/// How the profile objects the component creates offer the lookups.
enum class Lookups {
    Offered,
    Hidden, // a host's own profile object without them
    Failing, // every lookup fails
    FailingForColours, // the lookups of the colour section fail, those before them answer
};

const char *nameOf(Lookups l)
{
    switch (l) {
    case Lookups::Offered:
        return "offered";
    case Lookups::Hidden:
        return "hidden";
    case Lookups::Failing:
        return "failing";
    case Lookups::FailingForColours:
        return "failing for colours";
    }
    return "?";
}

// Letter case is ignored, so a call that spells the member in another way is still counted or
// failed.
bool isLookup(const QString &member)
{
    return member.compare(QLatin1String("FindRows"), Qt::CaseInsensitive) == 0
        || member.compare(QLatin1String("ColumnValues"), Qt::CaseInsensitive) == 0;
}

/// What a GetSetting leaves: its answer, the page's name and persisted members, the reports made.
struct LoadOutcome
{
    bool loaded = false;
    QString settingName;
    QStringList members;
    QList<qint32> reported;
    // All four fields take part, so two loads are equal only if they also made the same reports in
    // the same order.
    bool operator==(const LoadOutcome &) const = default;
};

void PrintTo(const LoadOutcome &o, std::ostream *os)
{
    *os << (o.loaded ? "loaded" : "not loaded") << " as \"" << o.settingName.toStdString() << "\", " << o.members.size()
        << " members, first " << o.members.value(0).toStdString() << ", " << o.reported.size() << " reports";
}

/// The store layouts the cases run on.
enum class Layout {
    OneTableEach,
    TwoMainTables, // a second main table, of the older layout, holding a name of the first as well
    TwoColourTables, // a second colour table with other colours for a scheme
    NameColumnRenamed, // a main table whose name column has another name
    NameColumnNotText, // a main table whose name column holds numbers
};

// The label becomes part of the test's name through the generator at the end, so it may hold only
// letters, digits and underscores.
struct LayoutCase
{
    const char *label;
    Layout layout;
};

void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.label;
}

// Runs each test on one store layout. storeSchemes fills the store and has to be called by the
// test itself; use picks how the lookups behave, and loadWith and listWith each take one reading
// and put the real profile back.
class SchemeLookupTest : public StoreFixture, public ::testing::WithParamInterface<LayoutCase>
{
protected:
    // Gives a null pointer when the section has no table under the key or the entry is no
    // Recordset, so callers test the result before they use it.
    static ComPtr<Recordset> storedRecordset(const QString &section, const QString &key)
    {
        const ComPtr<IDispatch> table = storedTable(section, key);
        return ComPtr<Recordset>(dynamic_cast<Recordset *>(table.get()));
    }

    // The first argument of injectFault is asked about each member call: true makes the call fail,
    // false lets it go on. The second argument lists members the profile object shall not offer.
    void use(Lookups l)
    {
        switch (l) {
        case Lookups::Offered: {
            // The hook keeps the address of the counter, so it must not outlive the fixture. The
            // count grows over several loads until a test sets it back to 0.
            int *asked = &m_asked;
            injectFault([asked](const QString &member, const QList<Variant> &) {
                if (isLookup(member))
                    ++*asked;
                return false;
            });
            return;
        }
        case Lookups::Hidden:
            injectFault({}, {QStringLiteral("FindRows"), QStringLiteral("ColumnValues")});
            return;
        case Lookups::Failing:
            injectFault([](const QString &member, const QList<Variant> &) { return isLookup(member); });
            return;
        case Lookups::FailingForColours:
            injectFault([](const QString &member, const QList<Variant> &args) {
                // The size is tested first because args[1], which holds the section name, exists
                // only in calls with two or more arguments.
                return isLookup(member) && args.size() >= 2 && args[1].toString() == QLatin1String("VoucherPageColor");
            });
            return;
        }
    }

    // The page starts with marker 99 and the name "before", values no stored scheme has. A load
    // that fails but still touches the page therefore shows up as a difference between two
    // outcomes.
    LoadOutcome loadWith(Lookups l, const QString &name)
    {
        use(l);
        // Reports pile up over the whole test, so only those added after this point belong to this
        // load.
        const qsizetype before = reports().size();
        const ComPtr<VoucherPage> page = markedPage(99);
        page->setSettingName(QStringLiteral("before"));
        LoadOutcome o;
        o.loaded = page->getSetting(name);
        o.settingName = page->settingName();
        o.members = dumpMembers(*page, isPersisted);
        for (qsizetype i = before; i < reports().size(); ++i)
            o.reported.append(reports()[i].number);
        useRealProfile();
        return o;
    }

    // Turns the ways a list can come out into strings that can be compared: a raised error gives
    // "<error n>", no collection gives "<nothing>", and an empty collection gives an empty list.
    QStringList listWith(Lookups l)
    {
        use(l);
        ComPtr<IDispatch> names;
        const ErrorRecord failure = recordOf([&] { names = VoucherPage::create()->loadSettings(); });
        useRealProfile();
        if (failure.number != 0)
            return {QStringLiteral("<error %1>").arg(failure.number)};
        if (!names)
            return {QStringLiteral("<nothing>")};
        QStringList out;
        // A null name gets a text of its own, as toString alone would not tell it from an empty
        // name.
        for (const Variant &v : static_cast<Collection *>(names.get())->items())
            out.append(v.isNull() ? QStringLiteral("<null>") : v.toString());
        return out;
    }

    /// Schemes of names that differ only in letter case or blanks, the default scheme, and one name
    /// saved by two users (whose colour and font rows then stand one after the other).
    void storeSchemes()
    {
        setSessionUserID(3);
        for (const auto &[name, marker] : kSaved)
            ASSERT_TRUE(markedPage(marker)->saveSetting(name)) << name.toStdString();
        setSessionUserID(4);
        // This save replaces the main row of "Other" but adds colour and font rows for user 4, so
        // the list still holds seven names.
        ASSERT_TRUE(markedPage(kSecondUserMarker)->saveSetting(QStringLiteral("Other")));
        setSessionUserID(3);

        switch (GetParam().layout) {
        case Layout::OneTableEach:
            break;
        case Layout::TwoMainTables:
            // The older table has the first 51 of the current columns. It adds two rows, "Foreign"
            // and a second "Main", to the seven already stored.
            storeSection(kMain,
                {{kMain, storedRecordset(kMain, kMain)},
                    {QStringLiteral("Older"),
                        tableOfSchemes(
                            mainTableColumns().mid(0, 51), {QStringLiteral("Foreign"), u"Main"_qs}, kFilled)}});
            break;
        case Layout::TwoColourTables:
            // The older table stands ahead of the component's own, so its colour rows for "Main"
            // and "MAIN" come first in the section.
            storeSection(kColor,
                {{QStringLiteral("Older"), tableOfSchemes(colorTableColumns(), {u"Main"_qs, u"MAIN"_qs}, kFilled)},
                    {kColor, storedRecordset(kColor, kColor)}});
            break;
        case Layout::NameColumnRenamed:
        case Layout::NameColumnNotText: {
            QList<SettingsColumn> columns = mainTableColumns();
            for (SettingsColumn &c : columns) {
                if (c.name != QLatin1String("FSettingName"))
                    continue;
                if (GetParam().layout == Layout::NameColumnRenamed)
                    c.name = QStringLiteral("FSchemeName");
                else
                    c.type = DataType::Integer;
            }
            // Only the main section is replaced. The names are digits so that they also fit the
            // layout whose name column holds integers.
            storeSection(kMain, {{kMain, tableOfSchemes(columns, {u"12"_qs, u"13"_qs}, kFilled)}});
            break;
        }
        }
        ASSERT_THAT(reports(), IsEmpty());
    }

    /// Whether the main table has the text column of the names.
    static bool namesReadable()
    {
        return GetParam().layout != Layout::NameColumnRenamed && GetParam().layout != Layout::NameColumnNotText;
    }

    static constexpr int kSecondUserMarker = 9;
    // The order counts: the rows are saved in it and the list test expects the names back in it.
    // The null QString stands for the default scheme.
    const QList<std::pair<QString, int>> kSaved = {
        {u"Main"_qs, 1},
        {u"MAIN"_qs, 2},
        {u" Main"_qs, 3},
        {u"Main "_qs, 4},
        {u"Other"_qs, 5},
        {QString(), 6},
        {u"Caf\u00e9"_qs, 7},
    };
    int m_asked = 0;
};

TEST_P(SchemeLookupTest, GetSettingGivesTheSameWithAndWithoutTheLookups)
{
    storeSchemes();
    // Besides the saved names, this asks for near misses ("main", and the accent as a separate
    // character), for "Foreign", which one layout alone holds, and for a name stored nowhere.
    const QStringList names = {u"Main"_qs, u"MAIN"_qs, u" Main"_qs, u"Main "_qs, u"main"_qs, u"Other"_qs, QString(),
        u"Caf\u00e9"_qs, u"Cafe\u0301"_qs, u"Foreign"_qs, u"nowhere"_qs};
    for (const QString &name : names) {
        SCOPED_TRACE("\"" + name.toStdString() + "\"");
        m_asked = 0;
        const LoadOutcome offered = loadWith(Lookups::Offered, name);
        // Without this check the comparisons below would also pass if the load never used the
        // lookups at all.
        EXPECT_GT(m_asked, 0) << "the store was asked for the rows";
        EXPECT_EQ(offered, loadWith(Lookups::Hidden, name));
        EXPECT_EQ(offered, loadWith(Lookups::Failing, name));
        EXPECT_EQ(offered, loadWith(Lookups::FailingForColours, name));
        // Where the name column is renamed or numeric a load may make reports; they then only have
        // to be the same in all four ways.
        if (namesReadable()) {
            EXPECT_THAT(offered.reported, IsEmpty());
        }
    }

    // With one table per section the loads are the schemes saved (the default one under the empty name).
    if (GetParam().layout != Layout::OneTableEach)
        return;
    for (const auto &[name, marker] : kSaved) {
        SCOPED_TRACE("\"" + name.toStdString() + "\"");
        const ComPtr<VoucherPage> expected = markedPage(marker);
        expected->setSettingName(name);
        const LoadOutcome offered = loadWith(Lookups::Offered, name);
        ASSERT_TRUE(offered.loaded);
        // "Other" was saved by two users, so its main row has marker 9 while the colours and fonts
        // found first have marker 5. The loaded page equals neither marker's page.
        if (name != QLatin1String("Other")) {
            EXPECT_EQ(offered.members, dumpMembers(*expected, isPersisted));
        }
    }
    for (const QString &missing : {u"main"_qs, u"Cafe\u0301"_qs, u"nowhere"_qs})
        EXPECT_FALSE(loadWith(Lookups::Offered, missing).loaded) << missing.toStdString();
}

TEST_P(SchemeLookupTest, LoadSettingsListsTheSameWithAndWithoutTheLookups)
{
    // The store is still empty here, so each way of reading must give no collection rather than an
    // empty one.
    for (const Lookups l : {Lookups::Offered, Lookups::Hidden, Lookups::Failing})
        EXPECT_EQ(listWith(l), QStringList({"<nothing>"})) << nameOf(l) << ": no main table";

    storeSchemes();
    m_asked = 0;
    const QStringList offered = listWith(Lookups::Offered);
    EXPECT_GT(m_asked, 0);
    EXPECT_EQ(listWith(Lookups::Hidden), offered);
    EXPECT_EQ(listWith(Lookups::Failing), offered);
    QStringList saved;
    // The default scheme is saved under the empty name but listed under its own default name.
    for (const auto &[name, marker] : kSaved)
        saved.append(name.isEmpty() ? VoucherPage::create()->defaultSettingName() : name);
    switch (GetParam().layout) {
    case Layout::OneTableEach:
    case Layout::TwoColourTables:
        EXPECT_EQ(offered, saved);
        break;
    case Layout::TwoMainTables:
        // Seven saved names and the two rows of the older table make nine; the second "Main" is
        // listed too, not merged with the first.
        EXPECT_EQ(offered.size(), saved.size() + 2);
        break;
    case Layout::NameColumnRenamed:
    case Layout::NameColumnNotText:
        break;
    }

    // A main row without a name, and a table of one column.
    ComPtr<Recordset> main = storedRecordset(kMain, kMain);
    ASSERT_TRUE(main);
    // One null for each field, so the row is as wide as the table whatever the layout.
    main->appendRow(QList<Variant>(main->fieldCount(), Variant::null()));
    storeSection(kMain, {{kMain, main}});
    const QStringList withNull = listWith(Lookups::Offered);
    EXPECT_EQ(listWith(Lookups::Hidden), withNull);
    // In the renamed layout the table has no FSettingName column, so what its last entry reads as
    // is left open.
    if (GetParam().layout != Layout::NameColumnRenamed) {
        EXPECT_EQ(withNull.last(), QStringLiteral("<null>"));
    }

    // The list must keep table order, repeat "b" and keep the null entry. This table replaces the
    // layout's own, so the result is the same for all five layouts.
    storeSection(kMain,
        {{kMain,
            makeTable({{QStringLiteral("FSettingName"), DataType::VarWChar, 30}},
                {{u"b"_qs}, {Variant::null()}, {u"a"_qs}, {u"b"_qs}})}});
    const QStringList narrow = listWith(Lookups::Offered);
    EXPECT_EQ(narrow, QStringList({"b", "<null>", "a", "b"}));
    EXPECT_EQ(listWith(Lookups::Hidden), narrow);
    EXPECT_EQ(listWith(Lookups::Failing), narrow);
    // The earlier listings of this test may have reported on the unreadable layouts, and those
    // reports are still in the list.
    if (namesReadable()) {
        EXPECT_THAT(reports(), IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SchemeLookupTest,
    ::testing::Values(LayoutCase {"OneTableEach", Layout::OneTableEach},
        LayoutCase {"TwoMainTables", Layout::TwoMainTables}, LayoutCase {"TwoColourTables", Layout::TwoColourTables},
        LayoutCase {"NameColumnRenamed", Layout::NameColumnRenamed},
        LayoutCase {"NameColumnNotText", Layout::NameColumnNotText}),
    [](const auto &tp) { return std::string(tp.param.label); });

} // namespace
