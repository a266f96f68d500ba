// The filter language of the table model: what each text selects, what a malformed text reports, and that
// the hash-index path selects exactly what a plain scan selects while rows change.

#include "tst_recordset_helpers.h"

#include "platform/dispatchcall.h"

#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace Ordwen;
using namespace Ordwen::RecordsetTest;

namespace {

// Five rows chosen so that near misses show: Alpha and alpha differ just in letter case, two rows
// share Idx 3, Size is null in Gamma Ray, and Note is null in beta but an empty text in Gamma Ray.
// The expected names in the cases below depend on these values and on the row order, so a change
// here means going through those lists again.
ComPtr<Recordset> sampleTable()
{
    const Variant null = Variant::null();
    return makeTable({{QStringLiteral("Name"), DataType::VarWChar, 30}, {QStringLiteral("Idx"), DataType::BigInt},
                         {QStringLiteral("Size"), DataType::Single}, {QStringLiteral("Amount"), DataType::Currency},
                         {QStringLiteral("Flag"), DataType::Boolean}, {QStringLiteral("Price"), DataType::Numeric},
                         {QStringLiteral("Note"), DataType::LongVarWChar}},
        {
            {u"Alpha", qint64(1), 10.5, 1.25, true, 2.5, u"x"},
            {u"beta", qint64(2), 0.1, 0.0, false, -3.0, null},
            {u"A'B", qint64(3), 12.0, 100.0, true, 0.5, u"abc"},
            {u"Gamma Ray", qint64(3), null, -1.5, false, 10.0, u""},
            {u"alpha", qint64(10), 9.0, 2.0, true, 1e6, u"zz"},
        });
}

struct FilterCase
{
    const char *filter;
    QStringList names; // Name of the selected rows, in table order
};

// GoogleTest finds this overload by the argument's type, which is why it stands in the same
// namespace as the struct; failure messages and test listings then show the filter text instead of
// raw bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << '"' << c.filter << '"';
}

class FilterSelects : public ::testing::TestWithParam<FilterCase>
{
};

// Checks the selection in three ways that can differ: the count, the row that setFilter() leaves
// current, and the names read from the whole view. A case with no names expects both eof() and
// bof(), the state of an empty view.
TEST_P(FilterSelects, RowsInTableOrder)
{
    const FilterCase &c = GetParam();
    ComPtr<Recordset> rs = sampleTable();
    rs->setFilter(QString::fromUtf8(c.filter));
    EXPECT_EQ(rs->recordCount(), c.names.size());
    // Setting the filter stands on the first selected row.
    if (!c.names.isEmpty())
        EXPECT_EQ(rs->value(Variant(u"Name")).toString(), c.names.first());
    else
        EXPECT_TRUE(rs->eof() && rs->bof());
    EXPECT_EQ(column(*rs, QStringLiteral("Name")), c.names);
}

// What a blank filter selects: the rows of sampleTable() in the order they are given there, so the
// two must change together.
const QStringList all {u"Alpha"_qs, u"beta"_qs, u"A'B"_qs, u"Gamma Ray"_qs, u"alpha"_qs};

