// Lengths in every unit, the page measures, SetPrintSetting and the measuring surface.

#include "dialog/frmvchpgsetup.h"
#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "platform/stdfont.h"
#include "settings/measuringsurface.h"
#include "settings/sessionuser.h"
#include "settings/voucherpage.h"

#include <QFontMetricsF>

#include "platform/platformtest.h"

#include <gtest/gtest.h>

using namespace Ordwen;

namespace {

// Expected pixel values are taken from the running screen, so the tests do not depend on a fixed
// resolution.
double dpiX()
{
    return frmVchPgSetup::pixelsPerInchX();
}

// One write in a given unit with the HIMETRIC value it must store. The expectation is a double so
// that a case can spell out its formula; the test rounds it to single just before comparing.
struct UnitCase
{
    const char *what;
    qint32 mode;
    float written;
    double expectedStored; // HIMETRIC, compared after rounding to single
};

class UnitConversion : public ::testing::TestWithParam<UnitCase>
{
};

// The stored value must match to the last bit, while the read back may differ by one part in a
// million, because it converts from a value already rounded to single. The column width repeats
// the check through the indexed setter.
TEST_P(UnitConversion, StoresHimetricAndReadsBack)
{
    const UnitCase c = GetParam();
    const ComPtr<VoucherPage> p = VoucherPage::create();
    p->setScaleMode(c.mode);
    p->setLength(Length::TopMargin, c.written);
    EXPECT_EQ(p->storedLength(Length::TopMargin), float(c.expectedStored)) << c.what;
    EXPECT_NEAR(p->length(Length::TopMargin), c.written, std::fabs(c.written) * 1e-6) << c.what;
    // Heights use the horizontal conversion too.
    p->setColWidth(3, c.written);
    EXPECT_EQ(p->storedColWidth(3), float(c.expectedStored)) << c.what;
}

// HIMETRIC counts hundredths of a millimetre, so an inch is 2540 and equals 1440 twips or 72
// points. A character is 120 twips wide here, about 211.67 HIMETRIC. The user case relies on the
// default scale of 10: 5 * 10 stores 50. Pixels are left to a test of their own, as their expected
// value depends on the screen.
INSTANTIATE_TEST_SUITE_P(Modes, UnitConversion,
    ::testing::Values(UnitCase {"himetric", 8, 123.456f, double(123.456f)}, UnitCase {"centimetres", 7, 1.0f, 1000.0},
        UnitCase {"twips", 1, 1440.0f, 2540.0}, UnitCase {"inches", 5, 2.0f, 5080.0},
        UnitCase {"millimetres", 6, 2.5f, 250.0}, UnitCase {"points", 2, 72.0f, 2540.0},
        UnitCase {"characters", 4, 1.0f, 120.0 * 2540.0 / 1440.0},
        UnitCase {"user tenths of a millimetre", 0, 5.0f, 50.0}));

// As many pixels as the resolution has per inch make one inch, hence 2540 in both directions. The
// comparison allows a few units in the last place because the resolution itself is rounded to
// float.
TEST(Units, PixelsFollowTheScreenResolution)
{
    const ComPtr<VoucherPage> p = VoucherPage::create();
    p->setScaleMode(ScaleModes::Pixels);
    p->setLength(Length::LeftMargin, float(dpiX()));
    EXPECT_FLOAT_EQ(p->storedLength(Length::LeftMargin), 2540.0f);
    p->setStoredLength(Length::SizeEntryHeight, 2540.0f);
    EXPECT_FLOAT_EQ(p->length(Length::SizeEntryHeight), float(dpiX())) << "heights use the horizontal resolution";
}

// Storage stays in HIMETRIC, so a new mode or user scale reinterprets old values without rewriting
// them: 1 cm is stored as 1000 and reads as 1000 / 2540 inches.
TEST(Units, SwitchingTheModeChangesOnlyHowLengthsRead)
{
    const ComPtr<VoucherPage> p = VoucherPage::create();
    p->setScaleMode(ScaleModes::Centimeters);
    p->setLength(Length::TopMargin, 1.0f);
    p->setScaleMode(ScaleModes::Inches);
    EXPECT_EQ(p->length(Length::TopMargin), float(1000.0 / 2540.0));
    EXPECT_EQ(p->storedLength(Length::TopMargin), 1000.0f);

    p->setScaleMode(ScaleModes::User);
    p->setLength(Length::BottomMargin, 5.0f);
    EXPECT_EQ(p->length(Length::BottomMargin), 5.0f);
    // 5 was stored as 50 under the default scale of 10, so doubling the scale halves the reading:
    // 50 / 20 is 2.5.
    p->setUserDefinedScale(20);
    EXPECT_EQ(p->length(Length::BottomMargin), 2.5f);
}

TEST(Units, FailingConversionsLeaveTheStoredLength)
{
    const ComPtr<VoucherPage> p = VoucherPage::create();
    p->setStoredLength(Length::RightMargin, 77.0f);
    // Setting a mode outside 0 to 8 is accepted without an error; the failure comes with the first
    // conversion, for reads and writes alike.
    for (qint32 mode : {9, -1, 100}) {
        p->setScaleMode(mode);
        EXPECT_EQ(errorOf([&] { p->length(Length::RightMargin); }), StdError::InvalidCall) << mode;
        EXPECT_EQ(errorOf([&] { p->setLength(Length::RightMargin, 1.0f); }), StdError::InvalidCall) << mode;
        EXPECT_EQ(p->storedLength(Length::RightMargin), 77.0f);
    }
    p->setScaleMode(ScaleModes::User);
    // A read divides by the scale and fails on 0, and noteWidth fails too because its sum goes
    // through the same conversion. A write multiplies, so 3 * 0 succeeds and replaces the 77.
    p->setUserDefinedScale(0);
    EXPECT_EQ(errorOf([&] { p->length(Length::RightMargin); }), StdError::DivisionByZero);
    EXPECT_EQ(errorOf([&] { p->noteWidth(); }), StdError::DivisionByZero);
    EXPECT_EQ(errorOf([&] { p->setLength(Length::RightMargin, 3.0f); }), 0);
    EXPECT_EQ(p->storedLength(Length::RightMargin), 0.0f) << "a put with scale 0 stores 0";
}

TEST(PageMeasures, NoteWidthCountsDetailColumnsOnlyWithDetails)
{
    const ComPtr<VoucherPage> p = VoucherPage::create();
    const float widths[7] = {1000.1f, 2000.2f, 300.3f, 400.4f, 500.5f, 6000.6f, 7000.7f};
    for (qint32 i = 1; i <= 7; ++i)
        p->setStoredColWidth(i, widths[i - 1]);
    // Summed in single precision and in column order, as noteWidth does it; with a double or
    // another order the last bit could differ and the exact comparison fail. The indexes 0, 1, 5
    // and 6 are columns 1, 2, 6 and 7.
    float without = 0;
    for (int i : {0, 1, 5, 6})
        without += widths[i];
    float all = 0;
    for (float w : widths)
        all += w;
    // Columns 3 to 5 count just for a DetailMode above 0. The case -1 separates that rule from a
    // plain test for non-zero.
    const struct
    {
        qint32 mode;
        float expected;
    } cases[] = {{0, without}, {1, all}, {2, all}, {3, all}, {-1, without}};
    for (const auto &c : cases) {
        p->setDetailMode(c.mode);
        EXPECT_EQ(p->noteWidth(), c.expected) << c.mode;
    }
    // The widths are added in HIMETRIC first and the sum is converted once, here by dividing by
    // 1000.
    p->setScaleMode(ScaleModes::Centimeters);
    p->setDetailMode(0);
    EXPECT_EQ(p->noteWidth(), float(double(without) / 1000.0));
}

TEST(PageMeasures, NoteHeightAddsInDoublePrecision)
{
    const ComPtr<VoucherPage> p = VoucherPage::create();
    p->setStoredLength(Length::h1, 500.3f);
    p->setStoredLength(Length::h2, 400.7f);
    p->setStoredLength(Length::SizeHeaderHeight, 600.1f);
    p->setStoredLength(Length::SizeTotalHeight, 700.9f);
    p->setStoredLength(Length::SizeEntryHeight, 555.5f);
    p->setStoredLength(Length::TopMargin, 99999.0f); // margins never count
    for (qint32 lines : {0, 1, 12}) {
        p->setLinesPerNote(lines);
        // Each float is widened before the addition and the total is rounded to single once at the
        // end. h2 counts three times, the entry height once per line, and with 0 lines it drops
        // out.
        const double expected
            = double(500.3f) + 3.0 * double(400.7f) + double(600.1f) + double(700.9f) + double(555.5f) * lines;
        EXPECT_EQ(p->noteHeight(), float(expected)) << lines;
    }
}

// The two print options, the DetailMode set before the call, and the DetailMode expected after it.
struct PrintCase
{
    qint32 printCy;
    qint32 printQty;
    qint32 before;
    qint32 expected;
};

class PrintSetting : public ::testing::TestWithParam<PrintCase>
{
};

// The call derives DetailMode from the print options and h1 and h2 from the fonts, and must leave
// the caller's scale mode as it was.
TEST_P(PrintSetting, DerivesDetailModeAndLineHeights)
{
    const PrintCase c = GetParam();
    const ComPtr<VoucherPage> p = VoucherPage::create();
    p->setScaleMode(ScaleModes::Centimeters);
    p->setPrintCy(c.printCy);
    p->setPrintQty(c.printQty);
    p->setDetailMode(c.before);
    // Currency counts ten-thousandths, so 180000 is size 18. The font is changed in place and
    // before setPrintSetting, which measures it. It has to be clearly larger than the text font,
    // or h1 with its smaller factor 1.1 might not exceed h2 with 1.5.
    AutoObject(p->filledSlotFont(FontSlot::TitleFont)).put(QStringLiteral("Size"), Variant(Currency {180000}));
    p->setPrintSetting();
    EXPECT_EQ(p->detailMode(), c.expected);
    EXPECT_EQ(p->scaleMode(), ScaleModes::Centimeters);

    // h1 and h2 are 1.1 and 1.5 line heights of the title and text fonts.
    auto lineTwips = [](FontSlot s, VoucherPage &page) {
        // Line height in twips from the vertical resolution: 24 pixels at 96 per inch give 24 *
        // 1440 / 96 = 360.
        const QFontMetricsF fm(qFontOf(page.filledSlotFont(s).get()));
        return float(fm.height() * 1440.0 / frmVchPgSetup::pixelsPerInchY());
    };
    // The rounding to single after the factor and again after the change to HIMETRIC is part of
    // the expected result, since the checks below compare exactly. From 360 twips, h1 is 396 and
    // is stored as 396 * 2540 / 1440 = 698.5.
    const float h1 = float(double(lineTwips(FontSlot::TitleFont, *p)) * 1.1);
    const float h2 = float(double(lineTwips(FontSlot::TextFont, *p)) * 1.5);
    EXPECT_EQ(p->storedLength(Length::h1), float(double(h1) * 2540.0 / 1440.0));
    EXPECT_EQ(p->storedLength(Length::h2), float(double(h2) * 2540.0 / 1440.0));
    EXPECT_GT(p->storedLength(Length::h1), p->storedLength(Length::h2)) << "the title font is larger";
}

// PrintCy 0, 1 and 2 set DetailMode to 1, 0 and 1, while 5 keeps the earlier value. PrintQty 0 or
// 2 then adds 2; 1 and -3 add nothing. So {2, 0, 0, 3} goes to 1 and then 3, and {5, 0, 1, 3}
// starts from the old 1 and also ends at 3.
INSTANTIATE_TEST_SUITE_P(Options, PrintSetting,
    ::testing::Values(PrintCase {1, 1, 7, 0}, PrintCase {2, 0, 0, 3}, PrintCase {0, 1, 0, 1}, PrintCase {1, 2, 0, 2},
        PrintCase {0, 0, 0, 3}, PrintCase {5, 1, 7, 7}, PrintCase {5, 0, 1, 3}, PrintCase {1, -3, 4, 0}));

/// Stands in for the host's client base, reporting a fixed user.
class FakeClientBase final : public AutomationObject<FakeClientBase>
{
public:
    static const DispatchTable<FakeClientBase> &dispatchTable()
    {
        using F = FakeClientBase;
        // The table is built once, on first use. SystemData hands back the object itself, so
        // CurrentUserID can be read from its result without a second fake class.
        static const DispatchTable<F> table(QStringLiteral("FakeClientBase"), QUuid::createUuid(),
            {
                {{QStringLiteral("SystemData"), 1, MemberKind::ReadOnly, VarType::Object},
                    [](F &f, QList<Variant> &) { return Variant(f.asDispatch()); }},
                {{QStringLiteral("CurrentUserID"), 2, MemberKind::ReadOnly, VarType::Int32},
                    [](F &, QList<Variant> &) { return Variant(qint32(4711)); }},
            });
        return table;
    }
};

TEST(MeasuringSurface, LoadsOnFirstConversionAndUnloadsWithAnyPage)
{
    // The class has to be registered before the first conversion that needs the surface, because
    // loading the surface is what reads the user id.
    ClassRegistry::registerClass(QStringLiteral("TavBase.ClientBase"), QUuid::createUuid(),
        [] { return makeObject<FakeClientBase>()->asDispatch(); });
    // Starting from 0 makes the later change to 4711 proof that the form was loaded.
    setSessionUserID(0);
    {
        const ComPtr<VoucherPage> keep = VoucherPage::create();
        {
            // Destroying this page unloads the surface although keep is still alive, which also
            // clears one left loaded by an earlier test.
            const ComPtr<VoucherPage> other = VoucherPage::create();
        } // destroyed: unloads
        EXPECT_FALSE(measuringSurfaceLoaded());
        keep->setScaleMode(ScaleModes::Himetric);
        keep->setLength(Length::TopMargin, 5.0f);
        keep->setScaleMode(ScaleModes::User);
        keep->length(Length::TopMargin);
        EXPECT_FALSE(measuringSurfaceLoaded()) << "modes 0 and 8 need no surface";
        EXPECT_EQ(SessionUserID(), 0);
        keep->setScaleMode(ScaleModes::Inches);
        keep->length(Length::TopMargin);
        EXPECT_TRUE(measuringSurfaceLoaded());
        EXPECT_EQ(SessionUserID(), 4711) << "loading the form reads the current user";
        {
            const ComPtr<VoucherPage> other = VoucherPage::create();
        }
        EXPECT_FALSE(measuringSurfaceLoaded());
        // After the unload the next conversion that needs the surface loads it again, so a
        // surviving page goes on working.
        keep->length(Length::TopMargin);
        EXPECT_TRUE(measuringSurfaceLoaded());
    }
    EXPECT_FALSE(measuringSurfaceLoaded());
    // The registry and the session user are shared by the whole process, so both are put back for
    // the tests that follow.
    ClassRegistry::unregisterClass(QStringLiteral("TavBase.ClientBase"));
    setSessionUserID(0);
}

} // namespace
