#pragma once

#include "render/batchwriter.h"

#include <QPageSize>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace OrdwenHost {

/// How far a printer of this workstation prints off where it is told: what is printed on it is moved
/// right by dx and down by dy millimetres, and stretched down the page by scaleY (feed drift), from the
/// paper's top edge. Kept per user and workstation, never in a scheme: schemes follow the user to
/// other desks, a printer's error does not.
struct Calibration
{
    static constexpr double MaxOffset = 20.0; ///< mm either way
    static constexpr double MinScale = 0.9;
    static constexpr double MaxScale = 1.1;

    double dx = 0;
    double dy = 0;
    double scaleY = 1;

    bool isIdentity() const { return dx == 0 && dy == 0 && scaleY == 1; }
    /// Why these values cannot be a printer's calibration (an offset past ±20 mm, a scale outside 0.9
    /// to 1.1, a value that is not a number), or empty.
    QString problem() const;
    /// "dx 3.00 mm, dy -2.00 mm, scale-y 1.0200".
    QString toText() const;
    friend bool operator==(const Calibration &, const Calibration &) = default;
};

/// The calibration file: `ordwen/printers.ini` in the user's configuration folder (`$XDG_CONFIG_HOME`,
/// normally `~/.config`), beside the class registry.
QString calibrationPath();

/// The calibration of `printer` (the printer's name as the print service knows it; letter case does
/// not matter), the identity when none is kept. An error text when the file is refused: it or its
/// folder belongs to another user or can be written by other users, or it is not a calibration file.
std::optional<QString> loadCalibration(const QString &printer, Calibration &out);

/// Keeps the calibration of `printer`, the others' as they are, replacing the file at once (it is
/// written beside and renamed, mode 0600, its folder made 0700). An error text when it cannot be.
std::optional<QString> saveCalibration(const QString &printer, const Calibration &calibration);

/// Moves and stretches what `painter` draws next on a device of `dpi` pixels per inch whose origin is
/// the paper's top-left corner.
void applyCalibration(QPainter &painter, const Calibration &calibration, qreal dpi);

/// Draws the alignment page on a painter whose origin is the corner of `paper` (upright) at `dpi`:
/// millimetre rulers along the top and the left edge, cross marks at known places, the printer's name
/// and its current calibration. The calibration is applied, as to everything printed on the printer.
void drawAlignmentPage(
    QPainter &painter, const QPageSize &paper, qreal dpi, const QString &printer, const Calibration &calibration);

/// Where the alignment page puts its cross marks: millimetres from the paper's left and top edges.
QList<QPointF> alignmentMarks(const QPageSize &paper);

/// The sheets of a batch printed on a calibrated printer: each sheet's painter starts out moved and
/// stretched as the calibration says, so that everything on it, cut marks included, is.
class CalibratedSheets : public Ordwen::Render::SheetSink
{
public:
    CalibratedSheets(SheetSink &sheets, const Calibration &calibration) : m_sheets(sheets), m_calibration(calibration)
    {
    }
    QPainter *beginSheet(qint64 sheet) override;
    bool endSheet() override { return m_sheets.endSheet(); }
    qreal dpi() const override { return m_sheets.dpi(); }
    QString error() const override { return m_sheets.error(); }

private:
    SheetSink &m_sheets;
    Calibration m_calibration;
};

/// Prints the alignment page on `printerName` (empty: the default printer), upright on the paper
/// wished for or the printer's own, through the print service; an error text or empty. The job's name
/// (PRINTER-NUMBER) goes to `job`, warnings (a stopped printer) to `notes`.
QString printAlignmentPage(
    const QString &printerName, const std::optional<QPageSize> &paperWish, QStringList &notes, QString &job);

} // namespace OrdwenHost
