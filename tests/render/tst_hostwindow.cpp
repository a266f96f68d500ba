/*
 * Drives the host window as a user would: choosing a scheme, pressing its buttons, answering the
 * dialogs that open and reading the preview and the findings under it. Schemes are first stored in
 * a temporary profile, then loaded into a page from which the window is built with the sample
 * voucher. A button that opens a modal dialog does not return until the dialog closes, so those
 * tests start a timer beforehand that finds the dialog, reads or answers it and lets the click
 * return.
 */
#include "hostwindow.h"
#include "paper.h"
#include "sheetpreview.h"
#include "sheetview.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "render/sample.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Ordwen;

class HostWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        // No print service: the window's printing works from the paper alone, whatever this machine has.
        qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
        ASSERT_TRUE(m_dir.isValid());
        // The hook captures this fixture, so TearDown has to take it away before the fixture is
        // gone.
        HostEnv::DefaultHostUtility::setReportHook([this](const ErrorRecord &e) { m_reports << e.description; });
        ClassRegistry::setGlobalObject(HostUtility::globalName(), HostEnv::DefaultHostUtility::create());
        HostEnv::registerHostComponents();
        registerComponentClasses();
        // storeScheme() saves here and the tests' pages load from here, so each test sees only the
        // schemes it stored itself.
        HostEnv::setProfileStorePath(m_dir.filePath(QStringLiteral("profile.db")));
        // The host's messages as an English session words them, whatever this machine's locale.
        HostEnv::setSessionProperties(QStringLiteral("Language=ENG;"));
    }
    void TearDown() override
    {
        // Deletes what was left to deleteLater() while the report hook and the temporary folder
        // still exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HostEnv::DefaultHostUtility::setReportHook(nullptr);
    }

    // A scheme of the sample layout with `lines` entry lines.
    void storeScheme(const QString &name, int lines)
    {
        // Saves through a page of its own. The tests load the scheme into another page, so the
        // layout they see has been through the store.
        ComPtr<VoucherPage> page = VoucherPage::create();
        Render::applySampleLayout(*page);
        page->setLinesPerNote(lines);
        // A failure here leaves only the helper; the test goes on and stops at its own check of
        // getSetting().
        ASSERT_TRUE(page->saveSetting(name)) << m_reports.join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir m_dir;
    // Descriptions of the errors reported during the test, kept to explain a failure or to show
    // that there were none.
    QStringList m_reports;
};

TEST_F(HostWindowTest, SchemeChooserRedrawsThePreviewWithTheChosenLayout)
{
    // The sample's six entries make the page counts: 6 lines give one page, 2 lines three and 3
    // lines two.
    storeScheme(QString(), 6);
    storeScheme(QStringLiteral("两行"), 2);
    storeScheme(QStringLiteral("三行"), 3);
    ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QString()));

    OrdwenHost::HostWindow window(page, Render::sampleVoucher());
    // Found by its object name, which must stay the same in the window.
    auto *schemes = window.findChild<QComboBox *>(QStringLiteral("schemes"));
    OrdwenHost::SheetView *preview = window.preview()->view();
    ASSERT_TRUE(schemes && preview);
    ASSERT_EQ(schemes->count(), 3) << "the default scheme and the two named ones";
    EXPECT_EQ(schemes->itemText(0), page->defaultSettingName());
    EXPECT_EQ(preview->sheetCount(), 1) << "six entries on six lines";

    struct Case
    {
        QString scheme;
        int pages;
    };
    // Ends on the first layout again, which shows that the preview can also shrink back to one
    // sheet.
    for (const Case &c : {Case {QStringLiteral("两行"), 3}, Case {QStringLiteral("三行"), 2}, Case {QString(), 1}}) {
        // Looked up by the item's data, because the default scheme is listed under a display name
        // that is not its stored name.
        const int index = schemes->findData(c.scheme);
        ASSERT_GE(index, 0) << c.scheme.toStdString();
        schemes->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice by the
        // user, so the test emits it itself.
        Q_EMIT schemes->activated(index);
        EXPECT_EQ(page->settingName(), c.scheme);
        EXPECT_EQ(preview->sheetCount(), c.pages) << c.scheme.toStdString();
    }
    EXPECT_TRUE(m_reports.isEmpty()) << m_reports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(HostWindowTest, PageSetupButtonSurvivesAFailingDialog)
{
    storeScheme(QString(), 6);
    ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QString()));
    OrdwenHost::HostWindow window(page, Render::sampleVoucher());
    window.show();

    // Whatever opens modally is closed: the failure's message box, or the dialog itself (Cancel).
    QString seen;
    bool wasMessage = false;
    QTimer poll;
    poll.setInterval(20);
    // Runs inside the event loop of whatever the click below opens. Until something modal appears,
    // each tick does nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll.stop();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            wasMessage = true;
            // Copied before the box is closed, since it may not outlive the click.
            seen = box->text();
        }
        modal->close();
    });
    poll.start();
    // Ends the polling after ten seconds if nothing opens. With poll as the receiver, the pending
    // call is dropped when poll is destroyed at the end of the test.
    QTimer::singleShot(10000, &poll, &QTimer::stop);
    window.pageSetupButton()->click();
    poll.stop();

    // Either outcome passes, as it depends on whether the dialog can open on this machine. A
    // message must carry its code; a dialog that did open was closed and must count as cancelled.
    if (wasMessage)
        EXPECT_TRUE(seen.contains(QStringLiteral("(5)"))) << seen.toStdString();
    else
        EXPECT_FALSE(page->returnOK()) << "the dialog was cancelled";
    // The window still shows the voucher and can be used again.
    OrdwenHost::SheetView *preview = window.preview()->view();
    EXPECT_EQ(preview->sheetCount(), 1);
    // A failed or cancelled dialog must leave the page in a state that can still be drawn.
    EXPECT_TRUE(window.refresh());
}

