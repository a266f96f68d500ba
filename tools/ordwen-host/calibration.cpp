/*
 * Keeps a correction for each printer in a small text file, moves and stretches painters by it,
 * and prints a page on which it can be measured. Loading and saving both go through readAll(),
 * which checks the folder and the file before parsing and refuses the whole file at the first bad
 * line. Saving writes only after such a read, so the other printers' entries survive.
 * applyCalibration() expects a painter still in device pixels, so it comes before any other
 * scaling. The alignment page is drawn with the calibration already kept, so what is measured on
 * it is the error left over.
 */
#include "calibration.h"

#include "cupsjob.h"
#include "hosttexts.h"
#include "output.h"
#include "paper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace OrdwenHost {

namespace {

// 1 MiB, 1048576 bytes; a larger file is refused before it is read.
constexpr qint64 MaxFileSize = qint64(1024) * 1024;
// The keys are shared by reader and writer. They must stay lower case, because readAll() folds a
// key before comparing it.
const QString Dx = QStringLiteral("dx");
const QString Dy = QStringLiteral("dy");
const QString ScaleY = QStringLiteral("scale-y");

// Printers by their name folded to lower case (the print service does not tell letter cases apart),
// with the name as it was written.
struct Entry
{
    // The spelling to write back; look-ups use the folded map key instead.
    QString printer;
    Calibration calibration;
};
using Entries = QMap<QString, Entry>;

QString tr(const char *source)
{
    return hostText(source);
}

// Empty when `path` (a folder or a file) is this user's (or root's) and no one else can write it; a
// missing one is no problem.
QString ownershipProblem(const QString &path, bool folder)
{
    // stat() follows symbolic links, so what is judged is the target of a link, not the link
    // itself.
    struct stat st
    {
    };
    // Only ENOENT counts as missing. Any other failure, such as a folder that may not be searched,
    // is reported, since nothing is then known about the owner.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT
            ? QString()
            : tr(QT_TRANSLATE_NOOP("oru", "%1 不能检查（%2）")).arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return folder ? tr(QT_TRANSLATE_NOOP("oru", "%1 不是文件夹")).arg(path)
                      : tr(QT_TRANSLATE_NOOP("oru", "%1 不是文件")).arg(path);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return tr(QT_TRANSLATE_NOOP("oru", "%1 属于另一个用户")).arg(path);
    // Mode 0644 passes, 0664 does not: others may read the file but not write it.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return tr(QT_TRANSLATE_NOOP("oru", "%1 可被其他用户写入（chmod go-w 去掉他们的写权限）")).arg(path);
    return {};
}

QString refused(const QString &problem)
{
    return tr(QT_TRANSLATE_NOOP("oru", "不用打印机校准文件：%1")).arg(problem);
}

// The name becomes a "[name]" line of the file, so it must survive being read back: a line break
// would split the header in two, and a bracket would blur where it ends. Used for names read from
// the file as well as for those about to be saved.
bool validName(const QString &printer)
{
    return !printer.trimmed().isEmpty() && printer.size() <= 255 && !printer.contains(QLatin1Char('['))
        && !printer.contains(QLatin1Char(']')) && !printer.contains(QLatin1Char('\n'))
        && !printer.contains(QLatin1Char('\r'));
}

// Reads every printer's calibration; an error text when the file is refused.
std::optional<QString> readAll(Entries &out)
{
    // On an error `out` may already hold the entries above the bad line; both callers drop it
    // then.
    const QString path = calibrationPath();
    if (const QString problem = ownershipProblem(QFileInfo(path).absolutePath(), true); !problem.isEmpty())
        return refused(problem);
    // No file yet means no printer is calibrated, which is no error. The folder has been checked
    // by now, and a missing folder passes that check and ends here too.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    if (const QString problem = ownershipProblem(path, false); !problem.isEmpty())
        return refused(problem);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(tr(QT_TRANSLATE_NOOP("oru", "不能读取 %1：%2")).arg(path, file.errorString()));
    if (file.size() > MaxFileSize)
        return refused(tr(QT_TRANSLATE_NOOP("oru", "%1：文件大于 %2 字节")).arg(path).arg(MaxFileSize));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.read(MaxFileSize + 1));
    const auto badLine = [&path](qsizetype line) {
        return refused(tr(QT_TRANSLATE_NOOP("oru", "%1 第 %2 行不是打印机校准")).arg(path).arg(line));
    };
    if (decoder.hasError() || text.contains(QChar(0)))
        return badLine(1);
    QString section;
    qsizetype number = 0;
    // Blank and comment lines are counted too, so the number in a message is the one an editor
    // shows. Trimming also takes off the '\r' of files with CRLF line ends.
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++number;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        // "[]" is too short to be a header; it falls through to the search for '=' and is refused
        // there.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() > 2) {
            section = line.mid(1, line.size() - 2).toString();
            if (!validName(section))
                return badLine(number);
            // Headers that differ only in letter case share one entry: after [Desk] and [DESK] the
            // values of both are merged, later lines win, and the name is kept as DESK. A header
            // without values leaves the identity.
            Entry &entry = out[section.toLower()];
            entry.printer = section;
            continue;
        }
        // Refuses a value above the first header, a line without '=' (-1) and one without a key
        // (0).
        const qsizetype equals = line.indexOf(u'=');
        if (section.isEmpty() || equals <= 0)
            return badLine(number);
        const QString key = line.left(equals).trimmed().toString().toLower();
        bool ok = false;
        // The number is read with a decimal point whatever the user's locale. "nan" and "inf" can
        // parse as numbers, hence the test for finite values.
        const double value = line.mid(equals + 1).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return badLine(number);
        Calibration &c = out[section.toLower()].calibration;
        if (key == Dx)
            c.dx = value;
        else if (key == Dy)
            c.dy = value;
        else if (key == ScaleY)
            c.scaleY = value;
        else
            return badLine(number);
        if (const QString problem = c.problem(); !problem.isEmpty())
            return refused(QStringLiteral("%1 (%2:%3)").arg(problem, path).arg(number));
    }
    return std::nullopt;
}

