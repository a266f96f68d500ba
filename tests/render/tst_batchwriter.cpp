/*
 * Runs small vouchers through BatchWriter into an in-memory sink and checks what comes out. A
 * VoucherSource and a renderer on the sample layout go in; the sink keeps each sheet as a 300 dpi
 * image, and the tests measure the ink on it against the positions the layout gives, in hundredths
 * of a millimetre. The other tests read the returned BatchOutcome: which vouchers were refused and
 * why, and whether a partly refused or cancelled batch may be used. The last one checks the title
 * and author made for a batch.
 */
#include "render/batchwriter.h"
#include "render/sample.h"

#include "settings/voucherpage.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Ordwen;
using namespace Ordwen::Render;

constexpr qreal Dpi = 300;
// Layout lengths are in 0.01 mm, 2540 to the inch, so a 297 mm sheet (29700) is 3508 pixels high.
constexpr double PxPerHimetric = Dpi / 2540.0;
const QRgb White = qRgb(255, 255, 255);

// The sheets as images, kept.
class ImageSheets : public SheetSink
{
public:
    explicit ImageSheets(QSizeF sheet)
        : m_size(qRound(sheet.width() * PxPerHimetric), qRound(sheet.height() * PxPerHimetric))
    {
    }
    QPainter *beginSheet(qint64) override
    {
        QImage image(m_size, QImage::Format_RGB32);
        image.fill(Qt::white);
        // 300 / 0.0254 rounds to 11811 dots per metre. The painter takes its resolution from the
        // image, so without this text sized in points would come out at the wrong size.
        image.setDotsPerMeterX(qRound(Dpi / 0.0254));
        image.setDotsPerMeterY(qRound(Dpi / 0.0254));
        sheets.append(image);
        // The painter works on the list's own image, not the local copy. endSheet() must run
        // before the next append, which may move the list's elements.
        m_painter.begin(&sheets.last());
        return &m_painter;
    }
    bool endSheet() override
    {
        m_painter.end();
        return true;
    }
    qreal dpi() const override { return Dpi; }
    QList<QImage> sheets;

private:
    QSize m_size;
    // Declared after the images, so it is destroyed before them even if a sheet was left open.
    QPainter m_painter;
};

