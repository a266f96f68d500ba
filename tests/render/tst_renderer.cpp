#include "render/sample.h"
#include "render/voucherrenderer.h"

#include "settings/voucherpage.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using namespace Ordwen;
using namespace Ordwen::Render;

constexpr qint32 bgr(QRgb c)
{
    return qint32(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// Twelve colours far apart from each other and from white, so that each can be found in an image.
const QRgb Palette[12] = {
    qRgb(250, 240, 200), // 1 voucher background
    qRgb(255, 200, 0), // 2 active cell
    qRgb(150, 200, 255), // 3 column band
    qRgb(0, 0, 200), // 4 header text
    qRgb(230, 255, 230), // 5 entry background
    qRgb(10, 10, 10), // 6 entry text
    qRgb(200, 200, 200), // 7 body background
    qRgb(120, 0, 120), // 8 total text
    qRgb(255, 0, 0), // 9 negative
    qRgb(0, 160, 0), // 10 decimal line
    qRgb(0, 120, 160), // 11 thousands line
    qRgb(160, 120, 0), // 12 digit line
};

ComPtr<VoucherPage> samplePage()
{
    ComPtr<VoucherPage> page = VoucherPage::create();
    applySampleLayout(*page);
    for (int i = 1; i <= 12; ++i)
        page->setColor(i, bgr(Palette[i - 1]));
    return page;
}

VoucherEntry entry(const char *summary, qint64 debitFen, qint64 creditFen)
{
    VoucherEntry e;
    e.summary = QString::fromUtf8(summary);
    e.account = QStringLiteral("1002");
    e.debit = *Money::fromFen(debitFen);
    e.credit = *Money::fromFen(creditFen);
    return e;
}

VoucherData voucherOf(int entries)
{
    VoucherData v;
    v.group = QStringLiteral("记");
    v.number = QStringLiteral("1");
    for (int k = 0; k < entries; ++k)
        v.entries << entry("row", k % 2 ? 0 : 123456, k % 2 ? 123456 : 0);
    return v;
}

struct Extent
{
    int first = -1;
    int last = -1;
    int length() const { return first < 0 ? 0 : last - first + 1; }
};

// The first and last pixel of `color` on a row or a column.
Extent rowExtent(const QImage &image, int y, QRgb color)
{
    Extent e;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) == color) {
            if (e.first < 0)
                e.first = x;
            e.last = x;
        }
    }
    return e;
}

Extent columnExtent(const QImage &image, int x, QRgb color)
{
    Extent e;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) == color) {
            if (e.first < 0)
                e.first = y;
            e.last = y;
        }
    }
    return e;
}

// Runs of `color` down a column: how many separate bands of it the column crosses.
int runsDown(const QImage &image, int x, QRgb color)
{
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < image.height(); ++y) {
        const bool here = image.pixel(x, y) == color;
        if (here && !inside)
            ++runs;
        inside = here;
    }
    return runs;
}

QRect nonWhiteBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

struct GeometryCase
{
    qint32 scaleMode;
    qint32 printCy;
    qint32 printQty;
    qreal dpi;
    int expectedDetailMode;
};

void PrintTo(const GeometryCase &g, std::ostream *os)
{
    *os << "ScaleMode " << g.scaleMode << ", PrintCy " << g.printCy << ", PrintQty " << g.printQty << ", " << g.dpi
        << " dpi";
}

class RendererGeometry : public ::testing::TestWithParam<GeometryCase>
{
};

// HIMETRIC per unit of a scale mode, for the units whose factor is fixed.
double himetricPer(qint32 mode)
{
    switch (mode) {
    case ScaleModes::Twips:
        return 2540.0 / 1440.0;
    case ScaleModes::Inches:
        return 2540.0;
    case ScaleModes::Centimeters:
        return 1000.0;
    case ScaleModes::Pixels:
        return 2540.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    default:
        return 1.0;
    }
}

