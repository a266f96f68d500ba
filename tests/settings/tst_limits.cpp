// Lengths and page measures at the edges of the number range: values that are not finite, sums that
// round differently in single and double precision, and integer overflow in SetPrintSetting.

#include "platform/errorinfo.h"
#include "settings/voucherpage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Ordwen;

namespace {

// Both values go into written lengths and user scales below; NaN compares unequal to itself, so
// the tests check the error number and the kept finite length, not the value that was refused.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs fn and reduces its outcome to a number: the number of the AutomationError it throws, or 0
// when it returns normally. Another exception type is not caught here and fails the test.
qint32 errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const AutomationError &e) {
        return e.number();
    }
    return 0;
}

// One write that must be refused. userScale takes part in the conversion only for mode 0; the
// cases in other modes pass 10, the value a new page already has.
struct PutCase
{
    const char *label;
    qint32 mode;
    double userScale;
    float written;
};

// GoogleTest finds this overload through the argument's namespace and prints the label instead of
// the raw bytes of the struct.
void PrintTo(const PutCase &c, std::ostream *os)
{
    *os << c.label;
}

class NonFiniteLength : public ::testing::TestWithParam<PutCase>
{
};

TEST_P(NonFiniteLength, PutFailsWithOverflowAndKeepsTheLength)
{
    const PutCase &c = GetParam();
    const ComPtr<VoucherPage> p = VoucherPage::create();
    // The two lengths are seeded through the raw setters with finite values, so a put that stored
    // something before failing would show in the last two checks.
    p->setStoredLength(Length::TopMargin, 250.0f);
    p->setStoredColWidth(2, 125.0f);
    p->setScaleMode(c.mode);
    p->setUserDefinedScale(c.userScale);

    EXPECT_EQ(errorOf([&] { p->setLength(Length::TopMargin, c.written); }), StdError::Overflow);
    EXPECT_EQ(errorOf([&] { p->setColWidth(2, c.written); }), StdError::Overflow);
    EXPECT_EQ(p->storedLength(Length::TopMargin), 250.0f);
    EXPECT_EQ(p->storedColWidth(2), 125.0f);
}

// The last three cases write a finite number, so the check has to cover the converted result as
// well as the input: 1e30 * 1e300 is 1e330, beyond the largest double of about 1.8e308. GoogleTest
// takes the labels as test names, so they must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Values, NonFiniteLength,
    ::testing::Values(PutCase {"HimetricNaN", 8, 10, kNaN}, PutCase {"HimetricPlusInfinity", 8, 10, kInf},
        PutCase {"HimetricMinusInfinity", 8, 10, -kInf}, PutCase {"UserNaN", 0, 10, kNaN},
        PutCase {"UserInfinity", 0, 10, kInf}, PutCase {"CentimetresNaN", 7, 10, kNaN},
        PutCase {"CentimetresMinusInfinity", 7, 10, -kInf},
        PutCase {"UserScaleInfinite", 0, std::numeric_limits<double>::infinity(), 1.0f},
        PutCase {"UserScaleNaN", 0, std::numeric_limits<double>::quiet_NaN(), 1.0f},
        PutCase {"UserProductBeyondDouble", 0, 1e300, 1e30f}),
    [](const auto &tp) { return std::string(tp.param.label); });

// In mode 0 a read divides the stored length by the user scale. 1e30 / 1e-300 is already infinite
// as a double, while 1e30 / 1e-10 is 1e40, which a double holds but a float, ending near 3.4e38,
// does not. The failing read leaves the stored length alone.
TEST(NonFiniteLength, AReadWhoseConversionIsNotFiniteFailsWithOverflow)
{
    const struct
    {
        const char *label;
        double userScale;
        float stored;
    } cases[] = {
        {"quotient beyond double", 1e-300, 1e30f},
        {"scale NaN", std::numeric_limits<double>::quiet_NaN(), 5.0f},
        {"quotient beyond single", 1e-10, 1e30f},
    };
    for (const auto &c : cases) {
        const ComPtr<VoucherPage> p = VoucherPage::create();
        p->setStoredLength(Length::LeftMargin, c.stored);
        p->setScaleMode(0);
        p->setUserDefinedScale(c.userScale);
        EXPECT_EQ(errorOf([&] { p->length(Length::LeftMargin); }), StdError::Overflow) << c.label;
        EXPECT_EQ(p->storedLength(Length::LeftMargin), c.stored) << c.label;
    }
}

