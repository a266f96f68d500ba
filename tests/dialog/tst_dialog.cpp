// The page-setup dialog, opened through ShowSetupWindow on a real store and driven as a user would.

#include "dialog/dialogfixture.h"

#include "dialog/dialogtexts.h"
#include "dialog/fieldbindings.h"
#include "dialog/mnemonics.h"
#include "platform/stdfont.h"
#include "settings/sessionuser.h"

#include <QAccessible>
#include <QGroupBox>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>

namespace Ordwen::DialogTest {
namespace {

// Besides being stored directly, this is the name under which the SaveAs cases expect an empty
// answer to be stored.
const QString kDefaultScheme = QStringLiteral("缺省设置");

/// Every member the dialog edits, as one comparable text, so a test can tell which one changed.
QStringList fingerprint(const VoucherPage &p)
{
    // Each entry reads name=value and the order is the same for every page, so two fingerprints
    // can be compared by position. Fonts, colours, the scale mode and the setting name are not in
    // it, so tests check those separately.
    QStringList out;
    for (int c = 0; c < CaptionCount; ++c)
        out << captionName(Caption(c)) + QLatin1Char('=') + p.caption(Caption(c));
    for (int i = 1; i <= 10; ++i)
        out << QStringLiteral("txtTitle(%1)=").arg(i) + p.title(i);
    // The stored value is used and not the one converted to the current unit, so a change of unit
    // leaves the fingerprint alone. Nine significant digits are enough to tell any two different
    // floats apart.
    for (int l = 0; l < LengthCount; ++l)
        out << lengthName(Length(l)) + QLatin1Char('=') + QString::number(p.storedLength(Length(l)), 'g', 9);
    for (int i = 1; i <= 7; ++i)
        out << QStringLiteral("ColWidth(%1)=").arg(i) + QString::number(p.storedColWidth(i), 'g', 9);
    out << QStringLiteral("LinesPerNote=%1").arg(p.linesPerNote()) << QStringLiteral("PrintCy=%1").arg(p.printCy())
        << QStringLiteral("PrintQty=%1").arg(p.printQty()) << QStringLiteral("ViewRmb=%1").arg(p.viewRmb());
    return out;
}

QStringList changed(const QStringList &before, const QStringList &after)
{
    // Both lists must come from fingerprint, since entries are paired by position. The part before
    // the first equals sign is the name, so txtTitle(7)=x is reported as txtTitle(7).
    QStringList names;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            names << after[i].section(QLatin1Char('='), 0, 0);
    return names;
}

/// A page with a distinct value in every member the dialog shows.
ComPtr<VoucherPage> filledPage()
{
    const ComPtr<VoucherPage> p = VoucherPage::create();
    for (int c = 0; c < CaptionCount; ++c)
        p->setCaption(Caption(c), QStringLiteral("c%1").arg(c));
    for (int i = 1; i <= 10; ++i)
        p->setTitle(i, QStringLiteral("t%1").arg(i));
    // The lengths run 1000, 1037.25, 1074.5 and so on. These steps are exact in a float, so the
    // values set are the values read back.
    for (int l = 0; l < LengthCount; ++l)
        p->setStoredLength(Length(l), 1000.0f + float(l) * 37.25f);
    for (int i = 1; i <= 7; ++i)
        p->setStoredColWidth(i, 2000.0f + float(i) * 111.5f);
    // The three options below are 1, 1 and 2. A test that wants to see a click change one of them
    // must pick another index.
    p->setLinesPerNote(5);
    p->setPrintCy(1);
    p->setPrintQty(1);
    p->setViewRmb(2);
    return p;
}

using Dialog = DialogFixture;

TEST_F(Dialog, EveryCallStartsFresh)
{
    // With a scheme in the store the list is not empty, so the index of -1 expected below means
    // that nothing was selected, not that there was nothing to select.
    storeScheme(QStringLiteral("A"));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    for (int round = 0; round < 2; ++round) {
        run(*page, [&](frmVchPgSetup &d) {
            auto *tabs = find<QTabWidget>(d, QStringLiteral("Tab1"));
            EXPECT_EQ(tabs->currentIndex(), 0);
            EXPECT_TRUE(tabs->isVisible());
            EXPECT_TRUE(button(d, QStringLiteral("OptUnit(2)"))->isChecked());
            EXPECT_FALSE(button(d, QStringLiteral("btnDelete"))->isEnabled());
            EXPECT_EQ(list(d)->currentIndex(), -1);
            ASSERT_NE(d.workingPage(), nullptr);
            // The dialog edits a copy. Many tests here rely on comparing this working page with
            // the caller's page.
            EXPECT_NE(d.workingPage(), page.get());
            // Changes of the first round must not show in the second.
            tabs->setCurrentIndex(3);
            button(d, QStringLiteral("OptUnit(0)"))->click();
        });
    }
}

TEST_F(Dialog, AFixedCentredWindowWhoseLaterActivationsChangeNothing)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    page->setCaption(Caption::txtCaption, QStringLiteral("before"));
    run(*page, [&](frmVchPgSetup &d) {
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
        const QRect screen = d.screen()->availableGeometry();
        // Two pixels of tolerance allow for the rounding of centres when a width or height is odd
        // or even.
        EXPECT_LE(qAbs(d.frameGeometry().center().x() - screen.center().x()), 2);
        EXPECT_LE(qAbs(d.frameGeometry().center().y() - screen.center().y()), 2);

        type(box(d, QStringLiteral("txtCaption")), QStringLiteral("edited"));
        find<QTabWidget>(d, QStringLiteral("Tab1"))->setCurrentIndex(2);
        // sendEvent delivers the event at once, so its effect can be checked on the next line. An
        // activation that filled the dialog again would wipe the edit and return to the first tab.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&d, &activate);
        EXPECT_EQ(box(d, QStringLiteral("txtCaption"))->text(), QStringLiteral("edited"));
        EXPECT_EQ(d.workingPage()->caption(Caption::txtCaption), QStringLiteral("edited"));
        EXPECT_EQ(find<QTabWidget>(d, QStringLiteral("Tab1"))->currentIndex(), 2);
    });
}

// Where the page does not allow the automatic choice (2), a 2 becomes 0 in the page; other values stay.
TEST_F(Dialog, WithoutAutomaticChoicesATwoBecomesZero)
{
    struct Case
    {
        bool allowAuto;
        qint32 printCy;
        qint32 printQty;
        qint32 shownCy;
        qint32 shownQty;
    };
    // Each row gives the two values set and the two expected. In {false, 1, 2, 1, 0} the first
    // option keeps its 1 while the second falls from 2 to 0. With the automatic choice allowed,
    // both stay 2.
    const Case cases[]
        = {{false, 2, 2, 0, 0}, {false, 1, 2, 1, 0}, {false, 2, 1, 0, 1}, {false, 0, 1, 0, 1}, {true, 2, 2, 2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.allowAuto << " " << c.printCy << " " << c.printQty);
        const ComPtr<VoucherPage> page = filledPage();
        page->setAllowAutoPrintCyAndQty(c.allowAuto);
        page->setPrintCy(c.printCy);
        page->setPrintQty(c.printQty);
        run(*page, [&](frmVchPgSetup &d) {
            EXPECT_TRUE(button(d, QStringLiteral("OptCyMode(%1)").arg(c.shownCy))->isChecked());
            EXPECT_TRUE(button(d, QStringLiteral("OptQty(%1)").arg(c.shownQty))->isChecked());
            button(d, QStringLiteral("btnCancel"))->click();
        });
        // The dialog was cancelled, yet the caller's page holds the adjusted values: this change
        // is made on the page itself, not just on the working copy.
        EXPECT_EQ(page->printCy(), c.shownCy);
        EXPECT_EQ(page->printQty(), c.shownQty);
    }
}

TEST_F(Dialog, CancelKeepsTheCallersValuesButItsUnitAndClampedOptions)
{
    const ComPtr<VoucherPage> page = filledPage();
    page->setAllowAutoPrintCyAndQty(false);
    page->setPrintCy(2);
    // Neither 7 nor, below, -1 has an option button. Both are expected to turn into 0, like the 2
    // that is not allowed here.
    page->setPrintQty(7);
    page->setViewRmb(-1);
    page->setScaleMode(ScaleModes::Himetric);
    // Taken after the odd values are set, so it holds PrintCy=2, PrintQty=7 and ViewRmb=-1 and can
    // be turned into the expected result further down.
    QStringList before = fingerprint(*page);

    const bool result = run(*page, [&](frmVchPgSetup &d) {
        EXPECT_TRUE(button(d, QStringLiteral("OptCyMode(0)"))->isChecked());
        EXPECT_FALSE(button(d, QStringLiteral("OptCyMode(2)"))->isEnabled());
        EXPECT_FALSE(button(d, QStringLiteral("OptQty(2)"))->isEnabled());
        EXPECT_TRUE(button(d, QStringLiteral("OptRmb(0)"))->isChecked());
        type(box(d, QStringLiteral("txtCaption")), QStringLiteral("changed"));
        type(box(d, QStringLiteral("txtTopMargin")), QStringLiteral("9"));
        button(d, QStringLiteral("OptUnit(0)"))->click();
        button(d, QStringLiteral("OptRmb(1)"))->click();
        EXPECT_EQ(d.workingPage()->caption(Caption::txtCaption), QStringLiteral("changed"));
        button(d, QStringLiteral("btnCancel"))->click();
    });

    EXPECT_FALSE(result);
    EXPECT_FALSE(page->returnOK());
    // Himetric became Pixels although the dialog was cancelled, and the click on OptUnit(0) did
    // not reach the caller.
    EXPECT_EQ(page->scaleMode(), ScaleModes::Pixels);
    // The three entries that opening the dialog adjusts are rewritten to 0. The comparison then
    // demands that everything else in the fingerprint is as before, including the caption and
    // margin edited in between.
    before.replace(before.indexOf(QStringLiteral("PrintCy=2")), QStringLiteral("PrintCy=0"));
    before.replace(before.indexOf(QStringLiteral("PrintQty=7")), QStringLiteral("PrintQty=0"));
    before.replace(before.indexOf(QStringLiteral("ViewRmb=-1")), QStringLiteral("ViewRmb=0"));
    EXPECT_EQ(fingerprint(*page), before);
}

TEST_F(Dialog, EscapeAndTheCloseBoxCancel)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    // Both ways must behave as a cancel: the result is false and the typed caption is dropped.
    const std::function<void(frmVchPgSetup &)> ways[] = {
        [](frmVchPgSetup &d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](frmVchPgSetup &d) { d.close(); },
    };
    for (const auto &way : ways) {
        bool closed = false;
        EXPECT_FALSE(run(*page, [&](frmVchPgSetup &d) {
            type(box(d, QStringLiteral("txtCaption")), QStringLiteral("x"));
            way(d);
            // Recorded inside the body, right after the key or the close call, so that it tells
            // what this step did and not what happened later in run.
            closed = !d.isVisible();
        }));
        EXPECT_TRUE(closed);
        EXPECT_EQ(page->caption(Caption::txtCaption), QString());
    }
}

