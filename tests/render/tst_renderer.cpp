/*
 * Renders vouchers and checks the pictures, the placed texts and the reported findings against the
 * page settings they came from. A test changes a fresh sample page first and then builds a
 * VoucherRenderer from it. Pixel tests take renderImage and search for exact palette colours; text
 * tests take layoutPage and look up a PlacedText by its field name; findings and problem tell
 * whether the voucher can be printed. Stored lengths are in HIMETRIC, 2540 to the inch, so a
 * length becomes pixels as length * dpi / 2540.
 */
#include "render/sample.h"
#include "render/voucherrenderer.h"

#include "hostenv/hostenvironment.h"
#include "platform/stdfont.h"
#include "settings/voucherpage.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using namespace Ordwen;
using namespace Ordwen::Render;

// The page keeps red in the low byte while QRgb keeps blue there, so a palette colour must be
// turned round before setColor. qRgb(255, 200, 0) becomes 0x00c8ff.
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

// Gives each test its own page, which it may change before it builds a renderer from it. The
// palette replaces the sample's colours, as the pixel tests compare exact values.
ComPtr<VoucherPage> samplePage()
{
    ComPtr<VoucherPage> page = VoucherPage::create();
    applySampleLayout(*page);
    // Colours are numbered from 1 and the array from 0: colour 6, the entry text, is Palette[5] in
    // the tests below.
    for (int i = 1; i <= 12; ++i)
        page->setColor(i, bgr(Palette[i - 1]));
    return page;
}

// The amounts are in fen and must lie within Money's limits, because the optionals are
// dereferenced unchecked.
VoucherEntry entry(const char *summary, qint64 debitFen, qint64 creditFen)
{
    VoucherEntry e;
    e.summary = QString::fromUtf8(summary);
    e.account = QStringLiteral("1002");
    e.debit = *Money::fromFen(debitFen);
    e.credit = *Money::fromFen(creditFen);
    return e;
}

// Debit and credit take turns, 1,234.56 each, starting with a debit. An even number of entries
// therefore balances, while an odd number leaves the debit side 1,234.56 ahead, which warns but
// does not refuse the voucher.
VoucherData voucherOf(int entries)
{
    VoucherData v;
    v.group = QStringLiteral("记");
    v.number = QStringLiteral("1");
    for (int k = 0; k < entries; ++k)
        v.entries << entry("row", k % 2 ? 0 : 123456, k % 2 ? 123456 : 0);
    return v;
}

// Both ends are inclusive, so first 10 and last 19 make a length of 10. A colour that was not
// found leaves first at -1 and gives length 0.
struct Extent
{
    int first = -1;
    int last = -1;
    int length() const { return first < 0 ? 0 : last - first + 1; }
};

// The first and last pixel of `color` on a row or a column.
Extent rowExtent(const QImage &image, int y, QRgb color)
{
    // Other colours between the two ends do not matter: in an empty row the extent of the line
    // colour reaches from the left frame line to the right one, across the cells between them.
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
        // A pixel of another colour ends the run, so two filled rows with a grid line between them
        // count as two bands, not one.
        inside = here;
    }
    return runs;
}

// The page margins stay white and the voucher background is coloured, so this box is the voucher
// itself. A wholly white image gives a null rectangle.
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
    // PrintCy 1 with PrintQty 1 gives 0, PrintCy 0 with PrintQty 1 gives 1, and PrintCy 1 with
    // PrintQty 0 gives 2; both at 0 or both at 2 give 3.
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
        // An inch is 1440 twips, so one twip is about 1.76 HIMETRIC.
        return 2540.0 / 1440.0;
    case ScaleModes::Inches:
        return 2540.0;
    case ScaleModes::Centimeters:
        return 1000.0;
    case ScaleModes::Pixels:
        // This factor depends on the screen and needs a running QGuiApplication; at 96 logical dpi
        // a pixel is about 26.46 HIMETRIC.
        return 2540.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    default:
        return 1.0;
    }
}

