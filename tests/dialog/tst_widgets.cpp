// The numeric edit boxes and the common-dialog layer.

#include "platform/errorinfo.h"
#include "platform/widgets/commondialog.h"
#include "platform/widgets/float3d.h"
#include "platform/widgets/inttext3d.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using namespace Ordwen;

// One row of the typing table: the keys to send, the box that receives them, and the text and
// number expected afterwards.
struct TypingCase
{
    const char *typed;
    // True picks a Float3D, false an IntText3D, so the same keys can be tried against both rules.
    bool fraction;
    const char *shown; ///< what the box holds after the keys
    // Compared with numericValue(); a text that is not yet a number, such as "-" or ".", counts as
    // 0.
    double value;
};

class NumericTyping : public ::testing::TestWithParam<TypingCase>
{
};

TEST_P(NumericTyping, KeepsOnlyWhatANumberMayHold)
{
    const TypingCase &c = GetParam();
    std::unique_ptr<NumericBox> box;
    if (c.fraction)
        box = std::make_unique<Float3D>();
    else
        box = std::make_unique<IntText3D>();
    // The keys arrive one at a time, so each is judged against the text already in the box. In
    // "1.2.3" the second point is refused but the 3 after it still gets in, which leaves "1.23".
    QTest::keyClicks(box.get(), QString::fromUtf8(c.typed));
    EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
    EXPECT_DOUBLE_EQ(box->numericValue(), c.value);
}

// A refused key is dropped without ending the input: the integer box turns "12.5" into 125, not
// 12, and "1e5" into 15. A minus sign counts only at the front, so "4-5" becomes 45.
INSTANTIATE_TEST_SUITE_P(Boxes, NumericTyping,
    ::testing::Values(TypingCase {"12.5", true, "12.5", 12.5}, TypingCase {"-3.25", true, "-3.25", -3.25},
        TypingCase {"1.2.3", true, "1.23", 1.23}, TypingCase {"4-5", true, "45", 45},
        TypingCase {"a1b2", true, "12", 12}, TypingCase {"-", true, "-", 0}, TypingCase {".", true, ".", 0},
        TypingCase {"12.5", false, "125", 125}, TypingCase {"-7", false, "-7", -7},
        TypingCase {"1e5", false, "15", 15}));

TEST(NumericBox, EmptiedBoxYieldsZeroAndEveryValueChangeIsSignalled)
{
    Float3D box;
    QSignalSpy changed(&box, &NumericBox::numericValueChanged);
    box.setText(QStringLiteral("2.5"));
    box.setText(QStringLiteral("2.50")); // the same value: no change
    box.clear();
    // Three edits give two signals, 2.5 and then 0. The check is fatal because the lines below
    // index both entries.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_DOUBLE_EQ(changed.at(0).at(0).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(changed.at(1).at(0).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(box.value(), 0.0);
}

TEST(NumericBox, IntegerBoxClampsToItsRange)
{
    IntText3D box;
    // Eleven nines do not fit in 32 bits; the value must stop at the limit instead of wrapping
    // round or falling to 0.
    box.setText(QStringLiteral("99999999999"));
    EXPECT_EQ(box.value(), std::numeric_limits<qint32>::max());
    box.setText(QStringLiteral("-99999999999"));
    EXPECT_EQ(box.value(), std::numeric_limits<qint32>::min());
}