struct ModeCase
{
    // The two arguments passed on to the dialog. Together they decide which captions the date box
    // and the period box show and edit.
    bool adjust, list;
    const char *periodLabel, *dateLabel;
    // The captions that typing into the date box and the period box must change.
    Caption dateEdits, periodEdits;
    // The texts expected while both adjustment captions are blank: a placeholder where the box
    // stands for such a caption, otherwise the value of the ordinary one.
    const char *blankDateShows, *blankPeriodShows;
};

class AdjustmentModes : public DialogFixture, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(AdjustmentModes, LabelsPlaceholdersAndEditedMembers)
{
    const ModeCase &m = GetParam();
    const ComPtr<VoucherPage> page = VoucherPage::create();
    page->setCaption(Caption::txtVchDate, QStringLiteral("日期值"));
    page->setCaption(Caption::txtPeriod, QStringLiteral("期间值"));
    // One adjustment caption holds two spaces and the other is empty. Both count as blank and show
    // a placeholder, and both must come back exactly as they were.
    page->setCaption(Caption::txtAdjustVoucher, QStringLiteral("  "));
    page->setCaption(Caption::txtAdjustPeriod, QString());

    // Shown as filled, confirmed untouched: the blank members stay blank.
    EXPECT_TRUE(run(
        *page,
        [&](frmVchPgSetup &d) {
            EXPECT_EQ(find<QLabel>(d, QStringLiteral("Label1(27)"))->text(), QString::fromUtf8(m.periodLabel));
            EXPECT_EQ(find<QLabel>(d, QStringLiteral("Label1(11)"))->text(), QString::fromUtf8(m.dateLabel));
            EXPECT_EQ(box(d, QStringLiteral("txtVchDate"))->text(), QString::fromUtf8(m.blankDateShows));
            EXPECT_EQ(box(d, QStringLiteral("txtPeriod"))->text(), QString::fromUtf8(m.blankPeriodShows));
            button(d, QStringLiteral("btnOK"))->click();
        },
        m.adjust, m.list));
    // Had OK stored what the boxes showed, the placeholder would stand here in place of the two
    // spaces.
    EXPECT_EQ(page->caption(Caption::txtAdjustVoucher), QStringLiteral("  "));
    EXPECT_EQ(page->caption(Caption::txtAdjustPeriod), QString());

    // Typing writes the member of the mode and no other.
    run(
        *page,
        [&](frmVchPgSetup &d) {
            // Read from the working copy once the dialog is open, so that whatever opening does to
            // the page is not mistaken for an effect of typing.
            const QStringList before = fingerprint(*d.workingPage());
            type(box(d, QStringLiteral("txtVchDate")), QStringLiteral("D"));
            type(box(d, QStringLiteral("txtPeriod")), QStringLiteral("P"));
            EXPECT_EQ(d.workingPage()->caption(m.dateEdits), QStringLiteral("D"));
            EXPECT_EQ(d.workingPage()->caption(m.periodEdits), QStringLiteral("P"));
            QStringList expected {captionName(m.periodEdits), captionName(m.dateEdits)};
            // A fingerprint lists captions in the order of the enumeration, not date before
            // period, so both lists are sorted before they are compared.
            std::sort(expected.begin(), expected.end());
            QStringList actual = changed(before, fingerprint(*d.workingPage()));
            std::sort(actual.begin(), actual.end());
            EXPECT_EQ(actual, expected);
        },
        m.adjust, m.list);
}

// With `adjust` alone the date box edits txtAdjustVoucher. With both flags the period box edits
// txtAdjustPeriod instead. Without `adjust` the second flag makes no difference, so the last two
// rows expect the same.
INSTANTIATE_TEST_SUITE_P(Dialog, AdjustmentModes,
    ::testing::Values(ModeCase {true, false, "会计期间：", "调整期间：", Caption::txtAdjustVoucher, Caption::txtPeriod,
                          "调整期间：", "期间值"},
        ModeCase {
            true, true, "调整期间：", "日期：", Caption::txtVchDate, Caption::txtAdjustPeriod, "日期值", "调整期间"},
        ModeCase {false, true, "会计期间：", "日期：", Caption::txtVchDate, Caption::txtPeriod, "日期值", "期间值"},
        ModeCase {false, false, "会计期间：", "日期：", Caption::txtVchDate, Caption::txtPeriod, "日期值", "期间值"}));

TEST_F(Dialog, EachBoxWritesOnlyItsOwnMember)
{
    // The filled values differ from what is typed below, so a box that writes its member is sure
    // to show up as a change.
    const ComPtr<VoucherPage> page = filledPage();
    run(*page, [&](frmVchPgSetup &d) {
        // The test walks the dialog's own binding table, so a box added there is covered without a
        // change here, as long as its member is part of the fingerprint.
        for (const FieldBinding &b : fieldBindings()) {
            if (b.kind == FieldKind::Option)
                continue;
            const QString name = QString::fromLatin1(b.control);
            QString member;
            switch (b.kind) {
            case FieldKind::Caption:
                member = captionName(Caption(b.member));
                break;
            case FieldKind::Title:
                member = QStringLiteral("txtTitle(%1)").arg(b.member);
                break;
            case FieldKind::Length:
                member = lengthName(Length(b.member));
                break;
            case FieldKind::ColumnWidth:
                member = QStringLiteral("ColWidth(%1)").arg(b.member);
                break;
            case FieldKind::LinesPerNote:
                member = QStringLiteral("LinesPerNote");
                break;
            // Not reached, because options were skipped at the top of the loop.
            case FieldKind::Option:
                break;
            }
            // Taken anew for each box. Otherwise the edits of the boxes before it would be counted
            // too.
            const QStringList before = fingerprint(*d.workingPage());
            type(box(d, name),
                b.kind == FieldKind::Caption || b.kind == FieldKind::Title ? QStringLiteral("新")
                                                                           : QStringLiteral("7"));
            // Comparing with a list of exactly one name catches both a box that writes nothing and
            // one that also writes a neighbour's member.
            EXPECT_EQ(changed(before, fingerprint(*d.workingPage())), QStringList {member}) << qPrintable(name);
        }
        // Options write their index into their own member.
        struct Click
        {
            const char *option;
            const char *member;
        };
        // The page was filled with 1, 1 and 2, so the indexes 2, 0 and 1 are real changes.
        // Clicking the option already chosen would alter nothing.
        for (const Click &c :
            {Click {"OptCyMode(2)", "PrintCy"}, Click {"OptQty(0)", "PrintQty"}, Click {"OptRmb(1)", "ViewRmb"}}) {
            const QStringList before = fingerprint(*d.workingPage());
            button(d, QString::fromLatin1(c.option))->click();
            EXPECT_EQ(changed(before, fingerprint(*d.workingPage())), QStringList {QString::fromLatin1(c.member)});
        }
        EXPECT_EQ(d.workingPage()->printCy(), 2);
        EXPECT_EQ(d.workingPage()->viewRmb(), 1);
        // Nothing reaches the caller's object before OK.
        EXPECT_EQ(page->title(7), QStringLiteral("t7"));
    });
}

