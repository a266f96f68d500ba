/*
 * Turns a batch of vouchers into one PDF, a set of PNG sheets or one print job. runBatch() checks
 * the layout, then hands over to printBatch() or renderBatch(); both choose a Sheets, run
 * writeBatch() into a sink and ask judge() whether the result may go out. Output stays in a
 * temporary place until judge() returns 0, and is then renamed into place or submitted to the
 * print service. Warnings, refusals and errors go through `note`, while `out` gets the paths
 * written or the job's name.
 */
#include "batch.h"

#include "calibration.h"
#include "cupsjob.h"
#include "hosttexts.h"
#include "output.h"
#include "paper.h"

#include "render/batchwriter.h"
#include "render/sheetlayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace OrdwenHost {

using namespace Ordwen::Render;

namespace {

constexpr double HimetricPerMm = 100.0;
// 900 million pixels; PngSheets::validSize() holds a sheet's width times height against this.
constexpr qint64 MaximumPixels = qint64(30000) * 30000;
constexpr int ExitFailed = 1;
constexpr int ExitMalformed = 2;

// ---- Interruption --------------------------------------------------------------------------------

volatile std::sig_atomic_t g_stop = 0;

// A signal handler may do very little safely, so it just sets a flag of the type that the language
// allows here; the batch polls it between vouchers.
void stopSoon(int)
{
    g_stop = 1;
}

// While a batch is written, SIGINT, SIGTERM and SIGHUP ask it to stop at the next voucher, so that what
// was written beside the output can be removed instead of left behind.
class Interruptible
{
public:
    Interruptible()
    {
        // Cleared before the handlers go in, so that a signal which stopped an earlier batch does
        // not stop this one too.
        g_stop = 0;
        struct sigaction action = {};
        action.sa_handler = stopSoon;
        sigemptyset(&action.sa_mask);
        for (int k = 0; k < 3; ++k)
            sigaction(Signals[k], &action, &m_old[k]);
    }
    // Puts back what was there before, so once writeBatch() has returned these signals act as they
    // did earlier, also while a job is being submitted.
    ~Interruptible()
    {
        for (int k = 0; k < 3; ++k)
            sigaction(Signals[k], &m_old[k], nullptr);
    }
    Interruptible(const Interruptible &) = delete;
    Interruptible &operator=(const Interruptible &) = delete;
    static bool stopped() { return g_stop != 0; }

private:
    // m_old runs parallel to this array: entry k holds the former action of Signals[k].
    static constexpr int Signals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_old[3] = {};
};

// ---- The progress bar ------------------------------------------------------------------------------

// On standard error when it is a terminal: vouchers done, the rate and the time left, redrawn at most ten
// times a second.
class ProgressBar
{
public:
    // A single voucher gets no bar, nor does a standard error that is redirected to a file or
    // pipe.
    explicit ProgressBar(qsizetype total) : m_shown(total > 1 && isatty(STDERR_FILENO)) { m_clock.start(); }
    ~ProgressBar() { clear(); }
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    void update(qsizetype done, qsizetype total)
    {
        // Calls less than 100 ms after the last drawing are dropped, except the one where done
        // reaches total. m_last starts at -1000, so a first call at 40 ms sees a gap of 1040 and
        // draws at once.
        if (!m_shown || (m_clock.elapsed() - m_last < 100 && done < total))
            return;
        m_last = m_clock.elapsed();
        // The floor of a millisecond keeps the division below from being by zero. With 50 of 200
        // done after 10 s the rate is 5 a second, 150 / 5 = 30 s are left, shown as 0:30, and 30 *
        // 50 / 200 gives 7 filled cells.
        const double seconds = std::max(0.001, double(m_clock.elapsed()) / 1000.0);
        const double rate = double(done) / seconds;
        const qint64 left = rate > 0 ? std::llround(double(total - done) / rate) : 0;
        constexpr int Width = 30;
        const int filled = int(Width * done / std::max<qsizetype>(total, 1));
        const QString bar = QString(filled, QLatin1Char('=')) + QString(Width - filled, QLatin1Char(' '));
        const QString text = hostText(QT_TRANSLATE_NOOP("oru", "%1/%2 张凭证，每秒 %3 张，还需 %4"))
                                 .arg(done)
                                 .arg(total)
                                 .arg(qRound(rate))
                                 .arg(QStringLiteral("%1:%2").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0')));
        // The carriage return goes back to the start of the line and the escape sequence erases
        // what a longer earlier text left at its end. There is no newline, so the stream is
        // flushed by hand.
        std::fputs(QStringLiteral("\r[%1] %2\033[K").arg(bar, text).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        m_drawn = true;
    }
    void clear()
    {
        // Erases the line only if one was drawn, so redirected output gets no control characters.
        // The bar goes when writeBatch() returns, which leaves a clean line for the messages of
        // judge().
        if (m_drawn)
            std::fputs("\r\033[K", stderr);
        m_drawn = false;
    }

private:
    bool m_shown;
    bool m_drawn = false;
    QElapsedTimer m_clock;
    qint64 m_last = -1000;
};

// ---- Sheets --------------------------------------------------------------------------------------

QString pagePath(const QString &path, qint64 page)
{
    // The first sheet keeps the name as given and later ones are numbered from 2: a.b.png,
    // a.b-2.png, a.b-3.png. completeBaseName() keeps the inner dots.
    if (page == 0)
        return path;
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(page + 1).arg(info.suffix()));
}

// One PNG a sheet, written into a folder beside the output and renamed into place by commit().
class PngSheets : public SheetSink
{
public:
    // The temporary folder is made in the target's own folder so that the renames in commit() stay
    // within one file system; rename() fails across two. Its destructor removes whatever was not
    // moved out.
    PngSheets(const QString &target, QSizeF sheet, qreal dpi)
        : m_target(target), m_folder(QFileInfo(target).absoluteDir().filePath(QStringLiteral(".ordwen-host-XXXXXX"))),
          m_dpi(dpi)
    {
        // Pixels per HIMETRIC, of which an inch has 2540. An A4 sheet of 21000 x 29700 at 300 dpi
        // becomes 2480 x 3508 pixels; a tiny sheet still gets one pixel each way.
        const qreal scale = dpi / 2540.0;
        m_size = QSize(qMax(1, qRound(sheet.width() * scale)), qMax(1, qRound(sheet.height() * scale)));
        if (!m_folder.isValid())
            m_error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(target, m_folder.errorString());
    }
    QPainter *beginSheet(qint64 sheet) override
    {
        // Covers a folder that could not be made as well as an earlier sheet that failed to save;
        // error() has the reason.
        if (!m_error.isEmpty())
            return nullptr;
        m_sheet = sheet;
        m_image = QImage(m_size, QImage::Format_RGB32);
        // PNG stores its resolution per metre, and an inch is 0.0254 m: 300 dpi gives 11811.
        // Without it a viewer could not tell the sheet's real size.
        const int dotsPerMeter = qRound(m_dpi / 0.0254);
        m_image.setDotsPerMeterX(dotsPerMeter);
        m_image.setDotsPerMeterY(dotsPerMeter);
        m_image.fill(Qt::white);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        return &m_painter;
    }
    bool endSheet() override
    {
        // The painter must let go of the image before it is saved and, further down, replaced; a
        // paint device may not go while a painter is active on it.
        m_painter.end();
        const QString file = m_folder.filePath(QStringLiteral("%1.png").arg(m_sheet + 1));
        if (!m_image.save(file, "PNG")) {
            // Names the file the user asked for, not the one in the temporary folder.
            m_error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2"))
                          .arg(pagePath(m_target, m_sheet), QStringLiteral("PNG"));
            return false;
        }
        // Frees the pixels now, as a sheet can take hundreds of megabytes.
        m_image = QImage();
        m_files << file;
        return true;
    }
    qreal dpi() const override { return m_dpi; }
    QString error() const override { return m_error; }
    bool validSize() const { return qint64(m_size.width()) * m_size.height() <= MaximumPixels; }

