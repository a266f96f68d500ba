#pragma once

#include "render/voucher.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <array>
#include <optional>

class QPainter;

namespace Ordwen {
class VoucherPage;
}

namespace Ordwen::Render {

/// The layout values the renderer draws from, taken from a VoucherPage at one moment. Lengths are in
/// HIMETRIC.
struct ORDWEN_RENDER_EXPORT PrintLayout
{
    float h1 = 0;
    float h2 = 0;
    float headerHeight = 0;
    float entryHeight = 0;
    float totalHeight = 0;
    float topMargin = 0;
    float bottomMargin = 0;
    float leftMargin = 0;
    float rightMargin = 0;
    std::array<float, 7> colWidths {};
    std::array<QString, 10> titles;
    std::array<QColor, 12> colors;
    QFont titleFont;
    QFont textFont;
    QFont tabHeadFont;
    QFont moneyFont;
    qint32 detailMode = 0;
    qint32 linesPerNote = 0;
    qint32 viewRmb = 0;
    float noteWidth = 0;
    float noteHeight = 0;
    QStringList captions; ///< indexed by Ordwen::Caption

    /// Calls SetPrintSetting on `page` (its unit is left as it was) and takes its layout. Failures of
    /// the page pass on as AutomationError.
    static PrintLayout fromPage(VoucherPage &page);
    /// Whether column `index` (1 to 7) is printed under the detail mode.
    bool columnShown(int index) const { return detailMode > 0 || index < 3 || index > 5; }
    /// The page: the voucher plus its four margins.
    QSizeF pageSize() const;
    /// The voucher on the page.
    QRectF voucherRect() const;
};

/// The colour of a stored colour value: red in the low byte, then green, then blue. Values with the
/// top bit set name system colours and take the application palette's.
ORDWEN_RENDER_EXPORT QColor colorFromValue(qint32 value);

/// Draws vouchers from a layout: the title band, two header caption lines, the entry grid with its
/// column titles, entry rows and total row, and the footer line. One printed page holds one voucher
/// of at most LinesPerNote entries; a voucher with more continues on further pages.
class ORDWEN_RENDER_EXPORT VoucherRenderer
{
public:
    explicit VoucherRenderer(PrintLayout layout);
    /// Takes the layout of `page` (see PrintLayout::fromPage).
    explicit VoucherRenderer(VoucherPage &page);

    const PrintLayout &layout() const { return m_layout; }
    /// Why the layout cannot print `voucher`, or nothing when it can.
    std::optional<QString> problem(const VoucherData &voucher) const;
    /// Printed pages of `voucher`: its entries in pages of LinesPerNote, at least one.
    int pageCount(const VoucherData &voucher) const;
    /// Draws page `index` (from 0) of `voucher`. The painter's origin is the page's top-left corner
    /// and one painter unit is one device pixel at `dpi` pixels per inch.
    void drawPage(QPainter &painter, const VoucherData &voucher, int index, qreal dpi) const;
    /// Page `index` as an image at `dpi`, white outside the voucher.
    QImage renderImage(const VoucherData &voucher, int index, qreal dpi) const;

private:
    PrintLayout m_layout;
};

} // namespace Ordwen::Render