// The page's measures are read back in the caller's unit, turned into pixels and compared with
// what was drawn. A mistake in converting a unit shows as a wrong size in the picture.
TEST_P(RendererGeometry, GridAndVoucherMatchTheLayoutMeasures)
{
    const GeometryCase &g = GetParam();
    ComPtr<VoucherPage> page = samplePage();
    page->setPrintCy(g.printCy);
    page->setPrintQty(g.printQty);
    // The unit must be set before the lengths below are read and written, as colWidth and
    // setLength work in it. In centimeters 1250 HIMETRIC is 1.25, in twips about 709.
    page->setScaleMode(g.scaleMode);
    // Lengths written in the caller's unit: a column wider by 1.25 cm, a taller entry row.
    page->setColWidth(2, page->colWidth(2) + float(1250 / himetricPer(g.scaleMode)));
    page->setLength(Length::SizeEntryHeight, float(910 / himetricPer(g.scaleMode)));

    const VoucherRenderer renderer(*page);
    EXPECT_EQ(page->scaleMode(), g.scaleMode) << "the caller's unit is left as it was";
    EXPECT_EQ(page->detailMode(), g.expectedDetailMode);
    const VoucherData voucher = voucherOf(3);
    // The three entries do not balance, but problem reports only what stops printing, so it must
    // be empty.
    ASSERT_FALSE(renderer.problem(voucher));
    const QImage image = renderer.renderImage(voucher, 0, g.dpi);

    // For centimeters at 150 dpi this is 1000 * 150 / 2540, about 59 pixels to the unit.
    const double pxPerUnit = himetricPer(g.scaleMode) * g.dpi / 2540.0;
    const double noteWidthPx = page->noteWidth() * pxPerUnit;
    const double noteHeightPx = page->noteHeight() * pxPerUnit;
    const double pageWidthPx
        = (page->length(Length::LeftMargin) + page->noteWidth() + page->length(Length::RightMargin)) * pxPerUnit;
    const double pageHeightPx
        = (page->length(Length::TopMargin) + page->noteHeight() + page->length(Length::BottomMargin)) * pxPerUnit;

    // Edges fall on whole pixels, so a measured size may differ from the computed one by up to a
    // pixel.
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
    // Half a row above the end of the last row is its middle. The three entries leave that row
    // empty, so pixels of the entry-text colour there can come only from grid lines.
    const int emptyRowY
        = int(entryTop + (page->linesPerNote() - 0.5) * page->length(Length::SizeEntryHeight) * pxPerUnit);
    const Extent grid = rowExtent(image, emptyRowY, Palette[5]);
    EXPECT_LE(std::abs(grid.length() - noteWidthPx), 1.0) << grid.length() << " vs " << noteWidthPx;

    // The column-title row is SizeHeaderHeight high: from the grid's top line to the end of the band
    // below it, a quarter into the first column where no title is written.
    const int x = grid.first + int(page->colWidth(1) * pxPerUnit / 4);
    // The band colour fills the title row, so its last pixel marks the lower end of that row.
    const Extent band = columnExtent(image, x, Palette[2]);
    // Entry text further down has the same colour, but only the topmost pixel is used, and that is
    // the grid's top line.
    const Extent topLine = columnExtent(image, x, Palette[5]);
    // band.last is inclusive, hence the + 1: a top line at 100 and a band ending at 158 make a row
    // 59 pixels high.
    EXPECT_LE(std::abs(band.last + 1 - topLine.first - page->length(Length::SizeHeaderHeight) * pxPerUnit), 1.0);
}

INSTANTIATE_TEST_SUITE_P(UnitsAndDetailModes, RendererGeometry,
    ::testing::Values(GeometryCase {ScaleModes::Himetric, 1, 1, 150, 0},
        GeometryCase {ScaleModes::Centimeters, 0, 1, 150, 1}, GeometryCase {ScaleModes::Inches, 1, 0, 96, 2},
        GeometryCase {ScaleModes::Twips, 2, 2, 300, 3}, GeometryCase {ScaleModes::Pixels, 0, 0, 72, 3},
        GeometryCase {ScaleModes::Centimeters, 1, 1, 600, 0}),
    [](const ::testing::TestParamInfo<GeometryCase> &param) {
        // Centimeters occurs twice, so the scale mode alone would not give distinct test names;
        // the detail mode and the resolution tell the cases apart.
        return "ScaleMode" + std::to_string(param.param.scaleMode) + "_DetailMode"
            + std::to_string(param.param.expectedDetailMode) + "_" + std::to_string(int(param.param.dpi)) + "dpi";
    });

bool hasColor(const QImage &image, QRgb color)
{
    for (int y = 0; y < image.height(); ++y) {
        // Reading a scan line as QRgb needs an image of 32 bits per pixel. The alpha byte is set
        // on both sides of the comparison, so only red, green and blue count.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xff000000u) == (color | 0xff000000u))
                return true;
    }
    return false;
}

// The voucher is set up so that each colour has a reason to appear: a negative amount for colour 9
// and an active cell for colour 2. A second voucher without them shows that these two are not
// drawn otherwise.
TEST(Renderer, EveryColourIsDrawnWhereItBelongs)
{
    ComPtr<VoucherPage> page = samplePage();
    const VoucherRenderer renderer(*page);
    VoucherData voucher = voucherOf(3);
    voucher.entries[1].debit = *Money::fromFen(-98765); // a negative amount
    // Row and column count from 1, so this is the first entry's summary cell, probed below.
    voucher.activeRow = 1;
    voucher.activeColumn = 1;
    const QImage full = renderer.renderImage(voucher, 0, 300);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(hasColor(full, Palette[i])) << "colour " << i + 1;

    // The fills, each at a place where nothing is written over it (HIMETRIC from the page's corner).
    const qreal scale = 300 / 2540.0;
    // Takes HIMETRIC from the corner of the page, margins included, and truncates to a pixel: 1000
    // becomes 118 at 300 dpi.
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
    // 150 HIMETRIC is 1.5 mm, about 17 pixels here, which keeps the probe clear of the grid line
    // at the column's edge and of the text at its left.
    EXPECT_EQ(at(col1Right - 150, rows + entry / 2), Palette[1]) << "active cell, entry 1, column 1";
    EXPECT_EQ(at(col1Right - 150, rows + entry * 1.5), Palette[4]) << "entry background, entry 2";
    // 5.5 rows down is the middle of the sixth row, which the three entries leave empty.
    EXPECT_EQ(at(col1Right - 150, rows + entry * 5.5), Palette[6]) << "body background, an empty row";
    // This point lies just inside column 2 of the same row, so a highlight spread over the whole
    // row would fail here.
    EXPECT_EQ(at(col1Right + 150, rows + entry / 2), Palette[4]) << "the active cell is one cell only";

    // Without a negative amount and an active cell, their colours stay out of the picture.
    const QImage plain = renderer.renderImage(voucherOf(3), 0, 300);
    EXPECT_FALSE(hasColor(plain, Palette[1])) << "active cell";
    EXPECT_FALSE(hasColor(plain, Palette[8])) << "negative amounts";
}