// Values that would round to zero are made a plain 0: with two decimals the bound is 0.005, so
// -0.004 gives "0.00" while -0.006 gives "-0.01".
QString number(double value, int decimals)
{
    // No "-0.00".
    return QString::number(std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value, 'f', decimals);
}

} // namespace

QString Calibration::problem() const
{
    // Must come first: comparisons with NaN are false, so a NaN would slip through both range
    // tests below.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(scaleY))
        return tr(QT_TRANSLATE_NOOP("oru", "打印机校准的值必须是数"));
    // The limits themselves are allowed: 20 mm passes, 20.01 mm does not.
    if (std::abs(dx) > MaxOffset || std::abs(dy) > MaxOffset)
        return tr(QT_TRANSLATE_NOOP("oru", "打印机的偏移（%1 mm，%2 mm）必须在 -%3 到 %3 mm 之间"))
            .arg(number(dx, 2), number(dy, 2))
            .arg(MaxOffset);
    if (scaleY < MinScale || scaleY > MaxScale)
        return tr(QT_TRANSLATE_NOOP("oru", "打印机的垂直比例（%1）必须在 %2 到 %3 之间"))
            .arg(number(scaleY, 4))
            .arg(MinScale)
            .arg(MaxScale);
    return {};
}

// Rounded as in the file. Four decimals of scale are at most 0.00005 off, about 0.015 mm at the
// foot of a 297 mm page.
QString Calibration::toText() const
{
    return QStringLiteral("dx %1 mm, dy %2 mm, scale-y %3").arg(number(dx, 2), number(dy, 2), number(scaleY, 4));
}

QString calibrationPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/ordwen/printers.ini");
}

std::optional<QString> loadCalibration(const QString &printer, Calibration &out)
{
    // Reset first, so a caller that goes on after an error, as CalibrationDialog::load() does, has
    // the identity and not old values.
    out = Calibration();
    Entries entries;
    if (std::optional<QString> error = readAll(entries))
        return error;
    const auto found = entries.constFind(printer.toLower());
    if (found != entries.constEnd())
        out = found->calibration;
    return std::nullopt;
}

