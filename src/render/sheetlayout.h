#pragma once

#include "render/render_global.h"
#include "render/voucherrenderer.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <utility>
#include <vector>

namespace Ordwen::Render {

/// One voucher page on a sheet: which page of the batch (numbered from 0 across the whole batch, see
/// BatchPages) and the top-left corner of its place on the sheet, in HIMETRIC from the sheet's corner.
struct SheetSlot
{
    qint64 page = 0;
    QPointF origin;
    friend bool operator==(const SheetSlot &, const SheetSlot &) = default;
};

/// How the voucher pages of a batch go onto sheets of paper: `perSheet` pages one above the other, each
/// in an equal share of the sheet's height (two on A4 at 0 and 148.5 mm), in the batch's order, filling
/// each sheet before the next. A voucher page is always whole on one sheet; the pages of a voucher of
/// several pages simply take the next places. Lengths are in HIMETRIC.
class ORDWEN_RENDER_EXPORT SheetLayout
{
public:
    /// Most pages one sheet holds.
    static constexpr int MaximumPerSheet = 20;

    /// One page per sheet of the page's own size.
    explicit SheetLayout(QSizeF page);
    /// `perSheet` pages (1 to MaximumPerSheet) on sheets of `sheet`.
    SheetLayout(QSizeF page, QSizeF sheet, int perSheet);

    /// How many whole pages of `pageHeight` fit one above the other in `printableHeight`: at least 1, at
    /// most MaximumPerSheet.
    static int fitting(double pageHeight, double printableHeight);

    QSizeF page() const { return m_page; }
    QSizeF sheet() const { return m_sheet; }
    int perSheet() const { return m_perSheet; }
    /// The height of each page's share of the sheet.
    double slotHeight() const { return m_sheet.height() / m_perSheet; }
    /// Whether `perSheet` pages fit the sheet's height and a page its width.
    bool fits() const;
    /// The top-left corner of place `k` (from 0) on a sheet.
    QPointF slotOrigin(int k) const;
    /// Sheets needed for `pages` voucher pages.
    qint64 sheetCount(qint64 pages) const;
    /// The sheet that holds page `page` (from 0), and its place on it.
    std::pair<qint64, int> sheetOf(qint64 page) const;
    /// What sheet `sheet` (from 0) holds of a batch of `pages` pages, top down.
    QList<SheetSlot> slots(qint64 sheet, qint64 pages) const;
    /// The cut marks of a sheet: short strokes in from both edges on each line between two places (none
    /// for one page a sheet).
    QList<QLineF> cutMarks() const;
    /// The length of a cut mark.
    static constexpr double CutMarkLength = 600; // 6 mm

private:
    QSizeF m_page;
    QSizeF m_sheet;
    int m_perSheet = 1;
};

/// The pages of a batch numbered from 0 across all its vouchers: voucher v's page p is page first(v) + p.
/// Built one voucher at a time as their page counts become known.
class ORDWEN_RENDER_EXPORT BatchPages
{
public:
    /// The next voucher has `pages` pages (at least 1).
    void append(int pages);
    qsizetype vouchers() const { return qsizetype(m_first.size()); }
    qint64 pages() const { return m_total; }
    /// The first page of voucher `voucher`.
    qint64 first(qsizetype voucher) const;
    /// The voucher that page `page` belongs to, and which of its pages it is (from 0).
    std::pair<qsizetype, int> at(qint64 page) const;

private:
    std::vector<qint64> m_first;
    qint64 m_total = 0;
};

/// Draws page `index` of `voucher` at `origin` (HIMETRIC from the sheet's corner) on a painter whose origin
/// is the sheet's corner and whose unit is one device pixel at `dpi`. Answers the page as drawn.
ORDWEN_RENDER_EXPORT RenderedPage drawOnSheet(QPainter &painter, const VoucherRenderer &renderer,
    const VoucherData &voucher, int index, QPointF origin, qreal dpi);
/// Draws the sheet's cut marks (hairlines of 0.1 mm, black) on such a painter.
ORDWEN_RENDER_EXPORT void drawCutMarks(QPainter &painter, const SheetLayout &layout, qreal dpi);

} // namespace Ordwen::Render