TEST(Renderer, NarrowAmountColumnsShowTheAmountAsText)
{
    ComPtr<VoucherPage> page = samplePage();
    // Columns 6 and 7 are debit and credit. Divided among fourteen digit cells, 900 would leave
    // about 64 HIMETRIC, or 0.64 mm, for each.
    page->setStoredColWidth(6, 900);
    page->setStoredColWidth(7, 900);
    const VoucherRenderer renderer(*page);
    const QImage image = renderer.renderImage(voucherOf(2), 0, 300);
    for (int i : {10, 11, 12})
        EXPECT_FALSE(hasColor(image, Palette[i - 1])) << "no digit cells, so no separator " << i;
    // Grid lines and entry text use this colour, so a blank picture cannot pass the checks above.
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
    // The page count is the entries divided by five, rounded up, but at least one. Twelve entries
    // fill rows of 5, 5 and 2; five still fit on one page, and an empty voucher has one page too.
    for (const Case c : {Case {0, 1, 0}, Case {1, 1, 1}, Case {5, 1, 5}, Case {6, 2, 1}, Case {12, 3, 2}}) {
        const VoucherData voucher = voucherOf(c.entries);
        ASSERT_FALSE(renderer.problem(voucher));
        EXPECT_EQ(renderer.pageCount(voucher), c.pages) << c.entries;
        for (int p = 0; p < c.pages; ++p) {
            const QImage image = renderer.renderImage(voucher, p, 150);
            const QRect box = nonWhiteBox(image);
            // Two pixels inside the left edge the column is past the frame line and before the
            // text, so each filled row shows there as one unbroken band of entry background.
            const int filled = runsDown(image, box.left() + 2, Palette[4]);
            EXPECT_EQ(filled, p + 1 == c.pages ? c.rowsOnLastPage : 5) << c.entries << " entries, page " << p + 1;
            // Every page is the same size: one voucher.
            EXPECT_EQ(image.size(), renderer.renderImage(voucher, 0, 150).size());

            // The page number on a voucher of several pages; the note that it continues on every page but
            // the last, which alone holds the totals.
            const RenderedPage laid = renderer.layoutPage(voucher, p, 150);
            const PlacedText *number = laid.text(QStringLiteral("pageNumber"));
            if (c.pages == 1) {
                EXPECT_EQ(number, nullptr) << c.entries;
            } else {
                // Must stop the test when the text is missing, since the next lines use the
                // pointer.
                ASSERT_NE(number, nullptr) << c.entries << " entries, page " << p + 1;
                EXPECT_EQ(number->text, QStringLiteral("第%1页/共%2页").arg(p + 1).arg(c.pages));
                EXPECT_EQ(number->lines, QStringList {number->text});
            }
            const bool last = p + 1 == c.pages;
            const PlacedText *continued = laid.text(QStringLiteral("continued"));
            EXPECT_EQ(continued != nullptr, !last) << c.entries << " entries, page " << p + 1;
            if (continued) {
                EXPECT_EQ(continued->text, QStringLiteral("接下页"));
            }
            EXPECT_EQ(laid.text(QStringLiteral("txtTotal")) != nullptr, last)
                << c.entries << " entries, page " << p + 1;
            // An empty voucher keeps the caption of its total row but has no sum to print, so the
            // entry count matters as well as the page.
            EXPECT_EQ(laid.text(QStringLiteral("debitTotal")) != nullptr, last && c.entries > 0);
        }
    }
}