// The page layout, in millimetres and turned, that the print dialog starts on.
struct Started
{
    QSizeF paper;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    bool fullPage = false;
    QString title;
};

Started startOfPrintDialog(OrdwenHost::HostWindow &window)
{
    Started seen;
    bool opened = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Only a print dialog is answered; with anything else modal in front the timer keeps
        // waiting.
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        opened = true;
        // Read from the dialog's printer before reject(), so these are the values it opened with
        // and no choice of the test's.
        const QPageLayout layout = dialog->printer()->pageLayout();
        seen.paper = layout.pageSize().size(QPageSize::Millimeter);
        seen.orientation = layout.orientation();
        seen.fullPage = dialog->printer()->fullPage();
        seen.title = dialog->windowTitle();
        // Rejecting ends the dialog without printing and lets the click below return.
        dialog->reject();
    });
    poll.start();
    QTimer::singleShot(10000, &poll, &QTimer::stop);
    window.printButton()->click();
    // An ASSERT cannot be used in a function that returns a value. If the dialog did not open, the
    // caller gets the defaults of Started and its own checks fail as well.
    EXPECT_TRUE(opened) << "the print dialog did not open";
    return seen;
}

TEST_F(HostWindowTest, PrintDialogStartsOnThePaperAndTurnThatPrintingChooses)
{
    storeScheme(QString(), 6);
    struct Case
    {
        const char *wish; // --paper, or none
        // The size of the sheet before it is turned: A4 across is still 210 by 297 here, and only
        // the orientation changes.
        QSizeF paper;
        QPageLayout::Orientation orientation;
    };
    // The sample voucher is 261 mm wide with its margins: across A4 and Letter, upright on the wider
    // stationery (where it is still too wide, which printing says).
    const Case cases[] = {
        {nullptr, QSizeF(210, 297), QPageLayout::Landscape},
        {"Letter", QSizeF(215.9, 279.4), QPageLayout::Landscape},
        {"241x140mm", QSizeF(241, 140), QPageLayout::Portrait},
        {"300x150mm", QSizeF(300, 150), QPageLayout::Portrait},
    };
    for (const Case &c : cases) {
        ComPtr<VoucherPage> page = VoucherPage::create();
        ASSERT_TRUE(page->getSetting(QString()));
        // Left empty, it makes the window choose the paper itself, which the first case expects to
        // be A4.
        std::optional<QPageSize> wish;
        if (c.wish)
            wish = OrdwenHost::paperFromText(QLatin1String(c.wish));
        OrdwenHost::HostWindow window(page, Render::sampleVoucher(), wish);
        window.show();
        const Started seen = startOfPrintDialog(window);
        const char *what = c.wish ? c.wish : "no --paper";
        // Half a millimetre leaves room for sizes rounded to whole points, one point being about
        // 0.35 mm.
        EXPECT_NEAR(seen.paper.width(), c.paper.width(), 0.5) << what;
        EXPECT_NEAR(seen.paper.height(), c.paper.height(), 0.5) << what;
        EXPECT_EQ(seen.orientation, c.orientation) << what;
        EXPECT_TRUE(seen.fullPage) << what << ": the layout's margins are measured from the paper's edge";
    }
}

