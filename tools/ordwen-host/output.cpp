/*
 * Turns the pages of one voucher into a PDF, into PNG images or into a job on a printer, and looks
 * printers up and checks their margins. In each case the renderer gives the page count and draws
 * or images one page at a time, at the resolution of the target. Layout sizes are in hundredths of
 * a millimetre and are converted here for Qt. Failures and findings go back as texts for the
 * caller to show.
 */
#include "output.h"

#include "hosttexts.h"
#include "paper.h"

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

// The size is exact, so that one close to a standard paper is not snapped to it: a layout of 24000
// by 14000 gives a page of 240 by 140 mm.
QPageSize voucherPageSize(const PrintLayout &layout)
{
    const QSizeF page = layout.pageSize();
    return QPageSize(QSizeF(page.width() / HimetricPerMm, page.height() / HimetricPerMm), QPageSize::Millimeter,
        QStringLiteral("Voucher"), QPageSize::ExactMatch);
}

// Factor from a page layout's unit to millimetres: a border of 12 points is 12 × 25.4 / 72, about
// 4.23 mm.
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

// The first page keeps the path as given and later ones get their number, counted from 1, before
// the suffix: page index 1 of voucher.png goes to voucher-2.png.
QString pagePath(const QString &path, int page)
{
    if (page == 0)
        return path;
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(page + 1).arg(info.suffix()));
}

} // namespace

void writePdf(QIODevice &device, const VoucherRenderer &renderer, const VoucherData &voucher, const QPageLayout &page,
    const Calibration &calibration)
{
    QPdfWriter pdf(&device);
    pdf.setCreator(QStringLiteral("ordwen-host"));
    pdf.setTitle(QStringLiteral("Voucher"));
    pdf.setResolution(1200);
    // Resolution and page layout have to be set before the painter begins, since that starts the
    // first page.
    pdf.setPageLayout(page);
    QPainter painter(&pdf);
    const int pages = renderer.pageCount(voucher);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            pdf.newPage();
        // Saving and restoring around each page keeps one page's calibration from adding to the
        // next one's.
        painter.save();
        applyCalibration(painter, calibration, pdf.resolution());
        renderer.drawPage(painter, voucher, p, pdf.resolution());
        painter.restore();
    }
}

// The printer must already have its paper and resolution, because constructing the painter starts
// the job; the painter's end finishes it.
void paintOnPrinter(
    QPrinter &printer, const VoucherRenderer &renderer, const VoucherData &voucher, const Calibration &calibration)
{
    QPainter painter(&printer);
    const int pages = renderer.pageCount(voucher);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer.newPage();
        painter.save();
        applyCalibration(painter, calibration, printer.resolution());
        renderer.drawPage(painter, voucher, p, printer.resolution());
        painter.restore();
    }
}

Written renderToFile(const VoucherRenderer &renderer, const VoucherData &voucher, const QString &path, int dpi)
{
    Written out;
    const int pages = renderer.pageCount(voucher);
    if (path.toLower().endsWith(QLatin1String(".pdf"))) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            out.error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(path, file.errorString());
            return out;
        }
        // The painter and PDF writer inside writePdf() are gone when it returns, so the document
        // is complete before the commit puts it in place.
        writePdf(file, renderer, voucher,
            QPageLayout(voucherPageSize(renderer.layout()), QPageLayout::Portrait, QMarginsF()));
        if (!file.commit()) {
            out.error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(path, file.errorString());
            return out;
        }
        out.paths << QFileInfo(path).absoluteFilePath();
        return out;
    }
    const QSizeF page = renderer.layout().pageSize();
    // 2540 layout units make an inch, and the product is taken in floating point before any image
    // exists. A page of 21000 by 29700 passes at 3000 dpi (about 870 million pixels) and is
    // refused at 3100 (about 929 million).
    if (page.width() / 2540.0 * dpi * (page.height() / 2540.0 * dpi) > double(MaximumPixels)) {
        out.error = hostText(QT_TRANSLATE_NOOP("oru", "页面在 %2 dpi 下会超过 %1 像素")).arg(MaximumPixels).arg(dpi);
        return out;
    }
    for (int p = 0; p < pages; ++p) {
        const QString file = pagePath(path, p);
        const QImage image = renderer.renderImage(voucher, p, dpi);
        QSaveFile save(file);
        // Each page is committed by itself, so a failure on a later page leaves the earlier files
        // on disk and their paths in the result beside the error.
        if (!save.open(QIODevice::WriteOnly) || !image.save(&save, "PNG") || !save.commit()) {
            out.error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(file, save.errorString());
            return out;
        }
        out.paths << QFileInfo(file).absoluteFilePath();
    }
    return out;
}

// The printer cannot mark its unprintable border: a layout margin inside it loses what lies there.
void marginNotes(
    const QPrinterInfo &info, const QPageSize &paper, const QSizeF &need, const PrintLayout &layout, QStringList &notes)
{
    QPrinter printer(info, QPrinter::HighResolution);
    // The minimum margins are read only after the paper is set, as they can depend on it.
    setUpPrinter(printer, paper, need);
    const QPageLayout page = printer.pageLayout();
    const QMarginsF leastMm = page.minimumMargins() * millimetresPer(page.units());
    const double margins[4] = {layout.leftMargin / HimetricPerMm, layout.topMargin / HimetricPerMm,
        layout.rightMargin / HimetricPerMm, layout.bottomMargin / HimetricPerMm};
    const double minimum[4] = {leastMm.left(), leastMm.top(), leastMm.right(), leastMm.bottom()};
    const char *const sides[4] = {QT_TRANSLATE_NOOP("oru", "左"), QT_TRANSLATE_NOOP("oru", "上"),
        QT_TRANSLATE_NOOP("oru", "右"), QT_TRANSLATE_NOOP("oru", "下")};
    for (int k = 0; k < 4; ++k) {
        // The 0.05 mm of slack absorbs rounding: against a border of 4.23 mm, a margin of 4.2
        // gives no note, while 4.1 does.
        if (margins[k] + 0.05 < minimum[k])
            notes << hostText(QT_TRANSLATE_NOOP("oru", "%1边距（%2 mm）落在打印机不能打印的边框（%3 mm）之内"))
                         .arg(hostText(sides[k]))
                         .arg(margins[k], 0, 'f', 1)
                         .arg(minimum[k], 0, 'f', 1);
    }
}

// An empty name means the default printer. On failure the returned info is null and `error` is
// set; on success `error` is left untouched.
QPrinterInfo findPrinter(const QString &name, QString &error)
{
    const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (!info.isNull())
        return info;
    if (name.isEmpty())
        error = hostText(QT_TRANSLATE_NOOP("oru", "没有设置默认打印机（用 --print PRINTER 指定一台）"));
    else
        error = hostText(QT_TRANSLATE_NOOP("oru", "没有名为“%1”的打印机（已知的有：%2）"))
                    .arg(name, QPrinterInfo::availablePrinterNames().join(QStringLiteral(", ")));
    return info;
}

} // namespace OrdwenHost