    // Moves the sheets into place; the paths written.
    QStringList commit()
    {
        // Position k in m_files serves as the sheet number, which relies on the sheets having come
        // in order from 0. The first rename that fails ends the loop: sheets already moved stay in
        // place and are returned, and m_error says what stopped it.
        QStringList paths;
        for (qsizetype k = 0; k < m_files.size(); ++k) {
            const QString path = pagePath(m_target, k);
            if (std::rename(QFile::encodeName(m_files[k]).constData(), QFile::encodeName(path).constData()) != 0) {
                m_error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2"))
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
                return paths;
            }
            paths << QFileInfo(path).absoluteFilePath();
        }
        return paths;
    }

private:
    QString m_target;
    QTemporaryDir m_folder;
    qreal m_dpi;
    QSize m_size;
    QImage m_image;
    QPainter m_painter;
    qint64 m_sheet = 0;
    QStringList m_files;
    QString m_error;
};

// What a batch is drawn on: `layout` places vouchers on a sheet in HIMETRIC, `page` is the same
// sheet for the PDF sink. When `error` is not empty the other two are not to be used.
struct Sheets
{
    SheetLayout layout {QSizeF()};
    QPageLayout page;
    QString error;
};

// ExactMatch keeps a voucher that is merely close to a standard size from being taken for that
// size.
QPageSize voucherPageSize(const PrintLayout &layout)
{
    const QSizeF page = layout.pageSize();
    return QPageSize(QSizeF(page.width() / HimetricPerMm, page.height() / HimetricPerMm), QPageSize::Millimeter,
        QStringLiteral("Voucher"), QPageSize::ExactMatch);
}

// N voucher pages on upright sheets of `paper`, of which `printable` millimetres of height can be marked.
Sheets stacked(
    const PrintLayout &layout, const Options &options, const QPageSize &paper, double printable, QStringList &notes)
{
    // options.perSheet must hold a value here; both callers deal with its absence first. A value
    // of 0 asks for as many vouchers as fit.
    Sheets out;
    const QSizeF page = layout.pageSize();
    const QSizeF paperSize = paperMm(paper, QPageLayout::Portrait);
    const int fit = SheetLayout::fitting(page.height(), printable * HimetricPerMm);
    const int n = *options.perSheet == 0 ? fit : *options.perSheet;
    // One HIMETRIC, 0.01 mm, is allowed for rounding. On 297 mm of height three vouchers of 99 mm
    // need 29700 against 29701 and pass; four need 39600 and are refused.
    if (n * page.height() > printable * HimetricPerMm + 1) {
        // The last number becomes 0 when even the count from fitting() is too high for the paper.
        out.error = hostText(
            QT_TRANSLATE_NOOP("oru",
                "每张纸放不下 %1 张凭证：纸张 %2 可打印的高度为 %3 mm，一张凭证（连同边距）高 %4 mm；最多放得下 %5 张"))
                        .arg(n)
                        .arg(paper.name())
                        .arg(printable, 0, 'f', 1)
                        .arg(page.height() / HimetricPerMm, 0, 'f', 1)
                        .arg(fit * page.height() <= printable * HimetricPerMm + 1 ? fit : 0);
        return out;
    }
    const QSizeF need = page / HimetricPerMm;
    // Too much width is a warning and the batch goes on, whereas too much height above ends it:
    // stacked vouchers would not have their places on the sheet.
    if (need.width() > paperSize.width() + 0.01) {
        Fit across;
        across.tooWide = need.width() - paperSize.width();
        notes << fitWarning(need, paper, across);
    }
    out.layout = SheetLayout(page, paperSize * HimetricPerMm, n);
    out.page = QPageLayout(paper, QPageLayout::Portrait, QMarginsF());
    return out;
}

// Without --per-sheet the page is exactly the voucher, so no paper comes into it. With it, a
// missing or unrecognised paper means A4.
Sheets renderSheets(const PrintLayout &layout, const Options &options, QStringList &notes)
{
    if (!options.perSheet) {
        Sheets out;
        out.layout = SheetLayout(layout.pageSize());
        out.page = QPageLayout(voucherPageSize(layout), QPageLayout::Portrait, QMarginsF());
        return out;
    }
    // A file has no unprintable border: the whole height of the paper.
    const QPageSize paper
        = options.paper ? paperFromText(*options.paper).value_or(QPageSize(QPageSize::A4)) : QPageSize(QPageSize::A4);
    return stacked(layout, options, paper, paperMm(paper, QPageLayout::Portrait).height(), notes);
}

// Margins arrive in whatever unit the page layout uses. A point is 1/72 inch, so 36 points are
// 12.7 mm; a pica is 1/6 inch.
double millimetres(double value, QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter:
        return value;
    case QPageLayout::Point:
        return value * 25.4 / 72.0;
    case QPageLayout::Inch:
        return value * 25.4;
    case QPageLayout::Pica:
        return value * 25.4 / 6.0;
    case QPageLayout::Didot:
        return value * 0.376;
    case QPageLayout::Cicero:
        return value * 4.512;
    }
    return value;
}

// One voucher a sheet may turn the paper: fitOnPaper() picks the orientation, and a poor fit is
// just noted. Stacked vouchers are on upright paper, and their count depends on the height this
// printer can mark.
Sheets printSheets(const PrintLayout &layout, const Options &options, const QPrinterInfo &info, const QPageSize &paper,
    QStringList &notes)
{
    const QSizeF need = layout.pageSize() / HimetricPerMm;
    if (!options.perSheet) {
        const Fit fit = fitOnPaper(need, paper);
        if (const QString warning = fitWarning(need, paper, fit); !warning.isEmpty())
            notes << warning;
        Sheets out;
        out.layout = SheetLayout(layout.pageSize(), paperMm(paper, fit.orientation) * HimetricPerMm, 1);
        out.page = QPageLayout(paper, fit.orientation, QMarginsF());
        return out;
    }
    // This QPrinter prints nothing; it is there to be asked for the margins the device needs on
    // this paper, so paper and orientation are set before the layout is read. With 4.2 mm needed
    // at top and bottom, A4 leaves 297 - 8.4 = 288.6 mm.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageSize(paper);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    const QPageLayout page = printer.pageLayout();
    const QMarginsF least = page.minimumMargins();
    const double printable = paperMm(paper, QPageLayout::Portrait).height() - millimetres(least.top(), page.units())
        - millimetres(least.bottom(), page.units());
    return stacked(layout, options, paper, printable, notes);
}

// ---- What the batch came to --------------------------------------------------------------------

// Says the warnings and refusals; the exit status when the output must not go out, else 0.
int judge(const BatchOutcome &outcome, const Options &options, qsizetype total, const Say &note)
{
    // Said before anything is decided, so the reasons reach the user whichever way the function
    // returns.
    for (const QString &w : outcome.warnings)
        note(w);
    for (const RefusedVoucher &r : outcome.refused)
        note(r.reason);
    if (outcome.cancelled) {
        note(hostText(options.print ? QT_TRANSLATE_NOOP("oru", "已中断：什么也没有打印")
                                    : QT_TRANSLATE_NOOP("oru", "已中断：没有写入任何文件")));
        return ExitFailed;
    }
    if (!outcome.error.isEmpty()) {
        note(outcome.error);
        return ExitFailed;
    }
    // One unreadable voucher among the refused is enough to turn the exit status from 1 into 2.
    const bool malformed = std::any_of(
        outcome.refused.begin(), outcome.refused.end(), [](const RefusedVoucher &r) { return r.malformed; });
    // With --skip-bad refusals are tolerated as long as something was accepted: 2 refused out of
    // 10 go on to the listing below and status 0, 10 out of 10 stop here. A batch of one gets no
    // summary, as its reason has just been said.
    if (!outcome.refused.isEmpty() && (!options.skipBad || outcome.vouchers == 0)) {
        if (total > 1)
            note(hostText(options.skipBad ? QT_TRANSLATE_NOOP("oru", "批次的 %2 张凭证中没有一张能打印")
                                          : QT_TRANSLATE_NOOP("oru",
                                              "批次的 %2 张凭证中有 %1 张不能打印，整批都没有打印；用 --skip-bad "
                                              "可打印其余的"))
                     .arg(outcome.refused.size())
                     .arg(total));
        return malformed ? ExitMalformed : ExitFailed;
    }
    // Reached with --skip-bad when some vouchers were accepted. Those left out are listed as
    // file:line, or as #3 for index 2 when the voucher came from no file.
    if (!outcome.refused.isEmpty()) {
        QStringList where;
        for (const RefusedVoucher &r : outcome.refused)
            where << (r.origin.file.isEmpty() ? QStringLiteral("#%1").arg(r.index + 1)
                                              : QStringLiteral("%1:%2").arg(r.origin.file).arg(r.origin.line));
        note(hostText(QT_TRANSLATE_NOOP("oru", "略去了 %1 张凭证（共 %2 张）：%3"))
                 .arg(outcome.refused.size())
                 .arg(total)
                 .arg(where.join(QStringLiteral(", "))));
    }
    return 0;
}

BatchOutcome writeBatch(const VoucherRenderer &renderer, const Sheets &sheets, const Options &options,
    const VoucherSource &source, SheetSink &sink)
{
    // Has to be a named object: the handlers stay in place until this function returns. The
    // callback's result tells the writer whether to go on, so false after a signal ends the batch.
    const Interruptible interruptible;
    ProgressBar bar(source.count());
    const BatchWriter writer(renderer, sheets.layout, {options.cutMarks, options.skipBad});
    return writer.write(source, sink, [&bar](qsizetype done, qsizetype total) {
        bar.update(done, total);
        return !Interruptible::stopped();
    });
}

// Finds the printer, its paper and its calibration, writes the batch to a temporary PDF and
// submits that. Failures before the submission return with nothing sent to the printer.
int printBatch(const Options &options, const VoucherRenderer &renderer, const VoucherSource &source, const Say &note,
    const Say &out)
{
    QString error;
    const QPrinterInfo info = findPrinter(options.printer, error);
    if (info.isNull()) {
        note(error);
        return ExitFailed;
    }
    // A paper text that is not recognised counts as no wish, which leaves the choice to
    // printerPaper().
    const std::optional<QPageSize> wish = options.paper ? paperFromText(*options.paper) : std::nullopt;
    const PrinterPaper paper = printerPaper(info, wish);
    if (!paper.error.isEmpty()) {
        note(paper.error);
        return ExitFailed;
    }
    Calibration calibration; // the printer's own error, applied to everything printed on it
    // A returned text is the reason for refusal; otherwise `calibration` is what CalibratedSheets
    // applies below.
    if (const std::optional<QString> refused = loadCalibration(info.printerName(), calibration)) {
        note(*refused);
        return ExitFailed;
    }
    QStringList notes;
    const Sheets sheets = printSheets(renderer.layout(), options, info, paper.size, notes);
    if (!sheets.error.isEmpty()) {
        note(sheets.error);
        return ExitFailed;
    }
    marginNotes(info, paper.size, renderer.layout().pageSize() / HimetricPerMm, renderer.layout(), notes);
    for (const QString &n : notes)
        note(n);

    // The batch goes to the print service as one PDF of the paper itself, so that the service's answer,
    // the job's number or the reason it was refused, reaches us.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("ordwen-print-XXXXXX")));
    if (!folder.isValid()) {
        note(hostText(QT_TRANSLATE_NOOP("oru", "不能为打印作业建立临时文件夹：%1")).arg(folder.errorString()));
        return ExitFailed;
    }
    const QString pdf = folder.filePath(QStringLiteral("voucher.pdf"));
    // Declared outside the block so that it outlives the file, which is closed at the block's end,
    // before submitPdf() is given its path.
    BatchOutcome outcome;
    {
        QFile file(pdf);
        if (!file.open(QIODevice::WriteOnly)) {
            note(hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(pdf, file.errorString()));
            return ExitFailed;
        }
        PdfSheetSink sink(file, sheets.page, PdfDocumentInfo {}, VoucherRenderer::ReferenceDpi);
        CalibratedSheets calibrated(sink, calibration);
        outcome = writeBatch(renderer, sheets, options, source, calibrated);
        // The PDF has to be finished before the flush, so that its last bytes are included in the
        // check. A failed flush, as on a full disk, is put into outcome.error, and judge() then
        // keeps the job from being submitted.
        sink.finish();
        if (!file.flush())
            outcome.error = hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(pdf, file.errorString());
    }
    if (const int status = judge(outcome, options, source.count(), note); status != 0)
        return status;
    const Submitted submitted = submitPdf(info.printerName(), pdf, QStringLiteral("Voucher"), paper.media);
    if (!submitted.ok()) {
        note(submitted.error);
        return ExitFailed;
    }
    // A stopped printer still took the job into its queue, so this is a note and the run counts as
    // a success.
    if (submitted.printerStopped)
        note(hostText(QT_TRANSLATE_NOOP("oru", "作业 %1-%2 在队列中等候：打印机“%1”已停止%3；打印机重新启动后才会打印"))
                 .arg(info.printerName())
                 .arg(submitted.jobId)
                 .arg(submitted.printerMessage.isEmpty() ? QString()
                                                         : QStringLiteral(" (%1)").arg(submitted.printerMessage)));
    out(QStringLiteral("%1-%2").arg(info.printerName()).arg(submitted.jobId));
    return 0;
}

// options.renderTo must hold a value. A name ending in .pdf, in either case, gives one PDF; any
// other name gives PNG sheets.
int renderBatch(const Options &options, const VoucherRenderer &renderer, const VoucherSource &source, const Say &note,
    const Say &out)
{
    QStringList notes;
    const Sheets sheets = renderSheets(renderer.layout(), options, notes);
    if (!sheets.error.isEmpty()) {
        note(sheets.error);
        return ExitFailed;
    }
    for (const QString &n : notes)
        note(n);
    const QString &target = *options.renderTo;
    if (target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        // QSaveFile writes to a temporary file and replaces the target in commit(), so an existing
        // target survives a failed run.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly)) {
            note(hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(target, file.errorString()));
            return ExitFailed;
        }
        PdfDocumentInfo info = batchDocumentInfo(source);
        info.archive = options.pdfa;
        // The same 1200 that runBatch() uses for its check of the layout; change both together.
        PdfSheetSink sink(file, sheets.page, info, 1200);
        const BatchOutcome outcome = writeBatch(renderer, sheets, options, source, sink);
        sink.finish();
        if (const int status = judge(outcome, options, source.count(), note); status != 0) {
            file.cancelWriting();
            return status;
        }
        if (!file.commit()) {
            note(hostText(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(target, file.errorString()));
            return ExitFailed;
        }
        out(QFileInfo(target).absoluteFilePath());
        return 0;
    }
    PngSheets sink(target, sheets.layout.sheet(), options.dpi);
    // Checked before any sheet is begun, since beginSheet() is where the memory for the pixels is
    // taken.
    if (!sink.validSize()) {
        note(hostText(QT_TRANSLATE_NOOP("oru", "页面在 %2 dpi 下会超过 %1 像素")).arg(MaximumPixels).arg(options.dpi));
        return ExitFailed;
    }
    if (!sink.error().isEmpty()) {
        note(sink.error());
        return ExitFailed;
    }
    const BatchOutcome outcome = writeBatch(renderer, sheets, options, source, sink);
    // Returning here drops the sink, and its temporary folder goes with the sheets in it.
    if (const int status = judge(outcome, options, source.count(), note); status != 0)
        return status;
    // Paths are reported before the error, so that after a rename failing midway the user knows
    // which sheets are in place.
    const QStringList paths = sink.commit();
    for (const QString &path : paths)
        out(path);
    if (!sink.error().isEmpty()) {
        note(sink.error());
        return ExitFailed;
    }
    return 0;
}

} // namespace

int runBatch(const Options &options, const VoucherRenderer &renderer, const VoucherSource &source, const Say &note,
    const Say &out)
{
    // The resolution the chosen route will draw at, so that the check below judges the layout
    // under the same conditions as the real output.
    const qreal dpi = options.print ? VoucherRenderer::ReferenceDpi
        : options.renderTo && options.renderTo->endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? 1200
                                                                                                     : options.dpi;
    // What the layout cannot print whatever the voucher: no grid, invalid lengths.
    if (const std::optional<QString> why = renderer.problem(VoucherData(), dpi)) {
        note(*why);
        return ExitFailed;
    }
    if (options.print)
        return printBatch(options, renderer, source, note, out);
    return renderBatch(options, renderer, source, note, out);
}

} // namespace OrdwenHost