// problem returns an empty optional when the voucher can be printed and the reason when it cannot.
// The layout is judged together with the voucher, so the same page may pass for one and fail for
// another.
TEST(Renderer, RefusesLayoutsThatCannotHoldTheVoucher)
{
    ComPtr<VoucherPage> empty = VoucherPage::create();
    EXPECT_TRUE(VoucherRenderer(*empty).problem(voucherOf(0))) << "a new object has no grid";

    ComPtr<VoucherPage> noLines = samplePage();
    noLines->setLinesPerNote(0);
    const VoucherRenderer renderer(*noLines);
    // Without entries no rows are needed, so zero lines are accepted; two entries on the same page
    // are refused, and the message must name the setting to change.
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
    // Three different bytes show a swap of any two channels: the low byte 0x56 is red and 0x12 is
    // blue.
    EXPECT_EQ(colorFromValue(0x123456), QColor(0x56, 0x34, 0x12));
    // Only validity is checked, not which colour comes out. The cast is needed because the literal
    // is too large for a signed 32-bit integer.
    EXPECT_TRUE(colorFromValue(qint32(0x80000005)).isValid());
}

// Which separator line of an amount column takes which colour: counted from the left edge of the
// column, the lines left of 佰, 拾万 and 亿's 佰 (the thousands places) take the thousands colour, the
// line between 元 and 角 the decimal colour, all others the digit colour.
TEST(Renderer, EachSeparatorLineTakesItsColour)
{
    ComPtr<VoucherPage> page = samplePage();
    const VoucherRenderer renderer(*page);
    const PrintLayout &l = renderer.layout();
    const qreal dpi = 300;
    // The separators run through empty rows as well, so a voucher without entries gives clear
    // lines with no digits over them.
    const QImage image = renderer.renderImage(voucherOf(0), 0, dpi);
    const qreal scale = dpi / 2540.0;
    // Adds up the widths of the columns before column 6, the debit column. Hidden columns take no
    // room on the page and must be left out, or the probes would land in another column.
    double left = l.leftMargin;
    for (int i = 1; i < 6; ++i) {
        if (l.columnShown(i))
            left += l.colWidths[size_t(i - 1)];
    }
    const qreal x0 = std::round(left * scale);
    const qreal w = (std::round((left + l.colWidths[5]) * scale) - x0) / 14;
    const double rows = l.topMargin + l.h1 + 2 * l.h2 + l.headerHeight;
    const int y = int((rows + l.entryHeight * 1.5) * scale); // an empty entry row
    // Line k is the left edge of digit cell k (from 0: 仟亿 佰亿 拾亿 亿 仟万 佰万 拾万 万 仟 佰 拾 元 角 分).
    const int expected[14] = {0, 12, 12, 11, 12, 12, 11, 12, 12, 11, 12, 12, 10, 12};
    for (int k = 1; k < 14; ++k) {
        const int x = int(std::round(x0 + w * k));
        EXPECT_EQ(image.pixel(x, y), Palette[expected[k] - 1]) << "line " << k;
    }
}

// Debits and credits both add up to the amount, so the total in words is the amount itself and no
// imbalance adds a finding of its own. The text must be one that Money::parse accepts.
VoucherData balancedOf(const char *amount)
{
    VoucherData v = voucherOf(0);
    VoucherEntry debit = entry("total", 0, 0);
    debit.debit = *Money::parse(QString::fromLatin1(amount));
    VoucherEntry credit = entry("total", 0, 0);
    credit.credit = debit.debit;
    v.entries << debit << credit;
    return v;
}

void setTextFont(VoucherPage &page, int points)
{
    const ComPtr<StdFont> font = StdFont::create();
    font->setName(QStringLiteral("WenQuanYi Micro Hei"));
    // Currency counts ten-thousandths, so 12 points are stored as 120000.
    font->setSize(Currency {qint64(points) * 10000});
    page.setSlotFont(FontSlot::TextFont, font);
}

// Applied to both the joined lines and the whole text, so a blank at a line break makes no
// difference while a lost character still does.
QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

struct WordsFitCase
{
    const char *name;
    qint32 printCy;
    int textPoints; // 0 for the sample's
    float summaryWidth; // HIMETRIC; 0 for the sample's
    float totalHeight; // HIMETRIC; 0 for the sample's
    const char *amount;
    // The same number is expected at each tested resolution, so wrapping must not depend on the
    // dpi.
    int lines; // as printed
};

void PrintTo(const WordsFitCase &c, std::ostream *os)
{
    *os << c.name;
}

class WholeAmountInWords : public ::testing::TestWithParam<WordsFitCase>
{
};

