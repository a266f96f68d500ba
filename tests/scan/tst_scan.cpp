#include "formcorpus.h"

#include "render/sample.h"
#include "scan/layoutscan.h"
#include "settings/voucherpage.h"

#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace Ordwen;
using namespace Ordwen::Scan;
using ScanCorpus::FormCase;

struct Outcome
{
    ScanResult result;
    ComPtr<VoucherPage> page;
};

Outcome scanCase(const FormCase &c, const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("form-%1.%2").arg(c.seed).arg(c.jpegQuality ? "jpg" : "png"));
    EXPECT_TRUE(ScanCorpus::writeScan(c, path));
    Outcome out;
    out.result = analyseScan(ScanRequest {path, 0});
    out.page = VoucherPage::create();
    Render::applySampleLayout(*out.page); // the scheme the captions and fonts come from
    if (out.result.ok())
        applyToPage(out.result, *out.page);
    QFile::remove(path);
    return out;
}

// The true value of each member the scan determines, in millimetres (or the number).
QList<std::pair<QString, double>> truthOf(const FormCase &c)
{
    QList<std::pair<QString, double>> t;
    const bool currency = c.detailMode > 0;
    for (int i = 1; i <= 7; ++i)
        if (currency || i < 3 || i > 5)
            t.append({QStringLiteral("ColWidth(%1)").arg(i), double(float(c.widthsMm[size_t(i - 1)] * 100)) / 100});
    t.append({QStringLiteral("SizeHeaderHeight"), double(float(c.headerMm * 100)) / 100});
    t.append({QStringLiteral("SizeEntryHeight"), double(float(c.entryMm * 100)) / 100});
    t.append({QStringLiteral("SizeTotalHeight"), double(float(c.totalMm * 100)) / 100});
    if (c.paperEdge) {
        const char *names[] = {"TopMargin", "BottomMargin", "LeftMargin", "RightMargin"};
        for (int k = 0; k < 4; ++k)
            t.append({QString::fromLatin1(names[k]), double(float(c.marginsMm[size_t(k)] * 100)) / 100});
    }
    return t;
}

double percentile95(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::ceil(0.95 * double(v.size()))) - 1)];
}

struct CorpusRun
{
    double dpi;
    int forms;
    double tolerance; // at the 95th percentile
};

class ScanCorpusTest : public ::testing::TestWithParam<CorpusRun>
{
};

// Blank forms of random layouts, turned, blurred, noised and compressed: every column and row found,
// the lengths close to the truth, and no value far off without a low confidence.
TEST_P(ScanCorpusTest, FindsTheLayoutOfEveryForm)
{
    const CorpusRun run = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::mt19937 random(unsigned(run.dpi) * 7919u);
    std::vector<double> errors;
    for (int k = 0; k < run.forms; ++k) {
        FormCase c = ScanCorpus::randomCase(random, run.dpi);
        if (run.dpi > 400)
            c.lines = std::min(c.lines, 4); // keeps the test's pictures small
        const Outcome o = scanCase(c, folder);
        SCOPED_TRACE(c.describe().toStdString());
        ASSERT_TRUE(o.result.ok()) << o.result.error.toStdString();
        const int columns = c.detailMode > 0 ? 7 : 4;
        EXPECT_EQ(o.result.columns, columns);
        const FoundValue *lines = o.result.value(QStringLiteral("LinesPerNote"));
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->value, c.lines);
        EXPECT_EQ(o.page->detailMode() == 0, c.detailMode == 0);
        EXPECT_EQ(o.result.paperEdge, c.paperEdge);
        for (const auto &[member, truth] : truthOf(c)) {
            const FoundValue *v = o.result.value(member);
            ASSERT_TRUE(v) << member.toStdString();
            ASSERT_TRUE(v->determined) << member.toStdString() << ": " << v->note.toStdString();
            const double error = std::abs(v->value - truth);
            errors.push_back(error);
            if (v->confidence >= LowConfidence) {
                EXPECT_LE(error, 1.0) << member.toStdString() << " found " << v->value << ", true " << truth;
            }
        }
        if (!c.paperEdge) {
            EXPECT_FALSE(o.result.value(QStringLiteral("LeftMargin"))->determined);
        }
    }
    const double p95 = percentile95(errors);
    RecordProperty("p95_mm", std::to_string(p95));
    std::printf("%d forms at %g dpi: %zu values, 95th percentile error %.3f mm, largest %.3f mm\n", run.forms, run.dpi,
        errors.size(), p95, errors.empty() ? 0.0 : *std::max_element(errors.begin(), errors.end()));
    EXPECT_LE(p95, run.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, ScanCorpusTest,
    ::testing::Values(CorpusRun {300, 14, 0.3}, CorpusRun {150, 10, 0.5}, CorpusRun {600, 2, 0.3}),
    [](const auto &p) { return "dpi" + std::to_string(int(p.param.dpi)); });