std::optional<QString> saveCalibration(const QString &printer, const Calibration &calibration)
{
    if (!validName(printer))
        return tr(QT_TRANSLATE_NOOP("oru", "“%1”不是打印机的名字")).arg(printer);
    if (const QString problem = calibration.problem(); !problem.isEmpty())
        return problem;
    Entries entries;
    // A file that cannot be read in full is left alone; writing over it would lose the entries of
    // the other printers.
    if (std::optional<QString> error = readAll(entries))
        return error;
    // The identity is what a printer without an entry gets anyway, so its entry is dropped.
    // Otherwise the spelling given now replaces the one kept.
    if (calibration.isIdentity())
        entries.remove(printer.toLower());
    else
        entries[printer.toLower()] = {printer, calibration};

    const QString path = calibrationPath();
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath() makes only the parents; the last folder is made by mkdir() so that it starts out
    // private. The umask can take bits from mkdir()'s mode, so chmod() sets it exactly. EEXIST
    // means someone else made the folder since the check, which will do.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        const QByteArray native = QFile::encodeName(folder);
        if (::mkdir(native.constData(), 0700) == 0)
            ::chmod(native.constData(), 0700);
        else if (errno != EEXIST)
            return tr(QT_TRANSLATE_NOOP("oru", "不能建立文件夹 %1")).arg(folder);
    }
    // The file is built anew from the entries, in the order of their folded names. These lines
    // start with '#', so readAll() skips them.
    QString text = QStringLiteral(
        "# ordwen-host: where each printer of this workstation prints off, in millimetres (right, down),\n"
        "# and how much its feed stretches the page (scale-y). Set with ordwen-host --calibrate.\n");
    for (const Entry &e : std::as_const(entries)) {
        text += QStringLiteral("\n[%1]\n%2=%3\n%4=%5\n%6=%7\n")
                    .arg(e.printer, Dx, number(e.calibration.dx, 2), Dy, number(e.calibration.dy, 2), ScaleY,
                        number(e.calibration.scaleY, 4));
    }
    // Until commit() succeeds the text is in a temporary file; each early return below discards
    // that and leaves the old file as it was.
    QSaveFile file(path);
    const auto failed = [&] { return tr(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(path, file.errorString()); };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    // Set before anything is written, so the text is at no time in a file with wider permissions.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed();
    if (file.write(text.toUtf8()) < 0 || !file.commit())
        return failed();
    return std::nullopt;
}

void applyCalibration(QPainter &painter, const Calibration &calibration, qreal dpi)
{
    if (calibration.isIdentity())
        return;
    const qreal perMm = dpi / 25.4;
    // Moved first, then stretched, so the offset itself is not stretched. With dy = -2 and scaleY
    // = 1.02, a point 100 mm down lands at -2 + 102 = 100 mm. At 1200 dpi a dx of 3 mm is 3 * 1200
    // / 25.4, about 141.7 pixels.
    painter.translate(calibration.dx * perMm, calibration.dy * perMm);
    painter.scale(1.0, calibration.scaleY);
}

QPainter *CalibratedSheets::beginSheet(qint64 sheet)
{
    QPainter *painter = m_sheets.beginSheet(sheet);
    if (painter) {
        // Without the reset the offsets would add up: with a dx of 3 mm the third sheet would be
        // moved by 9 mm. A null painter is passed on to the caller untouched.
        painter->resetTransform(); // one painter may draw every sheet
        applyCalibration(*painter, m_calibration, m_sheets.dpi());
    }
    return painter;
}

QList<QPointF> alignmentMarks(const QPageSize &paper)
{
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    constexpr double Inset = 20;
    // On A4 (210 × 297 mm): 20,20; 190,20; 105,148.5; 20,277; 190,277. drawAlignmentPage() prints
    // these same values beside the crosses.
    return {{Inset, Inset}, {mm.width() - Inset, Inset}, {mm.width() / 2, mm.height() / 2},
        {Inset, mm.height() - Inset}, {mm.width() - Inset, mm.height() - Inset}};
}

