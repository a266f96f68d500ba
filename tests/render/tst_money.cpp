/*
 * Checks that amounts are parsed strictly, kept within their limits and written out as digits and
 * as Chinese words. The rows of WordsCases go through Money::parse and then amountInWords in both
 * forms; the script test runs the same rows again to compare traditional with simplified
 * characters, so a new row is checked by both. ParseCases pairs accepted text with its value in
 * fen and refused text with a failure, and the last test works on fen values directly.
 */
#include "render/money.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Ordwen::Render::amountInWords;
using Ordwen::Render::Money;
using Ordwen::Render::WordsForm;
using Ordwen::Render::WordsScript;

struct WordsCase
{
    const char *amount;
    // In this form a leading 壹拾 is written 拾, and 整 follows only a whole number of yuan: 10.5
    // gives 拾元伍角.
    const char16_t *simplified;
    // In this form 整 also follows 角, and with yuan before a fraction 零 stands after 元 when the
    // last yuan digit or the jiao digit is 0: 1,680.32 and 325.04 take it, 999,999,999,999.99 does
    // not.
    const char16_t *standard;
};

// Written out by hand from the writing rules, not produced by the code under test.
const WordsCase WordsCases[] = {
    {"0", u"零元整", u"零元整"},
    {"0.05", u"伍分", u"伍分"},
    {"0.5", u"伍角", u"伍角整"},
    {"10", u"拾元整", u"壹拾元整"},
    {"10.5", u"拾元伍角", u"壹拾元零伍角整"},
    {"15", u"拾伍元整", u"壹拾伍元整"},
    {"100.01", u"壹佰元壹分", u"壹佰元零壹分"},
    {"1,001.01", u"壹仟零壹元壹分", u"壹仟零壹元零壹分"},
    {"325.04", u"叁佰贰拾伍元肆分", u"叁佰贰拾伍元零肆分"},
    {"1,680.32", u"壹仟陆佰捌拾元叁角贰分", u"壹仟陆佰捌拾元零叁角贰分"},
    {"10,000", u"壹万元整", u"壹万元整"},
    {"100,000", u"拾万元整", u"壹拾万元整"},
    {"100,001", u"拾万零壹元整", u"壹拾万零壹元整"},
    {"101,000", u"拾万零壹仟元整", u"壹拾万零壹仟元整"},
    {"10,000,000", u"壹仟万元整", u"壹仟万元整"}, // a 万 group that is a multiple of 1,000
    {"100,000,000", u"壹亿元整", u"壹亿元整"},
    {"100,000,001", u"壹亿零壹元整", u"壹亿零壹元整"},
    {"100,010,000", u"壹亿零壹万元整", u"壹亿零壹万元整"},
    {"1,000,000,000.10", u"拾亿元壹角", u"壹拾亿元零壹角整"},
    {"-0.5", u"负伍角", u"负伍角整"},
    {"-1,001.01", u"负壹仟零壹元壹分", u"负壹仟零壹元零壹分"},
    {"999,999,999,999.99", u"玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分",
        u"玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
    {"-999,999,999,999.99", u"负玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分",
        u"负玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WordsCase.
void PrintTo(const WordsCase &c, std::ostream *os)
{
    *os << c.amount;
}

class AmountInWords : public ::testing::TestWithParam<WordsCase>
{
};

TEST_P(AmountInWords, BothForms)
{
    const WordsCase &c = GetParam();
    QString why;
    const std::optional<Money> m = Money::parse(QString::fromLatin1(c.amount), &why);
    // Stops on refused text, since the lines below dereference m.
    ASSERT_TRUE(m) << c.amount << ": " << why.toStdString();
    EXPECT_EQ(amountInWords(*m, WordsForm::Simplified), QString::fromUtf16(c.simplified)) << c.amount;
    EXPECT_EQ(amountInWords(*m, WordsForm::Standard), QString::fromUtf16(c.standard)) << c.amount;
}

// Case names from the amount: "1,001.01" becomes "1_001_01", "-0.5" "minus_0_5".
std::string caseName(const ::testing::TestParamInfo<WordsCase> &info)
{
    std::string name;
    // GoogleTest needs distinct test names. Comma and point both become an underscore, so two
    // amounts that differ only in these marks would collide.
    for (const char *p = info.param.amount; *p; ++p)
        name += *p == '-' ? std::string("minus_") : std::string(1, (*p >= '0' && *p <= '9') ? *p : '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, AmountInWords, ::testing::ValuesIn(WordsCases), caseName);

struct ScriptCase
{
    const char *amount;
    WordsForm form;
    const char16_t *traditional;
};

TEST(AmountInWordsScript, TraditionalCharacters)
{
    // The first row holds five of the six characters that change, 負貳萬參陸, and the second adds 億.
    const ScriptCase cases[] = {
        {"-23,456.78", WordsForm::Standard, u"負貳萬參仟肆佰伍拾陸元柒角捌分"},
        {"100,000,000.30", WordsForm::Standard, u"壹億元零參角整"},
        {"60,000", WordsForm::Simplified, u"陸萬元整"},
        {"12.3", WordsForm::Simplified, u"拾貳元參角"},
        {"0", WordsForm::Standard, u"零元整"},
    };
    for (const ScriptCase &c : cases) {
        const Money m = *Money::parse(QString::fromLatin1(c.amount));
        EXPECT_EQ(amountInWords(m, c.form, WordsScript::Traditional), QString::fromUtf16(c.traditional)) << c.amount;
    }
    // Every case of the table: the same words but for the six characters, none of them left simplified.
    const QString simplifiedOnly = QStringLiteral("负贰叁陆万亿");
    for (const WordsCase &c : WordsCases) {
        const Money m = *Money::parse(QString::fromLatin1(c.amount));
        for (const WordsForm form : {WordsForm::Simplified, WordsForm::Standard}) {
            const QString simplified = amountInWords(m, form);
            const QString traditional = amountInWords(m, form, WordsScript::Traditional);
            // One counter indexes both strings below, so unequal lengths must end the test first.
            ASSERT_EQ(traditional.size(), simplified.size()) << c.amount;
            for (qsizetype k = 0; k < traditional.size(); ++k) {
                EXPECT_FALSE(simplifiedOnly.contains(traditional[k])) << c.amount;
                // Of 陆万元整 and 陸萬元整 the last two characters must be equal. For the first two this
                // loop shows just that they changed; the rows above fix what they change to.
                if (!simplifiedOnly.contains(simplified[k])) {
                    EXPECT_EQ(traditional[k], simplified[k]) << c.amount;
                }
            }
        }
    }
}

struct ParseCase
{
    const char *text;
    qint64 fen; // -1 with ok false
    bool ok;
};

// Commas are optional, but where they stand they must part groups of three: 1,00 and 12,34,567 are
// refused. Leading zeros and a plus sign are accepted, so 000012 is 12 yuan, or 1200 fen.
const ParseCase ParseCases[] = {
    {"0", 0, true}, {"0.05", 5, true}, {"12.3", 1230, true}, {"+7", 700, true}, {"-1,234,567.89", -123456789, true},
    {"000012", 1200, true}, {"999999999999.99", Money::MaximumFen, true},
    {"-999,999,999,999.99", -Money::MaximumFen, true},
    {"1,000,000,000,000.00", -1, false}, // one yuan past the largest amount
    {"1000000000000", -1, false}, {"99999999999999999999999", -1, false}, // would overflow a 64-bit integer
    {"1.005", -1, false}, // never rounded away
    {"1.", -1, false}, {".5", -1, false}, {"", -1, false}, {"-", -1, false}, {"1e3", -1, false}, {"1 000", -1, false},
    {"1,00", -1, false}, {"12,34,567", -1, false}, {",123", -1, false}, {"0x10", -1, false},
    {"１２", -1, false}, // full-width digits are not taken as digits
};

TEST(Money, ParsesPlainDecimalsOnly)
{
    for (const ParseCase &c : ParseCases) {
        QString why;
        // The table holds full-width digits in UTF-8; read as Latin-1 they would be refused as
        // other characters, and the row would prove nothing.
        const std::optional<Money> m = Money::parse(QString::fromUtf8(c.text), &why);
        EXPECT_EQ(bool(m), c.ok) << c.text;
        // The check above does not stop the test, so m may still be empty here.
        if (c.ok && m) {
            EXPECT_EQ(m->fen(), c.fen) << c.text;
        }
        if (!c.ok) {
            EXPECT_FALSE(why.isEmpty()) << c.text;
        }
    }
}

TEST(Money, LimitsAndText)
{
    EXPECT_TRUE(Money::fromFen(Money::MaximumFen));
    EXPECT_FALSE(Money::fromFen(Money::MaximumFen + 1));
    EXPECT_FALSE(Money::fromFen(-Money::MaximumFen - 1));
    // One fen past the maximum makes plus return an empty optional instead of a wrapped or capped
    // amount.
    EXPECT_FALSE(Money::maximum().plus(*Money::fromFen(1)));
    EXPECT_EQ(Money::fromFen(-5)->toText(), QStringLiteral("-0.05"));
    EXPECT_EQ(Money::fromFen(100000010)->toText(), QStringLiteral("1,000,000.10"));
    EXPECT_EQ(Money::maximum().toText(), QStringLiteral("999,999,999,999.99"));
    // The digits are those of the fen value, with no point or commas: 1,234.50 yuan gives 123450.
    EXPECT_EQ(Money::fromFen(123450)->digits(), QStringLiteral("123450"));
    EXPECT_EQ(Money().digits(), QStringLiteral("0"));
}

} // namespace
