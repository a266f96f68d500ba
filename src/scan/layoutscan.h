#pragma once

#include "scan/scan_global.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace Ordwen {
class VoucherPage;
}

/// A layout from a scan of the blank pre-printed voucher form: the ruled grid is found in the picture
/// and mapped onto the layout members it determines. The types here are plain values, so that a
/// program can load the library only when it analyses a scan (see LayoutFromScanFunction).
namespace Ordwen::Scan {

/// What to analyse.
struct ScanRequest
{
    /// A PNG, JPEG or TIFF picture, or a PDF file (its first page is rasterised with pdftoppm).
    QString path;
    /// The picture's resolution; 0 takes it from the file (a PDF page is rasterised at 300 dpi).
    double dpi = 0;
};

/// Confidence under which a value counts as uncertain: the report marks it, and a user should check it.
inline constexpr double LowConfidence = 0.5;

/// One layout member as the grid determines it.
struct FoundValue
{
    /// The member's name as the automation interface spells it: "ColWidth(6)", "SizeEntryHeight",
    /// "LinesPerNote", "DetailMode", "LeftMargin", "NoteWidth", ...
    QString member;
    /// Millimetres for lengths, the number itself for LinesPerNote and DetailMode.
    double value = 0;
    bool isLength = true;
    /// False when the picture does not determine the member; `value` is then meaningless and the
    /// member is left as the scheme has it.
    bool determined = false;
    /// 0 to 1: how far the lines it rests on are complete, straight and consistent.
    double confidence = 0;
    /// What the value rests on, or why it is not determined.
    QString note;
};

/// A rule line found, in pixels of the straightened picture (ScanResult::straightened).
struct FoundLine
{
    bool horizontal = true;
    double position = 0; ///< centre of the line across its run
    double from = 0; ///< where its run starts and ends
    double to = 0;
};

/// The outcome of one analysis.
struct ScanResult
{
    /// Why the picture gives no layout (it cannot be read, or it is not a voucher form); empty when
    /// the grid was found.
    QString error;
    double dpi = 0;
    /// Whether the dpi came from --dpi rather than the file.
    bool dpiGiven = false;
    double skewDegrees = 0;
    bool paperEdge = false;
    bool perspective = false;
    /// The paper and the grid's frame in the straightened picture, in millimetres from its top-left
    /// corner; the paper only when its edge was seen.
    QRectF paper;
    QRectF grid;
    /// The columns the grid has (4 or 7).
    int columns = 0;
    /// The grid's column boundaries and row boundaries, millimetres from the straightened picture's
    /// top-left corner: left frame first, right frame last; grid top first, grid bottom last.
    QList<double> columnEdges;
    QList<double> rowEdges;
    QList<FoundLine> lines;
    /// The members found, in the order the report shows them.
    QList<FoundValue> values;
    /// The picture after deskewing and rectifying, grey.
    QImage straightened;

    bool ok() const { return error.isEmpty(); }
    const FoundValue *value(const QString &member) const
    {
        for (const FoundValue &v : values)
            if (v.member == member)
                return &v;
        return nullptr;
    }
};

/// Finds the grid of the form in the picture and maps it onto the layout members: the columns with
/// the DetailMode that has as many, the header, entry and total row heights, LinesPerNote, and the
/// distances from the paper's edge to the grid when the edge is seen. Margins and NoteWidth/NoteHeight
/// need the scheme's title and caption lines and are added by applyToPage().
ORDWEN_SCAN_EXPORT ScanResult analyseScan(const ScanRequest &request);

/// Sets the found members on `page` (whose captions, fonts and colours stay as they are), adds the
/// four margins when the paper's edge was seen and NoteWidth/NoteHeight as a check to `result`.
/// DetailMode: four columns set 0; seven keep the page's own mode when it is 1 to 3 (a blank form does
/// not tell them apart), else 1. Failures of the page pass on as AutomationError.
ORDWEN_SCAN_EXPORT void applyToPage(ScanResult &result, VoucherPage &page);

/// The scan with the found lines drawn over it: row lines blue, column lines red, the paper's edge
/// green.
ORDWEN_SCAN_EXPORT QImage overlayPicture(const ScanResult &result);

/// The report: one line per value, with its confidence, and what was not determined.
ORDWEN_SCAN_EXPORT QString reportText(const ScanResult &result);

/// Everything a host does with a scan in one call, for hosts that load the library on demand: analyses
/// the picture and, when a grid was found, applies it to `page` and draws the overlay; `report` gets
/// reportText() either way. Failures of the page pass on as AutomationError.
using LayoutFromScanFunction
    = void (*)(const ScanRequest *request, VoucherPage *page, ScanResult *result, QImage *overlay, QString *report);
/// The library, and the name of its LayoutFromScanFunction.
inline constexpr const char *LibraryName = "libordwen_scan.so.1";
inline constexpr const char *LayoutFromScanSymbol = "ordwen_scan_layoutFromScan";

} // namespace Ordwen::Scan
