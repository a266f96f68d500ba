#pragma once

#include "calibration.h"

#include "render/voucherrenderer.h"

#include <QPageSize>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;
class QPageLayout;
class QPrinter;
class QPrinterInfo;

namespace OrdwenHost {

/// Files written, or why not.
struct Written
{
    QStringList paths;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

/// Writes every page of the voucher: one PDF file, or one PNG per page (OUT.png, OUT-2.png, ...).
Written renderToFile(const Ordwen::Render::VoucherRenderer &renderer, const Ordwen::Render::VoucherData &voucher,
    const QString &path, int dpi);

/// Paints every page on a printer whose painter origin is the paper's corner (full-page mode), moved
/// as the printer's calibration says.
void paintOnPrinter(QPrinter &printer, const Ordwen::Render::VoucherRenderer &renderer,
    const Ordwen::Render::VoucherData &voucher, const Calibration &calibration = {});

/// Writes every page of the voucher into a PDF of the page layout, with the painter's origin at the
/// paper's corner, moved as `calibration` says.
void writePdf(QIODevice &device, const Ordwen::Render::VoucherRenderer &renderer,
    const Ordwen::Render::VoucherData &voucher, const QPageLayout &page, const Calibration &calibration = {});

/// Warnings for layout margins that fall inside the printer's unprintable border on that paper.
void marginNotes(const QPrinterInfo &info, const QPageSize &paper, const QSizeF &need,
    const Ordwen::Render::PrintLayout &layout, QStringList &notes);

/// The printer of that name, or the default printer for an empty name; a null printer and `error` set
/// (naming the printers there are) when there is none.
QPrinterInfo findPrinter(const QString &name, QString &error);

} // namespace OrdwenHost
