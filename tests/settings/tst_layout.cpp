// The layout value: implicit sharing, equality, and the page that holds it; CopyFrom's step list.

#include "platform/errorinfo.h"
#include "settings/voucherlayout.h"
#include "settings/voucherpage.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Ordwen;

namespace {

// Each table entry makes one change to a fresh copy of a, which must then differ from a, while a
// must still equal b, the copy taken before any change.
TEST(VoucherLayoutValue, CopiesShareUntilOneChanges)
{
    VoucherLayout a;
    a.setCaption(Caption::txtTotal, QStringLiteral("合计"));
    // The count itself serves as the index, as for titles and colours below, so these ranges start
    // at one and this is the last column.
    a.setColWidth(ColumnCount, 12.5f);
    const VoucherLayout b = a;
    EXPECT_TRUE(a == b);

    // An entry must set something a does not already hold, or the inequality check fails. Float
    // comparison treats -0.0f and 0.0f as equal, so for a length that starts at zero the sign
    // alone has to count as a change.
    const struct
    {
        const char *what;
        void (*change)(VoucherLayout &);
    } changes[] = {
        {"caption", [](VoucherLayout &l) { l.setCaption(Caption::txtAdjustPeriod, QStringLiteral("x")); }},
        {"title", [](VoucherLayout &l) { l.setTitle(TitleCount, QStringLiteral("x")); }},
        {"length", [](VoucherLayout &l) { l.setLength(Length::RightMargin, 1.0f); }},
        {"negative zero", [](VoucherLayout &l) { l.setLength(Length::h1, -0.0f); }},
        {"column width", [](VoucherLayout &l) { l.setColWidth(1, 3.0f); }},
        {"colour", [](VoucherLayout &l) { l.setColor(ColorCount, 7); }},
        {"scale", [](VoucherLayout &l) { l.setUserDefinedScale(10.000001); }},
        {"unit", [](VoucherLayout &l) { l.setScaleMode(7); }},
        {"option", [](VoucherLayout &l) { l.setAllowAutoPrintCyAndQty(false); }},
        {"name", [](VoucherLayout &l) { l.setSettingName(QStringLiteral("n")); }},
    };
    for (const auto &c : changes) {
        // Copying inside the loop keeps changes from piling up, so a failure points to the one
        // setter named in what.
        VoucherLayout changed = a;
        c.change(changed);
        EXPECT_FALSE(changed == a) << c.what;
        EXPECT_TRUE(a == b) << c.what << ": the original is not touched";
    }

    // NaN never equals itself under float comparison, so comparing the lengths with plain == alone
    // would make this layout differ from its copy.
    VoucherLayout withNaN;
    withNaN.setLength(Length::TopMargin, std::numeric_limits<float>::quiet_NaN());
    const VoucherLayout sameNaN = withNaN;
    EXPECT_TRUE(withNaN == sameNaN) << "a layout equals its own copy";
}

TEST(VoucherLayoutValue, IsWhatThePageHolds)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    EXPECT_TRUE(page->layout() == VoucherLayout()) << "a new page holds the layout of a new object";
    VoucherLayout l;
    l.setTitle(3, QStringLiteral("币别"));
    l.setLength(Length::TopMargin, 2540.0f);
    // Holding this reference across setLayout keeps the font object alive, so a replacement could
    // not reappear at the same address and pass for it.
    const ComPtr<IDispatch> font = page->font(1);
    page->setLayout(l);
    EXPECT_EQ(page->title(3), QStringLiteral("币别"));
    EXPECT_EQ(page->storedLength(Length::TopMargin), 2540.0f);
    EXPECT_TRUE(page->layout() == l);
    EXPECT_TRUE(sameObject(page->font(1).get(), font.get())) << "fonts stay with the page";
}

// The copy is not rolled back on failure: steps done before the error stay in dst, and later ones
// never run.
TEST(VoucherPageCopy, AFailingGetEndsTheCopyAtItsStep)
{
    const ComPtr<VoucherPage> src = VoucherPage::create();
    src->setCaption(Caption::txtFootNote, QStringLiteral("copied"));
    // Two differs from the 0 expected in dst at the end, so a copied value would show.
    src->setPrintCy(2);
    src->setScaleMode(0);
    src->setUserDefinedScale(0); // every length get divides by zero
    const ComPtr<VoucherPage> dst = VoucherPage::create();
    try {
        dst->copyFrom(src.get());
        ADD_FAILURE() << "the copy should fail";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), StdError::DivisionByZero);
    }
    // Before the lengths: the unit and the captions; after them: nothing.
    EXPECT_EQ(dst->scaleMode(), 0);
    EXPECT_EQ(dst->userDefinedScale(), 0.0);
    EXPECT_EQ(dst->caption(Caption::txtFootNote), QStringLiteral("copied"));
    EXPECT_EQ(dst->printCy(), 0);
}

} // namespace