// Some results worth tracing: "Name > 'b'" takes Gamma Ray because ordering ignores case too. "Idx
// = 3.5" is not rounded to a whole number, or rows would match. "Size = 0.1" must match although a
// single-precision 0.1 differs from the double 0.1. "Note = ''" and "Note LIKE '*'" both leave out
// beta, whose Note is null. "Idx LIKE '1*'" compares the number as text, so 1 and 10 match.
// Without parentheses the Or case keeps beta; with them beta must also be named Gamma Ray and
// drops out.
INSTANTIATE_TEST_SUITE_P(Language, FilterSelects,
    ::testing::Values(
        // texts: letter case of values, fields and keywords; doubled quotes; blanks around
        FilterCase {"Name = 'alpha'", {u"Alpha"_qs, u"alpha"_qs}},
        FilterCase {"  nAmE='ALPHA'  ", {u"Alpha"_qs, u"alpha"_qs}}, FilterCase {" Name ='A''B'", {u"A'B"_qs}},
        FilterCase {"Name = 'Gamma Ray'", {u"Gamma Ray"_qs}}, FilterCase {"[Name] = 'beta'", {u"beta"_qs}},
        FilterCase {"Note = ''", {u"Gamma Ray"_qs}}, FilterCase {"Name = 'nobody'", {}},
        FilterCase {"Name > 'b'", {u"beta"_qs, u"Gamma Ray"_qs}},
        FilterCase {"Name <> 'alpha'", {u"beta"_qs, u"A'B"_qs, u"Gamma Ray"_qs}},
        // numbers, text converted for number fields, single precision, currency, numeric
        FilterCase {"Idx = 3", {u"A'B"_qs, u"Gamma Ray"_qs}}, FilterCase {"Idx = '3'", {u"A'B"_qs, u"Gamma Ray"_qs}},
        FilterCase {"Idx = 3.5", {}}, FilterCase {"Idx <> 3", {u"Alpha"_qs, u"beta"_qs, u"alpha"_qs}},
        FilterCase {"Idx > 2 AND Idx <= 3", {u"A'B"_qs, u"Gamma Ray"_qs}}, FilterCase {"Idx >= 10", {u"alpha"_qs}},
        FilterCase {"Size = 0.1", {u"beta"_qs}},
        FilterCase {"Size < 10", {u"beta"_qs, u"alpha"_qs}}, // Null matches nothing
        FilterCase {"Amount = -1.5", {u"Gamma Ray"_qs}},
        FilterCase {"Amount >= 1.25", {u"Alpha"_qs, u"A'B"_qs, u"alpha"_qs}},
        FilterCase {"Price = 1000000", {u"alpha"_qs}}, FilterCase {"Price < -2.5", {u"beta"_qs}},
        FilterCase {"Price = 1e6", {u"alpha"_qs}}, FilterCase {"Flag = 1", {u"Alpha"_qs, u"A'B"_qs, u"alpha"_qs}},
        FilterCase {"Flag = 'False'", {u"beta"_qs, u"Gamma Ray"_qs}}, FilterCase {"Name = 3", {}},
        // LIKE with wildcards anywhere, case-insensitive
        FilterCase {"Name LIKE 'al*'", {u"Alpha"_qs, u"alpha"_qs}},
        FilterCase {"Name like '%A'", {u"Alpha"_qs, u"beta"_qs, u"alpha"_qs}},
        FilterCase {"Name Like '*m*R*'", {u"Gamma Ray"_qs}}, FilterCase {"Name LIKE 'a''b'", {u"A'B"_qs}},
        FilterCase {"Note LIKE '*'", {u"Alpha"_qs, u"A'B"_qs, u"Gamma Ray"_qs, u"alpha"_qs}},
        FilterCase {"Idx LIKE '1*'", {u"Alpha"_qs, u"alpha"_qs}},
        // And binds closer than Or; parentheses regroup
        FilterCase {"Idx >= 3 Or Name = 'beta'", {u"beta"_qs, u"A'B"_qs, u"Gamma Ray"_qs, u"alpha"_qs}},
        FilterCase {"Name = 'beta' OR Idx = 3 and Name = 'Gamma Ray'", {u"beta"_qs, u"Gamma Ray"_qs}},
        FilterCase {"(Name = 'beta' Or Idx = 3) And Name = 'Gamma Ray'", {u"Gamma Ray"_qs}},
        FilterCase {"((Idx=1) or (Idx=10)) and Flag=1", {u"Alpha"_qs, u"alpha"_qs}},
        FilterCase {"IDX=3 AND NAME='a''b' And Flag = 1", {u"A'B"_qs}},
        // blank clears
        FilterCase {"", all}, FilterCase {" \t ", all}));

struct BadFilter
{
    const char *filter;
    // Matched as a substring, so the wording around it can change without breaking the case.
    const char *mentions; // part of the description
};

void PrintTo(const BadFilter &c, std::ostream *os)
{
    *os << '"' << c.filter << '"';
}

class MalformedFilter : public ::testing::TestWithParam<BadFilter>
{
};

// A refused text must leave the table as it was: same filter text, same rows, same current row.
TEST_P(MalformedFilter, FailsAndKeepsThePreviousFilter)
{
    ComPtr<Recordset> rs = sampleTable();
    rs->setFilter(QStringLiteral("Idx = 3"));
    // Idx = 3 selects A'B and then Gamma Ray. Standing on the second row makes a position reset
    // visible, since a table put back on its first row would show A'B at the end.
    rs->moveNext(); // on the second selected row

    // The call is expected to fail, so recordOf() runs it and hands back the error for the checks
    // that follow.
    const ErrorRecord e = recordOf([&] { rs->setFilter(QString::fromUtf8(GetParam().filter)); });
    EXPECT_EQ(e.number, RecordsetError);
    EXPECT_TRUE(e.description.startsWith(u"Filter: ")) << e.description.toStdString();
    EXPECT_TRUE(e.description.contains(QString::fromUtf8(GetParam().mentions))) << e.description.toStdString();

    EXPECT_EQ(rs->filter(), u"Idx = 3");
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value(Variant(u"Name")).toString(), u"Gamma Ray");
}

// Positions count from 1: in "Name == 'x'" the first = is character 6 and is taken as the
// operator, so the second one, at 7, is where a value should start. In "Name = 'it''s" the doubled
// quote stands for a quote inside the text, which leaves the literal open to the end. "Idx =
// 'abc'" fails on conversion, not on the quotes, as "Idx = '3'" is accepted above.
INSTANTIATE_TEST_SUITE_P(Language, MalformedFilter,
    ::testing::Values(BadFilter {"Name = ", "value is missing"}, BadFilter {"Name 'x'", "comparison operator"},
        BadFilter {"Name != 'x'", "comparison operator"}, BadFilter {"Name == 'x'", "position 7"},
        BadFilter {"Nope = 1", "no field 'Nope'"}, BadFilter {"Name = 'abc", "no closing quote"},
        BadFilter {"Name = 'it''s", "no closing quote"}, BadFilter {"(Name = 'a'", "not closed"},
        BadFilter {"Name = 'a')", "no matching '('"}, BadFilter {"Name = 'a' And", "field name is missing"},
        BadFilter {"Name = 'a' Idx = 1", "unexpected 'Idx'"}, BadFilter {"Idx = 'abc'", "'abc'"},
        BadFilter {"Idx = 12abc", "not a number"}, BadFilter {"= 1", "field name is expected"},
        BadFilter {"Name = x", "value"}, BadFilter {"[Name = 'x'", "not closed"},
        BadFilter {"Idx = 1 Or Or Idx = 2", "field name"}));

