#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace OrdwenHost {

struct Options
{
    std::optional<QString> store;
    std::optional<QString> language;
    qint32 user = 0;
    std::optional<QString> scheme;
    std::optional<QString> voucherFile;
    std::optional<QString> renderTo;
    int dpi = 150;
    bool print = false;
    QString printer; ///< empty: the default printer
    std::optional<QString> paper; ///< --paper as given: A4, A5, Letter or WxHmm
    std::optional<QString> outDir;
    /// --per-sheet: voucher pages a sheet, 1 to 3; 0 for "auto" (as many as fit the paper's height)
    std::optional<int> perSheet;
    bool cutMarks = false; ///< --cut-marks between the vouchers of a sheet
    bool skipBad = false; ///< --skip-bad: a batch prints what it can and lists what it left out
    bool pdfa = false; ///< --pdfa: PDF/A-1b for the archive
    bool dataOnly = false; ///< --data-only: the voucher's data alone, for pre-printed stationery
    std::optional<QString> calibrate; ///< --calibrate PRINTER: shows or sets its calibration
    std::optional<double> dx, dy, scaleY; ///< --dx, --dy, --scale-y as given
    std::optional<QString> printCalibration; ///< --print-calibration PRINTER
    bool help = false;
    bool formOnly = false; ///< --form-only: blank stationery with --render or --print
    std::optional<QString> layoutFromScan; ///< --layout-from-scan FILE
    std::optional<QString> fromScheme; ///< --from-scheme NAME: captions, fonts and colours of the found layout
    int scanDpi = 0; ///< --dpi with --layout-from-scan; 0 takes the file's
};

QString usageLine();
/// The usage line and every option with a line of explanation.
QString helpText();
/// Parses the command line; an error text when it is not usable.
std::optional<QString> parseArguments(const QStringList &args, Options &out);

} // namespace OrdwenHost