TEST_F(Dialog, UnitsChangeTheNumbersShownNotTheStoredLengths)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    page->setStoredLength(Length::TopMargin, 2540.0f); // one inch
    // 1270 is half an inch, which should read 1.27 in centimetres and 0.5 in inches.
    page->setStoredColWidth(3, 1270.0f);
    page->setLinesPerNote(4);
    run(*page, [&](frmVchPgSetup &d) {
        const QStringList stored = fingerprint(*d.workingPage());
        EXPECT_EQ(d.workingPage()->scaleMode(), ScaleModes::Pixels);
        // The expected text comes from the caller's page and not from a literal, so no pixel count
        // is written into the test.
        EXPECT_EQ(box(d, QStringLiteral("txtTopMargin"))->text(), numberText(page->length(Length::TopMargin)));
        struct Unit
        {
            const char *option;
            qint32 mode;
            const char *margin, *width;
        };
        for (const Unit &u : {Unit {"OptUnit(0)", ScaleModes::Centimeters, "2.54", "1.27"},
                 Unit {"OptUnit(1)", ScaleModes::Inches, "1", "0.5"}}) {
            button(d, QString::fromLatin1(u.option))->click();
            EXPECT_EQ(d.workingPage()->scaleMode(), u.mode);
            EXPECT_EQ(box(d, QStringLiteral("txtTopMargin"))->text(), QString::fromLatin1(u.margin));
            EXPECT_EQ(box(d, QStringLiteral("txtColWidth(3)"))->text(), QString::fromLatin1(u.width));
            // The number of lines is a count and not a length, so the unit must leave it alone.
            EXPECT_EQ(box(d, QStringLiteral("txtLinesPerNote"))->text(), QStringLiteral("4"));
            // Showing the numbers again wrote nothing back.
            EXPECT_EQ(fingerprint(*d.workingPage()), stored);
        }
        type(box(d, QStringLiteral("txtTopMargin")), QStringLiteral("2"));
        // The loop ended with inches, so the 2 typed is two inches, stored as 2 × 2540 = 5080.
        EXPECT_FLOAT_EQ(d.workingPage()->storedLength(Length::TopMargin), 5080.0f);
    });
}

TEST_F(Dialog, FillingWritesNothingBack)
{
    // A blank adjustment caption shows its placeholder and lengths show rounded to seven digits:
    // either would change the page if the fill wrote back.
    storeScheme(QStringLiteral("S"));
    // The last two arguments of run select the mode in which the date box stands for the
    // adjustment caption, which is blanked below so that its placeholder shows.
    const ComPtr<VoucherPage> page = filledPage();
    page->setStoredLength(Length::TopMargin, 1234.5678f);
    page->setCaption(Caption::txtAdjustVoucher, QString());
    run(
        *page,
        [&](frmVchPgSetup &d) {
            const QStringList expected = fingerprint(*d.workingPage());
            EXPECT_EQ(d.workingPage()->caption(Caption::txtAdjustVoucher), QString());
            EXPECT_EQ(box(d, QStringLiteral("txtVchDate"))->text(), QStringLiteral("调整期间："));
            // The exact comparison on the caller's page would reveal a length that went through
            // the rounded text of its box.
            EXPECT_EQ(page->storedLength(Length::TopMargin), 1234.5678f);
            choose(d, QStringLiteral("S"));
            // A second reference is needed because choosing the scheme replaces the values. The
            // change of unit that follows is measured against this one.
            const QStringList loaded = fingerprint(*d.workingPage());
            EXPECT_EQ(d.workingPage()->caption(Caption::txtAdjustVoucher), QString());
            button(d, QStringLiteral("OptUnit(0)"))->click();
            EXPECT_EQ(fingerprint(*d.workingPage()), loaded);
            // Makes sure that the scheme really changed the page. If loading did nothing, the
            // checks around it would prove little.
            EXPECT_NE(loaded, expected);
            // The filling state must have ended by the time control returns to the user.
            EXPECT_FALSE(d.isFilling());
        },
        true, false);
}

struct LeaveCase
{
    const char *box;
    const char *text;
    // True when the box is expected to refuse the value and keep the focus.
    bool kept;
};

class LeavingABox : public DialogFixture, public ::testing::WithParamInterface<LeaveCase>
{
};

TEST_P(LeavingABox, RefusedValuesKeepTheFocusSilently)
{
    const LeaveCase &c = GetParam();
    const ComPtr<VoucherPage> page = filledPage();
    run(*page, [&](frmVchPgSetup &d) {
        // The box has to be on the visible page to take the focus: txtLinesPerNote sits on tab 3
        // and the other boxes of these cases on tab 2.
        find<QTabWidget>(d, QStringLiteral("Tab1"))
            ->setCurrentIndex(QString::fromLatin1(c.box) == QLatin1String("txtLinesPerNote") ? 3 : 2);
        QLineEdit *b = box(d, QString::fromLatin1(c.box));
        type(b, QString::fromUtf8(c.text));
        QTest::keyClick(b, Qt::Key_Tab);
        // Tab was pressed, so the focus stays here only when the value was refused. No message may
        // explain it, as the next two checks demand.
        EXPECT_EQ(b->hasFocus(), c.kept);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_TRUE(reported.isEmpty());
        // The value typed is in the working copy either way.
        const FieldBinding *binding = nullptr;
        // The binding tells how to read the value back, because the line count is an integer while
        // the other boxes hold lengths in the unit shown.
        for (const FieldBinding &f : fieldBindings())
            if (QString::fromLatin1(f.control) == QString::fromLatin1(c.box))
                binding = &f;
        ASSERT_NE(binding, nullptr);
        if (binding->kind == FieldKind::LinesPerNote)
            EXPECT_EQ(d.workingPage()->linesPerNote(), QString::fromUtf8(c.text).toInt());
        else
            EXPECT_FLOAT_EQ(fieldLength(*d.workingPage(), *binding), QString::fromUtf8(c.text).toFloat());
    });
}

// The three row heights refuse 0, yet -1 passes for the total height. The line count refuses
// anything below 1 in these cases, while a margin and a column width accept 0.
INSTANTIATE_TEST_SUITE_P(Dialog, LeavingABox,
    ::testing::Values(LeaveCase {"txtHeaderHeight", "0", true}, LeaveCase {"txtEntryHeight", "0", true},
        LeaveCase {"txtTotalHeight", "0", true}, LeaveCase {"txtTotalHeight", "-1", false},
        LeaveCase {"txtHeaderHeight", "12", false}, LeaveCase {"txtLinesPerNote", "0", true},
        LeaveCase {"txtLinesPerNote", "-1", true}, LeaveCase {"txtLinesPerNote", "1", false},
        LeaveCase {"txtTopMargin", "0", false}, LeaveCase {"txtColWidth(3)", "0", false}));

struct NeighbourCase
{
    const char *from;
    const char *to; ///< the box clicked, or null for the key
    // Used only when `to` is null. The rows that click a box fill it with Key_unknown.
    Qt::Key key;
};

class RefusedNeighbours : public DialogFixture, public ::testing::WithParamInterface<NeighbourCase>
{
};

