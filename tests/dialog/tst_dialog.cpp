// The page-setup dialog, opened through ShowSetupWindow on a real store and driven as a user would.

#include "dialog/dialogfixture.h"

#include "dialog/dialogtexts.h"
#include "dialog/fieldbindings.h"
#include "platform/stdfont.h"
#include "settings/sessionuser.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QScreen>

namespace Ordwen::DialogTest {
namespace {

const QString kDefaultScheme = QStringLiteral("缺省设置");

/// Every member the dialog edits, as one comparable text, so a test can tell which one changed.
QStringList fingerprint(const VoucherPage &p)
{
    QStringList out;
    for (int c = 0; c < CaptionCount; ++c)
        out << captionName(Caption(c)) + QLatin1Char('=') + p.caption(Caption(c));
    for (int i = 1; i <= 10; ++i)
        out << QStringLiteral("txtTitle(%1)=").arg(i) + p.title(i);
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
    for (int l = 0; l < LengthCount; ++l)
        p->setStoredLength(Length(l), 1000.0f + float(l) * 37.25f);
    for (int i = 1; i <= 7; ++i)
        p->setStoredColWidth(i, 2000.0f + float(i) * 111.5f);
    p->setLinesPerNote(5);
    p->setPrintCy(1);
    p->setPrintQty(1);
    p->setViewRmb(2);
    return p;
}

using Dialog = DialogFixture;

TEST_F(Dialog, EveryCallStartsFresh)
{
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
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
        const QRect screen = d.screen()->availableGeometry();
        EXPECT_LE(qAbs(d.frameGeometry().center().x() - screen.center().x()), 2);
        EXPECT_LE(qAbs(d.frameGeometry().center().y() - screen.center().y()), 2);

        type(box(d, QStringLiteral("txtCaption")), QStringLiteral("edited"));
        find<QTabWidget>(d, QStringLiteral("Tab1"))->setCurrentIndex(2);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&d, &activate);
        EXPECT_EQ(box(d, QStringLiteral("txtCaption"))->text(), QStringLiteral("edited"));
        EXPECT_EQ(d.workingPage()->caption(Caption::txtCaption), QStringLiteral("edited"));
        EXPECT_EQ(find<QTabWidget>(d, QStringLiteral("Tab1"))->currentIndex(), 2);
    });
}

TEST_F(Dialog, CancelKeepsTheCallersValuesButItsUnitAndClampedOptions)
{
    const ComPtr<VoucherPage> page = filledPage();
    page->setAllowAutoPrintCyAndQty(false);
    page->setPrintCy(2);
    page->setPrintQty(7);
    page->setViewRmb(-1);
    page->setScaleMode(ScaleModes::Himetric);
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
    EXPECT_EQ(page->scaleMode(), ScaleModes::Pixels);
    before.replace(before.indexOf(QStringLiteral("PrintCy=2")), QStringLiteral("PrintCy=0"));
    before.replace(before.indexOf(QStringLiteral("PrintQty=7")), QStringLiteral("PrintQty=0"));
    before.replace(before.indexOf(QStringLiteral("ViewRmb=-1")), QStringLiteral("ViewRmb=0"));
    EXPECT_EQ(fingerprint(*page), before);
}

TEST_F(Dialog, EscapeAndTheCloseBoxCancel)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    const std::function<void(frmVchPgSetup &)> ways[] = {
        [](frmVchPgSetup &d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](frmVchPgSetup &d) { d.close(); },
    };
    for (const auto &way : ways) {
        bool closed = false;
        EXPECT_FALSE(run(*page, [&](frmVchPgSetup &d) {
            type(box(d, QStringLiteral("txtCaption")), QStringLiteral("x"));
            way(d);
            closed = !d.isVisible();
        }));
        EXPECT_TRUE(closed);
        EXPECT_EQ(page->caption(Caption::txtCaption), QString());
    }
}

struct ModeCase
{
    bool adjust, list;
    const char *periodLabel, *dateLabel;
    Caption dateEdits, periodEdits;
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
    EXPECT_EQ(page->caption(Caption::txtAdjustVoucher), QStringLiteral("  "));
    EXPECT_EQ(page->caption(Caption::txtAdjustPeriod), QString());