void drawAlignmentPage(
    QPainter &painter, const QPageSize &paper, qreal dpi, const QString &printer, const Calibration &calibration)
{
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    painter.save();
    // Before the change to millimetres, as the offsets are worked out in device pixels. As the
    // kept calibration is in effect, an excess is taken off the kept value: with dx = 1 and a
    // cross measured at 20.5 instead of 20, the new dx is 0.5.
    applyCalibration(painter, calibration, dpi);
    // From here on one unit is a millimetre.
    painter.scale(dpi / 25.4, dpi / 25.4);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(Qt::black);

    QFont small;
    small.setPointSizeF(6);
    QFont body;
    body.setPointSizeF(9);
    const auto drawText = [&](const QPointF &at, const QString &text, const QFont &font, Qt::Alignment align) {
        // Text at its size in points, whatever the scale: drawn in device pixels.
        painter.save();
        // Cancels the millimetre scale, so one unit is a device pixel again, while the
        // calibration's move and stretch stay in effect.
        painter.scale(25.4 / dpi, 25.4 / dpi);
        painter.setFont(font);
        painter.setPen(ink);
        const QPointF p = at * (dpi / 25.4);
        const qreal wide = dpi * 20; // twenty inches: wider than any line of the page
        // Centred on the point; left or right alignment then moves that edge of the box onto it.
        // The box is only there to align by, and its width keeps the text on one line.
        QRectF r(p.x() - wide / 2, p.y(), wide, wide);
        if (align & Qt::AlignLeft)
            r.moveLeft(p.x());
        else if (align & Qt::AlignRight)
            r.moveRight(p.x());
        painter.drawText(r, int(align | Qt::AlignTop), text);
        painter.restore();
    };

    // Rulers along the top and the left edge: a tick each millimetre, longer each five, numbered each ten.
    painter.setPen(QPen(ink, 0.12, Qt::SolidLine, Qt::FlatCap));
    // A part of a millimetre at the far edge gets no tick: paper 215.9 mm wide is ruled up to 215.
    for (int k = 0; k <= int(mm.width()); ++k) {
        const double length = k % 10 == 0 ? 5 : k % 5 == 0 ? 3.5 : 2;
        painter.drawLine(QPointF(k, 0), QPointF(k, length));
        // No number at 0, where the two rulers meet, nor within 5 mm of the far edge: on 210 mm
        // the last one is 200.
        if (k % 10 == 0 && k > 0 && k + 5 < mm.width())
            drawText(QPointF(k, 5.3), QString::number(k), small, Qt::AlignHCenter);
    }
    for (int k = 0; k <= int(mm.height()); ++k) {
        const double length = k % 10 == 0 ? 5 : k % 5 == 0 ? 3.5 : 2;
        painter.drawLine(QPointF(0, k), QPointF(length, k));
        if (k % 10 == 0 && k > 0 && k + 5 < mm.height())
            drawText(QPointF(5.6, k - 1.1), QString::number(k), small, Qt::AlignLeft);
    }

    // Cross marks, each with where it belongs.
    painter.setPen(QPen(ink, 0.2, Qt::SolidLine, Qt::FlatCap));
    for (const QPointF &m : alignmentMarks(paper)) {
        constexpr double Arm = 8;
        painter.drawLine(QPointF(m.x() - Arm, m.y()), QPointF(m.x() + Arm, m.y()));
        painter.drawLine(QPointF(m.x(), m.y() - Arm), QPointF(m.x(), m.y() + Arm));
        painter.drawEllipse(m, 2.5, 2.5);
        // Beside the cross on the side towards the middle, so that a calibration does not push it off the paper.
        const bool right = m.x() > mm.width() / 2 + 1;
        // The label starts below the circle (radius 2.5 mm) and 1.2 mm beside the upright arm. The
        // 1 mm margin in `right` keeps the centre mark, which lies exactly on the middle, among
        // the left ones.
        drawText(m + QPointF(right ? -1.2 : 1.2, 4.6),
            QStringLiteral("%1, %2 mm").arg(QString::number(m.x(), 'f', 1), QString::number(m.y(), 'f', 1)), small,
            right ? Qt::AlignRight : Qt::AlignLeft);
    }

    // What the page is, the calibration it is printed with, and how to use it.
    const QStringList lines {tr(QT_TRANSLATE_NOOP("oru", "打印机校准页：%1")).arg(printer),
        tr(QT_TRANSLATE_NOOP("oru", "纸张 %1 × %2 mm；当前校准：%3"))
            .arg(QString::number(mm.width(), 'f', 1), QString::number(mm.height(), 'f', 1), calibration.toText()),
        tr(QT_TRANSLATE_NOOP("oru", "量出每个十字的中心离纸的左边和上边有多远，与十字旁写的数比较；")),
        tr(QT_TRANSLATE_NOOP("oru", "多出的毫米数从 dx、dy 中减去：ordwen-host --calibrate %1 --dx MM --dy MM"))
            .arg(printer),
        tr(QT_TRANSLATE_NOOP("oru", "下方的十字偏得比上方的多时，用 --scale-y 修正走纸误差。"))};
    // Wrapped within the rulers' reach, in device pixels.
    painter.save();
    painter.scale(25.4 / dpi, 25.4 / dpi);
    painter.setFont(body);
    painter.setPen(ink);
    const qreal perMm = dpi / 25.4;
    // 14 mm below the middle clears the centre cross, whose arm reaches 8 mm down.
    qreal y = (mm.height() / 2 + 14) * perMm;
    for (const QString &line : lines) {
        const QRectF box(20 * perMm, y, (mm.width() - 40) * perMm, 60 * perMm);
        QRectF used;
        painter.drawText(box, int(Qt::AlignHCenter | Qt::AlignTop) | Qt::TextWordWrap, line, &used);
        // Each line moves on by the height it really took, so one that wraps pushes the next down
        // instead of running into it.
        y += used.height() + 1.5 * perMm;
    }
    painter.restore();
    painter.restore();
}