// The amount in words is printed whole: shrunk, then wrapped inside the total row, never cut.
TEST_P(WholeAmountInWords, IsPrintedWhole)
{
    const WordsFitCase &c = GetParam();
    ComPtr<VoucherPage> page = samplePage();
    page->setPrintCy(c.printCy);
    if (c.textPoints > 0)
        setTextFont(*page, c.textPoints);
    if (c.summaryWidth > 0)
        page->setStoredColWidth(1, c.summaryWidth);
    if (c.totalHeight > 0)
        page->setStoredLength(Length::SizeTotalHeight, c.totalHeight);
    const VoucherRenderer renderer(*page);
    const VoucherData voucher = balancedOf(c.amount);
    // Text is measured differently at coarse and fine resolutions; a layout that just fits at 600
    // dpi could overflow at 96.
    for (const qreal dpi : {96.0, 150.0, 600.0}) {
        const RenderedPage laid = renderer.layoutPage(voucher, 0, dpi);
        const PlacedText *words = laid.text(QStringLiteral("amountInWords"));
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(withoutBlanks(words->lines.join(QString())), withoutBlanks(words->text)) << dpi << " dpi";
        // The laid-out text begins with the caption of the total, so only its end is compared with
        // the amount.
        EXPECT_TRUE(
            words->text.endsWith(amountInWords(*Money::parse(QString::fromLatin1(c.amount)), WordsForm::Standard)));
        EXPECT_EQ(words->lines.size(), c.lines) << dpi << " dpi";
        // Six points is the smallest size text may shrink to; below that the layout has to wrap or
        // report instead.
        EXPECT_GE(words->font.pointSizeF(), 6.0);
        // The message after the check is built only when it fails, so first() is not called on an
        // empty list.
        EXPECT_TRUE(laid.findings.isEmpty()) << laid.findings.first().message().toStdString();
        EXPECT_FALSE(renderer.problem(voucher, dpi));
    }
}

// The last case narrows the summary column to 10 mm, so the words no longer fit on one line, and
// raises the total row to 14 mm to make room for the second.
INSTANTIATE_TEST_SUITE_P(Layouts, WholeAmountInWords,
    ::testing::Values(WordsFitCase {"PrintCy1", 1, 0, 0, 0, "23,456,789,012.34", 1},
        WordsFitCase {"TextFont12pt", 1, 12, 0, 0, "12,345,678.91", 1},
        WordsFitCase {"Largest", 1, 0, 0, 0, "-999,999,999,999.99", 1},
        WordsFitCase {"WrappedInATallTotalRow", 1, 0, 1000, 1400, "999,999,999,999.99", 2}),
    [](const ::testing::TestParamInfo<WordsFitCase> &param) { return std::string(param.param.name); });

// With both text columns at 5 mm neither shrinking nor wrapping can hold the longest amount in
// words. It must then be refused with a message that says which settings to enlarge.
TEST(Renderer, AnAmountInWordsThatCannotFitRefusesTheVoucherNamingTheMember)
{
    ComPtr<VoucherPage> page = samplePage();
    page->setPrintCy(1);
    page->setStoredColWidth(1, 500);
    page->setStoredColWidth(2, 500);
    const VoucherRenderer renderer(*page);
    const VoucherData voucher = balancedOf("999,999,999,999.99");
    const QList<Finding> findings = renderer.findings(voucher);
    // Just one error is expected: the fourteen digits of the amount still fit their fourteen
    // cells. It also makes the dereference of find_if below valid.
    ASSERT_EQ(std::count_if(findings.begin(), findings.end(), [](const Finding &f) { return f.isError(); }), 1);
    const Finding &error
        = *std::find_if(findings.begin(), findings.end(), [](const Finding &f) { return f.isError(); });
    EXPECT_EQ(error.kind, Finding::Kind::ValueDoesNotFit);
    EXPECT_EQ(error.field, QStringLiteral("amountInWords"));
    // Findings count pages from 1, while layoutPage and renderImage count from 0.
    EXPECT_EQ(error.page, 1);
    const std::optional<QString> why = renderer.problem(voucher);
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->contains(QStringLiteral("ColWidth(1)"))) << why->toStdString();
    EXPECT_TRUE(why->contains(QStringLiteral("SizeTotalHeight"))) << why->toStdString();
    EXPECT_TRUE(why->contains(amountInWords(Money::maximum(), WordsForm::Standard))) << why->toStdString();
}

// The captions of the English sample layout.
void englishCaptions(VoucherPage &page)
{
    const std::pair<Caption, const char *> captions[] = {{Caption::txtCaption, "Accounting Voucher"},
        {Caption::txtVchGroup, "Voucher type:"}, {Caption::txtVchNum, "Voucher no.:"}, {Caption::txtVchDate, "Date:"},
        {Caption::txtPeriod, "Accounting period:"}, {Caption::txtAtt, "Attachments:"}, {Caption::txtTotal, "Total:"}};
    for (const auto &[caption, text] : captions)
        page.setCaption(caption, QString::fromLatin1(text));
    const char *titles[] = {"Summary", "Account", "Currency", "Rate", "Foreign amount", "Debit", "Credit", "Unit",
        "Unit price", "Quantity"};
    // Titles count from 1 and the array from 0, so title 3 is titles[2], Currency. The upper bound
    // must match the length of the array.
    for (int i = 1; i <= 10; ++i)
        page.setTitle(i, QString::fromLatin1(titles[i - 1]));
}

struct WholeTextCase
{
    const char *name;
    bool english;
    qint32 printCy;
    qint32 printQty;
    // A field may hold more than its name says: number carries the voucher type and the number
    // with both captions, and amountInWords starts with the caption of the total.
    const char *field;
    const char16_t *text; // as laid out, whole
};

void PrintTo(const WholeTextCase &c, std::ostream *os)
{
    *os << c.name;
}

class WholeTexts : public ::testing::TestWithParam<WholeTextCase>
{
};

