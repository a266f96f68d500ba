// From the grid's lines to the layout members: which columns the form has, how high its rows are, how
// far the grid lies from the paper's edge, and how sure each value is.

#include "scan/layoutscan.h"

#include "scan/scan_p.h"
#include "scan/scantexts.h"

#include "platform/errorinfo.h"
#include "settings/voucherpage.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace Ordwen::Scan {

using namespace Detail;

namespace {

// Columns 1 to 7 as a form of four or of seven columns has them.
const int FourColumns[] = {1, 2, 6, 7};
// The position in these tables is the column's place in the grid and the entry is its member
// number: the third column of a four-column form is ColWidth(6), that of a seven-column form
// ColWidth(3).
const int SevenColumns[] = {1, 2, 3, 4, 5, 6, 7};

// A line that covers its whole run counts fully; one that covers less than 60% of it hardly.
double lineConfidence(const RuleLine &line)
{
    // Linear between 0.6 and 0.95 coverage: 0.775 gives 0.5, and anything from 0.95 up gives 1.
    return std::clamp((line.coverage - 0.6) / 0.35, 0.0, 1.0);
}

FoundValue length(const QString &member, double mm, double confidence, const QString &note)
{
    return FoundValue {member, mm, true, true, std::clamp(confidence, 0.0, 1.0), note};
}

// With `determined` false, setGridMembers passes the value over, so the page keeps its own; the 0
// is a mere filler, and reportText prints `why` in place of a number.
FoundValue notDetermined(const QString &member, const QString &why, bool isLength = true)
{
    return FoundValue {member, 0, isLength, false, 0, why};
}

// setGridMembers reads the number back as the one character after the nine of "ColWidth(", so the
// index must stay a single digit.
QString columnMember(int index)
{
    return QStringLiteral("ColWidth(%1)").arg(index);
}

} // namespace

