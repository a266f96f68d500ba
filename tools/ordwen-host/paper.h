#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <optional>

class QPrinter;
class QPrinterInfo;

namespace OrdwenHost {

/// The paper named by --paper: A4, A5, Letter (any letter case) or WIDTHxHEIGHTmm ("241x140mm",
/// decimals allowed, 10 to 2000 mm). Nothing when the text names no paper.
std::optional<QPageSize> paperFromText(const QString &text);

/// The paper a printer prints on: the one asked for, as the printer lists it (either way round), or a
/// custom size when the printer takes those; without a wish the printer's own default paper (its PPD
/// default, or the PageSize or media it was set up with). An error text when the printer offers no
/// such paper.
struct PrinterPaper
{
    QPageSize size;
    /// The keyword that names the paper to the print service ("A4", "V241x140", "Custom.241x140mm");
    /// empty for the printer's default, which needs no naming.
    QString media;
    QString error;
};
PrinterPaper printerPaper(const QPrinterInfo &printer, const std::optional<QPageSize> &asked);

/// How a voucher of `need` millimetres (its margins included) lies on the paper.
struct Fit
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    /// How much wider and taller than the turned paper the voucher is, in millimetres (0 when it fits).
    double tooWide = 0;
    double tooTall = 0;
    bool fits() const { return tooWide <= 0 && tooTall <= 0; }
};
/// Upright when the voucher fits that way, else turned when it fits across the paper, else the way that
/// cuts off the least.
Fit fitOnPaper(const QSizeF &need, const QPageSize &paper);

/// The warning for a voucher that does not fit: by how many millimetres, on which paper. Empty when it
/// fits.
QString fitWarning(const QSizeF &need, const QPageSize &paper, const Fit &fit);

/// Puts the printer on `paper`, turned as fitOnPaper() says, in full-page mode.
void setUpPrinter(QPrinter &printer, const QPageSize &paper, const QSizeF &need);

/// The size of the paper in millimetres, turned as `orientation` says.
QSizeF paperMm(const QPageSize &paper, QPageLayout::Orientation orientation);

} // namespace OrdwenHost