// Captions and titles shrink and wrap before anything is shortened; on the sample layout nothing is.
TEST_P(WholeTexts, AreNotShortened)
{
    const WholeTextCase &c = GetParam();
    ComPtr<VoucherPage> page = samplePage();
    if (c.english)
        englishCaptions(*page);
    // These two settings decide what the shared columns are titled: with both at 2, column 3 is
    // headed 币别/单位, while the English cases with PrintQty 1 expect plain Currency.
    page->setPrintCy(c.printCy);
    page->setPrintQty(c.printQty);
    const VoucherRenderer renderer(*page);
    const VoucherData voucher = sampleVoucher();
    for (const qreal dpi : {96.0, 150.0, 600.0}) {
        const RenderedPage laid = renderer.layoutPage(voucher, 0, dpi);
        const PlacedText *text = laid.text(QString::fromLatin1(c.field));
        ASSERT_NE(text, nullptr) << c.field;
        EXPECT_EQ(text->text, QString::fromUtf16(c.text));
        // text is what should be printed and lines is what will be. An ellipsis or a dropped word
        // in the lines makes them differ.
        EXPECT_EQ(withoutBlanks(text->lines.join(QString())), withoutBlanks(text->text)) << dpi << " dpi";
        EXPECT_TRUE(laid.findings.isEmpty()) << laid.findings.first().message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SampleLayouts, WholeTexts,
    ::testing::Values(
        WholeTextCase {"EnglishVoucherNumber", true, 2, 1, "number", u"Voucher type: 记  Voucher no.: 0012"},
        WholeTextCase {"EnglishCurrencyTitle", true, 2, 1, "txtTitle(3)", u"Currency"},
        WholeTextCase {"EnglishForeignAmountTitle", true, 2, 1, "txtTitle(5)", u"Foreign amount"},
        WholeTextCase {"EnglishTotal", true, 2, 1, "amountInWords", u"Total: 陆万壹仟陆佰叁拾元零肆角整"},
        WholeTextCase {"BothDetailsCurrencyTitle", false, 2, 2, "txtTitle(3)", u"币别/单位"},
        WholeTextCase {"BothDetailsRateTitle", false, 2, 2, "txtTitle(4)", u"汇率/单价"},
        WholeTextCase {"BothDetailsForeignTitle", false, 2, 2, "txtTitle(5)", u"原币/数量"}),
    [](const ::testing::TestParamInfo<WholeTextCase> &param) { return std::string(param.param.name); });

// When a caption still cannot fit at the smallest size, it alone is shortened; its value stays whole
// and a finding names the caption.
TEST(Renderer, ACaptionIsShortenedBeforeItsValueAndSaysSo)
{
    ComPtr<VoucherPage> page = samplePage();
    englishCaptions(*page);
    page->setPrintCy(1);
    // The narrow columns and the low line above the grid leave the combined type and number text
    // neither width to stretch into nor height to wrap.
    page->setStoredColWidth(1, 1500);
    page->setStoredColWidth(2, 1500);
    page->setStoredLength(Length::h2, 350); // one line of 6 pt
    const VoucherRenderer renderer(*page);
    const VoucherData voucher = sampleVoucher();
    const RenderedPage laid = renderer.layoutPage(voucher, 0, 300);
    const PlacedText *number = laid.text(QStringLiteral("number"));
    ASSERT_NE(number, nullptr);
    // Guards the access to lines[0] and shows that the text was not wrapped.
    ASSERT_EQ(number->lines.size(), 1);
    EXPECT_TRUE(number->lines[0].endsWith(QStringLiteral("0012"))) << number->lines[0].toStdString();
    // The ellipsis stands directly before 记, so the caption was cut at its end and the voucher
    // type after it is whole.
    EXPECT_TRUE(number->lines[0].contains(QStringLiteral("…记"))) << number->lines[0].toStdString();
    // Looks for a finding about one caption on page 1 whose shown text ends with an ellipsis. Two
    // captions share the one printed text, and each must be reported under its own name.
    auto shortened = [&](const char *field) {
        return std::any_of(laid.findings.begin(), laid.findings.end(), [&](const Finding &f) {
            return f.kind == Finding::Kind::CaptionShortened && f.field == QLatin1String(field) && f.page == 1
                && f.shown.endsWith(QChar(0x2026));
        });
    };
    EXPECT_TRUE(shortened("txtVchGroup"));
    EXPECT_TRUE(shortened("txtVchNum"));
    for (const Finding &f : laid.findings)
        EXPECT_FALSE(f.isError()) << f.message().toStdString();
    EXPECT_FALSE(renderer.problem(voucher, 300)) << "a shortened caption does not stop the voucher";
}

struct TooNarrowCase
{
    const char *name;
    int column;
    float width; // HIMETRIC
    // Entries count from 1 in field names: entries[1] is voucher.entries[0] in the code.
    const char *field;
};

void PrintTo(const TooNarrowCase &c, std::ostream *os)
{
    *os << c.name;
}

class ValuesThatCannotFit : public ::testing::TestWithParam<TooNarrowCase>
{
};

// A value that cannot be printed whole refuses the voucher with the field and the column to widen.
TEST_P(ValuesThatCannotFit, RefuseTheVoucher)
{
    const TooNarrowCase &c = GetParam();
    ComPtr<VoucherPage> page = samplePage();
    page->setStoredColWidth(c.column, c.width);
    const VoucherRenderer renderer(*page);
    VoucherData voucher = sampleVoucher();
    // Fourteen digits and a minus sign take the most room an amount can need. Debit and credit get
    // the same value, so either column can be the one that is too narrow.
    voucher.entries[0].debit = *Money::parse(QStringLiteral("-987,654,321,012.34"));
    voucher.entries[0].credit = voucher.entries[0].debit;
    const QList<Finding> findings = renderer.findings(voucher);
    const auto error = std::find_if(findings.begin(), findings.end(), [](const Finding &f) { return f.isError(); });
    ASSERT_NE(error, findings.end());
    // This is the first error found, so narrowing one column must not bring up an earlier error
    // about another field.
    EXPECT_EQ(error->field, QString::fromLatin1(c.field));
    EXPECT_EQ(error->member, QStringLiteral("ColWidth(%1)").arg(c.column));
    const std::optional<QString> why = renderer.problem(voucher);
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->contains(QStringLiteral("ColWidth(%1)").arg(c.column))) << why->toStdString();
    EXPECT_TRUE(why->contains(QString::fromLatin1(c.field))) << why->toStdString();
}