// Needs a grid of four or seven columns, which analyseScan checks beforehand, and at least four
// row lines: header, one entry row and total row. With fewer, the division by `entries` has
// nothing to divide by.
void Detail::mapGrid(const GridLines &grid, const Straightened &picture, double dpi, ScanResult &result)
{
    const double perMm = dpi / 25.4;
    const double rule = RuleWidthMm * perMm;
    // Boundaries: a line's leading edge, and the outer edge of the frame's right and bottom lines, as
    // the grid is drawn.
    auto edges = [&](const std::vector<RuleLine> &lines) {
        QList<double> out;
        // Each column or row thus includes its leading rule, and the last one both of its rules.
        // With a rule 4 pixels wide and centres at 100, 200 and 300, the boundaries lie at 98, 198
        // and 302 pixels, before the division turns them into millimetres.
        for (size_t i = 0; i < lines.size(); ++i)
            out << (lines[i].centre + (i + 1 == lines.size() ? rule / 2 : -rule / 2)) / perMm;
        return out;
    };
    result.columnEdges = edges(grid.columns);
    result.rowEdges = edges(grid.rows);
    result.columns = int(grid.columns.size()) - 1;
    result.grid = QRectF(QPointF(result.columnEdges.front(), result.rowEdges.front()),
        QPointF(result.columnEdges.back(), result.rowEdges.back()));
    if (picture.paperEdge)
        result.paper = QRectF(QPointF(picture.paperLeft / perMm, picture.paperTop / perMm),
            QPointF(picture.paperRight / perMm, picture.paperBottom / perMm));
    // These stay in pixels and at the line's centre, unlike the boundaries above, because
    // overlayPicture draws them straight onto the straightened picture.
    for (const RuleLine &l : grid.rows)
        result.lines.append(FoundLine {true, l.centre, double(l.from), double(l.to)});
    for (const RuleLine &l : grid.columns)
        result.lines.append(FoundLine {false, l.centre, double(l.from), double(l.to)});

    // A scan under 200 dpi places a line to a pixel's fraction less surely.
    const double resolution = dpi < 200 ? 0.9 : 1.0;

    // Columns: the total row keeps only the amount columns' lines (and the frame's), so the last two
    // columns are the amounts.
    const int n = result.columns;
    // Any count other than 4 is taken as seven here, so a larger one would read past the table's
    // end.
    const int *indexes = n == 4 ? FourColumns : SevenColumns;
    bool pattern = true;
    for (int k = 0; k <= n; ++k) {
        const bool expected = k == 0 || k >= n - 2;
        if (grid.inTotalRow[size_t(k)] != expected)
            pattern = false;
    }
    // The 1 for seven columns is provisional: printTheColumns replaces it with the mode the page
    // ends up with. An unexpected total row lowers the confidence to 0.6, which is still above
    // LowConfidence, so the note carries the warning.
    result.values.append(FoundValue {QStringLiteral("DetailMode"), n == 4 ? 0.0 : 1.0, false, true, pattern ? 1.0 : 0.6,
        (n == 4 ? text(Texts::Four) : text(Texts::Seven)) + (pattern ? QString() : text(Texts::Pattern))});
    for (int k = 0; k < n; ++k) {
        // A width is no surer than the weaker of its two lines. Coverages of 0.95 and 0.81 give 1
        // and 0.6, so 0.6 counts; under 200 dpi and with an unexpected total row that becomes 0.6
        // * 0.9 * 0.8 = 0.43, which the report marks as low.
        const double c = std::min(lineConfidence(grid.columns[size_t(k)]), lineConfidence(grid.columns[size_t(k) + 1]));
        result.values.append(length(columnMember(indexes[k]), result.columnEdges[k + 1] - result.columnEdges[k],
            c * resolution * (pattern ? 1.0 : 0.8), QString()));
    }
    // Columns 3 to 5 are listed as not determined rather than left out, so that the report
    // accounts for them and the page keeps its widths.
    if (n == 4) {
        for (int index = 3; index <= 5; ++index)
            result.values.append(notDetermined(columnMember(index), text(Texts::NoCurrency)));
    }

    // Rows: the header, the entry rows, the total row.
    const qsizetype m = result.rowEdges.size() - 1;
    // All rows but the header and the total: 12 row lines bound 11 rows, of which 9 are entries.
    const int entries = int(m) - 2;
    // `a` and `b` are numbers of row lines, not of rows: row i lies between lines i and i + 1.
    auto rowConfidence = [&](qsizetype a, qsizetype b) {
        return std::min(lineConfidence(grid.rows[size_t(a)]), lineConfidence(grid.rows[size_t(b)])) * resolution;
    };
    result.values.append(length(
        QStringLiteral("SizeHeaderHeight"), result.rowEdges[1] - result.rowEdges[0], rowConfidence(0, 1), QString()));
    // The mean comes from the two outer lines of the entry block, so the inner lines affect it
    // merely through their count. Row edges at 10, 18, 24, 30 and 38 mm give (30 - 18) / 2 = 6 mm.
    const double entry = (result.rowEdges[m - 1] - result.rowEdges[1]) / entries;
    // The largest deviation of one entry row from the mean, in millimetres; the loop leaves out
    // the header (row 0) and the total (row m - 1). Were one line missed among ten rows of 6 mm,
    // nine rows would average 6.67 mm, and the double row would be off by 5.33 mm.
    double spread = 0;
    for (qsizetype i = 1; i < m - 1; ++i)
        spread = std::max(spread, std::abs(result.rowEdges[i + 1] - result.rowEdges[i] - entry));
    // Rows of unequal height mean a row line missed or one too many: the count and the height are
    // then doubtful.
    const double even = spread < 0.3 ? 1.0 : spread < 0.6 ? 0.7 : 0.2;
    const QString unevenNote = spread < 0.3 ? QString() : text(Texts::Uneven).arg(spread, 0, 'f', 2);
    // A single entry row is its own mean: its spread is 0, so there is neither a mean nor an
    // unevenness to note.
    result.values.append(length(QStringLiteral("SizeEntryHeight"), entry, rowConfidence(1, m - 1) * even,
        entries > 1
            ? text(Texts::Mean).arg(entries) + (unevenNote.isEmpty() ? QString() : QStringLiteral("; ") + unevenNote)
            : QString()));
    // Count and height rest on the same lines, so they share their confidence; a missed line makes
    // both wrong at once.
    result.values.append(FoundValue {QStringLiteral("LinesPerNote"), double(entries), false, true,
        std::clamp(rowConfidence(1, m - 1) * even, 0.0, 1.0), unevenNote});
    result.values.append(length(QStringLiteral("SizeTotalHeight"), result.rowEdges[m] - result.rowEdges[m - 1],
        rowConfidence(m - 1, m), QString()));
}