// Near 2^24 a float no longer holds every integer, so the order and precision of the additions show.
TEST(PageMeasures, WidthAddsInSingleAndHeightInDoublePrecision)
{
    const float big = 16777216.0f; // 2^24
    const ComPtr<VoucherPage> p = VoucherPage::create();
    // A new page has DetailMode 0, so just columns 1, 2, 6 and 7 take part in the width.
    p->setStoredColWidth(1, big);
    p->setStoredColWidth(2, 1.0f);
    p->setStoredColWidth(6, 1.0f);
    p->setStoredColWidth(7, 0.0f);
    // Each single-precision addition of 1 to 2^24 rounds back to 2^24; a double sum would give 2^24 + 2.
    EXPECT_EQ(p->noteWidth(), big);

    p->setStoredLength(Length::h1, big);
    p->setStoredLength(Length::SizeHeaderHeight, 1.0f);
    p->setStoredLength(Length::SizeTotalHeight, 1.0f);
    // In double precision the total is 2^24 + 2 exactly; a running float sum would stay at 2^24.
    EXPECT_EQ(p->noteHeight(), big + 2.0f);

    // h2 counts three times and the entry height once per line, so the total grows by 3 * 1 + 3 *
    // 1 to 2^24 + 8, an even number that a float still holds exactly.
    p->setLinesPerNote(3);
    p->setStoredLength(Length::SizeEntryHeight, 1.0f);
    p->setStoredLength(Length::h2, 1.0f);
    EXPECT_EQ(p->noteHeight(), big + 8.0f);
}

TEST(PageMeasures, SumsBeyondTheFloatRangeFailWithOverflow)
{
    // Three quarters of the float maximum fits by itself, but two of them make 1.5 times the
    // maximum. The height sum fits in a double and overflows when it becomes a float.
    const float huge = std::numeric_limits<float>::max() * 0.75f;
    const ComPtr<VoucherPage> p = VoucherPage::create();
    p->setStoredColWidth(1, huge);
    p->setStoredColWidth(7, huge);
    EXPECT_EQ(errorOf([&] { p->noteWidth(); }), StdError::Overflow);
    p->setStoredLength(Length::h1, huge);
    p->setStoredLength(Length::SizeTotalHeight, huge);
    EXPECT_EQ(errorOf([&] { p->noteHeight(); }), StdError::Overflow);
}

TEST(PrintSetting, AddingTheQuantityColumnsToTheLargestDetailModeOverflows)
{
    const ComPtr<VoucherPage> p = VoucherPage::create();
    p->setScaleMode(7);
    p->setPrintCy(3); // leaves DetailMode as it is
    // With PrintQty 0 the call adds 2 to DetailMode, and 2^31 - 1 has no room for it. The checks
    // after the failure show that DetailMode and the scale mode keep their values.
    p->setPrintQty(0);
    p->setDetailMode(std::numeric_limits<qint32>::max());
    EXPECT_EQ(errorOf([&] { p->setPrintSetting(); }), StdError::Overflow);
    EXPECT_EQ(p->detailMode(), std::numeric_limits<qint32>::max());
    EXPECT_EQ(p->scaleMode(), 7);

    // The largest start value that still works: adding 2 lands exactly on the maximum.
    p->setDetailMode(std::numeric_limits<qint32>::max() - 2);
    EXPECT_EQ(errorOf([&] { p->setPrintSetting(); }), 0);
    EXPECT_EQ(p->detailMode(), std::numeric_limits<qint32>::max());
}

} // namespace