TEST(NumericBox, ARefusedValueKeepsTheFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The boxes are made without a parent; adding them to the layout gives them to the window,
    // which deletes them at the end of the test.
    auto *box = new Float3D;
    auto *next = new Float3D;
    layout->addWidget(box);
    layout->addWidget(next);
    window.show();
    // Focus can be observed only in a window that is shown and active, so the test waits for it
    // before it sets the first focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    box->setFocus();
    QApplication::processEvents();
    int asked = 0;
    // The handler answers through the reference, so it has to run during the emit, as a direct
    // connection does. It refuses the value 0 and counts how often it was asked.
    QObject::connect(box, &NumericBox::validate, [&](bool &cancel) {
        ++asked;
        cancel = box->value() == 0;
    });

    box->setText(QStringLiteral("0"));
    QTest::keyClick(box, Qt::Key_Tab);
    // One Tab asks exactly once, and the refusal leaves the focus where it was.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(box->hasFocus());

    box->setText(QStringLiteral("3"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(next->hasFocus());
}

/// A chooser that answers from the test and remembers what it was asked.
class ScriptedChooser final : public CommonChooser
{
public:
    bool chooseFont(FontChoice &choice, QWidget *) override
    {
        // The request is recorded before the answer is decided, so a cancelled call can be
        // inspected too. On cancel the caller's choice stays as it was.
        askedFont = choice;
        if (!confirm)
            return false;
        choice = answerFont;
        return true;
    }
    bool chooseColor(ColorChoice &choice, QWidget *) override
    {
        askedColor = choice;
        if (!confirm)
            return false;
        // Only the colour is replaced; the flags in the choice stay those of the caller.
        choice.color = answerColor;
        return true;
    }
    // False plays the user pressing Cancel.
    bool confirm = true;
    FontChoice askedFont, answerFont;
    ColorChoice askedColor;
    qint32 answerColor = 0;
};

// The chooser is shared by the whole process, so TearDown has to take it out again before the
// fixture's own chooser is destroyed.
class CommonDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { CommonDialog::setChooser(&chooser); }
    void TearDown() override { CommonDialog::setChooser(nullptr); }
    ScriptedChooser chooser;
    CommonDialog cmd;
};

TEST_F(CommonDialogTest, CancelFailsWithTheCommonDialogErrorOnlyWhenAsked)
{
    chooser.confirm = false;
    cmd.color = 0x123456;
    cmd.cancelError = false;
    EXPECT_NO_THROW(cmd.showColor());
    // A cancelled dialog must not touch the property, even when it ends without an error.
    EXPECT_EQ(cmd.color, 0x123456);

    cmd.cancelError = true;
    // Both members have the same signature, so one loop can check the colour and the font dialog
    // for the same error number and source.
    for (auto show : {&CommonDialog::showColor, &CommonDialog::showFont}) {
        try {
            (cmd.*show)();
            ADD_FAILURE() << "a cancelled chooser must fail";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), 32755);
            EXPECT_EQ(e.record().source, QStringLiteral("CommonDialog"));
        }
    }
}

TEST_F(CommonDialogTest, ChoosersArePresetAndAnswerInTheSameProperties)
{
    cmd.flags = CommonDialog::ScreenFonts | CommonDialog::ScalableOnly;
    cmd.fontName = QStringLiteral("宋体");
    cmd.fontSize = 10.5;
    cmd.fontUnderline = true;
    // The values are name, size and bold first; the bold flag set here is the one checked at the
    // end of the font part.
    chooser.answerFont = {QStringLiteral("黑体"), 12, true, false, false, false, 0};
    cmd.showFont();
    EXPECT_EQ(chooser.askedFont.name, QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(chooser.askedFont.size, 10.5);
    EXPECT_TRUE(chooser.askedFont.underline);
    // Both font flags arrive combined in one number.
    EXPECT_EQ(chooser.askedFont.flags, 0x20001);
    EXPECT_EQ(cmd.fontName, QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(cmd.fontSize, 12);
    EXPECT_TRUE(cmd.fontBold);

    // The same flags property serves both dialogs, so it is set anew before the colour is asked
    // for; these two flags add up to 3.
    cmd.flags = CommonDialog::RgbInit | CommonDialog::FullOpen;
    cmd.color = 0x0000ff;
    chooser.answerColor = 0x00ff00;
    cmd.showColor();
    EXPECT_EQ(chooser.askedColor.color, 0x0000ff);
    EXPECT_EQ(chooser.askedColor.flags, 3);
    EXPECT_EQ(cmd.color, 0x00ff00);
}

TEST(CommonDialogColours, LowByteIsRed)
{
    EXPECT_EQ(CommonDialog::toQColor(0x0000ff), QColor(255, 0, 0));
    EXPECT_EQ(CommonDialog::toQColor(0xff0000), QColor(0, 0, 255));
    // Red 1 goes in the lowest byte, green 2 in the next and blue 3 in the third: 1 + 2 * 0x100 +
    // 3 * 0x10000 = 0x030201.
    EXPECT_EQ(CommonDialog::fromQColor(QColor(1, 2, 3)), 0x030201);
}

} // namespace
