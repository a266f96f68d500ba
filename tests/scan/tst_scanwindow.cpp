// The preview window's layout from a scan: the review of the found layout, then the page-setup dialog.

#include "formcorpus.h"
#include "hostwindow.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "render/sample.h"
#include "settings/voucherpage.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace Ordwen;

// Gives each test a saved page with the sample layout and the scan of a form that differs from it,
// so a layout taken over can be told from one left alone. The tests press the scan button through
// answer(), which plays the user in the modal windows that follow.
class ScanWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        // A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_dir.isValid());
        // The hook outlives the fixture yet writes into it, so TearDown has to take it out again.
        HostEnv::DefaultHostUtility::setReportHook([this](const ErrorRecord &e) { m_reports << e.description; });
        ClassRegistry::setGlobalObject(HostUtility::globalName(), HostEnv::DefaultHostUtility::create());
        HostEnv::registerHostComponents();
        registerComponentClasses();
        // Set before saveSetting below, and in the folder that is deleted with the fixture.
        HostEnv::setProfileStorePath(m_dir.filePath(QStringLiteral("profile.db")));
        HostEnv::setSessionProperties(QStringLiteral("Language=ENG;"));
        m_page = VoucherPage::create();
        Render::applySampleLayout(*m_page);
        ASSERT_TRUE(m_page->saveSetting(QString()));
        // A form of three entry rows, unlike the sample's six.
        std::mt19937 random(3);
        // Margins, turning, blur and noise stay as drawn; only the values the tests rely on are
        // fixed afterwards.
        m_case = ScanCorpus::randomCase(random, 200);
        m_case.detailMode = 1;
        m_case.lines = 3;
        // Together 219 mm, within the 300 mm that randomCase allows.
        m_case.widthsMm = {40, 45, 14, 16, 24, 40, 40}; // wide enough for the sample voucher's amounts
        m_scan = m_dir.filePath(QStringLiteral("form.png"));
        m_case.jpegQuality = 0;
        ASSERT_TRUE(ScanCorpus::writeScan(m_case, m_scan));
        // Reads m_scan when it is called, not now, so a test can still put another picture in its
        // place.
        OrdwenHost::HostWindow::setScanChooser([this](QWidget *) { return m_scan; });
    }
    void TearDown() override
    {
        OrdwenHost::HostWindow::setScanChooser(nullptr);
        // Objects left to deleteLater are destroyed while the report hook is still set, so their
        // last reports find a live fixture.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HostEnv::DefaultHostUtility::setReportHook(nullptr);
    }

    // Answers the modal windows in turn: `answers[k]` gets the k-th one and closes it.
    void answer(OrdwenHost::HostWindow &window, std::vector<std::function<void(QWidget *)>> answers)
    {
        size_t next = 0;
        QTimer poll;
        poll.setInterval(20);
        // Only compared, never dereferenced: it keeps a window that is still open at the next tick
        // from being answered twice.
        QWidget *last = nullptr;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == last)
                return;
            last = modal;
            // A window nobody expects fails the test and is closed, so that the click below can
            // return.
            if (next >= answers.size()) {
                ADD_FAILURE() << "unexpected " << modal->metaObject()->className() << ": "
                              << (qobject_cast<QMessageBox *>(modal) ? qobject_cast<QMessageBox *>(modal)->text()
                                                                     : QString())
                                     .toStdString();
                modal->close();
                return;
            }
            answers[next++](modal);
        });
        poll.start();
        // The poll is also the context object, so this shot lapses when answer() returns sooner.
        QTimer::singleShot(20000, &poll, &QTimer::stop);
        // The poll must already be running: the windows are answered during the click, and the
        // count is checked straight after it.
        window.scanButton()->click();
        poll.stop();
        // Too few windows fail here, too many in the poll above.
        EXPECT_EQ(next, answers.size());
    }

    // Declared first and so destroyed last: the folder is still there when the page is released.
    QTemporaryDir m_dir;
    QStringList m_reports;
    ComPtr<VoucherPage> m_page;
    ScanCorpus::FormCase m_case;
    QString m_scan;
};

// Accepts both windows and then checks the page itself. What the handlers see is kept in locals,
// since the windows may be gone once answer() returns.
TEST_F(ScanWindowTest, TheFoundLayoutIsReviewedThenOpensInPageSetup)
{
    OrdwenHost::HostWindow window(m_page, Render::sampleVoucher());
    window.show();
    QString report;
    bool overlay = false;
    QString setupTitle;
    answer(window,
        {[&](QWidget *review) {
             EXPECT_EQ(review->objectName(), QStringLiteral("scanReview"));
             auto *picture = review->findChild<QLabel *>(QStringLiteral("overlay"));
             overlay = picture && !picture->pixmap().isNull();
             if (auto *text = review->findChild<QPlainTextEdit *>(QStringLiteral("report")))
                 report = text->toPlainText();
             review->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
         },
            [&](QWidget *setup) {
                setupTitle = setup->windowTitle();
                setup->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            }});
    EXPECT_TRUE(overlay);
    EXPECT_TRUE(report.contains(QStringLiteral("LinesPerNote"))) << report.toStdString();
    EXPECT_FALSE(setupTitle.isEmpty());
    // The sample has six rows, so three can only come from the scan.
    EXPECT_EQ(m_page->linesPerNote(), 3);
    // Stored in hundredths of a millimetre: 39.7 to 40.3 mm passes for the true 40.
    EXPECT_NEAR(m_page->storedColWidth(1) / 100.0, m_case.widthsMm[0], 0.3);
}

// Runs twice on one window. The first run has a single answer, so a page setup opening after the
// closed review would fail it; the second accepts the review and closes the page setup.
TEST_F(ScanWindowTest, CancelInTheReviewOrThePageSetupKeepsTheLayout)
{
    OrdwenHost::HostWindow window(m_page, Render::sampleVoucher());
    window.show();
    const VoucherLayout before = m_page->layout();
    answer(window, {[](QWidget *review) { review->close(); }});
    EXPECT_TRUE(m_page->layout() == before);
    answer(window,
        {[](QWidget *review) { review->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click(); },
            [](QWidget *setup) { setup->close(); }});
    EXPECT_EQ(m_page->linesPerNote(), before.linesPerNote());
    EXPECT_EQ(m_page->storedColWidth(1), before.colWidth(1));
}

// With one answer given, a review opening after the message would count as unexpected. The message
// stays empty, and the check on it fails, if the window is not a message box.
TEST_F(ScanWindowTest, APictureThatIsNoFormIsShownAsRefused)
{
    const QString blank = m_dir.filePath(QStringLiteral("blank.png"));
    ASSERT_TRUE(ScanCorpus::nonForm(0, 200, 1).save(blank));
    m_scan = blank;
    OrdwenHost::HostWindow window(m_page, Render::sampleVoucher());
    window.show();
    const VoucherLayout before = m_page->layout();
    QString message;
    answer(window, {[&](QWidget *box) {
        if (auto *m = qobject_cast<QMessageBox *>(box))
            message = m->text();
        box->close();
    }});
    EXPECT_TRUE(message.contains(QStringLiteral("the picture is blank"))) << message.toStdString();
    EXPECT_TRUE(m_page->layout() == before);
}

} // namespace