// The box of what is not white within `area`.
QRect inked(const QImage &image, const QRect &area)
{
    QRect box;
    // Clipping lets callers pass an area that runs past the image. With no ink found the result is
    // an empty rectangle.
    const QRect a = area & image.rect();
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = a.left(); x <= a.right(); ++x) {
            // The top byte of an RGB32 pixel carries no colour, so it is set before comparing.
            // Even the palest shade counts as ink.
            if ((line[x] | 0xff000000) != White)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

VoucherData voucherOf(int number, int entries)
{
    VoucherData v;
    v.group = QStringLiteral("记");
    v.number = QString::number(number);
    // Entries alternate between a debit and a credit of 100.00 (10000 fen), so an even count gives
    // a voucher that balances.
    for (int k = 0; k < entries; ++k) {
        VoucherEntry e;
        e.summary = QStringLiteral("row");
        e.account = QStringLiteral("1002");
        (k % 2 ? e.credit : e.debit) = *Money::fromFen(10000);
        v.entries << e;
    }
    return v;
}

class BatchWriterTest : public testing::Test
{
protected:
    BatchWriterTest() : m_page(VoucherPage::create())
    {
        // The layout goes onto the page before the renderer is built from it.
        applySampleLayout(*m_page);
        m_renderer = std::make_unique<VoucherRenderer>(*m_page);
    }
    const VoucherRenderer &renderer() const { return *m_renderer; }
    QSizeF page() const { return m_renderer->layout().pageSize(); }

private:
    ComPtr<VoucherPage> m_page;
    std::unique_ptr<VoucherRenderer> m_renderer;
};

struct SheetCase
{
    const char *name;
    double sheetHeightMm; // 0: the page's own
    int perSheet;
    bool cutMarks;
};

class BatchSheets : public BatchWriterTest, public testing::WithParamInterface<SheetCase>
{
};

// Three vouchers, the second of two pages (8 entries on 6 lines): four pages, placed top down in equal
// shares of the sheet, each at the layout's margins from the corner of its share.
TEST_P(BatchSheets, PlacesEachPageWholeInItsShareOfTheSheet)
{
    const SheetCase &c = GetParam();
    // 27000 is a width of 270 mm; a height of 0 takes the page's own size, and then perSheet has
    // to be 1 because it is not passed on.
    const QSizeF sheetSize = c.sheetHeightMm > 0 ? QSizeF(27000, c.sheetHeightMm * 100) : page();
    const SheetLayout sheets = c.sheetHeightMm > 0 ? SheetLayout(page(), sheetSize, c.perSheet) : SheetLayout(page());
    ASSERT_TRUE(sheets.fits());
    ImageSheets sink(sheetSize);
    const VoucherSource source = VoucherSource::ofVouchers({voucherOf(1, 2), voucherOf(2, 8), voucherOf(3, 2)});
    const BatchOutcome outcome = BatchWriter(renderer(), sheets, {c.cutMarks, false}).write(source, sink);
    ASSERT_TRUE(outcome.usable(false));
    EXPECT_EQ(outcome.vouchers, 3);
    EXPECT_EQ(outcome.pages, 4);
    // Rounded up: four pages need 4 sheets at one each, and 2 sheets at two or at three each.
    EXPECT_EQ(outcome.sheets, (4 + c.perSheet - 1) / c.perSheet);
    // The loop below indexes the sink by sheet number, so a wrong count has to stop the test here.
    ASSERT_EQ(sink.sheets.size(), outcome.sheets);

    const PrintLayout &l = renderer().layout();
    const QRectF voucher = l.voucherRect();
    for (qint64 p = 0; p < outcome.pages; ++p) {
        const auto [sheet, place] = sheets.sheetOf(p);
        const QImage &image = sink.sheets[int(sheet)];
        const double top = sheets.slotOrigin(place).y();
        // The cut marks lie within 6 mm of the edges; look between them.
        const int edge = int(1000 * PxPerHimetric);
        const QRect share(
            edge, int(top * PxPerHimetric), image.width() - 2 * edge, int(sheets.slotHeight() * PxPerHimetric) - 1);
        // The share is searched as a whole, so ink outside the voucher's frame widens the box and
        // fails the size checks as surely as a shifted frame fails the first two. The 1.5 pixels
        // allowed are about 0.13 mm.
        const QRect box = inked(image, share);
        EXPECT_LE(std::abs(box.top() - (top + voucher.top()) * PxPerHimetric), 1.5) << "page " << p;
        EXPECT_LE(std::abs(box.left() - voucher.left() * PxPerHimetric), 1.5) << "page " << p;
        EXPECT_LE(std::abs(box.height() - voucher.height() * PxPerHimetric), 1.5) << "page " << p;
        EXPECT_LE(std::abs(box.width() - voucher.width() * PxPerHimetric), 1.5) << "page " << p;
    }
    // Cut marks: strokes in from both edges on each line between two shares, and nothing else there.
    const QImage &first = sink.sheets.first();
    // With one page per sheet there is no line between shares and the loop does not run.
    for (int k = 1; k < c.perSheet; ++k) {
        // Three shares of 420 mm are 140 mm each, which puts the lines at rows 1654 and 3307.
        const int y = qRound(k * sheets.slotHeight() * PxPerHimetric);
        const QRect left = inked(first, QRect(0, y - 10, int(900 * PxPerHimetric), 20));
        // The width given runs past the right edge; inked() cuts it back to the last 9 mm.
        const QRect right = inked(first, QRect(first.width() - int(900 * PxPerHimetric), y - 10, first.width(), 20));
        if (c.cutMarks) {
            EXPECT_EQ(left.left(), 0);
            EXPECT_LE(std::abs(left.width() - SheetLayout::CutMarkLength * PxPerHimetric), 1.5);
            EXPECT_LE(std::abs(left.center().y() - y), 1);
            // QRect::right() is the last column inside the box, hence the minus one for a stroke
            // that reaches the edge.
            EXPECT_EQ(right.right(), first.width() - 1);
        } else {
            EXPECT_TRUE(left.isEmpty());
            EXPECT_TRUE(right.isEmpty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sheets, BatchSheets,
    testing::Values(SheetCase {"onePerPage", 0, 1, false}, SheetCase {"twoOn297", 297, 2, false},
        SheetCase {"twoWithCutMarks", 297, 2, true}, SheetCase {"threeOn420WithCutMarks", 420, 3, true}),
    [](const testing::TestParamInfo<SheetCase> &p) { return std::string(p.param.name); });

// A failed ASSERT leaves only this helper, not the test that called it. The file is closed on
// return, so its bytes are on disk before anything reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct RefusalCase
{
    const char *name;
    bool skipBad;
    // Vouchers expected to be drawn; compared only when bad ones are skipped.
    qsizetype drawn;
    bool usable;
};

class BatchRefusals : public BatchWriterTest, public testing::WithParamInterface<RefusalCase>
{
};

// Five vouchers, of which the second cannot be read and the fourth has an account that cannot be printed
// whole: both are named with their file and line; without skipBad nothing is to be used.
TEST_P(BatchRefusals, NameEachRefusedVoucherWithItsFileLineAndField)
{
    const RefusalCase &c = GetParam();
    const QString tooLong
        = QStringLiteral("6602 管理费用 - 差旅费 - 华东区 - 第四季度 - 上海分公司 - 市场部 ").repeated(3);
    const QByteArray good = R"({"number": "1", "entries": [{"account": "1001", "debit": "1"}, {"credit": "1"}]})";
    const QByteArray lines = good + "\n" + R"({"number": "2", "entries": [{"debit": "1.005"}]})" + "\n" + good + "\n"
        + R"({"number": "4", "entries": [{"account": ")" + tooLong.toUtf8() + R"(", "debit": "1"}, {"credit": "1"}]})"
        + "\n" + good + "\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("period.jsonl"));
    writeFile(path, lines);
    VoucherSource source;
    // An empty text means the file was opened. The bad line does not show yet; it is reported by
    // write().
    ASSERT_EQ(source.open(path), QString());
    ImageSheets sink(page());
    const BatchOutcome outcome = BatchWriter(renderer(), SheetLayout(page()), {false, c.skipBad}).write(source, sink);
    EXPECT_EQ(outcome.usable(c.skipBad), c.usable);
    if (c.skipBad) {
        EXPECT_EQ(outcome.vouchers, c.drawn);
    }
    // Both refusals are expected in both modes: the writer goes on past the first bad voucher even
    // when the batch will not be used.
    ASSERT_EQ(outcome.refused.size(), 2);
    EXPECT_EQ(outcome.refused[0].index, 1);
    EXPECT_TRUE(outcome.refused[0].malformed);
    EXPECT_TRUE(outcome.refused[0].reason.startsWith(path + QStringLiteral(": line 2, column ")))
        << outcome.refused[0].reason.toStdString();
    EXPECT_TRUE(outcome.refused[0].reason.contains(QStringLiteral("entries[1].debit")));
    EXPECT_EQ(outcome.refused[1].index, 3);
    EXPECT_FALSE(outcome.refused[1].malformed);
    EXPECT_TRUE(outcome.refused[1].reason.startsWith(path + QStringLiteral(": line 4: ")))
        << outcome.refused[1].reason.toStdString();
    EXPECT_TRUE(outcome.refused[1].reason.contains(QStringLiteral("entries[1].account")));
    EXPECT_EQ(outcome.refused[1].origin.line, 4);
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchRefusals,
    testing::Values(RefusalCase {"refuseTheBatch", false, 0, false}, RefusalCase {"skipBad", true, 3, true}),
    [](const testing::TestParamInfo<RefusalCase> &p) { return std::string(p.param.name); });

TEST_F(BatchWriterTest, ACancelledBatchIsNotToBeUsed)
{
    const VoucherSource source = VoucherSource::ofVouchers({voucherOf(1, 2), voucherOf(2, 2), voucherOf(3, 2)});
    ImageSheets sink(page());
    qsizetype seen = 0;
    const BatchOutcome outcome = BatchWriter(renderer(), SheetLayout(page()), {})
                                     .write(source, sink, [&seen](qsizetype done, qsizetype total) {
                                         EXPECT_EQ(total, 3);
                                         seen = done;
                                         // Returning false after the second of three vouchers
                                         // stops the batch. Were the callback called once more,
                                         // seen would be 3.
                                         return done < 2;
                                     });
    EXPECT_TRUE(outcome.cancelled);
    // Skipping bad vouchers excuses refusals, not a cancelled batch.
    EXPECT_FALSE(outcome.usable(true));
    EXPECT_EQ(seen, 2);
}

TEST_F(BatchWriterTest, BatchTitleAndAuthorComeFromTheFirstAndLastVoucher)
{
    VoucherData first = voucherOf(1, 2);
    first.date = QStringLiteral("2026-12-01");
    first.preparer = QStringLiteral("张三");
    VoucherData last = voucherOf(9, 2);
    last.date = QStringLiteral("2026-12-31");
    last.preparer = QStringLiteral("张三");
    // The middle voucher has neither date nor preparer and leaves no trace in the result. A
    // preparer shared by the first and last is named once, and a single voucher gives a title
    // without a range.
    const PdfDocumentInfo info = batchDocumentInfo(VoucherSource::ofVouchers({first, voucherOf(5, 2), last}));
    EXPECT_EQ(info.title, QStringLiteral("记-1 … 记-9, 2026-12-01 … 2026-12-31"));
    EXPECT_EQ(info.author, QStringLiteral("张三"));
    EXPECT_EQ(batchDocumentInfo(VoucherSource::ofVouchers({first})).title, QStringLiteral("记-1, 2026-12-01"));
}

} // namespace