// Qt's own print dialog is in the session's language (its catalogs come with qt6-translations-l10n).
TEST_F(HostWindowTest, PrintDialogSpeaksTheSessionLanguage)
{
    struct LanguageCase
    {
        const char *language;
        const char16_t *title;
    };
    const LanguageCase cases[] = {{"CHS", u"打印"}, {"CHT", u"列印"}, {"ENG", u"Print"}};
    for (const LanguageCase &c : cases) {
        // Set before the window is made, so that the window and its dialog both start in this
        // language. The next test's SetUp goes back to English.
        HostEnv::setSessionProperties(QStringLiteral("Language=%1;").arg(QLatin1String(c.language)));
        ComPtr<VoucherPage> page = VoucherPage::create();
        Render::applySampleLayout(*page);
        // No paper is asked for, since only the dialog's title matters here.
        OrdwenHost::HostWindow window(page, Render::sampleVoucher(), std::nullopt);
        window.show();
        EXPECT_EQ(startOfPrintDialog(window).title, QString::fromUtf16(c.title)) << c.language;
    }
}

TEST_F(HostWindowTest, FitProblemSaysByHowManyMillimetresTheVoucherDoesNotFit)
{
    storeScheme(QString(), 6);
    ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QString()));
    OrdwenHost::HostWindow window(page, Render::sampleVoucher());
    // The amounts come from the voucher's size less the paper's: 261 - 210 = 51 for A4 upright and
    // for A5 across, 261 - 148 = 113 for A5 upright, 261 - 241 = 20 for the stationery. At 270 by
    // 120 mm the width is enough and the height is 126.8 - 120 = 6.8 short.
    struct Case
    {
        QPageSize paper;
        QPageLayout::Orientation orientation;
        const char *says; // empty: it fits
    };
    // 261 × 126.8 mm with the margins.
    const Case cases[] = {
        {QPageSize(QPageSize::A4), QPageLayout::Landscape, ""},
        {QPageSize(QPageSize::A4), QPageLayout::Portrait, "51 mm too wide"},
        {QPageSize(QPageSize::A5), QPageLayout::Landscape, "51 mm too wide"},
        {QPageSize(QPageSize::A5), QPageLayout::Portrait, "113 mm too wide"},
        {QPageSize(QSizeF(241, 140), QPageSize::Millimeter), QPageLayout::Portrait, "20 mm too wide"},
        {QPageSize(QSizeF(270, 120), QPageSize::Millimeter), QPageLayout::Portrait, "6.8 mm too tall"},
        {QPageSize(QPageSize::Letter), QPageLayout::Landscape, ""},
    };
    for (const Case &c : cases) {
        // A new printer for each case, so no paper or turn is carried over from the one before.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(c.paper);
        printer.setPageOrientation(c.orientation);
        const QString problem = window.fitProblem(printer);
        const std::string what
            = c.paper.name().toStdString() + (c.orientation == QPageLayout::Portrait ? " upright" : " across");
        if (*c.says == 0) {
            EXPECT_TRUE(problem.isEmpty()) << what << ": " << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.says))) << what << ": " << problem.toStdString();
            // The message also gives the full size needed, so that a suitable paper can be chosen
            // from it.
            EXPECT_TRUE(problem.contains(QStringLiteral("261 × 126.8 mm"))) << what << ": " << problem.toStdString();
        }
    }
}

TEST_F(HostWindowTest, PrintingAVoucherThatDoesNotFitAsksFirstAndPrintsNothingOnNo)
{
    storeScheme(QString(), 6);
    ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QString()));
    // A5 is too small either way: the dialog is accepted as it starts, then the warning is answered No.
    OrdwenHost::HostWindow window(page, Render::sampleVoucher(), QPageSize(QPageSize::A5));
    window.show();
    const QString output = m_dir.filePath(QStringLiteral("printed.pdf"));
    QString warning;
    bool accepted = false;
    // One timer answers two windows in turn: it accepts the print dialog, keeps running, and stops
    // only at the warning that follows.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
            // The dialog may still be the active window at the next tick; this keeps it from being
            // accepted twice.
            if (accepted)
                return;
            accepted = true;
            // Set before accepting, so that a print would go to this file and not to a printer.
            // Whether the file exists then tells if anything was printed.
            dialog->printer()->setOutputFileName(output);
            dialog->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            poll.stop();
            warning = box->text();
            // Clicking the button, rather than closing the box, gives the answer No itself.
            box->button(QMessageBox::No)->click();
        }
    });
    poll.start();
    QTimer::singleShot(10000, &poll, &QTimer::stop);
    window.printButton()->click();
    poll.stop();
    // Without this check a dialog that never opened would also leave no file, and the last check
    // would pass for the wrong reason.
    ASSERT_TRUE(accepted) << "the print dialog did not open";
    // A5 turned across is 210 mm wide, against the 261 mm needed.
    EXPECT_TRUE(warning.contains(QStringLiteral("51 mm too wide"))) << warning.toStdString();
    EXPECT_FALSE(QFileInfo::exists(output)) << "printed although the answer was No";
}