    // Typing writes the member of the mode and no other.
    run(
        *page,
        [&](frmVchPgSetup &d) {
            const QStringList before = fingerprint(*d.workingPage());
            type(box(d, QStringLiteral("txtVchDate")), QStringLiteral("D"));
            type(box(d, QStringLiteral("txtPeriod")), QStringLiteral("P"));
            EXPECT_EQ(d.workingPage()->caption(m.dateEdits), QStringLiteral("D"));
            EXPECT_EQ(d.workingPage()->caption(m.periodEdits), QStringLiteral("P"));
            QStringList expected {captionName(m.periodEdits), captionName(m.dateEdits)};
            std::sort(expected.begin(), expected.end());
            QStringList actual = changed(before, fingerprint(*d.workingPage()));
            std::sort(actual.begin(), actual.end());
            EXPECT_EQ(actual, expected);
        },
        m.adjust, m.list);
}

INSTANTIATE_TEST_SUITE_P(Dialog, AdjustmentModes,
    ::testing::Values(ModeCase {true, false, "会计期间：", "调整期间：", Caption::txtAdjustVoucher, Caption::txtPeriod,
                          "调整期间：", "期间值"},
        ModeCase {
            true, true, "调整期间：", "日期：", Caption::txtVchDate, Caption::txtAdjustPeriod, "日期值", "调整期间"},
        ModeCase {false, true, "会计期间：", "日期：", Caption::txtVchDate, Caption::txtPeriod, "日期值", "期间值"},
        ModeCase {false, false, "会计期间：", "日期：", Caption::txtVchDate, Caption::txtPeriod, "日期值", "期间值"}));

TEST_F(Dialog, EachBoxWritesOnlyItsOwnMember)
{
    const ComPtr<VoucherPage> page = filledPage();
    run(*page, [&](frmVchPgSetup &d) {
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
            case FieldKind::Option:
                break;
            }
            const QStringList before = fingerprint(*d.workingPage());
            type(box(d, name),
                b.kind == FieldKind::Caption || b.kind == FieldKind::Title ? QStringLiteral("新")
                                                                           : QStringLiteral("7"));
            EXPECT_EQ(changed(before, fingerprint(*d.workingPage())), QStringList {member}) << qPrintable(name);
        }
        // Options write their index into their own member.
        struct Click
        {
            const char *option;
            const char *member;
        };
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
    page->setStoredColWidth(3, 1270.0f);
    page->setLinesPerNote(4);
    run(*page, [&](frmVchPgSetup &d) {
        const QStringList stored = fingerprint(*d.workingPage());
        EXPECT_EQ(d.workingPage()->scaleMode(), ScaleModes::Pixels);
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
            EXPECT_EQ(box(d, QStringLiteral("txtLinesPerNote"))->text(), QStringLiteral("4"));
            // Showing the numbers again wrote nothing back.
            EXPECT_EQ(fingerprint(*d.workingPage()), stored);
        }
        type(box(d, QStringLiteral("txtTopMargin")), QStringLiteral("2"));
        EXPECT_FLOAT_EQ(d.workingPage()->storedLength(Length::TopMargin), 5080.0f);
    });
}

TEST_F(Dialog, FillingWritesNothingBack)
{
    // A blank adjustment caption shows its placeholder and lengths show rounded to seven digits:
    // either would change the page if the fill wrote back.
    storeScheme(QStringLiteral("S"));
    const ComPtr<VoucherPage> page = filledPage();
    page->setStoredLength(Length::TopMargin, 1234.5678f);
    page->setCaption(Caption::txtAdjustVoucher, QString());
    run(
        *page,
        [&](frmVchPgSetup &d) {
            const QStringList expected = fingerprint(*d.workingPage());
            EXPECT_EQ(d.workingPage()->caption(Caption::txtAdjustVoucher), QString());
            EXPECT_EQ(box(d, QStringLiteral("txtVchDate"))->text(), QStringLiteral("调整期间："));
            EXPECT_EQ(page->storedLength(Length::TopMargin), 1234.5678f);
            choose(d, QStringLiteral("S"));
            const QStringList loaded = fingerprint(*d.workingPage());
            EXPECT_EQ(d.workingPage()->caption(Caption::txtAdjustVoucher), QString());
            button(d, QStringLiteral("OptUnit(0)"))->click();
            EXPECT_EQ(fingerprint(*d.workingPage()), loaded);
            EXPECT_NE(loaded, expected);
            EXPECT_FALSE(d.isFilling());
        },
        true, false);
}