// Runs loading, straightening, grid finding and mapping in that order and stops at the first
// failure with `error` set. What was filled in until then stays in the result, so a picture
// without a grid still comes back with its dpi, skew and straightened image.
ScanResult analyseScan(const ScanRequest &request)
{
    ScanResult result;
    const LoadedPicture picture = loadPicture(request);
    if (!picture.error.isEmpty()) {
        result.error = picture.error;
        return result;
    }
    result.dpi = picture.dpi;
    result.dpiGiven = picture.dpiGiven;
    Straightened straight = straighten(picture.gray, picture.dpi, picture.wholePage);
    result.skewDegrees = straight.skewDegrees;
    result.paperEdge = straight.paperEdge;
    result.perspective = straight.perspective;
    const cv::Mat &g = straight.gray;
    // The QImage merely wraps the matrix's memory, which goes when `straight` does; copy() gives
    // the result pixels of its own. The step is passed because a matrix row may be longer than its
    // visible pixels.
    result.straightened = QImage(g.data, g.cols, g.rows, int(g.step), QImage::Format_Grayscale8).copy();
    const GridLines grid = findGrid(g, picture.dpi);
    if (!grid.error.isEmpty()) {
        result.error = grid.error;
        return result;
    }
    // Checked before mapGrid, whose column tables cover just these two counts.
    const int columns = int(grid.columns.size()) - 1;
    if (columns != 4 && columns != 7) {
        result.error = text(Texts::Columns).arg(columns);
        return result;
    }
    mapGrid(grid, straight, picture.dpi, result);
    return result;
}

