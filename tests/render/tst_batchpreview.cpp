// The preview and its printing on a batch of vouchers: the sheets as the per-sheet layout puts them,
// counted on demand, the findings and refusals of the vouchers on each sheet, and a window that opens
// 10,000 vouchers at once.

#include "batchsheets.h"
#include "hostwindow.h"
#include "printjob.h"
#include "sheetpreview.h"
#include "sheetview.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "render/sample.h"
#include "settings/voucherpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/// Handles events for `ms` milliseconds from now.
void processEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

using namespace Ordwen;
using namespace OrdwenHost;

class BatchPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
        ASSERT_TRUE(m_dir.isValid());
        ClassRegistry::setGlobalObject(HostUtility::globalName(), HostEnv::DefaultHostUtility::create());
        HostEnv::registerHostComponents();
        registerComponentClasses();
        HostEnv::setProfileStorePath(m_dir.filePath(QStringLiteral("profile.db")));
        HostEnv::setSessionProperties(QStringLiteral("Language=ENG;"));
    }
    void TearDown() override { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    /// The sample layout with `lines` entry lines: the sample's six entries take 6 / lines pages.
    ComPtr<VoucherPage> samplePage(int lines)
    {
        ComPtr<VoucherPage> page = VoucherPage::create();
        Render::applySampleLayout(*page);
        page->setLinesPerNote(lines);
        return page;
    }
    static Render::VoucherSource vouchers(int count)
    {
        QList<Render::VoucherData> list;
        for (int i = 0; i < count; ++i) {
            Render::VoucherData v = Render::sampleVoucher();
            v.number = QString::number(i + 1);
            list << v;
        }
        return Render::VoucherSource::ofVouchers(list, QStringLiteral("batch"));
    }

    QTemporaryDir m_dir;
};

TEST_F(BatchPreviewTest, SheetsFollowThePerSheetLayoutAndTheCountedPages)
{
    struct Case
    {
        const char *what;
        int lines;
        std::optional<int> perSheet;
        int sheetsBefore; // before the vouchers are counted: one page each
        int sheetsAfter;
        QSizeF sheetMm;
    };
    // Five sample vouchers, 261 × 126.8 mm with their margins, on A4.
    const Case cases[] = {
        {"one a sheet", 6, std::nullopt, 5, 5, QSizeF(297, 210)},
        {"two a sheet", 6, 2, 3, 3, QSizeF(210, 297)},
        {"as many as fit", 6, 0, 3, 3, QSizeF(210, 297)},
        {"three pages each", 2, std::nullopt, 5, 15, QSizeF(297, 210)},
        {"three pages each, two a sheet", 2, 2, 3, 8, QSizeF(210, 297)},
    };
    for (const Case &c : cases) {
        const ComPtr<VoucherPage> page = samplePage(c.lines);
        auto renderer = std::make_shared<const Render::VoucherRenderer>(*page);
        QStringList notes;
        const Render::SheetLayout layout
            = sheetLayoutFor(renderer->layout(), QSizeF(210, 297), c.perSheet, false, notes);
        BatchSheets sheets(renderer, vouchers(5), layout, false, notes, 600);
        int changed = 0;
        QObject::connect(&sheets, &BatchSheets::sheetsChanged, [&] { ++changed; });
        EXPECT_EQ(sheets.sheetCount(), c.sheetsBefore) << c.what;
        EXPECT_NEAR(sheets.sheetSize(0).width(), c.sheetMm.width(), 0.5) << c.what;
        EXPECT_NEAR(sheets.sheetSize(0).height(), c.sheetMm.height(), 0.5) << c.what;
        sheets.countAllPages();
        EXPECT_TRUE(sheets.counted()) << c.what;
        EXPECT_EQ(sheets.sheetCount(), c.sheetsAfter) << c.what;
        EXPECT_EQ(changed, c.sheetsBefore == c.sheetsAfter && c.lines == 6 ? 0 : 1) << c.what;
        EXPECT_TRUE(sheets.refusal(sheets.sheetCount() - 1, 600).isEmpty()) << c.what;
    }
}

