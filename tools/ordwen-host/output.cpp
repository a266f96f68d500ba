#include "output.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace OrdwenHost {

using namespace Ordwen::Render;

namespace {

constexpr double HimetricPerMm = 100.0;
// Larger images are refused rather than allocated: 30,000 × 30,000 pixels is well past any voucher.
constexpr qint64 MaximumPixels = qint64(30000) * 30000;

QPageSize voucherPageSize(const PrintLayout &layout)
{
    const QSizeF page = layout.pageSize();
    return QPageSize(QSizeF(page.width() / HimetricPerMm, page.height() / HimetricPerMm), QPageSize::Millimeter,
        QStringLiteral("Voucher"), QPageSize::ExactMatch);
}

double millimetresPer(QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter:
        return 1.0;
    case QPageLayout::Point:
        return 25.4 / 72.0;
    case QPageLayout::Inch:
        return 25.4;
    case QPageLayout::Pica:
        return 25.4 / 6.0;
    case QPageLayout::Didot:
        return 0.376;
    case QPageLayout::Cicero:
        return 4.512;
    }
    return 1.0;
}

QString pagePath(const QString &path, int page)
{
    if (page == 0)
        return path;
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(page + 1).arg(info.suffix()));
}

} // namespace

void paintOnPrinter(QPrinter &printer, const VoucherRenderer &renderer, const VoucherData &voucher)
{
    QPainter painter(&printer);
    const int pages = renderer.pageCount(voucher);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer.newPage();
        renderer.drawPage(painter, voucher, p, printer.resolution());
    }
}

Written renderToFile(const VoucherRenderer &renderer, const VoucherData &voucher, const QString &path, int dpi)
{
    Written out;
    const int pages = renderer.pageCount(voucher);
    if (path.toLower().endsWith(QLatin1String(".pdf"))) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            out.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
            return out;
        }
        {
            QPdfWriter pdf(&file);
            pdf.setCreator(QStringLiteral("ordwen-host"));
            pdf.setTitle(QStringLiteral("Voucher"));
            pdf.setResolution(1200);
            pdf.setPageLayout(QPageLayout(voucherPageSize(renderer.layout()), QPageLayout::Portrait, QMarginsF()));
            QPainter painter(&pdf);
            for (int p = 0; p < pages; ++p) {
                if (p > 0)
                    pdf.newPage();
                renderer.drawPage(painter, voucher, p, pdf.resolution());
            }
        }
        if (!file.commit()) {
            out.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
            return out;
        }
        out.paths << QFileInfo(path).absoluteFilePath();
        return out;
    }
    const QSizeF page = renderer.layout().pageSize();
    if (page.width() / 2540.0 * dpi * (page.height() / 2540.0 * dpi) > double(MaximumPixels)) {
        out.error = QStringLiteral("the page would be larger than %1 pixels at %2 dpi").arg(MaximumPixels).arg(dpi);
        return out;
    }
    for (int p = 0; p < pages; ++p) {
        const QString file = pagePath(path, p);
        const QImage image = renderer.renderImage(voucher, p, dpi);
        QSaveFile save(file);
        if (!save.open(QIODevice::WriteOnly) || !image.save(&save, "PNG") || !save.commit()) {
            out.error = QStringLiteral("cannot write %1: %2").arg(file, save.errorString());
            return out;
        }
        out.paths << QFileInfo(file).absoluteFilePath();
    }
    return out;
}

QString printVoucher(
    const VoucherRenderer &renderer, const VoucherData &voucher, const QString &printerName, QStringList &notes)
{
    const QPrinterInfo info
        = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        if (printerName.isEmpty())
            return QStringLiteral("no default printer is set up (name one with --print PRINTER)");
        return QStringLiteral("no printer named \"%1\" (known: %2)")
            .arg(printerName, QPrinterInfo::availablePrinterNames().join(QStringLiteral(", ")));
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Voucher"));
    printer.setFullPage(
        true); // the painter's origin is the paper's corner: the layout's margins are measured from there

    const PrintLayout &layout = renderer.layout();
    const QSizeF need = layout.pageSize() / HimetricPerMm; // mm
    QPageLayout page = printer.pageLayout();
    auto paperOf = [&page] { return page.fullRect(QPageLayout::Millimeter).size(); };
    // Turn the paper when the voucher only fits across it.
    if ((need.width() > paperOf().width() || need.height() > paperOf().height()) && need.width() <= paperOf().height()
        && need.height() <= paperOf().width()) {
        page.setOrientation(
            page.orientation() == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setPageOrientation(page.orientation());
        page = printer.pageLayout();
    }
    const QSizeF paper = paperOf();
    if (need.width() > paper.width() + 0.05 || need.height() > paper.height() + 0.05)
        notes << QStringLiteral("the voucher (%1 × %2 mm with its margins) is larger than the paper %3 (%4 × %5 mm); "
                                "it will be cut off")
                     .arg(need.width(), 0, 'f', 1)
                     .arg(need.height(), 0, 'f', 1)
                     .arg(page.pageSize().name())
                     .arg(paper.width(), 0, 'f', 1)
                     .arg(paper.height(), 0, 'f', 1);
    // The printer cannot mark its unprintable border: a layout margin inside it loses what lies there.
    const QMarginsF leastMm = page.minimumMargins() * millimetresPer(page.units());
    const double margins[4] = {layout.leftMargin / HimetricPerMm, layout.topMargin / HimetricPerMm,
        layout.rightMargin / HimetricPerMm, layout.bottomMargin / HimetricPerMm};
    const double minimum[4] = {leastMm.left(), leastMm.top(), leastMm.right(), leastMm.bottom()};
    const char *sides[4] = {"left", "top", "right", "bottom"};
    for (int k = 0; k < 4; ++k) {
        if (margins[k] + 0.05 < minimum[k])
            notes << QStringLiteral("the %1 margin (%2 mm) is inside the printer's unprintable border (%3 mm)")
                         .arg(QLatin1String(sides[k]))
                         .arg(margins[k], 0, 'f', 1)
                         .arg(minimum[k], 0, 'f', 1);
    }
    paintOnPrinter(printer, renderer, voucher);
    if (printer.printerState() == QPrinter::Error)
        return QStringLiteral("the printer \"%1\" refused the job").arg(info.printerName());
    return {};
}

} // namespace OrdwenHost