struct ComparisonCase
{
    const char *filter;
    QStringList ignoringCase; // Name of the selected rows under IgnoreCase
    QStringList exactly; // and under Exact
};

void PrintTo(const ComparisonCase &c, std::ostream *os)
{
    *os << '"' << c.filter << '"';
}

class TextComparisonSelects : public ::testing::TestWithParam<ComparisonCase>
{
};

// Runs each filter under both comparison modes, on 7 rows and again on 280, and expects the same
// selection for either table size.
TEST_P(TextComparisonSelects, AsItsModeSays)
{
    const ComparisonCase &c = GetParam();
    // Small enough to be scanned, and large enough to go through a field's index.
    for (const int copies : {1, 40}) {
        SCOPED_TRACE(copies);
        QList<QList<Variant>> rows;
        for (int i = 0; i < copies; ++i) {
            // Spellings that a loose comparison could confuse: letter case, a trailing blank, an
            // accented letter as one unit or as a letter plus combining mark, and full-width
            // letters in two cases.
            for (const char16_t *name : {u"Main", u"MAIN", u"main ", u"Caf\u00e9", u"Cafe\u0301",
                     u"\uff2d\uff41\uff49\uff4e", u"\uff2d\uff21\uff29\uff2e"})
                rows.append({Variant(name), Variant(qint64(i))});
        }
        ComPtr<Recordset> rs = makeTable(
            {{QStringLiteral("Name"), DataType::VarWChar, 30}, {QStringLiteral("Idx"), DataType::BigInt}}, rows);
        // Rows are written copy after copy, so in table order the names selected from one copy
        // simply repeat as a block.
        const auto repeated = [&](const QStringList &names) {
            QStringList out;
            for (int i = 0; i < copies; ++i)
                out += names;
            return out;
        };
        const QString filter = QString::fromUtf8(c.filter);
        rs->setFilter(filter, TextComparison::Exact);
        EXPECT_EQ(rs->filterTextComparison(), TextComparison::Exact);
        EXPECT_EQ(column(*rs, QStringLiteral("Name")), repeated(c.exactly));
        // The mode belongs to that filter: the next one, and the Filter property, ignore letter case.
        rs->setFilter(filter);
        EXPECT_EQ(rs->filterTextComparison(), TextComparison::IgnoreCase);
        EXPECT_EQ(column(*rs, QStringLiteral("Name")), repeated(c.ignoringCase));
        // Exact is set again first; otherwise the mode would already be IgnoreCase and the
        // property could not be seen to reset it.
        rs->setFilter(filter, TextComparison::Exact);
        AutoObject(rs->asDispatch()).put(QStringLiteral("Filter"), filter);
        EXPECT_EQ(column(*rs, QStringLiteral("Name")), repeated(c.ignoringCase));
    }
}

// Neither mode folds away a trailing blank, joins a combining mark to its letter, or treats
// full-width letters as plain ones; IgnoreCase merely pairs full-width capitals with their small
// letters. In the last case, ignoring case, Main equals MAIN and is not greater, while "main " is
// longer, so greater, and still below Maio. Under Exact, Main is above MAIN because a sorts after
// A, and "main " is out because m sorts after the M of Maio.
INSTANTIATE_TEST_SUITE_P(Language, TextComparisonSelects,
    ::testing::Values(ComparisonCase {"Name = 'Main'", {u"Main"_qs, u"MAIN"_qs}, {u"Main"_qs}},
        ComparisonCase {"Name = 'main '", {u"main "_qs}, {u"main "_qs}},
        ComparisonCase {"Name = 'main'", {u"Main"_qs, u"MAIN"_qs}, {}},
        ComparisonCase {"Name <> 'MAIN' And Name LIKE 'm*'", {u"main "_qs}, {u"main "_qs}},
        ComparisonCase {"Name LIKE 'M*'", {u"Main"_qs, u"MAIN"_qs, u"main "_qs}, {u"Main"_qs, u"MAIN"_qs}},
        ComparisonCase {"Name = 'Caf\u00e9'", {u"Caf\u00e9"_qs}, {u"Caf\u00e9"_qs}},
        ComparisonCase {"Name = '\uff2d\uff41\uff49\uff4e'",
            {u"\uff2d\uff41\uff49\uff4e"_qs, u"\uff2d\uff21\uff29\uff2e"_qs}, {u"\uff2d\uff41\uff49\uff4e"_qs}},
        ComparisonCase {"Name > 'MAIN' And Name < 'Maio'", {u"main "_qs}, {u"Main"_qs}}));

/// `count` parentheses around `inner`, or, with `orTree`, a chain "(Idx = 1 Or (Idx = 2 Or (...)))".
QString nested(int count, bool orTree)
{
    QString s;
    // nested(2, true) gives "(Idx = 100 Or (Idx = 101 Or Idx = 3))". Numbers from 100 up occur in
    // no row of sampleTable(), so whatever the depth, the innermost Idx = 3 alone decides which
    // rows are selected.
    for (int i = 0; i < count; ++i)
        s += orTree ? QStringLiteral("(Idx = %1 Or ").arg(i + 100) : QStringLiteral("(");
    s += QStringLiteral("Idx = 3");
    // One closing parenthesis for each opened one, so the text is well formed and depth is the
    // sole reason to refuse it.
    s += QString(count, u')');
    return s;
}