TEST_P(RendererGeometry, GridAndVoucherMatchTheLayoutMeasures)
{
    const GeometryCase &g = GetParam();
    ComPtr<VoucherPage> page = samplePage();
    page->setPrintCy(g.printCy);
    page->setPrintQty(g.printQty);
    page->setScaleMode(g.scaleMode);
    // Lengths written in the caller's unit: a column wider by 1.25 cm, a taller entry row.
    page->setColWidth(2, page->colWidth(2) + float(1250 / himetricPer(g.scaleMode)));
    page->setLength(Length::SizeEntryHeight, float(910 / himetricPer(g.scaleMode)));

    const VoucherRenderer renderer(*page);
    EXPECT_EQ(page->scaleMode(), g.scaleMode) << "the caller's unit is left as it was";
    EXPECT_EQ(page->detailMode(), g.expectedDetailMode);
    const VoucherData voucher = voucherOf(3);
    ASSERT_FALSE(renderer.problem(voucher));
    const QImage image = renderer.renderImage(voucher, 0, g.dpi);

    const double pxPerUnit = himetricPer(g.scaleMode) * g.dpi / 2540.0;
    const double noteWidthPx = page->noteWidth() * pxPerUnit;
    const double noteHeightPx = page->noteHeight() * pxPerUnit;
    const double pageWidthPx
        = (page->length(Length::LeftMargin) + page->noteWidth() + page->length(Length::RightMargin)) * pxPerUnit;
    const double pageHeightPx
        = (page->length(Length::TopMargin) + page->noteHeight() + page->length(Length::BottomMargin)) * pxPerUnit;

    EXPECT_LE(std::abs(image.width() - pageWidthPx), 1.0);
    EXPECT_LE(std::abs(image.height() - pageHeightPx), 1.0);

    const QRect voucherBox = nonWhiteBox(image);
    EXPECT_LE(std::abs(voucherBox.width() - noteWidthPx), 1.0) << voucherBox.width() << " vs " << noteWidthPx;
    EXPECT_LE(std::abs(voucherBox.height() - noteHeightPx), 1.0) << voucherBox.height() << " vs " << noteHeightPx;
    EXPECT_LE(std::abs(voucherBox.left() - page->length(Length::LeftMargin) * pxPerUnit), 1.0);
    EXPECT_LE(std::abs(voucherBox.top() - page->length(Length::TopMargin) * pxPerUnit), 1.0);

    // The grid's frame, found on an empty entry row (the last one): its lines are in the entry-text colour.
    const double entryTop = (page->length(Length::TopMargin) + page->length(Length::h1) + 2 * page->length(Length::h2)
                                + page->length(Length::SizeHeaderHeight))
        * pxPerUnit;
    const int emptyRowY
        = int(entryTop + (page->linesPerNote() - 0.5) * page->length(Length::SizeEntryHeight) * pxPerUnit);
    const Extent grid = rowExtent(image, emptyRowY, Palette[5]);
    EXPECT_LE(std::abs(grid.length() - noteWidthPx), 1.0) << grid.length() << " vs " << noteWidthPx;

    // The column-title row is SizeHeaderHeight high: from the grid's top line to the end of the band
    // below it, a quarter into the first column where no title is written.
    const int x = grid.first + int(page->colWidth(1) * pxPerUnit / 4);
    const Extent band = columnExtent(image, x, Palette[2]);
    const Extent topLine = columnExtent(image, x, Palette[5]);
    EXPECT_LE(std::abs(band.last + 1 - topLine.first - page->length(Length::SizeHeaderHeight) * pxPerUnit), 1.0);
}

INSTANTIATE_TEST_SUITE_P(UnitsAndDetailModes, RendererGeometry,
    ::testing::Values(GeometryCase {ScaleModes::Himetric, 1, 1, 150, 0},
        GeometryCase {ScaleModes::Centimeters, 0, 1, 150, 1}, GeometryCase {ScaleModes::Inches, 1, 0, 96, 2},
        GeometryCase {ScaleModes::Twips, 2, 2, 300, 3}, GeometryCase {ScaleModes::Pixels, 0, 0, 72, 3},
        GeometryCase {ScaleModes::Centimeters, 1, 1, 600, 0}),
    [](const ::testing::TestParamInfo<GeometryCase> &param) {
        return "ScaleMode" + std::to_string(param.param.scaleMode) + "_DetailMode"
            + std::to_string(param.param.expectedDetailMode) + "_" + std::to_string(int(param.param.dpi)) + "dpi";
    });

bool hasColor(const QImage &image, QRgb color)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xff000000u) == (color | 0xff000000u))
                return true;
    }
    return false;
}

