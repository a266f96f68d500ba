// The form alone and the data alone: what each draws, and that it lies exactly where the whole page
// puts it, measured on pages rendered at 300 dpi.

#include "render/sample.h"
#include "render/voucherrenderer.h"

#include "settings/voucherpage.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace Ordwen;
using namespace Ordwen::Render;

constexpr qreal Dpi = 300;
const QRgb White = qRgb(255, 255, 255);

constexpr qint32 bgr(QRgb c)
{
    return qint32(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// Twelve colours far apart, so that each can be found in an image; 1, 2, 3, 5 and 7 fill, 10 to 12 are
// separator lines, the grid is drawn in 6 (the entry text).
const QRgb Palette[12] = {qRgb(250, 240, 200), qRgb(255, 200, 0), qRgb(150, 200, 255), qRgb(0, 0, 200),
    qRgb(230, 255, 230), qRgb(10, 10, 10), qRgb(220, 200, 180), qRgb(120, 0, 120), qRgb(255, 0, 0), qRgb(0, 160, 0),
    qRgb(0, 120, 160), qRgb(160, 120, 0)};
constexpr int FormColours[] = {1, 2, 3, 5, 7, 10, 11, 12};

struct PartsCase
{
    const char *name;
    bool english = false;
    int linesPerNote = 0; // 0: the sample's
    int entries = -1; // -1: the sample voucher
    int page = 0;
    bool narrowAmounts = false; // amounts as text instead of digit cells
    bool longSummary = false; // a summary wrapped and shortened
    bool shortCaptions = false; // captions shortened with "…" before the values beside them
};

void PrintTo(const PartsCase &c, std::ostream *os)
{
    *os << c.name;
}

VoucherData voucherFor(const PartsCase &c)
{
    VoucherData v = sampleVoucher();
    v.activeRow = 1;
    v.activeColumn = 2;
    if (c.entries >= 0) {
        const VoucherEntry first = v.entries.first();
        v.entries.clear();
        for (int k = 0; k < c.entries; ++k) {
            VoucherEntry e = first;
            e.summary = QStringLiteral("row %1").arg(k + 1);
            e.debit = *Money::fromFen(k % 2 ? 0 : 123456 + k);
            e.credit = *Money::fromFen(k % 2 ? -123456 - k : 0);
            v.entries << e;
        }
    }
    if (c.longSummary)
        v.entries.first().summary
            = QString::fromUtf8("支付本月办公用品采购款项及相关运输费用和包装材料费用共计若干项目明细"
                                "见附件清单所列各项内容以及其他未尽事项说明");
    return v;
}

std::unique_ptr<VoucherRenderer> rendererFor(const PartsCase &c)
{
    ComPtr<VoucherPage> page = VoucherPage::create();
    applySampleLayout(*page);
    for (int i = 1; i <= 12; ++i)
        page->setColor(i, bgr(Palette[i - 1]));
    if (c.english) {
        page->setCaption(Caption::txtCaption, QStringLiteral("Accounting Voucher"));
        page->setCaption(Caption::txtVchNum, QStringLiteral("Voucher no.:"));
        page->setCaption(Caption::txtVchDate, QStringLiteral("Date:"));
        page->setCaption(Caption::txtAtt, QStringLiteral("Attachments:"));
        page->setCaption(Caption::txtTotal, QStringLiteral("Total:"));
        page->setCaption(Caption::txtVchGroup, QStringLiteral("Voucher type:"));
        page->setCaption(Caption::txtPeriod, QStringLiteral("Accounting period:"));
    }
    if (c.shortCaptions) {
        page->setPrintCy(1);
        page->setStoredColWidth(1, 1500);
        page->setStoredColWidth(2, 1500);
        page->setStoredLength(Length::h2, 350); // one line of 6 pt
    }
    if (c.linesPerNote > 0)
        page->setLinesPerNote(c.linesPerNote);
    if (c.narrowAmounts) {
        page->setStoredColWidth(6, 1200);
        page->setStoredColWidth(7, 1200);
    }
    return std::make_unique<VoucherRenderer>(*page);
}

QImage draw(VoucherRenderer &renderer, const VoucherData &voucher, int page, Parts parts)
{
    renderer.setParts(parts);
    QImage image = renderer.renderImage(voucher, page, Dpi);
    renderer.setParts(Parts::All);
    return image;
}

// How far apart two colours are: the largest difference of a channel.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A glyph's edge is shaded a little differently over white and over a background, and when it is drawn
// through a clip path; a glyph that moved leaves clear ink where there was none.
constexpr int Faint = 16;
constexpr int Clear = 80;

bool ink(const QImage &image, int x, int y)
{
    return distance(image.pixel(x, y), White) > Faint;
}

// The box of the ink inside `r`.
QRect inkBox(const QImage &image, const QRect &r)
{
    QRect box;
    const QRect inside = r & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (ink(image, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The longest run of ink along a row or down a column.
int longestRun(const QImage &image, bool rows, int at)
{
    int best = 0;
    int run = 0;
    const int length = rows ? image.width() : image.height();
    for (int k = 0; k < length; ++k) {
        run = (rows ? ink(image, k, at) : ink(image, at, k)) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

bool hasColour(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

// Whether a text shows a value of the voucher, not just its caption: the header and footer items hold
// their caption whether or not the voucher has a value for them.
bool showsData(const PlacedText &t, const VoucherData &v)
{
    const std::pair<const char *, const QString *> items[]
        = {{"group", &v.group}, {"number", &v.number}, {"date", &v.date}, {"period", &v.period},
            {"attachments", &v.attachments}, {"preparer", &v.preparer}, {"checker", &v.checker}, {"poster", &v.poster},
            {"cashier", &v.cashier}, {"handler", &v.handler}, {"approver", &v.approver}};
    return std::any_of(t.fields.begin(), t.fields.end(), [&](const QString &f) {
        if (f.isEmpty() || f.startsWith(QLatin1String("txt"), Qt::CaseInsensitive) || f == QLatin1String("continued"))
            return false;
        for (const auto &[name, value] : items) {
            if (f == QLatin1String(name))
                return !value->isEmpty();
        }
        return true;
    });
}

class RenderedParts : public ::testing::TestWithParam<PartsCase>
{
};

TEST_P(RenderedParts, DataAloneHasNoFormAndLiesWhereTheWholePagePutsIt)
{
    const PartsCase &c = GetParam();
    const std::unique_ptr<VoucherRenderer> renderer = rendererFor(c);
    const VoucherData voucher = voucherFor(c);
    ASSERT_LT(c.page, renderer->pageCount(voucher));
    const QImage whole = draw(*renderer, voucher, c.page, Parts::All);
    const QImage data = draw(*renderer, voucher, c.page, Parts::DataOnly);
    const QImage form = draw(*renderer, voucher, c.page, Parts::FormOnly);
    ASSERT_EQ(whole.size(), data.size());

    // No backgrounds, separators or grid: no fill or line colour, no row or column of ink across the voucher.
    for (int i : FormColours) {
        if ((c.narrowAmounts && i >= 10) || (c.page > 0 && i == 2))
            continue; // no digit cells, no separators; the active cell is on the first page
        EXPECT_TRUE(hasColour(whole, Palette[i - 1])) << "colour " << i << " is on the whole page";
        EXPECT_FALSE(hasColour(data, Palette[i - 1])) << "colour " << i << " on the data-only page";
    }
    const QRectF voucherBox = renderer->layout().voucherRect();
    const int width = int(voucherBox.width() / 2540 * Dpi);
    const int height = int(voucherBox.height() / 2540 * Dpi);
    int wholeRows = 0;
    for (int y = 0; y < data.height(); ++y) {
        wholeRows += longestRun(whole, true, y) > width / 2;
        ASSERT_LT(longestRun(data, true, y), width / 4) << "a line across the data-only page at y " << y;
    }
    EXPECT_GE(wholeRows, 3) << "the whole page has its grid lines";
    for (int x = 0; x < data.width(); ++x)
        ASSERT_LT(longestRun(data, false, x), height / 4) << "a line down the data-only page at x " << x;

    // Nothing moved: the data-only page has ink exactly where the whole page differs from the form-only
    // page, which draws everything of the whole page but the data.
    int mismatched = 0;
    QPoint first;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const int onData = distance(data.pixel(x, y), White);
            const int onWhole = distance(whole.pixel(x, y), form.pixel(x, y));
            if (((onData > Clear && onWhole < Faint) || (onData < Faint && onWhole > Clear)) && mismatched++ == 0)
                first = QPoint(x, y);
        }
    }
    EXPECT_EQ(mismatched, 0) << "first at " << first.x() << ", " << first.y();

    // Each value is there; the captions and titles are not, and they are on the form-only page.
    const RenderedPage laid = renderer->layoutPage(voucher, c.page, Dpi);
    int values = 0;
    for (const PlacedText &t : laid.texts) {
        const QRect r = t.rect.toAlignedRect();
        const QString what = t.fields.join(QLatin1Char(',')) + QStringLiteral(" \"") + t.text + QLatin1Char('"');
        const bool hasData = showsData(t, voucher);
        values += hasData;
        // The page number lies in the title's band.
        if (!hasData && std::any_of(laid.texts.begin(), laid.texts.end(), [&](const PlacedText &o) {
                return showsData(o, voucher) && o.rect.intersects(t.rect);
            }))
            continue;
        EXPECT_EQ(inkBox(data, r).isEmpty(), !hasData) << what.toStdString() << " on the data-only page";
    }
    EXPECT_GE(values, 5);
    if (c.shortCaptions) {
        const PlacedText *number = laid.text(QStringLiteral("number"));
        ASSERT_NE(number, nullptr);
        EXPECT_TRUE(number->lines.value(0).contains(QStringLiteral("…记"))) << "the case shortens the captions";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RenderedParts,
    ::testing::Values(PartsCase {"Sample"}, PartsCase {"EnglishCaptions", true},
        PartsCase {"FirstOfTwoPages", false, 3, 5, 0}, PartsCase {"LastOfTwoPages", false, 3, 5, 1},
        PartsCase {"AmountsAsText", false, 0, -1, 0, true}, PartsCase {"WrappedSummary", false, 0, -1, 0, false, true},
        PartsCase {"ShortenedCaptions", true, 0, -1, 0, false, false, true}),
    [](const ::testing::TestParamInfo<PartsCase> &param) { return std::string(param.param.name); });

// Laying out and the findings do not depend on what is drawn.
TEST(RenderedParts, LayoutAndFindingsAreTheSameForEveryPart)
{
    const PartsCase c {"WrappedSummary", false, 0, -1, 0, false, true};
    const std::unique_ptr<VoucherRenderer> renderer = rendererFor(c);
    const VoucherData voucher = voucherFor(c);
    const QList<Finding> findings = renderer->findings(voucher, Dpi);
    const RenderedPage laid = renderer->layoutPage(voucher, 0, Dpi);
    for (const Parts parts : {Parts::FormOnly, Parts::DataOnly}) {
        renderer->setParts(parts);
        EXPECT_EQ(renderer->findings(voucher, Dpi), findings);
        QImage image(8, 8, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(Dpi / 0.0254));
        image.setDotsPerMeterY(qRound(Dpi / 0.0254));
        QPainter painter(&image);
        const RenderedPage drawn = renderer->drawPage(painter, voucher, 0, Dpi);
        ASSERT_EQ(drawn.texts.size(), laid.texts.size());
        for (qsizetype k = 0; k < laid.texts.size(); ++k) {
            EXPECT_EQ(drawn.texts[k].rect, laid.texts[k].rect);
            EXPECT_EQ(drawn.texts[k].lines, laid.texts[k].lines);
        }
    }
}

} // namespace