TEST(FilterNesting, IsBoundedWithAClearError)
{
    struct Case
    {
        int depth;
        bool orTree;
        bool accepted;
    };
    // The limit is tested on both sides, 256 accepted and 257 refused, for bare parentheses and
    // for real Or nesting. The far deeper texts check that the refusal comes as an ordinary error
    // even at a depth where unbounded recursion could exhaust the stack.
    const Case cases[] = {
        {1, false, true},
        {256, false, true},
        {256, true, true},
        {257, false, false},
        {257, true, false},
        {8000, false, false},
        {8000, true, false},
        {100000, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.depth << (c.orTree ? " Or" : " parentheses"));
        ComPtr<Recordset> rs = sampleTable();
        // Selects the single row beta, which no accepted text selects, so afterwards it is plain
        // whether the old filter or the new one is in force.
        rs->setFilter(QStringLiteral("Name = 'beta'"));
        const ErrorRecord e = recordOf([&] { rs->setFilter(nested(c.depth, c.orTree)); });
        if (c.accepted) {
            EXPECT_EQ(e.number, 0) << e.description.toStdString();
            EXPECT_EQ(column(*rs, QStringLiteral("Name")), QStringList({u"A'B"_qs, u"Gamma Ray"_qs}));
        } else {
            EXPECT_EQ(e.number, RecordsetError);
            EXPECT_TRUE(e.description.contains(u"nest deeper than 256 levels")) << e.description.toStdString();
            EXPECT_EQ(rs->filter(), u"Name = 'beta'");
            EXPECT_EQ(rs->recordCount(), 1);
        }
    }
}

/// LIKE as its definition says: * and % stand for any run, every other unit for itself.
bool referenceLike(const QString &value, const QString &pattern, bool exact)
{
    const auto eq = [&](QChar a, QChar b) { return exact ? a == b : a.toCaseFolded() == b.toCaseFolded(); };
    // can[j]: pattern[0..j) matches value[0..i)
    std::vector<char> can(size_t(pattern.size() + 1), 0);
    // An empty pattern matches an empty value. In later rows entry 0 stays 0, because an empty
    // pattern matches no value that has text.
    can[0] = 1;
    // Against an empty value a pattern matches as long as it consists of wildcards so far: "%%"
    // matches, "a*" does not.
    for (qsizetype j = 1; j <= pattern.size(); ++j)
        can[size_t(j)] = can[size_t(j - 1)] && (pattern[j - 1] == u'*' || pattern[j - 1] == u'%');
    for (qsizetype i = 1; i <= value.size(); ++i) {
        std::vector<char> next(can.size(), 0);
        for (qsizetype j = 1; j <= pattern.size(); ++j) {
            const QChar p = pattern[j - 1];
            // A wildcard either takes nothing, which is next[j - 1], or takes this unit too, which
            // is can[j]. For "ac" against "a*c" the row starts as 1,0,0,0, becomes 0,1,1,0 after a
            // and 0,0,1,1 after c; the last entry is the answer. The work is the product of both
            // lengths, so this suits short texts.
            if (p == u'*' || p == u'%')
                next[size_t(j)] = next[size_t(j - 1)] || can[size_t(j)];
            else
                next[size_t(j)] = can[size_t(j - 1)] && eq(value[i - 1], p);
        }
        can = std::move(next);
    }
    return can.back();
}

// Checks the table's filter and referenceLike() against the same hand-written answers, which also
// vouches for the reference before the random test relies on it.
TEST(FilterLike, SelectsWhatItsDefinitionSays)
{
    struct Case
    {
        const char16_t *value;
        const char16_t *pattern;
        bool ignoringCase;
        bool exactly;
    };
    // In "ab*bd" against abd the parts before and after the star may not share the b. In
    // "m*sip*sip*" the value holds sip once, so the second part finds nothing. A star in a value
    // is an ordinary unit, and the star in the pattern x*y matches it like any other run.
    const Case cases[] = {
        {u"abc", u"abc", true, true},
        {u"abc", u"ABC", true, false},
        {u"abc", u"ab", false, false},
        {u"abc", u"*", true, true},
        {u"", u"*", true, true},
        {u"", u"%%", true, true},
        {u"", u"a*", false, false},
        {u"abc", u"a*c", true, true},
        {u"ac", u"a*c", true, true},
        {u"abcabc", u"*bc", true, true},
        {u"abcab", u"*bc", false, false},
        {u"aXbXc", u"a%b*c", true, true},
        {u"aaa", u"a*a*a", true, true},
        {u"aa", u"a*a*a", false, false},
        {u"mississippi", u"*issip*", true, true},
        {u"mississippi", u"m*iss*ppi", true, true},
        {u"mississippi", u"m*sip*sip*", false, false},
        {u"aabaabaaab", u"*aab*aaab", true, true},
        {u"abab", u"*abab*", true, true},
        {u"abcd", u"ab*cd", true, true},
        {u"abd", u"ab*bd", false, false},
        {u"Stra\u00dfe", u"STRA\u00df*", true, false},
        {u"x*y", u"x*y", true, true},
    };
    ComPtr<Recordset> rs = makeTable({{QStringLiteral("Text"), DataType::LongVarWChar}});
    // The table holds one row, which is rewritten for each case; a match therefore shows as a
    // record count of 1.
    rs->addNew();
    for (const Case &c : cases) {
        const QString value = QString::fromUtf16(c.value);
        const QString pattern = QString::fromUtf16(c.pattern);
        SCOPED_TRACE(value.toStdString() + " LIKE " + pattern.toStdString());
        // The previous case may have filtered the row out. Clearing the filter brings it back, so
        // that moveFirst() has a row to stand on and setValue() a row to write.
        rs->setFilter(QString());
        rs->moveFirst();
        rs->setValue(Variant(u"Text"), value);
        rs->update();
        // The pattern is inserted without doubling quotes, which holds as long as no case contains
        // one. Its percent signs do no harm, since a single arg() call does not look for markers
        // in the text it inserts.
        const QString filter = QStringLiteral("Text LIKE '%1'").arg(pattern);
        rs->setFilter(filter);
        EXPECT_EQ(rs->recordCount() == 1, c.ignoringCase);
        EXPECT_EQ(referenceLike(value, pattern, false), c.ignoringCase);
        rs->setFilter(filter, TextComparison::Exact);
        EXPECT_EQ(rs->recordCount() == 1, c.exactly);
        EXPECT_EQ(referenceLike(value, pattern, true), c.exactly);
    }
}