TEST_P(RefusedNeighbours, ARefusedBoxKeepsTheFocusWhateverTheNextOneHolds)
{
    // A new page: every row height is 0, so the box the focus goes to refuses its value too.
    const NeighbourCase &c = GetParam();
    // This matters because a box that gains the focus for a moment and loses it again could refuse
    // in its turn and hold the focus itself.
    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(*page, [&](frmVchPgSetup &d) {
        find<QTabWidget>(d, QStringLiteral("Tab1"))->setCurrentIndex(2);
        QLineEdit *from = box(d, QString::fromLatin1(c.from));
        ASSERT_EQ(from->text(), QStringLiteral("0"));
        from->setFocus(Qt::MouseFocusReason);
        // The second attempt shows that the first refusal left no state behind that would let the
        // focus go the next time.
        for (int step = 0; step < 2; ++step) {
            if (c.to)
                QTest::mouseClick(box(d, QString::fromLatin1(c.to)), Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget(), c.key);
            EXPECT_EQ(QApplication::focusWidget(), from) << "step " << step;
        }
        // Moves the cursor to the end without selecting. The 5 is therefore appended and gives 05,
        // where a selected 0 would have been replaced.
        from->end(false);
        QTest::keyClick(from, Qt::Key_5);
        EXPECT_EQ(from->text(), QStringLiteral("05"));
        EXPECT_TRUE(messages.isEmpty());
    });
}

// The rows cover leaving by Tab, by Shift+Tab and by a click, both towards the next height and
// back to an earlier one.
INSTANTIATE_TEST_SUITE_P(Dialog, RefusedNeighbours,
    ::testing::Values(NeighbourCase {"txtHeaderHeight", nullptr, Qt::Key_Tab},
        NeighbourCase {"txtEntryHeight", nullptr, Qt::Key_Tab},
        NeighbourCase {"txtTotalHeight", nullptr, Qt::Key_Backtab},
        NeighbourCase {"txtHeaderHeight", "txtEntryHeight", Qt::Key_unknown},
        NeighbourCase {"txtTotalHeight", "txtHeaderHeight", Qt::Key_unknown}));

struct TabChangeCase
{
    const char *name;
    // Called twice per case: first while the box holds a refused value, then after the value has
    // become valid.
    std::function<void(QTabWidget *)> change; ///< a way to ask for tab 0
};

class TabChangeAfterRefusal : public DialogFixture, public ::testing::WithParamInterface<TabChangeCase>
{
};

TEST_P(TabChangeAfterRefusal, KeepsThePageOfTheRefusedBoxInView)
{
    const TabChangeCase &c = GetParam();
    const ComPtr<VoucherPage> page = filledPage();
    EXPECT_TRUE(run(*page, [&](frmVchPgSetup &d) {
        auto *tabs = find<QTabWidget>(d, QStringLiteral("Tab1"));
        tabs->setCurrentIndex(2);
        QLineEdit *height = box(d, QStringLiteral("txtHeaderHeight"));
        // 0 is refused as a header height, so the first attempt to change the tab has to fail.
        type(height, QStringLiteral("0"));
        c.change(tabs);
        EXPECT_EQ(tabs->currentIndex(), 2);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), height);
        // Focus on a widget of a hidden page would let the user type into a box that cannot be
        // seen.
        EXPECT_TRUE(QApplication::focusWidget()->isVisible());
        // What is typed next goes where the user sees it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
        // The cursor still stands behind the 0, so the key makes it 07, which counts as 7 and is
        // no longer refused.
        EXPECT_EQ(height->text(), QStringLiteral("07"));
        EXPECT_TRUE(height->isVisible());

        // Once the value is taken, the same way changes the tab, and the focus goes with it.
        c.change(tabs);
        EXPECT_EQ(tabs->currentIndex(), 0);
        QWidget *focus = QApplication::focusWidget();
        // It is acceptable that nothing has the focus after the change, but a widget on the page
        // just left must not keep it.
        EXPECT_TRUE(!focus || focus->isVisible()) << qPrintable(focus->objectName());
        button(d, QStringLiteral("btnOK"))->click();
    })) << c.name;
    // The text 07 reached the caller as the number 7 in the page's unit, which shows that OK took
    // the corrected value.
    EXPECT_FLOAT_EQ(page->length(Length::SizeHeaderHeight), 7.0f);
}

INSTANTIATE_TEST_SUITE_P(Dialog, TabChangeAfterRefusal,
    ::testing::Values(TabChangeCase {"a click on the tab",
                          [](QTabWidget *tabs) {
                              QTabBar *bar = tabs->tabBar();
                              QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
                          }},
        TabChangeCase {"Ctrl+Shift+Tab twice",
            [](QTabWidget *tabs) {
                // Each press goes back one tab, so from tab 2 it takes two to reach tab 0. The key
                // goes to the focus widget as it would for a user, or to the tab widget if nothing
                // has the focus.
                for (int i = 0; i < 2; ++i)
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tabs, Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
            }},
        TabChangeCase {"the tab chosen through its interface", [](QTabWidget *tabs) { tabs->setCurrentIndex(0); }}));

TEST_F(Dialog, EveryBoxShowsTheStartOfItsTextWhenFilled)
{
    const QString longCaption = QStringLiteral("0123456789abcdefghij0123456789abcdef0123456789");
    ASSERT_EQ(longCaption.size(), 46);
    // The scheme holds the same long caption as the page, so the text expected below is the same
    // before and after loading it.
    storeScheme(QStringLiteral("S"), longCaption);
    const ComPtr<VoucherPage> page = filledPage();
    page->setCaption(Caption::txtCaption, longCaption);
    page->setTitle(3, longCaption);
    run(*page, [&](frmVchPgSetup &d) {
        // The three ways in which the boxes get filled: opening the dialog, choosing a scheme and
        // changing the unit.
        const std::function<void()> refills[] = {
            [] {},
            [&] { choose(d, QStringLiteral("S")); },
            [&] { button(d, QStringLiteral("OptUnit(1)"))->click(); },
        };
        for (const auto &refill : refills) {
            refill();
            EXPECT_EQ(box(d, QStringLiteral("txtCaption"))->text(), longCaption);
            for (const FieldBinding &b : fieldBindings()) {
                // The table also binds option buttons. The cast gives null for those, and they are
                // skipped.
                if (auto *edit = qobject_cast<QLineEdit *>(d.control(QString::fromLatin1(b.control)))) {
                    // Setting a text leaves the cursor at its end, which scrolls a long text so
                    // that its start is hidden. Position 0 shows that the fill moved it back.
                    EXPECT_EQ(edit->cursorPosition(), 0) << b.control;
                }
            }
        }
    });
}

struct WideNumberCase
{
    const char *unit;
    // The length as stored, in hundredths of a millimetre, before it is converted to the unit
    // chosen in the case.
    float himetric;
    const char *shown;
};

class WideNumbers : public DialogFixture, public ::testing::WithParamInterface<WideNumberCase>
{
};

/// True when the box shows its whole text: moving the cursor from its start to its end scrolls nothing.
bool showsWholeText(QLineEdit *box)
{
    // With the cursor at the start the view begins at the first character. If the text is wider
    // than the box, moving to the end shifts it and the two pictures differ.
    box->setCursorPosition(0);
    const QImage start = box->grab().toImage();
    box->setCursorPosition(int(box->text().size()));
    const QImage end = box->grab().toImage();
    // Leaves the cursor at the start, where the dialog puts it after a fill.
    box->setCursorPosition(0);
    return start == end;
}

TEST_P(WideNumbers, NumericBoxesShowTheLongestNumbersWhole)
{
    const WideNumberCase &c = GetParam();
    const ComPtr<VoucherPage> page = VoucherPage::create();
    page->setStoredLength(Length::LeftMargin, c.himetric);
    page->setStoredColWidth(2, c.himetric);
    // The smallest 32-bit integer has the longest decimal text of its type, eleven characters with
    // the sign.
    page->setLinesPerNote(std::numeric_limits<qint32>::min());
    run(*page, [&](frmVchPgSetup &d) {
        auto *tabs = find<QTabWidget>(d, QStringLiteral("Tab1"));
        // The page is brought into view first, so that its boxes have their final layout when
        // their pictures are taken.
        tabs->setCurrentIndex(2);
        button(d, QString::fromLatin1(c.unit))->click();
        for (const char *name : {"txtLeftMargin", "txtColWidth(2)"}) {
            QLineEdit *b = box(d, QString::fromLatin1(name));
            EXPECT_EQ(b->text(), QString::fromLatin1(c.shown)) << name;
            EXPECT_TRUE(showsWholeText(b)) << name << " " << c.shown;
        }
        tabs->setCurrentIndex(3);
        QLineEdit *lines = box(d, QStringLiteral("txtLinesPerNote"));
        EXPECT_EQ(lines->text(), QStringLiteral("-2147483648"));
        EXPECT_TRUE(showsWholeText(lines));
    });
}