struct LeaveCase
{
    const char *box;
    const char *text;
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
        find<QTabWidget>(d, QStringLiteral("Tab1"))
            ->setCurrentIndex(QString::fromLatin1(c.box) == QLatin1String("txtLinesPerNote") ? 3 : 2);
        QLineEdit *b = box(d, QString::fromLatin1(c.box));
        type(b, QString::fromUtf8(c.text));
        QTest::keyClick(b, Qt::Key_Tab);
        EXPECT_EQ(b->hasFocus(), c.kept);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_TRUE(reported.isEmpty());
        // The value typed is in the working copy either way.
        const FieldBinding *binding = nullptr;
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

INSTANTIATE_TEST_SUITE_P(Dialog, LeavingABox,
    ::testing::Values(LeaveCase {"txtHeaderHeight", "0", true}, LeaveCase {"txtEntryHeight", "0", true},
        LeaveCase {"txtTotalHeight", "0", true}, LeaveCase {"txtTotalHeight", "-1", false},
        LeaveCase {"txtHeaderHeight", "12", false}, LeaveCase {"txtLinesPerNote", "0", true},
        LeaveCase {"txtLinesPerNote", "-1", true}, LeaveCase {"txtLinesPerNote", "1", false},
        LeaveCase {"txtTopMargin", "0", false}, LeaveCase {"txtColWidth(3)", "0", false}));

TEST_F(Dialog, TheDefaultSchemeIsListedButNotSelected)
{
    storeScheme(kDefaultScheme, QStringLiteral("default"));
    storeScheme(QStringLiteral("B"));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(*page, [&](frmVchPgSetup &d) {
        EXPECT_EQ(entries(d), (QStringList {kDefaultScheme, QStringLiteral("B")}));
        EXPECT_EQ(list(d)->currentIndex(), -1);
        EXPECT_FALSE(button(d, QStringLiteral("btnDelete"))->isEnabled());

        choose(d, kDefaultScheme);
        EXPECT_TRUE(button(d, QStringLiteral("btnDelete"))->isEnabled());
        EXPECT_EQ(d.workingPage()->settingName(), QString());
        EXPECT_EQ(box(d, QStringLiteral("txtCaption"))->text(), QStringLiteral("default"));
        EXPECT_EQ(d.workingPage()->scaleMode(), ScaleModes::Pixels);
    });
}

TEST_F(Dialog, ChoosingASchemeLoadsItAndAVanishedOneRebuildsTheList)
{
    storeScheme(QStringLiteral("A"), QStringLiteral("from A"));
    storeScheme(QStringLiteral("B"), QStringLiteral("from B"));
    storeScheme(QStringLiteral("A'B"), QStringLiteral("quoted"));
    const ComPtr<VoucherPage> page = VoucherPage::create();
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
        EXPECT_EQ(list(d)->currentText(), QStringLiteral("A'B"));
        EXPECT_EQ(box(d, QStringLiteral("txtCaption"))->text(), QStringLiteral("quoted"));
    });
}

