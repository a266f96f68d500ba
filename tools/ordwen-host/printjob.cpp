/*
 * Draws the chosen sheets into a PDF and then either puts it in place as the output file or hands
 * it to the print service. Both ways share one drawing loop and differ only in the device written
 * to and in what happens to the finished PDF. The loop ends early on Cancel or on a refused sheet,
 * and an empty or filled refusal text tells the caller which of the two it was. Nothing is
 * delivered before the loop has ended well.
 */
#include "printjob.h"

#include "cupsjob.h"
#include "hosttexts.h"
#include "paper.h"
#include "sheetsource.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

namespace OrdwenHost {

namespace {

/// Draws the sheets into `device` as a PDF of the printer's paper; false when cancelled or refused (a
/// sheet that must not be printed: `refused` says why).
bool drawSheets(const SheetSource &source, const QPrinter &printer, QIODevice &device, QProgressDialog &progress,
    const SheetPlacement &placement, QString &refused)
{
    QPdfWriter pdf(&device);
    pdf.setCreator(QStringLiteral("ordwen-host"));
    pdf.setTitle(QStringLiteral("Voucher"));
    pdf.setResolution(printer.resolution());
    const QPageLayout paper = printer.pageLayout();
    // Without margins the painter's origin is the paper's corner, as in the printer's full-page
    // mode.
    pdf.setPageLayout(QPageLayout(paper.pageSize(), paper.orientation(), QMarginsF()));
    // Declared after `pdf`, so it is destroyed first on every return. That ends the document and
    // writes its tail into `device` before the caller flushes or commits.
    QPainter painter(&pdf);
    // The pages the dialog names (from 1), else all.
    int first = 0;
    int last = source.sheetCount() - 1;
    // The dialog counts from 1 and the sheets from 0, and the range is cut to the sheets there
    // are. Pages 3 to 5 of 4 sheets give first = 2 and last = min(3, 4) = 3, so two sheets are
    // drawn.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() - 1);
    }
    progress.setRange(0, std::max(0, last - first + 1));
    for (int i = first; i <= last; ++i) {
        if (progress.wasCanceled())
            return false;
        // Asked before the sheet gets its page. The text stays empty on Cancel, which is how
        // printSheets() tells the two apart.
        refused = source.refusal(i, pdf.resolution());
        if (!refused.isEmpty())
            return false;
        // The writer starts with a page open, so a new one is needed only between sheets.
        if (i > first)
            pdf.newPage();
        // Placement may move the painter. Without save and restore, each sheet would also carry
        // the shifts of those before it.
        painter.save();
        if (placement)
            placement(painter, pdf.resolution());
        source.paintSheet(i, painter, pdf.resolution());
        painter.restore();
        progress.setValue(i - first + 1); // lets the dialog's Cancel through
    }
    // Cancel can arrive during the last setValue(), after the loop's own check has run for the
    // last time.
    return !progress.wasCanceled();
}

} // namespace

PrintOutcome printSheets(const SheetSource &source, QPrinter &printer, QWidget *parent, const SheetPlacement &placement)
{
    // The result starts as Printed, so only cancelled and failed paths have to set it.
    PrintOutcome out;
    const int count = source.sheetCount();
    QProgressDialog progress(
        hostText(QT_TRANSLATE_NOOP("oru", "正在打印…")), hostText(QT_TRANSLATE_NOOP("oru", "取消")), 0, count, parent);
    progress.setObjectName(QStringLiteral("printProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // With auto reset on, reaching the last sheet would reset the dialog and clear the cancelled
    // flag that drawSheets() still reads afterwards.
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    const QString fileName = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (!fileName.isEmpty()) {
        // Written beside the file and put in its place only when whole.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            out.result = PrintOutcome::Result::Failed;
            out.error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(fileName, file.errorString());
            return out;
        }
        QString refused;
        if (!drawSheets(source, printer, file, progress, placement, refused)) {
            // Drops what was written so far, so a file already at that path stays as it was.
            file.cancelWriting();
            out.result = refused.isEmpty() ? PrintOutcome::Result::Cancelled : PrintOutcome::Result::Failed;
            out.error = refused;
            return out;
        }
        if (!file.commit()) {
            out.result = PrintOutcome::Result::Failed;
            out.error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(fileName, file.errorString());
        }
        return out;
    }

    // A printer: the job goes to the print service once every sheet is drawn.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("ordwen-print-XXXXXX")));
    if (!folder.isValid()) {
        out.result = PrintOutcome::Result::Failed;
        out.error = hostText(QT_TRANSLATE_NOOP("oru", "不能为打印作业建立临时文件夹：%1")).arg(folder.errorString());
        return out;
    }
    const QString pdf = folder.filePath(QStringLiteral("vouchers.pdf"));
    {
        // The enclosing braces close the file before its path goes to submitPdf().
        QFile file(pdf);
        if (!file.open(QIODevice::WriteOnly)) {
            out.result = PrintOutcome::Result::Failed;
            out.error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(pdf, file.errorString());
            return out;
        }
        QString refused;
        if (!drawSheets(source, printer, file, progress, placement, refused)) {
            out.result = refused.isEmpty() ? PrintOutcome::Result::Cancelled : PrintOutcome::Result::Failed;
            out.error = refused;
            return out;
        }
        // Data may still sit in the file's buffer, so a full disk can show up only here.
        if (!file.flush()) {
            out.result = PrintOutcome::Result::Failed;
            out.error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(pdf, file.errorString());
            return out;
        }
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    // The page size set on the printer is looked up again to get its keyword, which is empty for
    // the printer's default paper.
    const PrinterPaper paper = printerPaper(info, printer.pageLayout().pageSize());
    const Submitted submitted
        = submitPdf(printer.printerName(), pdf, QStringLiteral("Voucher"), paper.media, printer.copyCount());
    if (!submitted.ok()) {
        out.result = PrintOutcome::Result::Failed;
        out.error = submitted.error;
        return out;
    }
    out.job = QStringLiteral("%1-%2").arg(printer.printerName()).arg(submitted.jobId);
    return out;
}

} // namespace OrdwenHost