QString printAlignmentPage(
    const QString &printerName, const std::optional<QPageSize> &paperWish, QStringList &notes, QString &job)
{
    job.clear();
    QString missing;
    const QPrinterInfo info = findPrinter(printerName, missing);
    if (info.isNull())
        return missing;
    const PrinterPaper paper = printerPaper(info, paperWish);
    if (!paper.error.isEmpty())
        return paper.error;
    Calibration calibration;
    // Looked up by the name of the printer found, as `printerName` may be empty for the default
    // one.
    if (const std::optional<QString> error = loadCalibration(info.printerName(), calibration))
        return *error;
    // The folder and the PDF in it are removed when this object goes, so it has to outlive
    // submitPdf() below.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("ordwen-print-XXXXXX")));
    if (!folder.isValid())
        return tr(QT_TRANSLATE_NOOP("oru", "不能为打印作业建立临时文件夹：%1")).arg(folder.errorString());
    const QString pdfPath = folder.filePath(QStringLiteral("alignment.pdf"));
    {
        QFile file(pdfPath);
        if (!file.open(QIODevice::WriteOnly))
            return tr(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(pdfPath, file.errorString());
        {
            // The inner block ends the painter and then the writer, which completes the PDF; only
            // after that can flush() tell whether all of it could be written.
            QPdfWriter pdf(&file);
            pdf.setCreator(QStringLiteral("ordwen-host"));
            pdf.setTitle(QStringLiteral("Printer alignment"));
            pdf.setResolution(1200);
            // Without margins the painter's origin is the corner of the paper, as
            // drawAlignmentPage() needs.
            pdf.setPageLayout(QPageLayout(paper.size, QPageLayout::Portrait, QMarginsF()));
            QPainter painter(&pdf);
            drawAlignmentPage(painter, paper.size, pdf.resolution(), info.printerName(), calibration);
        }
        if (!file.flush())
            return tr(QT_TRANSLATE_NOOP("oru", "不能写入 %1：%2")).arg(pdfPath, file.errorString());
    }
    const Submitted submitted
        = submitPdf(info.printerName(), pdfPath, QStringLiteral("Printer alignment"), paper.media);
    if (!submitted.ok())
        return submitted.error;
    job = QStringLiteral("%1-%2").arg(info.printerName()).arg(submitted.jobId);
    // A stopped printer is no failure: the job is queued, so the caller gets its name and a note.
    if (submitted.printerStopped)
        notes << tr(QT_TRANSLATE_NOOP("oru", "作业 %1-%2 在队列中等候：打印机“%1”已停止%3；打印机重新启动后才会打印"))
                     .arg(info.printerName())
                     .arg(submitted.jobId)
                     .arg(submitted.printerMessage.isEmpty() ? QString()
                                                             : QStringLiteral(" (%1)").arg(submitted.printerMessage));
    return {};
}

} // namespace OrdwenHost
