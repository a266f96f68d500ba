/*
 * Checks how a Variant converts between types, writes numbers as text and compares with other
 * values. Most tests build a table of Coercion rows and pass it to checkCoercions(), which calls
 * convertTo() for a row and compares either the result or the error number that errorOf() reports.
 * Where several routes must agree on one answer, a test calls the typed getters such as toInt32()
 * and the functions formatDouble() and formatSingle() directly. Equality of variants includes
 * their type, so expected values are written in their exact width, such as qint16(12) rather than
 * a plain 12. The tests share no changing state and can run in any order.
 */
#include "platformtest.h"

#include "platform/stdfont.h"
#include "platform/variant.h"

#include <cmath>
#include <limits>

using namespace Ordwen;

namespace {

// One coercion: `in` converted to `to` gives `out`, or fails with `error`.
struct Coercion
{
    Variant in;
    VarType to;
    // Not looked at when `error` is set; such rows pass {} here.
    Variant out;
    // Zero means that the conversion must succeed, so rows of successful conversions simply leave
    // it out.
    qint32 error = 0;
};

// Failures are reported with EXPECT, so one wrong row does not hide the rows after it.
void checkCoercions(const std::vector<Coercion> &cases)
{
    for (const Coercion &c : cases) {
        // The expectations below are the same lines for all rows, so the trace is what names the
        // conversion that failed.
        SCOPED_TRACE(::testing::PrintToString(c.in) + " -> " + varTypeName(c.to).toStdString());
        if (c.error) {
            EXPECT_EQ(errorOf([&] { c.in.convertTo(c.to); }), c.error);
        } else {
            // Declared outside the lambda so that the converted value outlives errorOf(). If the
            // conversion throws, `got` stays Empty and the first expectation reports the error
            // number.
            Variant got;
            EXPECT_EQ(errorOf([&] { got = c.in.convertTo(c.to); }), 0);
            // This compares the type as well as the value: an Int32 1 where a Double 1.0 is
            // expected is a failure.
            EXPECT_EQ(got, c.out);
        }
    }
}

// Takes the amount in ten-thousandths, so cy(105000) is 10.5 and cy(-1) is -0.0001. The integer
// goes in as it is, without a double on the way that could round the expected value.
Currency cy(qint64 scaled)
{
    return Currency {scaled};
}

} // namespace

// A tie goes to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and -2.5 gives -2. Values just
// beside a tie, such as 2.5000001, go to the nearest integer, which shows that only exact halves
// are treated as ties.
TEST(VariantTest, IntegersRoundHalfToEven)
{
    struct Case
    {
        double in;
        qint32 out;
    };
    const Case cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {0.4999999, 0},
        {2.5000001, 3},
        {-2.5000001, -3},
        {7.0, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Variant(c.in).toInt16(), c.out);
        EXPECT_EQ(Variant(c.in).toInt32(), c.out);
        EXPECT_EQ(Variant(c.in).toInt64(), c.out);
        // The same number taken through its text must round by the same rule, and only once:
        // "0.4999999" gives 0, not first 0.5 or 1.
        EXPECT_EQ(Variant(formatDouble(c.in)).toInt32(), c.out);
        // Doubling turns halves into whole numbers, so 2.5 passes (5 is whole) and 2.5000001 does
        // not. The latter must be skipped because a float or a Currency with four decimals would
        // hold it as 2.5, which rounds to 2 and not to the expected 3.
        if (c.in * 2 == std::floor(c.in * 2)) { // halves and whole numbers are exact in every type
            EXPECT_EQ(Variant(float(c.in)).toInt32(), c.out);
            EXPECT_EQ(Variant(Currency::fromDouble(c.in)).toInt32(), c.out);
            EXPECT_EQ(Variant(Currency::fromDouble(c.in)).toInt64(), c.out);
        }
    }
}

