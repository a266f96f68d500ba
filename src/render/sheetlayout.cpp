/*
 * Works out where the pages of a batch of vouchers go on sheets of paper, and draws them there. A
 * page number that runs through the whole batch ties the parts together: BatchPages turns it into
 * a voucher and a page of that voucher, SheetLayout into a sheet and a place on it. Positions stay
 * in HIMETRIC until the two drawing functions scale them to device pixels. BatchPages must have
 * been given a voucher before its pages can be looked up.
 */
#include "render/sheetlayout.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace Ordwen::Render {

namespace {
// Lengths within a hundredth of a millimetre count as equal: a page of exactly half the sheet fits twice.
constexpr double Slack = 1;
// An inch is 25.4 mm, so dpi / 2540 is the number of pixels per unit: at 600 dpi, 14850 units
// (148.5 mm) come to about 3508 pixels.
constexpr double HimetricPerInch = 2540;
} // namespace

SheetLayout::SheetLayout(QSizeF page) : m_page(page), m_sheet(page) { }

SheetLayout::SheetLayout(QSizeF page, QSizeF sheet, int perSheet)
    : m_page(page), m_sheet(sheet), m_perSheet(std::clamp(perSheet, 1, MaximumPerSheet))
{
    // The clamp above still holds where assertions are compiled out, which keeps m_perSheet at 1
    // or more for the divisions by it.
    Q_ASSERT_X(perSheet >= 1 && perSheet <= MaximumPerSheet, "SheetLayout", "pages per sheet out of range");
}

int SheetLayout::fitting(double pageHeight, double printableHeight)
{
    // Written as a negation so that a NaN height is caught too; "pageHeight <= 0" would let it
    // through.
    if (!(pageHeight > 0) || !std::isfinite(printableHeight))
        return 1;
    // With 29700 to print on, a page of 14850.4 counts twice, as 29701 / 14850.4 is just over 2;
    // without the slack it would count once.
    return std::clamp(int(std::floor((printableHeight + Slack) / pageHeight)), 1, MaximumPerSheet);
}

bool SheetLayout::fits() const
{
    return m_page.height() <= slotHeight() + Slack && m_page.width() <= m_sheet.width() + Slack;
}

QPointF SheetLayout::slotOrigin(int k) const
{
    return {0, k * slotHeight()};
}

qint64 SheetLayout::sheetCount(qint64 pages) const
{
    // Rounds up: 7 pages at 2 per sheet need (7 + 2 - 1) / 2 = 4 sheets.
    return pages <= 0 ? 0 : (pages + m_perSheet - 1) / m_perSheet;
}

std::pair<qint64, int> SheetLayout::sheetOf(qint64 page) const
{
    return {page / m_perSheet, int(page % m_perSheet)};
}

QList<SheetSlot> SheetLayout::slots(qint64 sheet, qint64 pages) const
{
    QList<SheetSlot> out;
    for (int k = 0; k < m_perSheet; ++k) {
        const qint64 page = sheet * m_perSheet + k;
        // The last sheet may be only partly filled. A negative sheet, or one past the end, gives
        // an empty list.
        if (sheet < 0 || page >= pages)
            break;
        out.append({page, slotOrigin(k)});
    }
    return out;
}

QList<QLineF> SheetLayout::cutMarks() const
{
    QList<QLineF> out;
    const double width = m_sheet.width();
    // On a narrow sheet the marks shrink to a quarter of the width, so the two strokes of a line
    // never meet.
    const double length = std::min(CutMarkLength, width / 4);
    for (int k = 1; k < m_perSheet; ++k) {
        const double y = k * slotHeight();
        out.append(QLineF(0, y, length, y));
        out.append(QLineF(width - length, y, width, y));
    }
    return out;
}

void BatchPages::append(int pages)
{
    m_first.push_back(m_total);
    // Counting at least one page per voucher keeps m_first strictly increasing, so that each page
    // number belongs to exactly one voucher in at().
    m_total += std::max(pages, 1);
}

qint64 BatchPages::first(qsizetype voucher) const
{
    Q_ASSERT_X(voucher >= 0 && voucher < vouchers(), "BatchPages::first", "voucher index out of range");
    return m_first[size_t(voucher)];
}

std::pair<qsizetype, int> BatchPages::at(qint64 page) const
{
    Q_ASSERT_X(page >= 0 && page < m_total, "BatchPages::at", "page out of range");
    // Finds the first voucher that starts after the page; the one before it holds the page. With
    // first pages 0, 3 and 4, page 3 gives voucher 1, its page 0.
    const auto after = std::upper_bound(m_first.begin(), m_first.end(), page);
    const qsizetype voucher = qsizetype(after - m_first.begin()) - 1;
    return {voucher, int(page - m_first[size_t(voucher)])};
}

RenderedPage drawOnSheet(QPainter &painter, const VoucherRenderer &renderer, const VoucherData &voucher, int index,
    QPointF origin, qreal dpi)
{
    painter.save();
    // The shift lies between save and restore, so that it does not add up from one page to the
    // next.
    painter.translate(origin * (dpi / HimetricPerInch));
    RenderedPage page = renderer.drawPage(painter, voucher, index, dpi);
    painter.restore();
    return page;
}

void drawCutMarks(QPainter &painter, const SheetLayout &layout, qreal dpi)
{
    const qreal scale = dpi / HimetricPerInch;
    painter.save();
    // The flat cap ends each stroke exactly at its length instead of half a pen width beyond.
    painter.setPen(QPen(Qt::black, 10 * scale, Qt::SolidLine, Qt::FlatCap));
    for (const QLineF &mark : layout.cutMarks())
        painter.drawLine(QLineF(mark.p1() * scale, mark.p2() * scale));
    painter.restore();
}

} // namespace Ordwen::Render