namespace {

// The grid's own members: the column widths, the row heights, the entry rows.
void setGridMembers(const ScanResult &result, VoucherPage &page)
{
    // DetailMode matches none of the names below and is left to printTheColumns, which has to
    // weigh it against the page's own settings.
    for (const FoundValue &v : std::as_const(result.values)) {
        if (!v.determined)
            continue;
        // The page stores lengths in hundredths of a millimetre: 6.25 mm is stored as 625.
        if (v.member.startsWith(QLatin1String("ColWidth(")))
            page.setStoredColWidth(v.member.mid(9, 1).toInt(), float(v.value * 100));
        else if (v.member == QLatin1String("SizeHeaderHeight"))
            page.setStoredLength(Length::SizeHeaderHeight, float(v.value * 100));
        else if (v.member == QLatin1String("SizeEntryHeight"))
            page.setStoredLength(Length::SizeEntryHeight, float(v.value * 100));
        else if (v.member == QLatin1String("SizeTotalHeight"))
            page.setStoredLength(Length::SizeTotalHeight, float(v.value * 100));
        else if (v.member == QLatin1String("LinesPerNote"))
            page.setLinesPerNote(qint32(v.value));
    }
}

// The printed columns follow PrintCy and PrintQty when the page is printed: they are set so that the
// layout prints the columns the form has. Also takes the title and caption lines' heights from the
// scheme's fonts (SetPrintSetting).
void printTheColumns(ScanResult &result, VoucherPage &page)
{
    // Points into result.values, so nothing may be appended to that list while `mode` is in use.
    FoundValue *mode = nullptr;
    for (FoundValue &v : result.values)
        if (v.member == QLatin1String("DetailMode"))
            mode = &v;
    QStringList changed;
    if (result.columns == 4) {
        page.setDetailMode(0);
        // Four columns need PrintCy at 1 and PrintQty at neither 0 nor 2; other PrintQty values
        // stay as they are. Each change is recorded with its old value for the note on DetailMode.
        if (page.printCy() != 1) {
            changed << QStringLiteral("PrintCy %1 -> 1").arg(page.printCy());
            page.setPrintCy(1);
        }
        if (page.printQty() == 0 || page.printQty() == 2) {
            changed << QStringLiteral("PrintQty %1 -> 1").arg(page.printQty());
            page.setPrintQty(1);
        }
    } else {
        if (page.detailMode() < 1 || page.detailMode() > 3)
            page.setDetailMode(1);
        // This is the combination the four-column branch brings about, so it has to be broken for
        // seven columns; clearing PrintCy is enough, and PrintQty stays.
        if (page.printCy() == 1 && page.printQty() != 0 && page.printQty() != 2) {
            changed << QStringLiteral("PrintCy 1 -> 0");
            page.setPrintCy(0);
        }
    }
    page.setPrintSetting(); // also the title and caption lines' heights from the scheme's fonts
    if (mode) {
        // Reports the mode actually on the page: a page already in mode 3 keeps it, and the
        // provisional 1 from mapGrid becomes 3.
        mode->value = page.detailMode();
        if (result.columns == 7)
            mode->note += text(Texts::SameGrid);
        if (!changed.isEmpty())
            mode->note += text(Texts::Changed).arg(changed.join(QStringLiteral(", ")));
    }
}

// The grid's distance from the paper's edge less what the voucher prints around it (the title line and
// two caption lines above, the footer line below).
void setMargins(ScanResult &result, VoucherPage &page, double h1, double h2)
{
    // Adds one value per margin whether or not it can be determined, and sets the page's margin in
    // the determined case alone. A grid 25 mm below the paper's edge with h1 = 8 and h2 = 5 leaves
    // 25 - 18 = 7 mm, stored as 700.
    auto margin = [&](const QString &member, Length l, double fromEdge, double printedAround, const QString &what) {
        if (!result.paperEdge) {
            result.values.append(notDetermined(member, text(Texts::NoEdge)));
            return;
        }
        const double value = fromEdge - printedAround;
        // A negative rest means the printed lines would not fit between edge and grid; the page
        // then keeps its margin. Exactly 0 is accepted.
        if (value < 0) {
            result.values.append(notDetermined(
                member, text(Texts::TooClose).arg(fromEdge, 0, 'f', 2).arg(what).arg(printedAround, 0, 'f', 2)));
            return;
        }
        page.setStoredLength(l, float(value * 100));
        // mapGrid adds SizeHeaderHeight to every grid it maps, so the lookup finds it. The number
        // is copied out before the append, which may move the list's elements.
        const double confidence = result.value(QStringLiteral("SizeHeaderHeight"))->confidence;
        result.values.append(length(member, value, confidence,
            printedAround > 0 ? text(Texts::LessThe).arg(fromEdge, 0, 'f', 2).arg(what) : QString()));
    };
    margin(QStringLiteral("TopMargin"), Length::TopMargin, result.grid.top() - result.paper.top(), h1 + 2 * h2,
        text(Texts::TitleLines));
    margin(QStringLiteral("BottomMargin"), Length::BottomMargin, result.paper.bottom() - result.grid.bottom(), h2,
        text(Texts::FooterLine));
    margin(QStringLiteral("LeftMargin"), Length::LeftMargin, result.grid.left() - result.paper.left(), 0, QString());
    margin(
        QStringLiteral("RightMargin"), Length::RightMargin, result.paper.right() - result.grid.right(), 0, QString());
}

// The page's own measures against the grid, as a check.
void addChecks(ScanResult &result, VoucherPage &page, double h1, double h2)
{
    // The comparison is in millimetres, so the page is switched to them for the two readings and
    // then given back its own unit.
    const qint32 unit = page.scaleMode();
    page.setScaleMode(qint32(ScaleMode::Millimeters));
    const double noteWidth = page.noteWidth();
    const double noteHeight = page.noteHeight();
    page.setScaleMode(unit);
    // The title line, two caption lines above and the footer line below: h1 + 3 * h2, the same
    // lines that setMargins takes off.
    const double gridHeight = result.grid.height() + h1 + 3 * h2;
    auto check = [&](const QString &member, double value, double measured, const QString &what) {
        // The value listed is the page's own and the measured one goes into the note. A difference
        // of 0.1 mm or more gives 0.2, below LowConfidence, so the report marks it; the page
        // itself is not changed.
        const bool agrees = std::abs(value - measured) < 0.1;
        result.values.append(length(member, value, agrees ? 1.0 : 0.2,
            what.arg(measured, 0, 'f', 2) + (agrees ? QString() : text(Texts::Disagrees))));
    };
    check(QStringLiteral("NoteWidth"), noteWidth, result.grid.width(), text(Texts::GridMeasures));
    check(QStringLiteral("NoteHeight"), noteHeight, gridHeight, text(Texts::GridAndLines));
}

} // namespace

void applyToPage(ScanResult &result, VoucherPage &page)
{
    // Without a grid there are no edges to work from, so the page stays untouched.
    if (!result.ok())
        return;
    // The order matters: the grid's members must be on the page before addChecks reads its size,
    // and setPrintSetting in printTheColumns must have run before h1 and h2 are read. Margins and
    // checks are appended, so a second call with the same result would list them twice.
    setGridMembers(result, page);
    printTheColumns(result, page);
    const double h1 = page.storedLength(Length::h1) / 100.0;
    const double h2 = page.storedLength(Length::h2) / 100.0;
    setMargins(result, page, h1, h2);
    addChecks(result, page, h1, h2);
}