TEST(VariantTest, IntegerLimitsOverflow)
{
    // Held in 64 bits so that the rows below can compute i32max + 1 and i32min - 1 without
    // overflowing in the test itself.
    const qint64 i32max = std::numeric_limits<qint32>::max();
    const qint64 i32min = std::numeric_limits<qint32>::min();
    // A value out of range must fail whatever it comes from: a double, a wider integer, a Currency
    // or a text. The last rows pass the ends of the other types: 9.3e18 is above the Int64 maximum
    // of about 9.22e18, 1e39 above the largest float of about 3.4e38, and 1e15 above the largest
    // Currency of about 9.22e14.
    checkCoercions({
        {Variant(32767.0), VarType::Int16, Variant(qint16(32767))},
        {Variant(32766.5), VarType::Int16, Variant(qint16(32766))},
        {Variant(32767.5), VarType::Int16, {}, StdError::Overflow},
        {Variant(-32768.5), VarType::Int16, Variant(qint16(-32768))},
        {Variant(-32768.6), VarType::Int16, {}, StdError::Overflow},
        {Variant(qint32(32768)), VarType::Int16, {}, StdError::Overflow},
        {Variant(qint32(-32769)), VarType::Int16, {}, StdError::Overflow},
        {Variant(u"32768"), VarType::Int16, {}, StdError::Overflow},
        {Variant(double(i32max)), VarType::Int32, Variant(qint32(i32max))},
        {Variant(2147483646.5), VarType::Int32, Variant(qint32(2147483646))},
        {Variant(2147483647.5), VarType::Int32, {}, StdError::Overflow},
        {Variant(-2147483648.5), VarType::Int32, Variant(qint32(i32min))},
        {Variant(qint64(i32max + 1)), VarType::Int32, {}, StdError::Overflow},
        {Variant(qint64(i32min - 1)), VarType::Int32, {}, StdError::Overflow},
        {Variant(cy((i32max + 1) * 10000)), VarType::Int32, {}, StdError::Overflow},
        {Variant(u"2147483648"), VarType::Int32, {}, StdError::Overflow},
        {Variant(9.3e18), VarType::Int64, {}, StdError::Overflow},
        {Variant(1e39), VarType::Single, {}, StdError::Overflow},
        {Variant(1e15), VarType::Currency, {}, StdError::Overflow},
        {Variant(std::numeric_limits<qint64>::max()), VarType::Currency, {}, StdError::Overflow},
    });
}

// Blanks around a text are ignored, but a text that is empty or only blanks is a mismatch and not
// zero. True counts as -1 in numbers, also when it comes from the text "TRUE". Towards Bool, a
// nonzero number is true without being rounded first, so 0.25 gives true although it would round
// to 0. The words for not-a-number and infinity are refused, although common C parsers accept
// them.
TEST(VariantTest, TextAndNumbers)
{
    checkCoercions({
        {Variant(u" 12 "), VarType::Int32, Variant(qint32(12))},
        {Variant(u"-2.5"), VarType::Int32, Variant(qint32(-2))},
        {Variant(u"1e3"), VarType::Double, Variant(1000.0)},
        {Variant(u"&H1F"), VarType::Int32, Variant(qint32(31))},
        {Variant(u"0.3937008"), VarType::Single, Variant(0.3937008f)},
        {Variant(u""), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"   "), VarType::Double, {}, StdError::TypeMismatch},
        {Variant(u"abc"), VarType::Int16, {}, StdError::TypeMismatch},
        {Variant(u"12abc"), VarType::Double, {}, StdError::TypeMismatch},
        // A comma groups thousands only where it can: three digits after it, none after the point.
        {Variant(u"1,234,567.5"), VarType::Double, Variant(1234567.5)},
        {Variant(u"1234,567"), VarType::Double, {}, StdError::TypeMismatch},
        {Variant(u"1.2,5"), VarType::Double, {}, StdError::TypeMismatch},
        {Variant(u"1234,567"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"1.2,5"), VarType::Currency, {}, StdError::TypeMismatch},
        {Variant(u"nan"), VarType::Double, {}, StdError::TypeMismatch},
        {Variant(u"inf"), VarType::Single, {}, StdError::TypeMismatch},
        {Variant(u"-infinity"), VarType::Currency, {}, StdError::TypeMismatch},
        {Variant(u"True"), VarType::Bool, Variant(true)},
        {Variant(u" false "), VarType::Bool, Variant(false)},
        {Variant(u"TRUE"), VarType::Int32, Variant(qint32(-1))},
        {Variant(u"0"), VarType::Bool, Variant(false)},
        {Variant(u"-3"), VarType::Bool, Variant(true)},
        {Variant(u"yes"), VarType::Bool, {}, StdError::TypeMismatch},
        {Variant(u""), VarType::Bool, {}, StdError::TypeMismatch},
        {Variant(true), VarType::String, Variant(u"True")},
        {Variant(false), VarType::String, Variant(u"False")},
        {Variant(true), VarType::Int16, Variant(qint16(-1))},
        {Variant(true), VarType::Double, Variant(-1.0)},
        {Variant(0.25), VarType::Bool, Variant(true)},
        {Variant(qint32(0)), VarType::Bool, Variant(false)},
        {Variant(qint32(-5)), VarType::String, Variant(u"-5")},
        {Variant(0.1), VarType::String, Variant(u"0.1")},
        {Variant(1.0 / 3.0), VarType::String, Variant(u"0.333333333333333")},
        {Variant(0.0), VarType::String, Variant(u"0")},
        {Variant(cy(105000)), VarType::String, Variant(u"10.5")},
        {Variant(cy(90000)), VarType::String, Variant(u"9")},
        {Variant(cy(-1)), VarType::String, Variant(u"-0.0001")},
    });
}