// Numbers show seven significant digits. 100 / 2540 inches gives 0.03937008, and at 96 pixels an
// inch -3.0e38 gives -1.133858e+37. The small negative values add a sign and leading zeros or an
// exponent, which makes the texts long.
INSTANTIATE_TEST_SUITE_P(Dialog, WideNumbers,
    ::testing::Values(WideNumberCase {"OptUnit(1)", 100.0f, "0.03937008"},
        WideNumberCase {"OptUnit(1)", -1.0f, "-0.0003937008"},
        WideNumberCase {"OptUnit(0)", -0.12345678f, "-0.0001234568"},
        WideNumberCase {"OptUnit(2)", -3.0e38f, "-1.133858e+37"},
        WideNumberCase {"OptUnit(2)", -1.0e-35f, "-3.779528e-37"}));

struct AccessibleOptionCase
{
    const char *option;
    bool throughAccessibility; ///< the accessible toggle action, else setChecked
};

class OptionsToggled : public DialogFixture, public ::testing::WithParamInterface<AccessibleOptionCase>
{
};

TEST_P(OptionsToggled, WriteWhatTheyShow)
{
    const AccessibleOptionCase &c = GetParam();
    const ComPtr<VoucherPage> page = VoucherPage::create();
    page->setStoredLength(Length::TopMargin, 2540.0f);
    EXPECT_TRUE(run(*page, [&](frmVchPgSetup &d) {
        QAbstractButton *option = button(d, QString::fromLatin1(c.option));
        // The unit options are on tab 2 and the other options of these cases on tab 3.
        find<QTabWidget>(d, QStringLiteral("Tab1"))
            ->setCurrentIndex(QString::fromLatin1(c.option).startsWith(QLatin1String("OptUnit")) ? 2 : 3);
        if (c.throughAccessibility) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(option);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(a->actionInterface(), nullptr);
            // Asserted first, because an action that is not offered would simply do nothing and
            // the failure would show up further down with less to go on.
            ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else {
            // setChecked emits toggled but not clicked, so a dialog that listened to clicks alone
            // would show the option as chosen and store the old value.
            option->setChecked(true);
        }
        EXPECT_TRUE(option->isChecked());
        button(d, QStringLiteral("btnOK"))->click();
    }));
    const QString name = QString::fromLatin1(c.option);
    if (name == QLatin1String("OptCyMode(1)"))
        EXPECT_EQ(page->printCy(), 1);
    else if (name == QLatin1String("OptQty(2)"))
        EXPECT_EQ(page->printQty(), 2);
    else if (name == QLatin1String("OptRmb(1)"))
        EXPECT_EQ(page->viewRmb(), 1);
    else if (name == QLatin1String("OptUnit(0)")) {
        // Unlike on cancel, OK hands the chosen unit to the caller. The stored 2540 then reads
        // 2.54 centimetres.
        EXPECT_EQ(page->scaleMode(), ScaleModes::Centimeters);
        EXPECT_FLOAT_EQ(page->length(Length::TopMargin), 2.54f);
    }
}

// The same option appears both through accessibility and through setChecked for one print option
// and one unit, so the two paths can be compared.
INSTANTIATE_TEST_SUITE_P(Dialog, OptionsToggled,
    ::testing::Values(AccessibleOptionCase {"OptCyMode(1)", true}, AccessibleOptionCase {"OptQty(2)", true},
        AccessibleOptionCase {"OptRmb(1)", true}, AccessibleOptionCase {"OptUnit(0)", true},
        AccessibleOptionCase {"OptCyMode(1)", false}, AccessibleOptionCase {"OptUnit(0)", false}));

TEST_F(Dialog, RefillingWritesNothingBack)
{
    // A stored scheme whose lengths do not survive seven digits in any unit, and a blank adjustment
    // caption, which the date box shows as its placeholder: a fill that wrote back would change both.
    const ComPtr<VoucherPage> stored = filledPage();
    stored->setStoredLength(Length::TopMargin, 1234.5678f);
    stored->setStoredLength(Length::SizeEntryHeight, 987.65432f);
    stored->setStoredColWidth(4, 3333.3333f);
    stored->setCaption(Caption::txtAdjustVoucher, QString());
    ASSERT_TRUE(stored->saveSetting(QStringLiteral("S")));
    const ComPtr<VoucherPage> loaded = VoucherPage::create();
    ASSERT_TRUE(loaded->getSetting(QStringLiteral("S")));
    // The reference is the scheme as it comes back from the store, not as it was set, so that a
    // rounding made by the store is not blamed on the dialog.
    const QStringList expected = fingerprint(*loaded);
    ASSERT_EQ(loaded->caption(Caption::txtAdjustVoucher), QString());

    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(
        *page,
        [&](frmVchPgSetup &d) {
            choose(d, QStringLiteral("S"));
            EXPECT_EQ(box(d, QStringLiteral("txtVchDate"))->text(), QStringLiteral("调整期间："));
            // Comparing the names of changed members with an empty list makes a failure say which
            // member was written.
            EXPECT_EQ(changed(expected, fingerprint(*d.workingPage())), QStringList {});
            // The units are walked through and the first one is chosen again at the end, so a
            // small loss at each refill would also have a chance to add up.
            for (const char *unit : {"OptUnit(0)", "OptUnit(1)", "OptUnit(2)", "OptUnit(0)"}) {
                button(d, QString::fromLatin1(unit))->click();
                EXPECT_EQ(changed(expected, fingerprint(*d.workingPage())), QStringList {}) << unit;
            }
            // Choosing the scheme that is already loaded fills the boxes once more, now in
            // centimetres.
            choose(d, QStringLiteral("S"));
            EXPECT_EQ(changed(expected, fingerprint(*d.workingPage())), QStringList {});
            EXPECT_EQ(d.workingPage()->caption(Caption::txtAdjustVoucher), QString());
        },
        true, false);
}

TEST_F(Dialog, TheDefaultSchemeIsListedButNotSelected)
{
    storeScheme(kDefaultScheme, QStringLiteral("default"));
    storeScheme(QStringLiteral("B"));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(*page, [&](frmVchPgSetup &d) {
        // The order expected here is the one in which the two schemes were stored.
        EXPECT_EQ(entries(d), (QStringList {kDefaultScheme, QStringLiteral("B")}));
        // The page has no scheme name, and the default scheme is not picked for it just because it
        // exists.
        EXPECT_EQ(list(d)->currentIndex(), -1);
        EXPECT_FALSE(button(d, QStringLiteral("btnDelete"))->isEnabled());

        choose(d, kDefaultScheme);
        EXPECT_TRUE(button(d, QStringLiteral("btnDelete"))->isEnabled());
        // Choosing the default scheme loads its values but leaves the name empty, whereas other
        // tests find a chosen scheme by its name.
        EXPECT_EQ(d.workingPage()->settingName(), QString());
        EXPECT_EQ(box(d, QStringLiteral("txtCaption"))->text(), QStringLiteral("default"));
        // Loading a scheme does not take the dialog out of its starting unit.
        EXPECT_EQ(d.workingPage()->scaleMode(), ScaleModes::Pixels);
    });
}

TEST_F(Dialog, ChoosingASchemeLoadsItAndAVanishedOneRebuildsTheList)
{
    storeScheme(QStringLiteral("A"), QStringLiteral("from A"));
    storeScheme(QStringLiteral("B"), QStringLiteral("from B"));
    // The apostrophe has to survive being stored and looked up. Save As refuses such a name, but
    // one already in the store must load.
    storeScheme(QStringLiteral("A'B"), QStringLiteral("quoted"));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    // The name on the page decides which entry is selected on opening, and that selection in turn
    // enables the Delete button.
    page->setSettingName(QStringLiteral("A"));
    run(*page, [&](frmVchPgSetup &d) {
        EXPECT_EQ(list(d)->currentText(), QStringLiteral("A"));
        EXPECT_TRUE(button(d, QStringLiteral("btnDelete"))->isEnabled());
        choose(d, QStringLiteral("A'B"));
        EXPECT_EQ(box(d, QStringLiteral("txtCaption"))->text(), QStringLiteral("quoted"));

        // Another window deletes B; choosing it rebuilds the list on the working copy's scheme.
        ASSERT_TRUE(VoucherPage::create()->deleteSetting(QStringLiteral("B")));
        choose(d, QStringLiteral("B"));
        EXPECT_EQ(entries(d), (QStringList {QStringLiteral("A"), QStringLiteral("A'B")}));
        // The failed choice does not stay selected. The list goes back to A'B, whose values are
        // still in the boxes, as the next check shows.
        EXPECT_EQ(list(d)->currentText(), QStringLiteral("A'B"));
        EXPECT_EQ(box(d, QStringLiteral("txtCaption"))->text(), QStringLiteral("quoted"));
    });
}