// In the last case 2860 over fourteen cells leaves about 204 HIMETRIC, or 2 mm, for each. The
// first cell has to hold both the minus sign and a digit, and that pair is what does not fit.
INSTANTIATE_TEST_SUITE_P(Columns, ValuesThatCannotFit,
    ::testing::Values(TooNarrowCase {"Account", 2, 500, "entries[1].account"},
        TooNarrowCase {"Rate", 4, 300, "entries[1].rate"}, TooNarrowCase {"AmountAsText", 6, 900, "entries[1].debit"},
        TooNarrowCase {"SignInTheFirstDigitCell", 7, 2860, "entries[1].credit"}),
    [](const ::testing::TestParamInfo<TooNarrowCase> &param) { return std::string(param.param.name); });

struct SignCase
{
    const char *amount;
    QStringList cells; // from the first cell that holds anything
};

// A negative amount carries a minus sign, also when its digits fill all fourteen cells: red alone reads
// as positive on a monochrome printer.
TEST(Renderer, NegativeAmountsAlwaysCarryASign)
{
    ComPtr<VoucherPage> page = samplePage();
    const VoucherRenderer renderer(*page);
    // With fourteen digits the sign shares the first cell, giving -9; with thirteen or fewer it
    // takes the empty cell before them. At least three digits are written, so -0.05 fills the
    // cells with a sign, 0, 0 and 5.
    const SignCase cases[] = {
        {"-987,654,321,012.34", {"-9", "8", "7", "6", "5", "4", "3", "2", "1", "0", "1", "2", "3", "4"}},
        {"-99,999,999,999.99", {"-", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9"}},
        {"-120", {"-", "1", "2", "0", "0", "0"}},
        {"-0.05", {"-", "0", "0", "5"}},
        {"987,654,321,012.34", {"9", "8", "7", "6", "5", "4", "3", "2", "1", "0", "1", "2", "3", "4"}},
    };
    for (const SignCase &c : cases) {
        const VoucherData voucher = balancedOf(c.amount);
        for (const qreal dpi : {96.0, 300.0}) {
            const RenderedPage laid = renderer.layoutPage(voucher, 0, dpi);
            // The first entry holds the debit and the second the credit, so these two and both
            // totals show the same amount and must fill their cells alike.
            for (const char *field : {"entries[1].debit", "entries[2].credit", "debitTotal", "creditTotal"}) {
                const PlacedText *amount = laid.text(QString::fromLatin1(field));
                ASSERT_NE(amount, nullptr) << field;
                EXPECT_EQ(amount->lines, c.cells) << c.amount << " " << field << " at " << dpi << " dpi";
            }
            EXPECT_TRUE(laid.findings.isEmpty()) << c.amount << ": " << laid.findings.first().message().toStdString();
        }
    }
}

TEST(Renderer, AnUnbalancedVoucherIsPrintedWithAWarning)
{
    ComPtr<VoucherPage> page = samplePage();
    const VoucherRenderer renderer(*page);
    // The sample voucher gives no findings on this page, so the one found below comes from the
    // amounts and not from the layout.
    EXPECT_TRUE(renderer.findings(sampleVoucher()).isEmpty());
    VoucherData voucher = balancedOf("100");
    // A difference of one fen is enough: 10000 against 9999.
    voucher.entries[1].credit = *Money::parse(QStringLiteral("99.99"));
    const QList<Finding> findings = renderer.findings(voucher);
    ASSERT_EQ(findings.size(), 1);
    EXPECT_EQ(findings[0].kind, Finding::Kind::Unbalanced);
    EXPECT_FALSE(findings[0].isError());
    EXPECT_EQ(findings[0].message(), QStringLiteral("借贷不平衡：借方合计 100.00，贷方合计 99.99；凭证照样打印"));
    EXPECT_FALSE(renderer.problem(voucher)) << "printed all the same";
}

// A finding on every page of a voucher of several pages is reported once, for the whole voucher.
TEST(Renderer, AFindingOfEveryPageIsReportedOnce)
{
    ComPtr<VoucherPage> page = samplePage();
    englishCaptions(*page);
    page->setLinesPerNote(2);
    page->setPrintCy(1);
    page->setStoredColWidth(1, 1500);
    page->setStoredColWidth(2, 1500);
    page->setStoredLength(Length::h2, 350);
    const VoucherRenderer renderer(*page);
    // Six entries at two lines a page make three pages, and the caption that is too long stands on
    // each. Without merging it would be reported three times.
    VoucherData voucher = voucherOf(6);
    voucher.entries[0].summary
        = QStringLiteral("支付华东公司第四季度货款，含运费与保险费，按合同 HD-2026-118 第七条结算").repeated(2);
    const QList<Finding> findings = renderer.findings(voucher);
    const auto caption = std::find_if(
        findings.begin(), findings.end(), [](const Finding &f) { return f.field == QLatin1String("txtVchNum"); });
    ASSERT_NE(caption, findings.end());
    // Page 0 stands for the whole voucher; a finding that belongs to one page carries its number,
    // counted from 1.
    EXPECT_EQ(caption->page, 0);
    EXPECT_EQ(std::count_if(findings.begin(), findings.end(),
                  [](const Finding &f) { return f.field == QLatin1String("txtVchNum"); }),
        1);
    const auto summary = std::find_if(findings.begin(), findings.end(),
        [](const Finding &f) { return f.field == QLatin1String("entries[1].summary"); });
    ASSERT_NE(summary, findings.end());
    EXPECT_EQ(summary->kind, Finding::Kind::TextShortened);
    // The first entry is printed on the first page alone, so its finding keeps the page number,
    // which also opens the message.
    EXPECT_EQ(summary->page, 1);
    ASSERT_TRUE(summary->shown.endsWith(QChar(0x2026))) << summary->shown.toStdString();
    // Without the ellipsis the shown text must be a prefix of the summary: shortening cuts at the
    // end and changes nothing before it.
    EXPECT_TRUE(summary->text.startsWith(summary->shown.chopped(1))) << summary->shown.toStdString();
    EXPECT_GT(summary->shown.size(), 12) << "wrapped over the lines of the row (six characters each) first";
    EXPECT_TRUE(summary->message().startsWith(QStringLiteral("第1页："))) << summary->message().toStdString();
}

class SessionScript : public ::testing::Test
{
protected:
    void SetUp() override { HostEnv::registerHostComponents(); }
    // The session properties belong to no object and outlast the test, so the language is put back
    // for the tests that run after it.
    void TearDown() override { HostEnv::setSessionProperties(QStringLiteral("Language=CHS;")); }
};

// A CHT session writes the amount in words in traditional characters, as its captions are.
TEST_F(SessionScript, TraditionalSessionsWriteTraditionalWords)
{
    // The lower-case cht shows that the case of the language code does not matter, and ENG that a
    // language other than CHT falls back to simplified characters.
    const struct
    {
        const char *language;
        WordsScript script;
        const char16_t *words;
    } cases[] = {
        {"CHT", WordsScript::Traditional, u"合计：陸萬壹仟陸佰參拾元零肆角整"},
        {"cht", WordsScript::Traditional, u"合计：陸萬壹仟陸佰參拾元零肆角整"},
        {"CHS", WordsScript::Simplified, u"合计：陆万壹仟陆佰叁拾元零肆角整"},
        {"ENG", WordsScript::Simplified, u"合计：陆万壹仟陆佰叁拾元零肆角整"},
    };
    for (const auto &c : cases) {
        // The language must be set before the renderer is built, because the renderer's layout
        // carries the script.
        HostEnv::setSessionProperties(QStringLiteral("Language=%1;").arg(QLatin1String(c.language)));
        ComPtr<VoucherPage> page = samplePage(); // captions set as they were in Chinese
        // The caption is printed as it was set; the session's script applies to the amount that
        // follows it. The sample's total of 61,630.40 is what the words spell out.
        page->setCaption(Caption::txtTotal, QStringLiteral("合计："));
        const VoucherRenderer renderer(*page);
        EXPECT_EQ(renderer.layout().wordsScript, c.script) << c.language;
        const RenderedPage laid = renderer.layoutPage(sampleVoucher(), 0, 150);
        const PlacedText *words = laid.text(QStringLiteral("amountInWords"));
        ASSERT_NE(words, nullptr);
        EXPECT_EQ(words->text, QString::fromUtf16(c.words)) << c.language;
    }
}

} // namespace
