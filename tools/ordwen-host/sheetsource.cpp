/*
 * Presents one voucher as numbered sheets, one per page, and draws each clipped to the paper. Page
 * count and findings are worked out once, at construction.
 */
#include "sheetsource.h"

#include <QPainter>

namespace OrdwenHost {

using namespace Ordwen::Render;

VoucherSheets::VoucherSheets(
    std::shared_ptr<const VoucherRenderer> renderer, VoucherData voucher, QSizeF paperMm, QString fitWarning, qreal dpi)
    : m_renderer(std::move(renderer)), m_voucher(std::move(voucher)), m_paper(paperMm),
      m_fitWarning(std::move(fitWarning)), m_pages(m_renderer->pageCount(m_voucher)),
      m_findings(m_renderer->findings(m_voucher, dpi))
{
}

void paintVoucherOnSheet(
    QPainter &painter, const VoucherRenderer &renderer, const VoucherData &voucher, int page, QSizeF paperMm, qreal dpi)
{
    painter.save();
    // Cuts off what lies outside the paper: 210 mm at 254 dpi is 210 / 25.4 × 254 = 2100 units.
    painter.setClipRect(QRectF(0, 0, paperMm.width() / 25.4 * dpi, paperMm.height() / 25.4 * dpi));
    renderer.drawPage(painter, voucher, page, dpi);
    painter.restore();
}

void VoucherSheets::paintSheet(int index, QPainter &painter, qreal dpi) const
{
    if (index >= 0 && index < m_pages)
        paintVoucherOnSheet(painter, *m_renderer, m_voucher, index, m_paper, dpi);
}

QStringList VoucherSheets::findings(int index) const
{
    QStringList out;
    if (index < 0 || index >= m_pages)
        return out;
    // The fit concerns the whole voucher, so its warning heads the list on every sheet.
    if (!m_fitWarning.isEmpty())
        out << m_fitWarning;
    for (const Finding &finding : m_findings) {
        // Findings count pages from 1, and 0 puts one on every sheet: page 2 shows at index 1.
        if (finding.page == 0 || finding.page == index + 1)
            out << finding.message();
    }
    return out;
}

} // namespace OrdwenHost