struct SaveAsCase
{
    const char *answer;
    bool confirm;
    const char *message; ///< expected refusal, or null
    QStringList stored; ///< the scheme names afterwards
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
    inputConfirms = c.confirm;
    inputAnswer = QString::fromUtf8(c.answer);
    run(*page, [&](frmVchPgSetup &d) {
        type(box(d, QStringLiteral("txtCaption")), QStringLiteral("edited"));
        button(d, QStringLiteral("btnSaveAs"))->click();
        ASSERT_EQ(inputs.size(), 1);
        EXPECT_EQ(inputs[0].title, QStringLiteral("保存页面设置"));
        EXPECT_EQ(inputs[0].prompt, QStringLiteral("设置名称"));
        EXPECT_EQ(inputs[0].proposed, QStringLiteral("A"));
        EXPECT_EQ(inputs[0].maxLength, 30);
        EXPECT_EQ(messages, c.message ? QStringList {QString::fromUtf8(c.message)} : QStringList {});
        EXPECT_EQ(entries(d), c.stored);
        EXPECT_EQ(list(d)->currentIndex(), c.selected);
        EXPECT_EQ(button(d, QStringLiteral("btnDelete"))->isEnabled(), c.selected >= 0);
    });
    // Cancel leaves what Save As stored.
    QStringList names;
    const AutoObject stored(VoucherPage::create()->loadSettings());
    for (qint32 i = 1; i <= stored.get(QStringLiteral("Count")).toInt32(); ++i)
        names << stored.get(QStringLiteral("Item"), {Variant(i)}).toString();
    EXPECT_EQ(names, c.stored);
    EXPECT_EQ(page->caption(Caption::txtCaption), QString());
}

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
        EXPECT_EQ(d.workingPage()->caption(Caption::txtCaption), QStringLiteral("from A"));
        EXPECT_TRUE(button(d, QStringLiteral("btnDelete"))->isEnabled());

        type(box(d, QStringLiteral("txtCaption")), QStringLiteral("kept"));
        button(d, QStringLiteral("btnDelete"))->click();
        EXPECT_TRUE(entries(d).isEmpty());
        EXPECT_FALSE(button(d, QStringLiteral("btnDelete"))->isEnabled());
        EXPECT_EQ(d.workingPage()->caption(Caption::txtCaption), QStringLiteral("kept"));
    });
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
    ASSERT_TRUE(check->getSetting(QStringLiteral("A")));
    EXPECT_EQ(check->title(7), QStringLiteral("贷"));

    // After Save As under a new name, OK stores there and the caller takes that name.
    inputAnswer = QStringLiteral("C");
    EXPECT_TRUE(run(*page, [&](frmVchPgSetup &d) {
        button(d, QStringLiteral("btnSaveAs"))->click();
        type(box(d, QStringLiteral("txtTitle(1)")), QStringLiteral("摘"));
        QTest::keyClick(box(d, QStringLiteral("txtTitle(1)")), Qt::Key_Return); // Enter is OK
    }));
    EXPECT_EQ(page->settingName(), QStringLiteral("C"));
    ASSERT_TRUE(check->getSetting(QStringLiteral("C")));
    EXPECT_EQ(check->title(1), QStringLiteral("摘"));
}

TEST_F(Dialog, AFailedSaveOnOkIsReportedAndStillConfirms)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    EXPECT_TRUE(run(*page, [&](frmVchPgSetup &d) {
        failOn(QStringLiteral("Save"));
        button(d, QStringLiteral("btnOK"))->click();
    }));
    EXPECT_EQ(reported.size(), 1);
    EXPECT_TRUE(page->returnOK());
}