TEST(Renderer, EveryColourIsDrawnWhereItBelongs)
{
    ComPtr<VoucherPage> page = samplePage();
    const VoucherRenderer renderer(*page);
    VoucherData voucher = voucherOf(3);
    voucher.entries[1].debit = *Money::fromFen(-98765); // a negative amount
    voucher.activeRow = 1;
    voucher.activeColumn = 1;
    const QImage full = renderer.renderImage(voucher, 0, 300);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(hasColor(full, Palette[i])) << "colour " << i + 1;

    // The fills, each at a place where nothing is written over it (HIMETRIC from the page's corner).
    const qreal scale = 300 / 2540.0;
    auto at = [&](double x, double y) { return full.pixel(int(x * scale), int(y * scale)); };
    const double left = page->storedLength(Length::LeftMargin);
    const double top = page->storedLength(Length::TopMargin);
    const double h1 = page->storedLength(Length::h1);
    const double h2 = page->storedLength(Length::h2);
    const double band = top + h1 + 2 * h2;
    const double rows = band + page->storedLength(Length::SizeHeaderHeight);
    const double entry = page->storedLength(Length::SizeEntryHeight);
    const double col1Right = left + page->storedColWidth(1);
    EXPECT_EQ(at(left + 100, top + 100), Palette[0]) << "voucher background in the title band's corner";
    EXPECT_EQ(at(left + 100, band + 100), Palette[2]) << "column band";
    EXPECT_EQ(at(col1Right - 150, rows + entry / 2), Palette[1]) << "active cell, entry 1, column 1";
    EXPECT_EQ(at(col1Right - 150, rows + entry * 1.5), Palette[4]) << "entry background, entry 2";
    EXPECT_EQ(at(col1Right - 150, rows + entry * 5.5), Palette[6]) << "body background, an empty row";
    EXPECT_EQ(at(col1Right + 150, rows + entry / 2), Palette[4]) << "the active cell is one cell only";

    // Without a negative amount and an active cell, their colours stay out of the picture.
    const QImage plain = renderer.renderImage(voucherOf(3), 0, 300);
    EXPECT_FALSE(hasColor(plain, Palette[1])) << "active cell";
    EXPECT_FALSE(hasColor(plain, Palette[8])) << "negative amounts";
}

TEST(Renderer, NarrowAmountColumnsShowTheAmountAsText)
{
    ComPtr<VoucherPage> page = samplePage();
    page->setStoredColWidth(6, 900);
    page->setStoredColWidth(7, 900);
    const VoucherRenderer renderer(*page);
    const QImage image = renderer.renderImage(voucherOf(2), 0, 300);
    for (int i : {10, 11, 12})
        EXPECT_FALSE(hasColor(image, Palette[i - 1])) << "no digit cells, so no separator " << i;
    EXPECT_TRUE(hasColor(image, Palette[5]));
}

TEST(Renderer, MoreEntriesThanLinesContinueOnFurtherPages)
{
    ComPtr<VoucherPage> page = samplePage();
    page->setLinesPerNote(5);
    const VoucherRenderer renderer(*page);
    struct Case
    {
        int entries;
        int pages;
        int rowsOnLastPage;
    };
    for (const Case c : {Case {0, 1, 0}, Case {1, 1, 1}, Case {5, 1, 5}, Case {6, 2, 1}, Case {12, 3, 2}}) {
        const VoucherData voucher = voucherOf(c.entries);
        ASSERT_FALSE(renderer.problem(voucher));
        EXPECT_EQ(renderer.pageCount(voucher), c.pages) << c.entries;
        for (int p = 0; p < c.pages; ++p) {
            const QImage image = renderer.renderImage(voucher, p, 150);
            const QRect box = nonWhiteBox(image);
            const int filled = runsDown(image, box.left() + 2, Palette[4]);
            EXPECT_EQ(filled, p + 1 == c.pages ? c.rowsOnLastPage : 5) << c.entries << " entries, page " << p + 1;
            // Every page is the same size: one voucher.
            EXPECT_EQ(image.size(), renderer.renderImage(voucher, 0, 150).size());
        }
    }
}

TEST(Renderer, RefusesLayoutsThatCannotHoldTheVoucher)
{
    ComPtr<VoucherPage> empty = VoucherPage::create();
    EXPECT_TRUE(VoucherRenderer(*empty).problem(voucherOf(0))) << "a new object has no grid";

    ComPtr<VoucherPage> noLines = samplePage();
    noLines->setLinesPerNote(0);
    const VoucherRenderer renderer(*noLines);
    EXPECT_FALSE(renderer.problem(voucherOf(0)));
    const std::optional<QString> why = renderer.problem(voucherOf(2));
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->contains(QStringLiteral("LinesPerNote"))) << why->toStdString();

    ComPtr<VoucherPage> negative = samplePage();
    negative->setStoredLength(Length::TopMargin, -10);
    EXPECT_TRUE(VoucherRenderer(*negative).problem(voucherOf(1)));
}

TEST(Renderer, StoredColourValuesAreRedInTheLowByte)
{
    EXPECT_EQ(colorFromValue(0x0000ff), QColor(255, 0, 0));
    EXPECT_EQ(colorFromValue(0x00ff00), QColor(0, 255, 0));
    EXPECT_EQ(colorFromValue(0xff0000), QColor(0, 0, 255));
    EXPECT_EQ(colorFromValue(0x123456), QColor(0x56, 0x34, 0x12));
    EXPECT_TRUE(colorFromValue(qint32(0x80000005)).isValid());
}

} // namespace
