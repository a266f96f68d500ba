#pragma once

#include "render/voucherrenderer.h"

#include <QSizeF>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace OrdwenHost {

/// What the preview pages through: sheets of paper as they will print, each drawn only when asked for.
/// A source of 10,000 sheets must answer sheetCount() and sheetSize() at once; paintSheet() and
/// findings() are asked for the sheets on screen only.
class SheetSource
{
public:
    virtual ~SheetSource() = default;
    virtual int sheetCount() const = 0;
    /// Sheet `index` (from 0): the paper as it lies in the printer, in millimetres.
    virtual QSizeF sheetSize(int index) const = 0;
    /// Draws sheet `index` onto a painter whose origin is the paper's corner and whose unit is one
    /// device pixel at `dpi` pixels per inch; what lies outside the paper is not drawn.
    virtual void paintSheet(int index, QPainter &painter, qreal dpi) const = 0;
    /// What had to give on the sheet (a voucher that does not fit, texts shortened, a voucher that does
    /// not balance), in the session language; empty when nothing.
    virtual QStringList findings(int index) const = 0;
    /// Why sheet `index` must not be printed at `dpi` (a voucher that cannot be read, a value that cannot
    /// be printed whole), or empty.
    virtual QString refusal(int index, qreal dpi) const
    {
        Q_UNUSED(index);
        Q_UNUSED(dpi);
        return {};
    }
};

/// Moves what is drawn of a sheet on a painter of `dpi` whose origin is the paper's corner (a printer's
/// calibration); empty: nothing moves.
using SheetPlacement = std::function<void(QPainter &painter, qreal dpi)>;

/// The pages of one voucher, each on a sheet of `paperMm` (turned as it will print), the voucher's page
/// at the paper's corner as full-page printing puts it.
class VoucherSheets : public SheetSource
{
public:
    /// `dpi`: the resolution the findings are measured at.
    VoucherSheets(std::shared_ptr<const Ordwen::Render::VoucherRenderer> renderer, Ordwen::Render::VoucherData voucher,
        QSizeF paperMm, QString fitWarning, qreal dpi);

    int sheetCount() const override { return m_pages; }
    QSizeF sheetSize(int) const override { return m_paper; }
    void paintSheet(int index, QPainter &painter, qreal dpi) const override;
    QStringList findings(int index) const override;

private:
    std::shared_ptr<const Ordwen::Render::VoucherRenderer> m_renderer;
    Ordwen::Render::VoucherData m_voucher;
    QSizeF m_paper;
    QString m_fitWarning;
    int m_pages = 0;
    QList<Ordwen::Render::Finding> m_findings;
};

/// Draws the voucher page `page` of `voucher` at the paper's corner, clipped to the paper.
void paintVoucherOnSheet(QPainter &painter, const Ordwen::Render::VoucherRenderer &renderer,
    const Ordwen::Render::VoucherData &voucher, int page, QSizeF paperMm, qreal dpi);

} // namespace OrdwenHost