struct SaveAsCase
{
    const char *answer;
    bool confirm;
    // The text of the one message expected when the name is refused. Null means that no message
    // may appear.
    const char *message; ///< expected refusal, or null
    QStringList stored; ///< the scheme names afterwards
    // It is -1 when the list ends up with nothing selected. In that case Delete must be disabled
    // as well.
    int selected; ///< list index selected afterwards
};

class SaveAs : public DialogFixture, public ::testing::WithParamInterface<SaveAsCase>
{
};

TEST_P(SaveAs, StoresUnderTheGivenName)
{
    const SaveAsCase &c = GetParam();
    storeScheme(QStringLiteral("A"));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    page->setSettingName(QStringLiteral("A"));
    // The answer is prepared before the dialog runs, because the click on Save As asks for the
    // name straight away.
    inputConfirms = c.confirm;
    inputAnswer = QString::fromUtf8(c.answer);
    run(*page, [&](frmVchPgSetup &d) {
        type(box(d, QStringLiteral("txtCaption")), QStringLiteral("edited"));
        button(d, QStringLiteral("btnSaveAs"))->click();
        // Asserted, not just expected, because the lines below read the first element.
        ASSERT_EQ(inputs.size(), 1);
        EXPECT_EQ(inputs[0].title, QStringLiteral("保存页面设置"));
        EXPECT_EQ(inputs[0].prompt, QStringLiteral("设置名称"));
        // The name proposed is that of the page's current scheme.
        EXPECT_EQ(inputs[0].proposed, QStringLiteral("A"));
        EXPECT_EQ(inputs[0].maxLength, 30);
        EXPECT_EQ(messages, c.message ? QStringList {QString::fromUtf8(c.message)} : QStringList {});
        EXPECT_EQ(entries(d), c.stored);
        EXPECT_EQ(list(d)->currentIndex(), c.selected);
        EXPECT_EQ(button(d, QStringLiteral("btnDelete"))->isEnabled(), c.selected >= 0);
    });
    // Cancel leaves what Save As stored.
    QStringList names;
    // The store is read through a page of its own, so the check does not rely on what the dialog's
    // list shows. The collection is indexed from 1 to Count.
    const AutoObject stored(VoucherPage::create()->loadSettings());
    for (qint32 i = 1; i <= stored.get(QStringLiteral("Count")).toInt32(); ++i)
        names << stored.get(QStringLiteral("Item"), {Variant(i)}).toString();
    EXPECT_EQ(names, c.stored);
    // Saving a scheme writes to the store alone. The caller's page has not received the edit.
    EXPECT_EQ(page->caption(Caption::txtCaption), QString());
}

// A new name is appended and selected at index 1, and an existing one is overwritten in place. A
// name with an apostrophe is refused and the answer of a cancelled prompt is ignored. An empty
// answer and the default name both store the default scheme and leave nothing selected.
INSTANTIATE_TEST_SUITE_P(Dialog, SaveAs,
    ::testing::Values(SaveAsCase {"新方案", true, nullptr, {QStringLiteral("A"), QStringLiteral("新方案")}, 1},
        SaveAsCase {"A", true, nullptr, {QStringLiteral("A")}, 0},
        SaveAsCase {"it's", true, "请不要输入无效字符 '", {QStringLiteral("A")}, 0},
        SaveAsCase {"whatever", false, nullptr, {QStringLiteral("A")}, 0},
        SaveAsCase {"", true, nullptr, {QStringLiteral("A"), QStringLiteral("缺省设置")}, -1},
        SaveAsCase {"缺省设置", true, nullptr, {QStringLiteral("A"), QStringLiteral("缺省设置")}, -1}));

TEST_F(Dialog, DeleteLoadsTheFirstRemainingSchemeAndTheLastLeavesAnEmptyList)
{
    storeScheme(QStringLiteral("A"), QStringLiteral("from A"));
    storeScheme(QStringLiteral("B"), QStringLiteral("from B"));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    page->setSettingName(QStringLiteral("B"));
    run(*page, [&](frmVchPgSetup &d) {
        type(box(d, QStringLiteral("txtCaption")), QStringLiteral("edited"));
        button(d, QStringLiteral("btnDelete"))->click();
        EXPECT_EQ(entries(d), QStringList {QStringLiteral("A")});
        EXPECT_EQ(list(d)->currentIndex(), 0);
        // Deleting B loads A, which throws away the caption typed before the click.
        EXPECT_EQ(d.workingPage()->caption(Caption::txtCaption), QStringLiteral("from A"));
        EXPECT_TRUE(button(d, QStringLiteral("btnDelete"))->isEnabled());

        type(box(d, QStringLiteral("txtCaption")), QStringLiteral("kept"));
        button(d, QStringLiteral("btnDelete"))->click();
        EXPECT_TRUE(entries(d).isEmpty());
        EXPECT_FALSE(button(d, QStringLiteral("btnDelete"))->isEnabled());
        // With no scheme left there is nothing to load, so this time the typed caption stays in
        // the working copy.
        EXPECT_EQ(d.workingPage()->caption(Caption::txtCaption), QStringLiteral("kept"));
    });
    // The store is asked directly, so an emptied list in the dialog is not taken as proof that the
    // scheme is gone.
    EXPECT_EQ(AutoObject(VoucherPage::create()->loadSettings()).get(QStringLiteral("Count")).toInt32(), 0);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(Dialog, OkStoresTheEditsUnderTheSchemeName)
{
    storeScheme(QStringLiteral("A"));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    page->setSettingName(QStringLiteral("A"));
    EXPECT_TRUE(run(*page, [&](frmVchPgSetup &d) {
        type(box(d, QStringLiteral("txtTitle(7)")), QStringLiteral("贷"));
        button(d, QStringLiteral("btnOK"))->click();
    }));
    EXPECT_TRUE(page->returnOK());
    EXPECT_EQ(page->title(7), QStringLiteral("贷"));
    const ComPtr<VoucherPage> check = VoucherPage::create();
    // Read into another page, which shows that OK wrote to the store and did not just update the
    // caller's object.
    ASSERT_TRUE(check->getSetting(QStringLiteral("A")));
    EXPECT_EQ(check->title(7), QStringLiteral("贷"));

    // After Save As under a new name, OK stores there and the caller takes that name.
    inputAnswer = QStringLiteral("C");
    EXPECT_TRUE(run(*page, [&](frmVchPgSetup &d) {
        button(d, QStringLiteral("btnSaveAs"))->click();
        // Typed after Save As has already stored C. The text can be found in C later only if OK
        // stores the scheme once more.
        type(box(d, QStringLiteral("txtTitle(1)")), QStringLiteral("摘"));
        QTest::keyClick(box(d, QStringLiteral("txtTitle(1)")), Qt::Key_Return); // Enter is OK
    }));
    // The page came in with the name A, so the new name must have been handed over by OK.
    EXPECT_EQ(page->settingName(), QStringLiteral("C"));
    ASSERT_TRUE(check->getSetting(QStringLiteral("C")));
    EXPECT_EQ(check->title(1), QStringLiteral("摘"));
}

TEST_F(Dialog, AFailedSaveOnOkIsReportedAndStillConfirms)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    EXPECT_TRUE(run(*page, [&](frmVchPgSetup &d) {
        // Set inside the body, once the dialog is open, so that loading is not disturbed and the
        // failure falls on the save that OK makes.
        failOn(QStringLiteral("Save"));
        button(d, QStringLiteral("btnOK"))->click();
    }));
    // One report, no more, although the page has no scheme name. The edits are still handed to the
    // caller, as returnOK shows.
    EXPECT_EQ(reported.size(), 1);
    EXPECT_TRUE(page->returnOK());
}

struct FontCase
{
    // The index shared by btnFont and lblFont, counted from 0.
    int button;
    qint32 flags;
    FontSlot slot;
};