TEST_F(HostWindowTest, PreviewListsWhatHadToGive)
{
    storeScheme(QString(), 6);
    ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QString()));
    {
        OrdwenHost::HostWindow window(page, Render::sampleVoucher());
        // The windows here are not shown, so the label is asked whether it would be visible along
        // with its window.
        EXPECT_FALSE(window.findingsLabel()->isVisibleTo(&window)) << "the sample has nothing to say";
    }
    Render::VoucherData voucher = Render::sampleVoucher();
    // One cent less on the credit side: the totals become 61,630.40 and 61,630.39.
    voucher.entries[1].credit = *Render::Money::parse(QStringLiteral("58,499.99"));
    OrdwenHost::HostWindow window(page, voucher);
    EXPECT_TRUE(window.findingsLabel()->isVisibleTo(&window));
    // In the session language; the two totals in any.
    const QString text = window.findingsLabel()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("61,630.40")) && text.contains(QStringLiteral("61,630.39")))
        << text.toStdString();
    OrdwenHost::SheetView *preview = window.preview()->view();
    // A voucher that does not balance is reported but still drawn.
    EXPECT_EQ(preview->sheetCount(), 1) << "printed all the same";
}

TEST_F(HostWindowTest, EachSheetShowsTheFindingsOfItsOwnPage)
{
    storeScheme(QString(), 2); // the sample's six entries on three pages
    ComPtr<VoucherPage> page = VoucherPage::create();
    ASSERT_TRUE(page->getSetting(QString()));
    Render::VoucherData voucher = Render::sampleVoucher();
    // entries[4] counts from 0 and the messages from 1, so the finding names entries[5]. With two
    // entries to a page the fifth falls on the third page.
    voucher.entries[4].summary = QString(80, QChar(0x8d27)); // on the third page (entries[5]), far too long
    // The imbalance belongs to the voucher as a whole, so every sheet has to show it, unlike the
    // shortened summary.
    voucher.entries[1].credit = *Render::Money::parse(QStringLiteral("58,499.99"));
    struct Case
    {
        std::optional<QPageSize> paper;
        // Counted from 0, so sheet 2 is the one that the findings call "Page 3".
        int sheet;
        bool shortened; // the third page's summary
        bool tooWide; // the voucher across the paper
    };
    // The first three cases go through the sheets on paper that is wide enough. On A5 the width
    // problem joins in on the first and the last sheet, and must not push out the page's own
    // finding.
    const Case cases[] = {
        {std::nullopt, 0, false, false},
        {std::nullopt, 1, false, false},
        {std::nullopt, 2, true, false},
        {QPageSize(QPageSize::A5), 0, false, true},
        {QPageSize(QPageSize::A5), 2, true, true},
    };
    for (const Case &c : cases) {
        OrdwenHost::HostWindow window(page, voucher, c.paper);
        ASSERT_EQ(window.preview()->view()->sheetCount(), 3);
        // The findings are read after this call and must follow the sheet it chooses.
        window.preview()->setCurrentSheet(c.sheet);
        const QString text = window.findingsLabel()->text();
        const std::string what = std::to_string(c.sheet) + (c.paper ? " on A5: " : ": ") + text.toStdString();
        EXPECT_TRUE(window.findingsLabel()->isVisibleTo(&window)) << what;
        EXPECT_TRUE(text.contains(QStringLiteral("61,630.39"))) << what << " (the whole voucher does not balance)";
        // Comparing with the flag checks both ways: the finding must be there on its own page and
        // must be absent on the others.
        EXPECT_EQ(text.contains(QStringLiteral("Page 3: ")), c.shortened) << what;
        EXPECT_EQ(text.contains(QStringLiteral("entries[5].summary")), c.shortened) << what;
        EXPECT_EQ(text.contains(QStringLiteral("mm too wide")), c.tooWide) << what;
    }
}

} // namespace