TEST(FilterLike, AgreesWithItsDefinitionOnRandomTexts)
{
    // A fixed seed gives the same texts on each run, so a failing round can be repeated.
    QRandomGenerator gen(20261222);
    const auto randomText = [&](int maxLen, const char16_t *alphabet) {
        const QString a = QString::fromUtf16(alphabet);
        QString s;
        // bounded() excludes its upper end, so + 1 makes maxLen itself possible; length 0 is
        // possible too, which covers empty values and empty patterns.
        const int len = int(gen.bounded(maxLen + 1));
        for (int i = 0; i < len; ++i)
            s += a[qsizetype(gen.bounded(int(a.size())))];
        return s;
    };
    QList<QList<Variant>> rows;
    QStringList values;
    for (int i = 0; i < 200; ++i) {
        values.append(randomText(12, u"abAB"));
        rows.append({Variant(values.last())});
    }
    ComPtr<Recordset> rs = makeTable({{QStringLiteral("Text"), DataType::LongVarWChar}}, rows);
    for (int round = 0; round < 300; ++round) {
        // Few letters and two wildcards out of six characters make partial and repeated matches
        // common, where long random words would rarely match at all.
        const QString pattern = randomText(7, u"abAB*%");
        for (const bool exact : {false, true}) {
            SCOPED_TRACE(pattern.toStdString() + (exact ? " exactly" : " ignoring case"));
            rs->setFilter(QStringLiteral("Text LIKE '%1'").arg(pattern),
                exact ? TextComparison::Exact : TextComparison::IgnoreCase);
            QStringList expected;
            for (const QString &v : std::as_const(values)) {
                // Values are visited in the order their rows were added, so the expected list can
                // be compared with the column as it is, duplicates included.
                if (referenceLike(v, pattern, exact))
                    expected.append(v);
            }
            // Stops at the first difference, as the 600 comparisons could otherwise report the
            // same fault many times.
            ASSERT_EQ(column(*rs, QStringLiteral("Text")), expected);
        }
    }
}

TEST(FilterLike, LongValuesAndPatternsMatchCorrectly)
{
    // Texts where matching with backtracking would try every start of a long run.
    const QString value = QString(200000, u'a');
    struct Case
    {
        QString pattern;
        bool matches;
    };
    // The answers are given by hand, because referenceLike() would need billions of steps here. In
    // the fourth case prefix and suffix are 20000 + 180000 = 200000 units, exactly the value, so
    // the star takes nothing; one unit more and they would have to overlap, which is no match. The
    // last case needs 1 + 100000 + 1 + 1 units and fits easily.
    const Case cases[] = {
        {u'*' + QString(20000, u'a') + QStringLiteral("b*"), false},
        {u'*' + QString(20000, u'a') + u'*', true},
        {u'*' + QString(20000, u'a'), true},
        {QString(20000, u'a') + u'*' + QString(180000, u'a'), true},
        {QString(20000, u'a') + u'*' + QString(180001, u'a'), false},
        {QStringLiteral("*a*") + QString(100000, u'a') + QStringLiteral("*a*a"), true},
    };
    ComPtr<Recordset> rs = makeTable({{QStringLiteral("Text"), DataType::LongVarWChar}}, {{Variant(value)}});
    for (const Case &c : cases) {
        // Traces the length, as the pattern itself would fill the log.
        SCOPED_TRACE(c.pattern.size());
        rs->setFilter(QStringLiteral("Text LIKE '%1'").arg(c.pattern));
        EXPECT_EQ(rs->recordCount() == 1, c.matches);
    }
}

TEST(FilterState, FilterTextReadsBackAndClearsWithEmptyText)
{
    ComPtr<Recordset> rs = sampleTable();
    // The odd spacing shows that the text is kept as given and not rebuilt from its parsed form.
    rs->setFilter(QStringLiteral(" Name ='beta'"));
    EXPECT_EQ(rs->filter(), u" Name ='beta'");
    rs->setFilter(QString());
    EXPECT_EQ(rs->filter(), QString());
    EXPECT_EQ(rs->recordCount(), 5);
    EXPECT_EQ(rs->value(Variant(u"Name")).toString(), u"Alpha");
}