// The width that a radix text needs decides its sign. &H8002 fits 16 bits and is read as 32770 -
// 65536 = -32766, even when the target is Int32. &H10000 needs 17 bits, is read in 32 bits and
// stays 65536. &H80000005 becomes 2147483653 - 4294967296 = -2147483643, which then overflows
// Int16. More than 32 bits overflow, but a digit that is not valid is a mismatch even in a text
// that is too long.
TEST(VariantTest, RadixTextsParenthesesAndSmallDoublesFollowThePlatformRules)
{
    // For the small doubles, the number of decimal places is what counts: 1.2e-14 needs fifteen
    // and stays fixed, 1.23e-14 needs sixteen and gets an exponent. That also applies close to 1,
    // where 0.0123456789012345 needs sixteen and is written with E-02. Rounding to fifteen digits
    // comes first, so 9.999999999999999e-5 is written as 0.0001.
    checkCoercions({
        // Hexadecimal and octal texts take the narrowest signed width that holds their bits.
        {Variant(u"&H80000005"), VarType::Int32, Variant(qint32(-2147483643))},
        {Variant(u"&h80000005"), VarType::Double, Variant(-2147483643.0)},
        {Variant(u"&H8002"), VarType::Int16, Variant(qint16(-32766))},
        {Variant(u"&H8002"), VarType::Int32, Variant(qint32(-32766))},
        {Variant(u"&HFFFF"), VarType::Int32, Variant(qint32(-1))},
        {Variant(u"&H7FFF"), VarType::Int16, Variant(qint16(32767))},
        {Variant(u"&H10000"), VarType::Int32, Variant(qint32(65536))},
        {Variant(u"&HFFFFFFFF"), VarType::Int32, Variant(qint32(-1))},
        {Variant(u" &H7fffffff "), VarType::Int32, Variant(qint32(2147483647))},
        {Variant(u"&H100000000"), VarType::Int32, {}, StdError::Overflow},
        {Variant(u"&H1FFFFFFFFFFFFFFFFFFFF"), VarType::Double, {}, StdError::Overflow},
        {Variant(u"&H80000005"), VarType::Int16, {}, StdError::Overflow},
        {Variant(u"&O300"), VarType::Int32, Variant(qint32(192))},
        {Variant(u"&o17"), VarType::Int16, Variant(qint16(15))},
        {Variant(u"&O177777"), VarType::Int32, Variant(qint32(-1))},
        {Variant(u"&O37777777777"), VarType::Int32, Variant(qint32(-1))},
        {Variant(u"&O40000000000"), VarType::Int32, {}, StdError::Overflow},
        {Variant(u"&O8"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"&HG"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"&H"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"&H-1"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"&H 1"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"&X1"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"&H1G0000000000"), VarType::Int32, {}, StdError::TypeMismatch},
        // An amount in parentheses is negative.
        {Variant(u"(5)"), VarType::Int32, Variant(qint32(-5))},
        {Variant(u" ( 2.5 ) "), VarType::Double, Variant(-2.5)},
        {Variant(u"(1e3)"), VarType::Double, Variant(-1000.0)},
        {Variant(u"(5)"), VarType::Currency, Variant(cy(-50000))},
        {Variant(u"(0)"), VarType::Bool, Variant(false)},
        {Variant(u"(-5)"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"((5))"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"()"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"(5"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"5)"), VarType::Int32, {}, StdError::TypeMismatch},
        {Variant(u"(&H10)"), VarType::Int32, {}, StdError::TypeMismatch},
        // Doubles below 1 are written in fixed notation while that needs at most fifteen decimal places,
        // else in E-notation; fifteen significant digits either way.
        {Variant(5.6789e-05), VarType::String, Variant(u"0.000056789")},
        {Variant(-5.6789e-05), VarType::String, Variant(u"-0.000056789")},
        {Variant(0.0001), VarType::String, Variant(u"0.0001")},
        {Variant(1e-5), VarType::String, Variant(u"0.00001")},
        {Variant(1.0 / 3.0 * 1e-6), VarType::String, Variant(u"3.33333333333333E-07")},
        {Variant(9.999999999999999e-5), VarType::String, Variant(u"0.0001")},
        {Variant(5.6789e-11), VarType::String, Variant(u"0.000000000056789")},
        {Variant(-5.6789e-11), VarType::String, Variant(u"-0.000000000056789")},
        {Variant(5.6789e-12), VarType::String, Variant(u"5.6789E-12")},
        {Variant(-5.6789e-12), VarType::String, Variant(u"-5.6789E-12")},
        {Variant(5.6789e-15), VarType::String, Variant(u"5.6789E-15")},
        {Variant(5.6789e-16), VarType::String, Variant(u"5.6789E-16")},
        {Variant(1.2e-14), VarType::String, Variant(u"0.000000000000012")},
        {Variant(1.23e-14), VarType::String, Variant(u"1.23E-14")},
        {Variant(1e-15), VarType::String, Variant(u"0.000000000000001")},
        {Variant(-1e-15), VarType::String, Variant(u"-0.000000000000001")},
        {Variant(1.5e-15), VarType::String, Variant(u"1.5E-15")},
        {Variant(9.99999999999999e-16), VarType::String, Variant(u"9.99999999999999E-16")},
        {Variant(1e-16), VarType::String, Variant(u"1E-16")},
        {Variant(1.5e-16), VarType::String, Variant(u"1.5E-16")},
        {Variant(0.123456789012345), VarType::String, Variant(u"0.123456789012345")},
        {Variant(0.0123456789012345), VarType::String, Variant(u"1.23456789012345E-02")},
        {Variant(-1.0 / 30.0), VarType::String, Variant(u"-3.33333333333333E-02")},
        {Variant(0.0125), VarType::String, Variant(u"0.0125")},
        {Variant(0.9999999999999999), VarType::String, Variant(u"1")},
        {Variant(123.456789012345), VarType::String, Variant(u"123.456789012345")},
        {Variant(-1234567.89012345), VarType::String, Variant(u"-1234567.89012345")},
        {Variant(1e15), VarType::String, Variant(u"1E+15")},
        {Variant(u"0.000056789"), VarType::Double, Variant(5.6789e-05)},
    });
    // What a double writes reads back as the same double.
    for (double d : {5.6789e-05, 1.0 / 7.0 * 1e-9, -3.25e-13, 1e-15, 5.6789e-12, -1.0 / 30.0}) {
        SCOPED_TRACE(d);
        // formatDouble() and toString() must give texts that read back as the same number.
        EXPECT_EQ(Variant(formatDouble(d)).toDouble(), Variant(Variant(d).toString()).toDouble());
        // Fifteen digits do not pin down every double, so values like -1.0 / 30.0 are only
        // expected to come back close. The tolerance is relative to `d` because the values differ
        // by many orders of magnitude.
        EXPECT_NEAR(Variant(formatDouble(d)).toDouble(), d, std::fabs(d) * 1e-14);
    }
}