class FontButtons : public DialogFixture, public ::testing::WithParamInterface<FontCase>
{
};

TEST_P(FontButtons, WriteNameSizeBoldItalicOnlyAndKeepTheEffects)
{
    const FontCase &c = GetParam();
    const ComPtr<VoucherPage> page = VoucherPage::create();
    const ComPtr<StdFont> f = StdFont::create();
    f->setName(QStringLiteral("宋体"));
    f->setSize(Currency::fromDouble(9));
    f->setUnderline(true);
    f->setStrikethrough(true);
    page->setSlotFont(c.slot, f->asDispatch());
    // The answer switches underline and strikethrough off on purpose. The stored font must keep
    // both, which shows that these two are not taken from the chooser.
    chooser.answerFont = [](FontChoice &choice) {
        choice.size = 12;
        choice.bold = true;
        choice.underline = false;
        choice.strikethrough = false;
    };
    run(*page, [&](frmVchPgSetup &d) {
        auto *preview = find<QLabel>(d, QStringLiteral("lblFont(%1)").arg(c.button));
        EXPECT_EQ(preview->text(), QStringLiteral("宋体 9 pt."));
        // Remembered because the preview takes the weight of the chosen font but keeps its own
        // point size. A font of 12 points is announced in the text, not drawn at that size.
        const qreal designedSize = preview->font().pointSizeF();
        button(d, QStringLiteral("btnFont(%1)").arg(c.button))->click();
        // The list must hold exactly one entry, so this checks both the flags and that the chooser
        // was opened once.
        EXPECT_EQ(chooser.asked, QList<qint32> {c.flags});
        EXPECT_EQ(chooser.askedFont.name, QStringLiteral("宋体"));
        // The effects are passed to the chooser even though its answer to them is ignored.
        EXPECT_TRUE(chooser.askedFont.underline);
        EXPECT_TRUE(chooser.askedFont.strikethrough);
        EXPECT_EQ(preview->text(), QStringLiteral("宋体 12 pt."));
        EXPECT_TRUE(preview->font().bold());
        EXPECT_EQ(preview->font().pointSizeF(), designedSize);
        StdFont *chosen = asStdFont(d.workingPage()->slotFont(c.slot).get());
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->size().toDouble(), 12);
        EXPECT_TRUE(chosen->bold());
        EXPECT_TRUE(chosen->underline());
        EXPECT_TRUE(chosen->strikethrough());
        button(d, QStringLiteral("btnCancel"))->click();
    });
    // Discarded with the dialog.
    EXPECT_EQ(asStdFont(page->slotFont(c.slot).get())->size().toDouble(), 9);
    EXPECT_TRUE(reported.isEmpty());
}

// The first three buttons pass the same flags and the fourth passes others, so the value is stated
// per button.
INSTANTIATE_TEST_SUITE_P(Dialog, FontButtons,
    ::testing::Values(FontCase {0, 0x20003, FontSlot::TitleFont}, FontCase {1, 0x20003, FontSlot::TabHeadFont},
        FontCase {2, 0x20003, FontSlot::TextFont}, FontCase {3, 3, FontSlot::MoneyFont}));

TEST_F(Dialog, ColourButtonsStartFromTheColourAndShowTheChoice)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    // Colours keep red in the lowest byte, so 0x0000ff below is red, shown by Qt as QColor(255, 0,
    // 0). Colour 12 belongs to button and swatch 11, since the controls count from 0.
    page->setColor(12, 0x00ff00);
    chooser.answerColor = 0x0000ff;
    EXPECT_TRUE(run(*page, [&](frmVchPgSetup &d) {
        auto *swatch = find<QLabel>(d, QStringLiteral("lblclr(11)"));
        EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(0, 255, 0));
        button(d, QStringLiteral("btnColor(11)"))->click();
        // The chooser has to start from the page's present colour.
        EXPECT_EQ(chooser.askedColor.color, 0x00ff00);
        EXPECT_EQ(chooser.askedColor.flags, 3);
        EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(255, 0, 0));
        EXPECT_EQ(d.workingPage()->color(12), 0x0000ff);
        button(d, QStringLiteral("btnOK"))->click();
    }));
    EXPECT_EQ(page->color(12), 0x0000ff);
}

TEST_F(Dialog, CancelledChoosersChangeNothingAndSayNothing)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    // The three bytes differ, so a mix-up of red and blue would be noticed in the swatch.
    page->setColor(1, 0x123456);
    chooser.confirm = false;
    run(*page, [&](frmVchPgSetup &d) {
        const QString caption = find<QLabel>(d, QStringLiteral("lblFont(0)"))->text();
        const QStringList before = fingerprint(*d.workingPage());
        const QString fontName = AutoObject(d.workingPage()->font(1)).get(QStringLiteral("Name")).toString();
        button(d, QStringLiteral("btnFont(0)"))->click();
        button(d, QStringLiteral("btnColor(0)"))->click();
        // Shows that both choosers were really asked. Otherwise buttons without any effect would
        // pass the checks below.
        EXPECT_EQ(chooser.asked.size(), 2);
        EXPECT_EQ(find<QLabel>(d, QStringLiteral("lblFont(0)"))->text(), caption);
        EXPECT_EQ(AutoObject(d.workingPage()->font(1)).get(QStringLiteral("Name")).toString(), fontName);
        EXPECT_EQ(d.workingPage()->color(1), 0x123456);
        EXPECT_EQ(find<QLabel>(d, QStringLiteral("lblclr(0)"))->palette().color(QPalette::Window),
            CommonDialog::toQColor(0x123456));
        // Covers the captions, lengths and options. Fonts and colours are not part of a
        // fingerprint, which is why they were compared one by one above.
        EXPECT_EQ(fingerprint(*d.workingPage()), before);
    });
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Dialog, F1OpensHelpAndEveryKeyStillReachesTheControl)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(*page, [&](frmVchPgSetup &d) {
        QLineEdit *b = box(d, QStringLiteral("txtCaption"));
        b->setFocus();
        int f1Seen = 0;
        // Counts the F1 presses that arrive at the box itself, which tells a key that was passed
        // on from one that the dialog swallowed.
        struct Counter : QObject
        {
            int *seen;
            explicit Counter(int *s) : seen(s) { }
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F1)
                    ++*seen;
                // Returning false lets the event go on to the box, so counting does not alter what
                // is tested.
                return false;
            }
        } counter(&f1Seen);
        b->installEventFilter(&counter);
        QTest::keyClick(b, Qt::Key_F1);
        QTest::keyClicks(b, QStringLiteral("ab"));
        b->removeEventFilter(&counter);
        EXPECT_EQ(helpTopics, QList<qint32> {120062});
        // Exactly one press: the help neither keeps the key from the box nor sends it a second
        // time.
        EXPECT_EQ(f1Seen, 1);
        EXPECT_EQ(b->text(), QStringLiteral("ab"));
    });
}

TEST_F(Dialog, LoadingSetsTheSessionUser)
{
    HostEnv::setCurrentUserId(77);
    // Cleared first, so that the 77 expected below can only have been set while the dialog was
    // loading.
    setSessionUserID(0);
    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(*page, [&](frmVchPgSetup &) { EXPECT_EQ(SessionUserID(), 77); });
    // The user ID is set through a static call and would carry over into later tests.
    HostEnv::setCurrentUserId(0);
}

TEST_F(Dialog, EveryControlIsNamedAndSimplifiedChineseShowsTheSourceCaptions)
{
    using namespace DialogTexts;
    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(*page, [&](frmVchPgSetup &d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(DialogTexts::Caption));
        // The tables are arrays of different lengths, so each is wrapped in a span to let one loop
        // walk through them.
        for (const auto &table : {std::span<const ControlCaption>(TopBand), std::span<const ControlCaption>(VoucherTab),
                 std::span<const ControlCaption>(EntryTab), std::span<const ControlCaption>(SizeTab),
                 std::span<const ControlCaption>(OptionsTab), std::span<const ControlCaption>(FontTab),
                 std::span<const ControlCaption>(ColorTab)}) {
            for (const ControlCaption &c : table) {
                QWidget *w = d.control(QString::fromLatin1(c.control));
                ASSERT_NE(w, nullptr) << c.control;
                // Group boxes and labels are recognised by their type. Whatever else stands in the
                // tables is treated as a button, so an entry of another kind would need a branch
                // of its own here.
                const QString shown = qobject_cast<QGroupBox *>(w) ? static_cast<QGroupBox *>(w)->title()
                    : qobject_cast<QLabel *>(w)                    ? static_cast<QLabel *>(w)->text()
                                                                   : static_cast<QAbstractButton *>(w)->text();
                EXPECT_EQ(shown, QString::fromUtf8(c.source)) << c.control;
            }
        }
        auto *tabs = find<QTabWidget>(d, QStringLiteral("Tab1"));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(TabCaptions[i]));
        // Every box is named by its label.
        EXPECT_EQ(box(d, QStringLiteral("txtTitle(3)"))->accessibleName(), QStringLiteral("币别："));
        EXPECT_EQ(find<QLabel>(d, QStringLiteral("lblclr(11)"))->accessibleName(), QStringLiteral("数字分隔"));
        for (const QString &name : d.controlNames()) {
            if (name != QLatin1String("CMD")) {
                // The object name must lead to the same widget as the dialog's own lookup. Two
                // widgets sharing a name would show up as a difference. CMD is left out of this
                // check.
                EXPECT_EQ(d.findChild<QWidget *>(name), d.control(name)) << qPrintable(name);
            }
        }
    });
}