TEST(FilterState, ChangedValuesAreSeenByTheNextFilter)
{
    ComPtr<Recordset> rs = sampleTable();
    rs->setFilter(QStringLiteral("Name = 'beta'"));
    rs->setValue(Variant(u"Name"), Variant(u"delta"));
    // The row stays in the view it was found in until the filter is set again.
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(Variant(u"Name")).toString(), u"delta");
    // The text is the same as the one already set, yet it must be evaluated again: treating it as
    // unchanged would keep the renamed row in view.
    rs->setFilter(QStringLiteral("Name = 'beta'"));
    EXPECT_EQ(rs->recordCount(), 0);
    rs->setFilter(QStringLiteral("Name = 'DELTA'"));
    EXPECT_EQ(rs->recordCount(), 1);
}

// The shape of a colour table, large enough that equality filters go through the hash index.
class IndexedLookups : public ::testing::Test
{
protected:
    // Names come in blocks of 12 rows and repeat after 20 blocks, and FColor is the row's own
    // number, so it identifies a row in results. Row 241, for example, has user 241 % 3 = 1, name
    // Scheme0 (block 20, 20 % 20 = 0) and index 241 % 12 + 1 = 2. As 12 is a multiple of 3, an
    // index belongs to just one user in the starting data.
    void SetUp() override
    {
        rs = makeTable(
            {{QStringLiteral("FUserID"), DataType::BigInt}, {QStringLiteral("FSettingName"), DataType::VarWChar, 30},
                {QStringLiteral("FIndex"), DataType::BigInt}, {QStringLiteral("FColor"), DataType::BigInt}});
        for (int i = 0; i < 600; ++i)
            RecordsetStorage::appendRow(*rs,
                {qint64(i % 3), QStringLiteral("Scheme%1").arg(i / 12 % 20), qint64(i % 12 + 1), qint64(i)}, i + 1);
    }

    // What a plain scan of allRows() selects for a user, name and index.
    QList<qint64> expected(qint64 user, const QString &name, qint64 index) const
    {
        QList<qint64> colors;
        for (const auto &row : RecordsetStorage::allRows(*rs)) {
            // Null is tested first because a comparison in the filter does not select null, while
            // user 0 is one of the users looked up. The name ignores case, as the default filter
            // mode does.
            if (!row.values[0].isNull() && row.values[0].toInt64() == user
                && row.values[1].toString().compare(name, Qt::CaseInsensitive) == 0 && row.values[2].toInt64() == index)
                colors << row.values[3].toInt64();
        }
        return colors;
    }

    // Leaves its filter set on rs, so a test that goes on to walk the whole table must clear it
    // first.
    QList<qint64> selected(qint64 user, const QString &name, qint64 index)
    {
        QString quoted = name;
        // A quote inside a filter text is written twice: A'B becomes 'A''B'.
        quoted.replace(u'\'', u"''"_qs);
        // Chained arg() calls search the text filled in so far, so a name containing something
        // like %3 would be taken for the next marker. The names used here contain no percent sign.
        rs->setFilter(
            QStringLiteral("FUserID =%1 And FSettingName ='%2' And FIndex=%3").arg(user).arg(quoted).arg(index));
        QList<qint64> colors;
        if (rs->recordCount() == 0)
            return colors;
        rs->moveFirst();
        while (!rs->eof()) {
            colors << rs->value(Variant(u"FColor")).toInt64();
            rs->moveNext();
        }
        return colors;
    }

    void expectAgreement()
    {
        for (qint64 user = 0; user < 3; ++user) {
            // "scheme7" differs in case from the stored Scheme7, so the index must ignore case as
            // the scan does. Moved and A'B do not exist at first, which tests lookups that find
            // nothing; they appear once the edits below have run.
            for (const QString &name : {u"Scheme0"_qs, u"scheme7"_qs, u"Moved"_qs, u"A'B"_qs}) {
                for (qint64 index : {1, 5, 12}) {
                    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(user).arg(name).arg(index).toStdString());
                    EXPECT_EQ(selected(user, name, index), expected(user, name, index));
                }
            }
        }
    }

    ComPtr<Recordset> rs;
};

