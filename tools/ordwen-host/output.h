#pragma once

#include "render/voucherrenderer.h"

#include <QString>
#include <QStringList>

class QPrinter;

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

/// Paints every page on a printer whose painter origin is the paper's corner (full-page mode).
void paintOnPrinter(
    QPrinter &printer, const Ordwen::Render::VoucherRenderer &renderer, const Ordwen::Render::VoucherData &voucher);

/// Prints through the system's print service; an error text or empty. Warnings go to `notes`.
QString printVoucher(const Ordwen::Render::VoucherRenderer &renderer, const Ordwen::Render::VoucherData &voucher,
    const QString &printerName, QStringList &notes);

} // namespace OrdwenHost