// A picture without a voucher's grid is refused with a message, never turned into a layout.
TEST(ScanRefusal, PicturesThatAreNoFormsAreRefused)
{
    QTemporaryDir folder;
    const char *kinds[] = {"blank page", "text", "photograph", "a three-column table"};
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kinds[kind]);
        const QString path = folder.filePath(QStringLiteral("other-%1.png").arg(kind));
        ASSERT_TRUE(ScanCorpus::nonForm(kind, 300, 11u + unsigned(kind)).save(path));
        const ScanResult r = analyseScan(ScanRequest {path, 0});
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.values.isEmpty());
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(reportText(r).startsWith(QStringLiteral("没有得到布局："))) << reportText(r).toStdString();
    }
}

TEST(ScanRefusal, FilesThatCannotBeReadAreRefused)
{
    QTemporaryDir folder;
    const QString garbage = folder.filePath(QStringLiteral("garbage.png"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    // A PNG without a stated resolution.
    const QString bare = folder.filePath(QStringLiteral("bare.png"));
    QImage image(400, 300, QImage::Format_Grayscale8);
    image.fill(255);
    ASSERT_TRUE(image.save(bare));
    struct Case
    {
        QString path;
        double dpi;
        const char *says;
    } cases[] = {
        {folder.filePath(QStringLiteral("missing.png")), 0, "没有这个文件"},
        {garbage, 300, "不能作为图像读取"},
        {bare, 0, "请用 --dpi 给出"},
        {bare, 50, "请给出 100 到 1200 dpi 的分辨率"},
    };
    for (const Case &c : cases) {
        const ScanResult r = analyseScan(ScanRequest {c.path, c.dpi});
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << r.error.toStdString();
    }
}

// A row line the form lacks makes one entry row twice as high: the count and the height are off, and
// both say so with a low confidence instead of passing for sound.
TEST(ScanConfidence, AMissingRowLineGivesLowConfidence)
{
    QTemporaryDir folder;
    std::mt19937 random(17);
    FormCase c = ScanCorpus::randomCase(random, 300);
    c.lines = 6;
    c.missingRowLine = 3;
    const Outcome o = scanCase(c, folder);
    ASSERT_TRUE(o.result.ok()) << o.result.error.toStdString();
    const FoundValue *lines = o.result.value(QStringLiteral("LinesPerNote"));
    const FoundValue *entry = o.result.value(QStringLiteral("SizeEntryHeight"));
    EXPECT_EQ(lines->value, 5);
    EXPECT_LT(lines->confidence, LowConfidence);
    EXPECT_GT(std::abs(entry->value - c.entryMm), 1.0);
    EXPECT_LT(entry->confidence, LowConfidence);
    EXPECT_TRUE(entry->note.contains(QStringLiteral("可能漏了或多了一条横线"))) << entry->note.toStdString();
    EXPECT_TRUE(reportText(o.result).contains(QStringLiteral("低：请核对")));
    // What the missing line does not touch keeps its confidence.
    EXPECT_GE(o.result.value(QStringLiteral("ColWidth(1)"))->confidence, LowConfidence);
    EXPECT_GE(o.result.value(QStringLiteral("SizeHeaderHeight"))->confidence, LowConfidence);
}

// A TIFF scan (Qt's image formats plugin) gives its resolution as PNG and JPEG do.
TEST(ScanInput, ATiffScanIsReadWithItsResolution)
{
    if (!QImageWriter::supportedImageFormats().contains("tiff"))
        GTEST_SKIP() << "no TIFF plugin (qt6-image-formats-plugins)";
    QTemporaryDir folder;
    std::mt19937 random(23);
    FormCase c = ScanCorpus::randomCase(random, 240);
    const QString path = folder.filePath(QStringLiteral("form.tif"));
    ASSERT_TRUE(ScanCorpus::scanOf(c).save(path, "TIFF"));
    const ScanResult r = analyseScan(ScanRequest {path, 0});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.dpi, 240);
    EXPECT_FALSE(r.dpiGiven);
    EXPECT_EQ(r.value(QStringLiteral("LinesPerNote"))->value, c.lines);
    EXPECT_NEAR(r.value(QStringLiteral("ColWidth(1)"))->value, c.widthsMm[0], 0.3);
}

// A form of four columns applied over a scheme that prints the currency columns: the scheme is made to
// print four, and the report says how.
TEST(ScanApply, TheColumnCountDecidesWhatThePagePrints)
{
    QTemporaryDir folder;
    std::mt19937 random(5);
    FormCase c = ScanCorpus::randomCase(random, 300);
    c.detailMode = 0;
    c.rotationDegrees = 1.2;
    const QString path = folder.filePath(QStringLiteral("four.png"));
    ASSERT_TRUE(ScanCorpus::writeScan(c, path));
    ScanResult r = analyseScan(ScanRequest {path, 0});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ComPtr<VoucherPage> page = VoucherPage::create();
    Render::applySampleLayout(*page);
    page->setPrintCy(0);
    page->setPrintQty(2);
    applyToPage(r, *page);
    page->setPrintSetting();
    EXPECT_EQ(page->detailMode(), 0);
    EXPECT_FALSE(r.value(QStringLiteral("ColWidth(3)"))->determined);
    EXPECT_TRUE(r.value(QStringLiteral("DetailMode"))->note.contains(QStringLiteral("PrintCy 0 -> 1")));
    EXPECT_NEAR(r.skewDegrees, -c.rotationDegrees, 0.05); // turned anticlockwise: the lines rise
    const QString report = reportText(r);
    EXPECT_TRUE(report.contains(QStringLiteral("LinesPerNote"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("可信度"))) << report.toStdString();
    const QImage overlay = overlayPicture(r);
    EXPECT_EQ(overlay.size(), r.straightened.size());
}

// Seven columns over a scheme that prints four (no currency, no quantity): the scheme is made to print
// the currency columns, and keeps its own mode where it prints seven already.
TEST(ScanApply, SevenColumnsPrintTheCurrencyColumns)
{
    QTemporaryDir folder;
    std::mt19937 random(8);
    FormCase c = ScanCorpus::randomCase(random, 300);
    c.detailMode = 2;
    const QString path = folder.filePath(QStringLiteral("seven.png"));
    ASSERT_TRUE(ScanCorpus::writeScan(c, path));
    const ScanResult found = analyseScan(ScanRequest {path, 0});
    ASSERT_TRUE(found.ok()) << found.error.toStdString();
    struct Case
    {
        qint32 printCy, printQty;
        qint32 mode; // DetailMode after SetPrintSetting
        const char *note;
    } cases[] = {{1, 1, 1, "PrintCy 1 -> 0"}, {1, 0, 2, nullptr}, {0, 0, 3, nullptr}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.printCy * 10 + k.printQty);
        ScanResult r = found;
        ComPtr<VoucherPage> page = VoucherPage::create();
        Render::applySampleLayout(*page);
        page->setPrintCy(k.printCy);
        page->setPrintQty(k.printQty);
        applyToPage(r, *page);
        page->setPrintSetting();
        EXPECT_EQ(page->detailMode(), k.mode);
        EXPECT_EQ(r.value(QStringLiteral("DetailMode"))->value, k.mode);
        const QString note = r.value(QStringLiteral("DetailMode"))->note;
        EXPECT_EQ(note.contains(QStringLiteral("->")), k.note != nullptr) << note.toStdString();
        if (k.note) {
            EXPECT_TRUE(note.contains(QString::fromLatin1(k.note))) << note.toStdString();
        }
    }
}

} // namespace