TEST_F(IndexedLookups, AgreeWithAScanAcrossEditsDeletesAndAdds)
{
    // Runs the lookups before any change, so that the edits below meet indexes already in use
    // instead of ones built afterwards from the final rows.
    expectAgreement();

    // Edit the key fields of some rows, delete others, add new ones: the indexes follow.
    QRandomGenerator gen(7);
    rs->setFilter(QString());
    rs->moveFirst();
    int n = 0;
    while (!rs->eof()) {
        // Values 0 to 3 each choose one kind of change, about a tenth of the rows for each; 4 to 9
        // leave the row alone.
        const quint32 r = gen.bounded(10u);
        if (r == 0) {
            rs->setValue(Variant(u"FSettingName"), Variant(u"Moved"));
        } else if (r == 1) {
            rs->setValue(Variant(u"FIndex"), Variant(qint64(5)));
        } else if (r == 2) {
            rs->setValue(Variant(u"FUserID"), Variant::null());
        } else if (r == 3) {
            rs->deleteCurrent();
        }
        // moveNext() is needed after deleteCurrent() as well, since the position stays at the
        // deleted row; the count of 600 below confirms that no row is skipped or visited twice.
        if (!rs->eof())
            rs->moveNext();
        ++n;
    }
    EXPECT_EQ(n, 600);
    // Even rows are named "moved" in small letters with index 12, odd rows A'B with index 1, so
    // both match the lookups in expectAgreement(). update() follows just the last of them; the
    // earlier rows are followed by the next addNew().
    for (int i = 0; i < 30; ++i) {
        rs->addNew();
        rs->setValue(Variant(u"FUserID"), Variant(qint64(i % 3)));
        rs->setValue(Variant(u"FSettingName"), Variant(i % 2 ? u"A'B" : u"moved"));
        rs->setValue(Variant(u"FIndex"), Variant(qint64(i % 2 ? 1 : 12)));
        rs->setValue(Variant(u"FColor"), Variant(qint64(10000 + i)));
    }
    rs->update();
    expectAgreement();

    // Values changed while a filter is set, and a clone that changes on its own.
    rs->setFilter(QStringLiteral("FSettingName = 'Scheme3'"));
    ComPtr<Recordset> copy = rs->cloneTable();
    // Changing the filtered field during the walk is fine, because a row stays in the view until
    // the filter is set again.
    while (!rs->eof()) {
        rs->setValue(Variant(u"FSettingName"), Variant(u"scheme7"));
        rs->moveNext();
    }
    expectAgreement();
    // The copy was taken before the renaming, so it must still find Scheme3 rows where rs finds
    // none.
    copy->setFilter(QStringLiteral("FSettingName = 'Scheme3'"));
    EXPECT_GT(copy->recordCount(), 0);
    rs->setFilter(QStringLiteral("FSettingName = 'Scheme3'"));
    EXPECT_EQ(rs->recordCount(), 0);
}

TEST_F(IndexedLookups, DeletingManyRowsKeepsViewsAndLookupsRight)
{
    expectAgreement(); // indexes are built before the deletions and renumbered after them

    // Deletes enough rows that the table drops them when the position is next reset.
    rs->setFilter(QStringLiteral("FIndex <= 6"));
    ASSERT_EQ(rs->recordCount(), 300);
    while (!rs->eof()) {
        if (rs->value(Variant(u"FUserID")).toInt64() != 1)
            rs->deleteCurrent();
        if (!rs->eof())
            rs->moveNext();
    }
    EXPECT_EQ(RecordsetStorage::deletedStoreKeys(*rs).size(), 200);
    EXPECT_EQ(rs->rowCountAll(), 400);
    // Resets the position, and the view must come out of it with the 100 kept rows, even though
    // rows behind deleted ones get new numbers.
    rs->moveFirst();
    EXPECT_EQ(rs->recordCount(), 100);
    int seen = 0;
    while (!rs->eof()) {
        EXPECT_EQ(rs->value(Variant(u"FUserID")).toInt64(), 1);
        EXPECT_LE(rs->value(Variant(u"FIndex")).toInt64(), 6);
        rs->moveNext();
        ++seen;
    }
    EXPECT_EQ(seen, 100);

    rs->setFilter(QString());
    EXPECT_EQ(rs->recordCount(), 400);
    expectAgreement();
    // Rows 1, 241 and 481 have user 1 and index 2 and so survived; finding their colours shows
    // that the index points at the right rows after renumbering. Index 3 belongs to user 2, so the
    // next lookup must be empty.
    EXPECT_EQ(selected(1, u"Scheme0"_qs, 2), (QList<qint64> {1, 241, 481}));
    EXPECT_EQ(selected(0, u"Scheme0"_qs, 3), QList<qint64> {});
}

} // namespace

TEST_F(IndexedLookups, ClonesShareBuiltIndexesButNotEachOthersChanges)
{
    const QString filter = QStringLiteral("FSettingName = 'Scheme3'");
    rs->setFilter(filter);
    const qint32 original = rs->recordCount();
    // Scheme3 fills blocks 3, 23 and 43, which is 36 rows. Without a match here the equal counts
    // below would prove nothing.
    ASSERT_GT(original, 0);
    rs->setFilter(QString());

    // An index built through one clone serves the table and its other clones.
    ComPtr<Recordset> a = rs->cloneTable();
    a->setFilter(filter);
    ComPtr<Recordset> b = rs->cloneTable();
    b->setFilter(filter);
    EXPECT_EQ(b->recordCount(), original);

    // A clone that changes its rows keeps the change, and its index, to itself.
    while (!b->eof()) {
        b->setValue(Variant(u"FSettingName"), Variant(u"Other"));
        b->moveNext();
    }
    b->setFilter(filter);
    EXPECT_EQ(b->recordCount(), 0);
    b->setFilter(QStringLiteral("FSettingName = 'Other'"));
    EXPECT_EQ(b->recordCount(), original);
    a->setFilter(filter);
    EXPECT_EQ(a->recordCount(), original);
    a->setFilter(QStringLiteral("FSettingName = 'Other'"));
    EXPECT_EQ(a->recordCount(), 0);

    // The same for the table itself: rows it adds after cloning reach neither clone nor index of theirs.
    RecordsetStorage::appendRow(*rs, {qint64(0), QStringLiteral("Scheme3"), qint64(1), qint64(-1)}, 9999);
    rs->setFilter(filter);
    EXPECT_EQ(rs->recordCount(), original + 1);
    a->setFilter(filter);
    EXPECT_EQ(a->recordCount(), original);
    expectAgreement();
    // Cloned after the row was added, so unlike a it must see that row.
    ComPtr<Recordset> c = rs->cloneTable();
    c->setFilter(filter);
    EXPECT_EQ(c->recordCount(), original + 1);
}