/// The text a control shows, and whether it is one that takes a mnemonic (a button, a box's label).
QString shownText(QWidget *w, bool *takesMnemonic)
{
    *takesMnemonic = false;
    // Qt passes a label's mnemonic on to its buddy. A label without one has nowhere to send the
    // focus and does not count.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        *takesMnemonic = label->buddy() != nullptr;
        return label->text();
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        *takesMnemonic = true;
        return b->text();
    }
    // Other widgets give an empty text and leave the flag false, so callers can pass in whatever
    // findChildren returns.
    return {};
}

TEST_F(Dialog, LatinCaptionsGetAMnemonicWhereverTheLettersAllow)
{
    // The language has to be set before run, since the captions and their letters are checked as
    // soon as the dialog is open.
    HostEnv::setSessionProperties(QStringLiteral("Language=ENG;"));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(*page, [&](frmVchPgSetup &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Voucher Page Setup"));
        auto *tabs = find<QTabWidget>(d, QStringLiteral("Tab1"));
        // The band, the closing buttons and the tabs are seen with every page: each has a letter.
        QSet<QChar> band;
        QStringList bandTexts;
        for (const char *name : {"Label2(10)", "btnSaveAs", "btnDelete", "btnOK", "btnCancel"}) {
            bool takes = false;
            bandTexts << shownText(d.control(QString::fromLatin1(name)), &takes);
            EXPECT_TRUE(takes) << name;
        }
        for (int i = 0; i < tabs->count(); ++i)
            bandTexts << tabs->tabText(i);
        for (const QString &text : bandTexts) {
            const QChar letter = Mnemonics::letterOf(text);
            // These captions must all have a letter, and no two may share one, because they are on
            // screen together with every page.
            EXPECT_FALSE(letter.isNull()) << qPrintable(text);
            EXPECT_FALSE(band.contains(letter)) << qPrintable(text);
            band.insert(letter);
        }
        // Each page uses the letters left, no letter twice, on as many controls as the English
        // captions allow (found by trying every choice of the band's letters); before, 27 controls had
        // none.
        const int expected[] = {11, 11, 14, 10, 4, 12};
        const int controls[] = {20, 11, 17, 10, 4, 12};
        for (int p = 0; p < tabs->count(); ++p) {
            // Starts from the letters of the band for each page. Two pages may use the same
            // letter, since they are not visible at the same time.
            QSet<QChar> letters = band;
            int marked = 0;
            int takers = 0;
            for (QWidget *w : tabs->widget(p)->findChildren<QWidget *>()) {
                bool takes = false;
                const QString text = shownText(w, &takes);
                if (!takes)
                    continue;
                // Counted before the letter is looked at, so that controls left without one are
                // included in the total.
                ++takers;
                const QChar letter = Mnemonics::letterOf(text);
                if (letter.isNull())
                    continue;
                ++marked;
                // The letter must come from the caption itself and not be one added to it.
                EXPECT_TRUE(Mnemonics::latinLetters(Mnemonics::unmarked(text)).contains(letter)) << qPrintable(text);
                EXPECT_FALSE(letters.contains(letter)) << "page " << p << ": " << qPrintable(text);
                letters.insert(letter);
            }
            EXPECT_EQ(takers, controls[p]) << "page " << p;
            EXPECT_EQ(marked, expected[p]) << "page " << p;
        }
        // The accessible name is read out to the user, so the marker used for the mnemonic has to
        // be removed from it.
        EXPECT_FALSE(box(d, QStringLiteral("txtTitle(1)"))->accessibleName().contains(QLatin1Char('&')));
    });
}

TEST_F(Dialog, AMnemonicReachesItsControl)
{
    HostEnv::setSessionProperties(QStringLiteral("Language=ENG;"));
    const ComPtr<VoucherPage> page = filledPage();
    run(*page, [&](frmVchPgSetup &d) {
        auto *tabs = find<QTabWidget>(d, QStringLiteral("Tab1"));
        // The letter is read from the caption as shown, so the test still holds when the
        // assignment picks another one.
        const auto press = [&](const QString &text) {
            const QChar letter = Mnemonics::letterOf(text);
            ASSERT_FALSE(letter.isNull()) << qPrintable(text);
            // letterOf gives a lower-case letter. Its distance from a is added to Key_A, so p,
            // which is 15 further on, becomes Key_P.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d,
                Qt::Key(Qt::Key_A + (letter.unicode() - 'a')), Qt::AltModifier);
        };
        press(tabs->tabText(2));
        EXPECT_EQ(tabs->currentIndex(), 2);
        // The label is on the page opened by the first press, and its letter works only while that
        // page is visible. Label2(10) further down belongs to the band and works from any page.
        press(find<QLabel>(d, QStringLiteral("Label2(8)"))->text());
        EXPECT_EQ(QApplication::focusWidget(), box(d, QStringLiteral("txtEntryHeight")));
        press(find<QLabel>(d, QStringLiteral("Label2(10)"))->text());
        EXPECT_EQ(QApplication::focusWidget(), list(d));
    });
}

TEST(DialogMnemonics, ALetterMovesToLeaveOneForACaptionWithFewer)
{
    struct Case
    {
        QStringList captions;
        QString taken;
        QString letters; ///< per caption, '-' for none
    };
    // Pt offers just p and t, so Print moves on to r and leaves the p. With ab, a and b there are
    // two letters for three captions, and the last gets none. With s taken, As needs the a, so
    // Save As uses v. A caption without Latin letters gets none.
    const Case cases[] = {
        {{QStringLiteral("Print"), QStringLiteral("Pt")}, {}, QStringLiteral("rp")},
        {{QStringLiteral("ab"), QStringLiteral("a"), QStringLiteral("b")}, {}, QStringLiteral("ba-")},
        {{QStringLiteral("Save As"), QStringLiteral("As")}, QStringLiteral("s"), QStringLiteral("va")},
        {{QStringLiteral("凭证"), QStringLiteral("OK")}, {}, QStringLiteral("-o")},
    };
    for (const Case &c : cases) {
        QSet<QChar> taken;
        for (const QChar l : c.taken)
            taken.insert(l);
        const QList<QChar> got = Mnemonics::assign(c.captions, taken);
        QString text;
        // A null letter is written as a dash, so each result reads as one character per caption,
        // in the order given.
        for (const QChar l : got)
            text += l.isNull() ? QLatin1Char('-') : l;
        EXPECT_EQ(text, c.letters) << qPrintable(c.captions.join(QLatin1Char(',')));
    }
    // The least wanted letter first, given what the other captions hold.
    const QHash<QChar, int> demand = Mnemonics::demandOf({QStringLiteral("Ok"), QStringLiteral("Open")});
    EXPECT_EQ(Mnemonics::assign({QStringLiteral("OK")}, {}, &demand), QList<QChar> {QLatin1Char('k')});
    // A literal ampersand is doubled so that Qt does not read it as a marker. Removing the marks
    // must restore the single one, and letterOf must step over the pair to find the p.
    EXPECT_EQ(Mnemonics::marked(QStringLiteral("R&D Print"), QLatin1Char('p')), QStringLiteral("R&&D &Print"));
    EXPECT_EQ(Mnemonics::unmarked(QStringLiteral("R&&D &Print")), QStringLiteral("R&D Print"));
    EXPECT_EQ(Mnemonics::letterOf(QStringLiteral("R&&D &Print")), QLatin1Char('p'));
}

} // namespace
} // namespace Ordwen::DialogTest