QImage overlayPicture(const ScanResult &result)
{
    // A grey picture cannot hold the coloured lines. When loading failed there is no picture, and
    // the null image goes back as it is.
    QImage out = result.straightened.convertToFormat(QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const int dpm = qRound(result.dpi / 0.0254);
    out.setDotsPerMeterX(dpm);
    out.setDotsPerMeterY(dpm);
    QPainter painter(&out);
    const double perMm = result.dpi / 25.4;
    // A quarter of a millimetre, but at least 2 pixels so that lines stay visible at low
    // resolution: 3 pixels at 300 dpi, 2 at 100 dpi.
    const qreal width = std::max(2.0, std::round(0.25 * perMm));
    for (const FoundLine &l : result.lines) {
        // The pens are partly transparent, so the scanned rule shows through and a misplaced line
        // can be told from it.
        painter.setPen(QPen(l.horizontal ? QColor(0, 90, 255, 200) : QColor(230, 0, 0, 200), width));
        if (l.horizontal)
            painter.drawLine(QPointF(l.from, l.position), QPointF(l.to + 1, l.position));
        else
            painter.drawLine(QPointF(l.position, l.from), QPointF(l.position, l.to + 1));
    }
    if (result.paperEdge) {
        painter.setPen(QPen(QColor(0, 170, 0, 220), width));
        painter.setBrush(Qt::NoBrush);
        // The paper is kept in millimetres and must be scaled back to pixels, unlike the lines
        // above.
        painter.drawRect(QRectF(result.paper.topLeft() * perMm, result.paper.bottomRight() * perMm));
    }
    painter.end();
    return out;
}

QString reportText(const ScanResult &result)
{
    QStringList lines;
    // A failed analysis is reported by its reason alone, since the values would be missing or
    // incomplete.
    if (!result.ok())
        return text(Texts::NoLayout) + result.error;
    lines << text(Texts::Resolution).arg(result.dpi).arg(result.dpiGiven ? text(Texts::Given) : text(Texts::FromFile));
    lines << text(Texts::Skew).arg(result.skewDegrees, 0, 'f', 2);
    lines << (result.paperEdge ? text(Texts::EdgeSeen)
                                     .arg(result.paper.width(), 0, 'f', 1)
                                     .arg(result.paper.height(), 0, 'f', 1)
                                     .arg(result.perspective ? text(Texts::Rectified) : QString())
                               : text(Texts::EdgeNotSeen));
    // The row count includes the header and the total row, so it is two more than LinesPerNote.
    lines << text(Texts::GridSize).arg(result.columns).arg(result.rowEdges.size() - 1);
    for (const FoundValue &v : result.values) {
        QString line = v.member.leftJustified(18);
        if (!v.determined) {
            line += text(Texts::NotDetermined) + v.note;
        } else {
            // Lengths and plain numbers are padded to the same width, so the confidences line up
            // below each other.
            line += v.isLength ? QStringLiteral("%1 mm").arg(v.value, 0, 'f', 2).rightJustified(10)
                               : QString::number(qint64(v.value)).rightJustified(10);
            line += QStringLiteral("  ") + text(Texts::Confidence).arg(v.confidence, 0, 'f', 2);
            if (v.confidence < LowConfidence)
                line += text(Texts::Low);
            if (!v.note.isEmpty())
                line += QStringLiteral("  ") + v.note;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace Ordwen::Scan

// C linkage keeps the name unmangled, so a host can look it up as LayoutFromScanSymbol; name and
// parameters must stay in step with LayoutFromScanFunction in the header, as no compiler checks a
// call through a looked-up pointer.
extern "C" ORDWEN_SCAN_EXPORT void ordwen_scan_layoutFromScan(const Ordwen::Scan::ScanRequest *request,
    Ordwen::VoucherPage *page, Ordwen::Scan::ScanResult *result, QImage *overlay, QString *report)
{
    *result = Ordwen::Scan::analyseScan(*request);
    // Without a grid, `page` and `overlay` are left as the caller passed them. The report is
    // written last because applyToPage still adds margins and checks and rewrites DetailMode.
    if (result->ok()) {
        Ordwen::Scan::applyToPage(*result, *page);
        *overlay = Ordwen::Scan::overlayPicture(*result);
    }
    *report = Ordwen::Scan::reportText(*result);
}