struct FontCase
{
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
    chooser.answerFont = [](FontChoice &choice) {
        choice.size = 12;
        choice.bold = true;
        choice.underline = false;
        choice.strikethrough = false;
    };
    run(*page, [&](frmVchPgSetup &d) {
        auto *preview = find<QLabel>(d, QStringLiteral("lblFont(%1)").arg(c.button));
        EXPECT_EQ(preview->text(), QStringLiteral("宋体 9 pt."));
        const qreal designedSize = preview->font().pointSizeF();
        button(d, QStringLiteral("btnFont(%1)").arg(c.button))->click();
        EXPECT_EQ(chooser.asked, QList<qint32> {c.flags});
        EXPECT_EQ(chooser.askedFont.name, QStringLiteral("宋体"));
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

INSTANTIATE_TEST_SUITE_P(Dialog, FontButtons,
    ::testing::Values(FontCase {0, 0x20003, FontSlot::TitleFont}, FontCase {1, 0x20003, FontSlot::TabHeadFont},
        FontCase {2, 0x20003, FontSlot::TextFont}, FontCase {3, 3, FontSlot::MoneyFont}));

TEST_F(Dialog, ColourButtonsStartFromTheColourAndShowTheChoice)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    page->setColor(12, 0x00ff00);
    chooser.answerColor = 0x0000ff;
    EXPECT_TRUE(run(*page, [&](frmVchPgSetup &d) {
        auto *swatch = find<QLabel>(d, QStringLiteral("lblclr(11)"));
        EXPECT_EQ(swatch->palette().color(QPalette::Window), QColor(0, 255, 0));
        button(d, QStringLiteral("btnColor(11)"))->click();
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
    page->setColor(1, 0x123456);
    chooser.confirm = false;
    run(*page, [&](frmVchPgSetup &d) {
        const QString caption = find<QLabel>(d, QStringLiteral("lblFont(0)"))->text();
        const QStringList before = fingerprint(*d.workingPage());
        const QString fontName = AutoObject(d.workingPage()->font(1)).get(QStringLiteral("Name")).toString();
        button(d, QStringLiteral("btnFont(0)"))->click();
        button(d, QStringLiteral("btnColor(0)"))->click();
        EXPECT_EQ(chooser.asked.size(), 2);
        EXPECT_EQ(find<QLabel>(d, QStringLiteral("lblFont(0)"))->text(), caption);
        EXPECT_EQ(AutoObject(d.workingPage()->font(1)).get(QStringLiteral("Name")).toString(), fontName);
        EXPECT_EQ(d.workingPage()->color(1), 0x123456);
        EXPECT_EQ(find<QLabel>(d, QStringLiteral("lblclr(0)"))->palette().color(QPalette::Window),
            CommonDialog::toQColor(0x123456));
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
        struct Counter : QObject
        {
            int *seen;
            explicit Counter(int *s) : seen(s) { }
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F1)
                    ++*seen;
                return false;
            }
        } counter(&f1Seen);
        b->installEventFilter(&counter);
        QTest::keyClick(b, Qt::Key_F1);
        QTest::keyClicks(b, QStringLiteral("ab"));
        b->removeEventFilter(&counter);
        EXPECT_EQ(helpTopics, QList<qint32> {120062});
        EXPECT_EQ(f1Seen, 1);
        EXPECT_EQ(b->text(), QStringLiteral("ab"));
    });
}

TEST_F(Dialog, LoadingSetsTheSessionUser)
{
    HostEnv::setCurrentUserId(77);
    setSessionUserID(0);
    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(*page, [&](frmVchPgSetup &) { EXPECT_EQ(SessionUserID(), 77); });
    HostEnv::setCurrentUserId(0);
}

TEST_F(Dialog, EveryControlIsNamedAndSimplifiedChineseShowsTheSourceCaptions)
{
    using namespace DialogTexts;
    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(*page, [&](frmVchPgSetup &d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(DialogTexts::Caption));
        for (const auto &table : {std::span<const ControlCaption>(TopBand), std::span<const ControlCaption>(VoucherTab),
                 std::span<const ControlCaption>(EntryTab), std::span<const ControlCaption>(SizeTab),
                 std::span<const ControlCaption>(OptionsTab), std::span<const ControlCaption>(FontTab),
                 std::span<const ControlCaption>(ColorTab)}) {
            for (const ControlCaption &c : table) {
                QWidget *w = d.control(QString::fromLatin1(c.control));
                ASSERT_NE(w, nullptr) << c.control;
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
        for (const QString &name : d.controlNames())
            if (name != QLatin1String("CMD"))
                EXPECT_EQ(d.findChild<QWidget *>(name), d.control(name)) << qPrintable(name);
    });
}

TEST_F(Dialog, LatinCaptionsGetMnemonicsUniqueOnEachPage)
{
    HostEnv::setSessionProperties(QStringLiteral("Language=ENG;"));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    run(*page, [&](frmVchPgSetup &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Voucher Page Setup"));
        auto *tabs = find<QTabWidget>(d, QStringLiteral("Tab1"));
        for (int p = 0; p < tabs->count(); ++p) {
            QSet<QChar> letters;
            int labels = 0;
            for (QLabel *label : tabs->widget(p)->findChildren<QLabel *>()) {
                if (!label->buddy())
                    continue;
                ++labels;
                const qsizetype amp = label->text().indexOf(QLatin1Char('&'));
                if (amp < 0)
                    continue;
                const QChar letter = label->text().at(amp + 1).toLower();
                EXPECT_FALSE(letters.contains(letter)) << qPrintable(label->text());
                letters.insert(letter);
            }
            if (labels > 0)
                EXPECT_GT(letters.size(), 0) << "page " << p;
        }
        EXPECT_EQ(box(d, QStringLiteral("txtTitle(1)"))->accessibleName().contains(QLatin1Char('&')), false);
    });
}

} // namespace
} // namespace Ordwen::DialogTest