TEST_F(BatchPreviewTest, AVoucherThatCannotBeReadIsSaidOnItsSheetAndRefusesThePrint)
{
    QFile sample(QStringLiteral(ORDWEN_SOURCE_DIR "/docs/sample-voucher.json"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray line = QJsonDocument::fromJson(sample.readAll()).toJson(QJsonDocument::Compact);
    const QString path = m_dir.filePath(QStringLiteral("month.jsonl"));
    {
        QFile batch(path);
        ASSERT_TRUE(batch.open(QIODevice::WriteOnly));
        QByteArray bad = line;
        bad.replace("\"0012\"", "12.5"); // the number is no text
        batch.write(line + '\n' + bad + '\n' + line + '\n');
    }
    Render::VoucherSource source;
    ASSERT_TRUE(source.open(path).isEmpty());
    ASSERT_EQ(source.count(), 3);
    const ComPtr<VoucherPage> page = samplePage(6);
    auto renderer = std::make_shared<const Render::VoucherRenderer>(*page);
    QStringList notes;
    BatchSheets sheets(
        renderer, source, sheetLayoutFor(renderer->layout(), QSizeF(210, 297), {}, false, notes), false, notes, 600);
    ASSERT_EQ(sheets.sheetCount(), 3);
    struct Case
    {
        int sheet;
        bool refused;
    };
    for (const Case &c : {Case {0, false}, Case {1, true}, Case {2, false}}) {
        const QString findings = sheets.findings(c.sheet).join(QLatin1Char('\n'));
        EXPECT_EQ(findings.contains(QStringLiteral("month.jsonl: line 2")), c.refused) << findings.toStdString();
        EXPECT_EQ(!sheets.refusal(c.sheet, 600).isEmpty(), c.refused) << c.sheet;
    }

    // Printing stops at the refused voucher and leaves no file.
    const QString output = m_dir.filePath(QStringLiteral("month.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(output);
    printer.setFullPage(true);
    const PrintOutcome outcome = printSheets(sheets, printer, nullptr);
    EXPECT_EQ(outcome.result, PrintOutcome::Result::Failed);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("line 2"))) << outcome.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(BatchPreviewTest, TheWindowOpensTenThousandVouchersAtOnce)
{
    ComPtr<VoucherPage> page = samplePage(6);
    ASSERT_TRUE(page->saveSetting(QString()));
    HostWindow window(page, Render::sampleVoucher());
    window.setBatch(vouchers(10000), 2, true);
    SheetPreview *preview = window.preview();
    EXPECT_EQ(preview->view()->sheetCount(), 5000) << "two a sheet";
    EXPECT_EQ(preview->counter()->text(), QStringLiteral("Page 1 of 5,000"));
    window.show();
    // Events for a while after each step, measured from the step: a slow start (the sanitizers) must not
    // eat the second wait.
    const auto settle = [] { processEventsFor(300); };
    settle();
    EXPECT_EQ(preview->view()->drawnSheets(), 1);
    preview->setCurrentSheet(2499);
    settle();
    EXPECT_EQ(preview->counter()->text(), QStringLiteral("Page 2,500 of 5,000"));
    EXPECT_EQ(preview->view()->drawnSheets(), 2);
    // The sample is wider than upright A4, which every sheet says; its vouchers have nothing to say.
    const QString findings = preview->findingsLabel()->text();
    EXPECT_TRUE(findings.contains(QStringLiteral("51 mm too wide"))) << findings.toStdString();
    EXPECT_EQ(findings.count(QLatin1Char('\n')), 0) << findings.toStdString();
}

TEST_F(BatchPreviewTest, DataAloneRedrawsTheSheetShownAndKeepsThePlace)
{
    ComPtr<VoucherPage> page = samplePage(6);
    ASSERT_TRUE(page->saveSetting(QString()));
    HostWindow window(page, Render::sampleVoucher());
    window.setBatch(vouchers(40), std::nullopt, false);
    window.show();
    window.preview()->setCurrentSheet(17);
    const auto settle = [] { processEventsFor(150); };
    settle();
    const int drawn = window.preview()->view()->drawnSheets();
    window.dataOnlyBox()->click();
    settle();
    EXPECT_GT(window.preview()->view()->drawnSheets(), drawn) << "drawn again, the data alone";
    EXPECT_EQ(window.preview()->currentSheet(), 17);
}

} // namespace