namespace {

// Names by colour: what one generation of a table should hold.
using Model = QMap<qint64, QString>;

// Keyed by colour, so colours must be unique within a table: a second row with the same colour
// would replace the first and go unnoticed. Reads the stored rows directly, whatever filter is
// set.
Model modelOf(const Recordset &rs)
{
    Model m;
    for (const auto &row : RecordsetStorage::allRows(rs))
        m.insert(row.values[1].toInt64(), row.values[0].toString());
    return m;
}

// Sorted because recoloured rows keep their place in the table, so table order is not colour
// order. The filter stays set on the table, and the name goes in without quote doubling, so it
// must contain no quote.
QList<qint64> colorsNamed(Recordset &rs, const QString &name)
{
    rs.setFilter(QStringLiteral("FSettingName = '%1'").arg(name));
    QList<qint64> colors;
    while (!rs.eof()) {
        colors << rs.value(Variant(u"FColor")).toInt64();
        rs.moveNext();
    }
    std::sort(colors.begin(), colors.end());
    return colors;
}

// The same question put to the model. QMap iterates in ascending key order, so the list is already
// sorted like the one above.
QList<qint64> colorsNamed(const Model &m, const QString &name)
{
    QList<qint64> colors;
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        if (it.value().compare(name, Qt::CaseInsensitive) == 0)
            colors << it.key();
    }
    return colors;
}

} // namespace

// A table large enough for several row groups, saved and loaded over and over: each generation is a clone
// of the previous one that renames, recolours, deletes and adds rows through indexed lookups. Every
// generation keeps exactly its own rows, and its lookups agree with them, also after the index folded its
// changes in and after the deleted rows were dropped.
TEST(IndexedLineage, EachCloneKeepsItsOwnRowsAndLookups)
{
    ComPtr<Recordset> first = makeTable(
        {{QStringLiteral("FSettingName"), DataType::VarWChar, 30}, {QStringLiteral("FColor"), DataType::BigInt}});
    // Names S0 to S749 with 12 rows each, and colours 0 to 8999.
    for (int i = 0; i < 9000; ++i)
        RecordsetStorage::appendRow(*first, {QStringLiteral("S%1").arg(i / 12), qint64(i)}, i + 1);
    QList<ComPtr<Recordset>> generations {first};
    QList<Model> models {modelOf(*first)};
    ASSERT_EQ(colorsNamed(*first, u"S7"_qs), colorsNamed(models[0], u"S7"_qs)); // builds the name index

    QRandomGenerator gen(11);
    // Starts above the first table's colours and just grows, also from one generation to the next,
    // so a new colour cannot clash with an existing one.
    qint64 nextColor = 100000;
    for (int g = 1; g <= 6; ++g) {
        SCOPED_TRACE(g);
        ComPtr<Recordset> rs = generations.last()->cloneTable();
        Model m = models.last();
        // The last generation deletes far more, so that the table drops its deleted rows.
        const int edits = g == 6 ? 1500 : 150;
        for (int e = 0; e < edits; ++e) {
            const QList<qint64> colors = m.keys();
            const qint64 color = colors[gen.bounded(int(colors.size()))];
            rs->setFilter(QStringLiteral("FColor = %1").arg(color));
            // Stops the test on a miss, since the edit below changes the current row and the model
            // would no longer describe the table.
            ASSERT_EQ(rs->recordCount(), 1) << color;
            const quint32 what = g == 6 ? 2 : gen.bounded(4u);
            if (what == 0) {
                const QString name = QStringLiteral("S%1").arg(gen.bounded(800u));
                rs->setValue(Variant(u"FSettingName"), Variant(name));
                m[color] = name;
            } else if (what == 1) {
                // Must come before the model's line, which uses the same number and then
                // increments it.
                rs->setValue(Variant(u"FColor"), Variant(nextColor));
                m.insert(nextColor++, m.take(color));
            } else if (what == 2) {
                rs->deleteCurrent();
                m.remove(color);
            } else {
                const QString name = QStringLiteral("S%1").arg(gen.bounded(800u));
                rs->addNew();
                rs->setValue(Variant(u"FSettingName"), Variant(name));
                rs->setValue(Variant(u"FColor"), Variant(nextColor));
                rs->update();
                m.insert(nextColor++, name);
            }
        }
        rs->setFilter(QString());
        generations.append(rs);
        models.append(m);
        // Goes through the older generations again as well, so a change that leaked from a clone
        // back into its source is caught. S749 is the last original name, while S799 can come just
        // from renamed or added rows.
        for (qsizetype i = 0; i < generations.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(modelOf(*generations[i]), models[i]);
            for (const QString &name : {u"S0"_qs, u"s3"_qs, u"S341"_qs, u"S749"_qs, u"S799"_qs})
                EXPECT_EQ(colorsNamed(*generations[i], name), colorsNamed(models[i], name)) << name.toStdString();
        }
    }
    // Adding and deleting are equally likely in the first five generations, so about 9000 rows
    // reach the last one, and its 1500 deletions leave about 7500. The fixed seed makes the exact
    // count repeatable; another seed or number of edits may need another bound.
    EXPECT_LT(generations.last()->rowCountAll(), 7600);
}