// Seven digits hide the noise of a float: 1.0f / 2.54f prints as 0.3937008, just as the literal
// does. 12345678 has eight digits and is therefore rounded to 1.234568E+07. A Single goes to
// E-notation earlier than a Double: 1.5e-5f is written as 1.5E-05, whereas the double 1e-5 is
// written as 0.00001.
TEST(VariantTest, SingleTextHasSevenSignificantDigits)
{
    struct Case
    {
        float in;
        const char16_t *text;
    };
    const Case cases[] = {
        {0.3937008f, u"0.3937008"},
        {1.0f / 2.54f, u"0.3937008"},
        {2.5f, u"2.5"},
        {1e10f, u"1E+10"},
        {1.5e-5f, u"1.5E-05"},
        {1234567.0f, u"1234567"},
        {12345678.0f, u"1.234568E+07"},
        {-0.1f, u"-0.1"},
        {0.0f, u"0"},
        {100.0f, u"100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(formatSingle(c.in), QString::fromUtf16(c.text));
        EXPECT_EQ(Variant(c.in).toString(), QString::fromUtf16(c.text));
    }
}

// Null and Empty behave differently: Null refuses to become a concrete type, while Empty turns
// into the zero value of the target.
TEST(VariantTest, NullAndEmpty)
{
    std::vector<Coercion> cases;
    for (VarType t : {VarType::Bool, VarType::Int16, VarType::Int32, VarType::Int64, VarType::Single, VarType::Double,
             VarType::Currency, VarType::String})
        cases.push_back({Variant::null(), t, {}, StdError::InvalidUseOfNull});
    // Converting to VarType::Variant asks for no concrete type, so even Null passes through
    // unchanged.
    cases.push_back({Variant::null(), VarType::Variant, Variant::null()});
    cases.push_back({Variant(), VarType::Int16, Variant(qint16(0))});
    cases.push_back({Variant(), VarType::Int32, Variant(qint32(0))});
    cases.push_back({Variant(), VarType::Double, Variant(0.0)});
    cases.push_back({Variant(), VarType::Currency, Variant(cy(0))});
    // Empty gives the empty text here, but the way back is closed: an empty text is not a number
    // and fails with TypeMismatch.
    cases.push_back({Variant(), VarType::String, Variant(QString())});
    cases.push_back({Variant(), VarType::Bool, Variant(false)});
    checkCoercions(cases);
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_TRUE(Variant::null().isNull());
    EXPECT_FALSE(Variant::null() == Variant());
}

TEST(VariantTest, CurrencyIsExact)
{
    // As scaled integers, these ends stand for 922337203685477.5807 and -922337203685477.5808.
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // Ties are decided in ten-thousandths: 0.00015 is 1.5 units and gives 2, 0.00025 is 2.5 units
    // and also gives 2, and -0.00035 is -3.5 units and gives -4. The long amounts have nineteen
    // digits, more than a double can keep, so a detour through one would show in the last digits.
    checkCoercions({
        {Variant(u"10.5"), VarType::Currency, Variant(cy(105000))},
        {Variant(u"9"), VarType::Currency, Variant(cy(90000))},
        {Variant(u" -0.1 "), VarType::Currency, Variant(cy(-1000))},
        // Half to even at the fourth decimal.
        {Variant(u"0.00005"), VarType::Currency, Variant(cy(0))},
        {Variant(u"0.00015"), VarType::Currency, Variant(cy(2))},
        {Variant(u"0.00025"), VarType::Currency, Variant(cy(2))},
        {Variant(u"-0.00035"), VarType::Currency, Variant(cy(-4))},
        // The ends of the range, which a double cannot hold to the last digit.
        {Variant(u"922337203685477.5807"), VarType::Currency, Variant(cy(max))},
        {Variant(u"-922337203685477.5808"), VarType::Currency, Variant(cy(min))},
        {Variant(u"922337203685477.5808"), VarType::Currency, {}, StdError::Overflow},
        {Variant(u"123456789012345.6789"), VarType::Currency, Variant(cy(1234567890123456789))},
        {Variant(u"1.5e2"), VarType::Currency, Variant(cy(1500000))},
        {Variant(u"ten"), VarType::Currency, {}, StdError::TypeMismatch},
        {Variant(0.1), VarType::Currency, Variant(cy(1000))},
        {Variant(qint64(900000000000000)), VarType::Currency, Variant(cy(9000000000000000000))},
        {Variant(cy(9000000000000000000)), VarType::Int64, Variant(qint64(900000000000000))},
        // 900719925474099.5 rounds up to the even neighbour without passing through a double.
        {Variant(cy(9007199254740995000)), VarType::Int64, Variant(qint64(900719925474100))},
        {Variant(cy(-25000)), VarType::Int64, Variant(qint64(-2))},
        {Variant(cy(max)), VarType::String, Variant(u"922337203685477.5807")},
        {Variant(cy(min)), VarType::String, Variant(u"-922337203685477.5808")},
    });
    // Text round trip of every scale of fraction.
    for (qint64 s : {qint64(1), qint64(10), qint64(120), qint64(1234), qint64(-98765), max, min}) {
        // The scales run from one unit ("0.0001") through 120 ("0.012") to the ends of the range.
        // The minimum matters because it has no positive counterpart in 64 bits.
        SCOPED_TRACE(s);
        EXPECT_EQ(Variant(Variant(cy(s)).toString()).toCurrency(), cy(s));
    }
}

TEST(VariantTest, ObjectsAndArrays)
{
    ComPtr<StdFont> font = StdFont::create();
    // A second font with the same content, to show that equal content does not make two references
    // equal.
    ComPtr<StdFont> other = StdFont::create();
    const Variant obj(font->asDispatch());
    // An object converts only to Object, and Nothing is an object too, one without a reference.
    // Empty does not turn into Nothing, although it does turn into zero for the scalar types.
    // Arrays have no text or number form, and a single value is not wrapped into an array.
    checkCoercions({
        {obj, VarType::Object, obj},
        {obj, VarType::Int32, {}, StdError::TypeMismatch},
        {obj, VarType::String, {}, StdError::TypeMismatch},
        {obj, VarType::Bool, {}, StdError::TypeMismatch},
        {Variant::nothing(), VarType::Object, Variant::nothing()},
        {Variant::nothing(), VarType::String, {}, StdError::TypeMismatch},
        {Variant(u"x"), VarType::Object, {}, StdError::TypeMismatch},
        {Variant(), VarType::Object, {}, StdError::TypeMismatch},
        {Variant(QList<Variant> {Variant(qint32(1))}), VarType::String, {}, StdError::TypeMismatch},
        {Variant(QList<Variant> {Variant(qint32(1))}), VarType::Double, {}, StdError::TypeMismatch},
        {Variant(qint32(1)), VarType::Array, {}, StdError::TypeMismatch},
    });

    EXPECT_TRUE(Variant::nothing().isObject());
    EXPECT_FALSE(Variant::nothing().toObject());

    // References compare by identity, whichever interface they were taken through.
    ComPtr<IFont> asFont = obj.toObject().query<IFont>(IID_IFont);
    // Stops the test here, since the comparison below would otherwise wrap a null pointer.
    ASSERT_TRUE(asFont);
    EXPECT_EQ(Variant(static_cast<IDispatch *>(asFont.get())), obj);
    EXPECT_FALSE(Variant(other->asDispatch()) == obj);
    EXPECT_FALSE(Variant::nothing() == obj);

    // Mixed item types, among them an object and Null, so that the comparison of arrays has to
    // handle different kinds of items.
    const QList<Variant> items {Variant(qint32(1)), Variant(u"a"), obj, Variant::null()};
    const Variant array(items);
    EXPECT_EQ(array.type(), VarType::Array);
    EXPECT_EQ(array.toArray(), items);
    EXPECT_EQ(array, Variant(items));
    EXPECT_FALSE(array == Variant(QList<Variant> {Variant(qint32(1))}));
    EXPECT_EQ(array.convertTo(VarType::Variant), array);
    // Copies share nothing a caller could change: the array's items are values.
    QList<Variant> taken = array.toArray();
    // Changes only the list that was handed out; the variant must still hold 1 as its first item.
    taken[0] = Variant(qint32(99));
    EXPECT_EQ(array.toArray()[0], Variant(qint32(1)));
}

// The same number in two types is not equal until one side is converted: Int32 1 differs from
// Double 1.0, but converting it to Double makes them equal. isNumeric() likewise asks for the type
// and not the content, so the text "1" is not numeric although it converts to a number.
TEST(VariantTest, ValuesCompareWithTheirType)
{
    EXPECT_EQ(Variant(qint32(1)), Variant(qint32(1)));
    EXPECT_FALSE(Variant(qint32(1)) == Variant(qint16(1)));
    EXPECT_FALSE(Variant(qint32(1)) == Variant(1.0));
    EXPECT_EQ(Variant(qint32(1)).convertTo(VarType::Double), Variant(1.0));
    EXPECT_TRUE(Variant(qint16(1)).isNumeric());
    EXPECT_TRUE(Variant(cy(1)).isNumeric());
    EXPECT_FALSE(Variant(u"1").isNumeric());
    EXPECT_FALSE(Variant().isNumeric());
}
