/*
 * Describes the command line once, parses it and turns it into an Options value, or into one line
 * saying why the arguments cannot be used. The same description feeds the help text and the
 * parser. parseArguments first rewrites a bare --print, then reads the values, settles the scan
 * mode early with its own return, checks ranges, and ends with the combinations that exclude each
 * other. Those last checks work on the fields filled before them, so the order of the steps
 * matters. After an error the Options value is only partly filled.
 */
#include "hostoptions.h"

#include "calibration.h"
#include "commandline.h"
#include "paper.h"

#include <cmath>
#include <memory>

namespace OrdwenHost {

namespace {

// Built anew for each call, so parsing leaves nothing behind for the next one. An option added
// here also needs a line in usageLine, and a read and its combination checks in parseArguments.
std::unique_ptr<Ordwen::Tools::CommandLine> commandLine()
{
    auto line = std::make_unique<Ordwen::Tools::CommandLine>(QStringLiteral("ordwen-host"), usageLine(),
        QStringLiteral("Shows, renders or prints a voucher with a layout scheme of the profile store."));
    line->addStore();
    line->addLanguage();
    line->addUser();
    line->addOption(QCommandLineOption(QStringLiteral("scheme"),
        QStringLiteral("the scheme to load instead of the default one (at most 30 characters)"),
        QStringLiteral("NAME")));
    line->addOption(QCommandLineOption(QStringLiteral("voucher"),
        QStringLiteral("the voucher to show instead of the sample (docs/voucher-format.md); with --render or "
                       "--print also a batch: a list of vouchers, a JSON Lines file or a folder of voucher files"),
        QStringLiteral("FILE.json")));
    line->addOption(QCommandLineOption(QStringLiteral("render"),
        QStringLiteral("no window: writes the voucher to OUT.png or OUT.pdf and prints the path"),
        QStringLiteral("OUT")));
    line->addOption(QCommandLineOption(QStringLiteral("dpi"),
        QStringLiteral("resolution of PNG output, 24 to 2400 (default 150)"), QStringLiteral("N")));
    // Declared with a value, so the parser would demand one; withPrinterNamed supplies an empty
    // value when the user gives none.
    line->addOption(QCommandLineOption(QStringLiteral("print"),
        QStringLiteral("no window: prints on PRINTER, or on the default printer when no name follows"),
        QStringLiteral("PRINTER")));
    line->addOption(QCommandLineOption(QStringLiteral("paper"),
        QStringLiteral("the paper to print on: A4, A5, Letter or WIDTHxHEIGHTmm (default: the printer's own "
                       "default paper)"),
        QStringLiteral("SIZE")));
    line->addOption(QCommandLineOption(QStringLiteral("out"),
        QStringLiteral("without a display and without --render: the folder for the pictures"), QStringLiteral("DIR")));
    line->addOption(QCommandLineOption(QStringLiteral("per-sheet"),
        QStringLiteral("voucher pages on one sheet, one above the other: 1 to 3, or auto for as many as fit the "
                       "paper's height (--render: the --paper given, else A4)"),
        QStringLiteral("N")));
    line->addOption(QCommandLineOption(
        QStringLiteral("cut-marks"), QStringLiteral("with --per-sheet: marks at both edges where the sheet is cut")));
    line->addOption(QCommandLineOption(QStringLiteral("skip-bad"),
        QStringLiteral("a batch prints the vouchers it can and lists those it left out, instead of printing none")));
    line->addOption(QCommandLineOption(QStringLiteral("pdfa"),
        QStringLiteral("with --render OUT.pdf: PDF/A-1b for the archive (fonts embedded, title and author in "
                       "the metadata)")));
    line->addOption(QCommandLineOption(QStringLiteral("data-only"),
        QStringLiteral("prints or renders the voucher's data alone (no grid, captions, titles or backgrounds), "
                       "for forms printed from the same layout")));
    line->addOption(QCommandLineOption(QStringLiteral("calibrate"),
        QStringLiteral("shows the calibration of PRINTER, or sets it with --dx, --dy and --scale-y"),
        QStringLiteral("PRINTER")));
    line->addOption(QCommandLineOption(QStringLiteral("dx"),
        QStringLiteral("with --calibrate: moves what the printer prints right by MM millimetres (-20 to 20)"),
        QStringLiteral("MM")));
    line->addOption(QCommandLineOption(QStringLiteral("dy"),
        QStringLiteral("with --calibrate: moves what the printer prints down by MM millimetres (-20 to 20)"),
        QStringLiteral("MM")));
    line->addOption(QCommandLineOption(QStringLiteral("scale-y"),
        QStringLiteral("with --calibrate: stretches what the printer prints down the page by F (0.9 to 1.1)"),
        QStringLiteral("F")));
    line->addOption(QCommandLineOption(QStringLiteral("print-calibration"),
        QStringLiteral("prints the alignment page (rulers, cross marks, the current calibration) on PRINTER"),
        QStringLiteral("PRINTER")));
    line->addOption(QCommandLineOption(QStringLiteral("form-only"),
        QStringLiteral(
            "with --render or --print: the blank form (grid, captions, titles) without the voucher's data")));
    line->addOption(QCommandLineOption(QStringLiteral("layout-from-scan"),
        QStringLiteral("no window: finds the layout in a scan of the blank form (PNG, JPEG, TIFF or PDF) and "
                       "saves it as --scheme NEW; --dpi gives the scan's resolution, --out the overlay picture"),
        QStringLiteral("FILE")));
    line->addOption(QCommandLineOption(QStringLiteral("from-scheme"),
        QStringLiteral("with --layout-from-scan: the scheme the captions, fonts and colours come from (default: "
                       "the default scheme)"),
        QStringLiteral("NAME")));
    return line;
}

// The printer's name after --print is optional: "--print" followed by an option or by nothing becomes
// "--print=", the default printer.
QStringList withPrinterNamed(const QStringList &args)
{
    // Works on the raw arguments before parsing. "--print --paper A5" becomes "--print= --paper
    // A5", while "--print Laser" passes through as it is.
    QStringList out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // Everything from "--" on is no longer an option by convention, so it is copied untouched,
        // even a later "--print".
        if (args[i] == QLatin1String("--"))
            return out + args.mid(i);
        // Only a following argument that starts with two dashes counts as an option. One with a
        // single dash is taken as the printer's name.
        if (args[i] == QLatin1String("--print")
            && (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))) {
            out << QStringLiteral("--print=");
            continue;
        }
        out << args[i];
    }
    return out;
}

} // namespace

// Also handed to the CommandLine built above, so the help and a direct call show the same text.
QString usageLine()
{
    return QStringLiteral(
        "usage: ordwen-host [--store FILE] [--lang CODE] [--user ID] [--scheme NAME] "
        "[--voucher FILE.json] [--render OUT.png|OUT.pdf [--dpi N]] [--print [PRINTER]] "
        "[--paper SIZE] [--out DIR] [--per-sheet N|auto [--cut-marks]] [--skip-bad] [--pdfa] "
        "[--data-only | --form-only] | --calibrate PRINTER [--dx MM] [--dy MM] [--scale-y F] | "
        "--print-calibration PRINTER [--paper SIZE] | --layout-from-scan FILE [--dpi N] [--from-scheme NAME] "
        "--scheme NEW [--out OVERLAY.png|DIR]");
}

QString helpText()
{
    return commandLine()->helpText();
}

std::optional<QString> parseArguments(const QStringList &args, Options &out)
{
    const std::unique_ptr<Ordwen::Tools::CommandLine> line = commandLine();
    if (std::optional<QString> error = line->parse(withPrinterNamed(args)))
        return error;
    // Help wins before any value is checked, so it is given even beside an option with a bad
    // value. The other fields keep their defaults.
    if (line->helpWanted()) {
        out.help = true;
        return std::nullopt;
    }
    out.store = line->common().store;
    out.language = line->common().language;
    out.user = line->common().user;
    // Keeps "not given" apart from "given but empty": the rewritten "--print=" comes back as an
    // empty string, not as nullopt, and so still asks for printing.
    const auto given = [&line](const char *name) -> std::optional<QString> {
        const QString option = QLatin1String(name);
        if (!line->isSet(option))
            return std::nullopt;
        return line->value(option);
    };
    // The assignment inside the condition stores the value in any case; the length is looked at
    // only when the option was given. The same pattern returns for the other options below.
    if ((out.scheme = given("scheme")) && out.scheme->size() > 30)
        return QStringLiteral("--scheme: a scheme name has at most 30 characters");
    out.voucherFile = given("voucher");
    if ((out.renderTo = given("render"))) {
        // Compared in lower case, so "OUT.PDF" is accepted too; the name itself is stored as
        // typed.
        const QString lower = out.renderTo->toLower();
        if (!lower.endsWith(QLatin1String(".png")) && !lower.endsWith(QLatin1String(".pdf")))
            return QStringLiteral("--render writes PNG or PDF: give a file name ending in .png or .pdf");
    }
    // Kept as text for now, because its range and its field depend on the mode: 100 to 1200 into
    // scanDpi for a scan, 24 to 2400 into dpi otherwise.
    const std::optional<QString> dpi = given("dpi");
    out.formOnly = line->isSet(QStringLiteral("form-only"));
    out.layoutFromScan = given("layout-from-scan");
    if ((out.fromScheme = given("from-scheme")) && out.fromScheme->size() > 30)
        return QStringLiteral("--from-scheme: a scheme name has at most 30 characters");
    // This mode is settled completely here and returns before the checks below, so what it does
    // not go with has to be refused inside this block.
    if (out.layoutFromScan) {
        if (!out.scheme)
            return QStringLiteral("--layout-from-scan needs --scheme NEW: the name to save the found layout as");
        // Options whose fields are filled only further down are asked for through given or isSet,
        // as out does not hold them yet.
        if (out.renderTo || given("print") || out.voucherFile || out.formOnly || given("paper") || given("per-sheet")
            || line->isSet(QStringLiteral("cut-marks")) || line->isSet(QStringLiteral("skip-bad"))
            || line->isSet(QStringLiteral("pdfa")) || line->isSet(QStringLiteral("data-only")) || given("calibrate")
            || given("print-calibration"))
            return QStringLiteral("--layout-from-scan goes with --dpi, --from-scheme, --scheme and --out only");
        if (dpi) {
            // toInt gives 0 for text that is not a number, so ok must be tested along with the
            // range. Without --dpi, scanDpi keeps its 0.
            bool ok = false;
            out.scanDpi = dpi->toInt(&ok);
            if (!ok || out.scanDpi < 100 || out.scanDpi > 1200)
                return QStringLiteral("--dpi with --layout-from-scan needs the scan's resolution, 100 to 1200");
        }
        out.outDir = given("out");
        return std::nullopt;
    }
    if (out.fromScheme)
        return QStringLiteral("--from-scheme applies to --layout-from-scan only");
    // out.print is not set yet at this point, so the option itself is asked for.
    if (out.formOnly && !out.renderTo && !given("print"))
        return QStringLiteral("--form-only applies to --render and --print");
    if (dpi) {
        bool ok = false;
        out.dpi = dpi->toInt(&ok);
        if (!ok || out.dpi < 24 || out.dpi > 2400)
            return QStringLiteral("--dpi needs a whole number from 24 to 2400");
    }
    // An empty value is kept as it is and means the default printer.
    if (const std::optional<QString> printer = given("print")) {
        out.print = true;
        out.printer = *printer;
    }
    // The text is only checked here and stored as typed; the size found by paperFromText is
    // dropped.
    if ((out.paper = given("paper")) && !paperFromText(*out.paper))
        return QStringLiteral("--paper needs A4, A5, Letter or WIDTHxHEIGHTmm (such as 241x140mm), not \"%1\"")
            .arg(*out.paper);
    out.outDir = given("out");
    if (const std::optional<QString> perSheet = given("per-sheet")) {
        bool ok = false;
        const int n = perSheet->toInt(&ok);
        // "auto" is tested before the number, in any case of letters. "AUTO" stores 0 and "2"
        // stores 2, while a typed "0" or "4" is refused, so a stored 0 can only mean auto.
        if (perSheet->compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
            out.perSheet = 0;
        else if (ok && n >= 1 && n <= 3)
            out.perSheet = n;
        else
            return QStringLiteral("--per-sheet needs 1, 2, 3 or auto, not \"%1\"").arg(*perSheet);
    }
    out.cutMarks = line->isSet(QStringLiteral("cut-marks"));
    out.skipBad = line->isSet(QStringLiteral("skip-bad"));
    out.pdfa = line->isSet(QStringLiteral("pdfa"));

    out.dataOnly = line->isSet(QStringLiteral("data-only"));
    // Each of the two leaves out what the other prints, so together nothing would remain.
    if (out.dataOnly && out.formOnly)
        return QStringLiteral("--form-only and --data-only do not go together");
    out.calibrate = given("calibrate");
    out.printCalibration = given("print-calibration");
    // Each row refers to its field in out, so the loop below writes straight into Options. The
    // range column repeats the limits in words for the error text and must change together with
    // them.
    const struct
    {
        const char *name;
        std::optional<double> &value;
        double least, most;
        const char *range;
    } numbers[] = {{"dx", out.dx, -Calibration::MaxOffset, Calibration::MaxOffset, "from -20 to 20 (millimetres)"},
        {"dy", out.dy, -Calibration::MaxOffset, Calibration::MaxOffset, "from -20 to 20 (millimetres)"},
        {"scale-y", out.scaleY, Calibration::MinScale, Calibration::MaxScale, "from 0.9 to 1.1"}};
    for (const auto &n : numbers) {
        const std::optional<QString> text = given(n.name);
        if (!text)
            continue;
        // Needs out.calibrate, which is why the calibration option is read before this loop.
        if (!out.calibrate)
            return QStringLiteral("--%1 goes with --calibrate PRINTER").arg(QLatin1String(n.name));
        bool ok = false;
        const double value = text->toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < n.least || value > n.most)
            return QStringLiteral("--%1 needs a number %2, not \"%3\"")
                .arg(QLatin1String(n.name), QLatin1String(n.range), *text);
        n.value = value;
    }
    // Unlike --print, an empty name does not stand for the default printer here; a name of blanks
    // alone is refused as well.
    if (out.calibrate && out.calibrate->trimmed().isEmpty())
        return QStringLiteral("--calibrate needs the name of a printer");
    if (out.printCalibration && out.printCalibration->trimmed().isEmpty())
        return QStringLiteral("--print-calibration needs the name of a printer");
    // perSheet is tested for being present, not for its number, so auto, stored as 0, counts as
    // given.
    const bool batchOptions = out.perSheet || out.cutMarks || out.skipBad || out.pdfa;
    // Calibration neither draws nor prints a voucher, so options for those are refused rather than
    // silently ignored.
    if (out.calibrate
        && (out.renderTo || out.print || out.printCalibration || out.voucherFile || out.dataOnly || out.paper
            || batchOptions))
        return QStringLiteral("--calibrate goes alone (with --dx, --dy and --scale-y)");
    // The paper is left out of this test on purpose: the alignment page is printed, so --paper
    // applies to it.
    if (out.printCalibration && (out.renderTo || out.print || out.voucherFile || out.dataOnly || batchOptions))
        return QStringLiteral("--print-calibration goes alone (with --paper)");

    // Comes before the checks below, which can then take it that at most one of the two outputs is
    // set.
    if (out.renderTo && out.print)
        return QStringLiteral("--render and --print do not go together");
    // With --per-sheet the pages are placed on a sheet, which needs a paper size even when
    // rendering, so the paper is allowed in that case.
    if (out.paper && out.renderTo && !out.perSheet)
        return QStringLiteral("--paper applies to printing and to --per-sheet; --render alone writes the voucher's "
                              "own page");
    if (out.cutMarks && !out.perSheet)
        return QStringLiteral("--cut-marks applies to --per-sheet");
    if (out.pdfa && !(out.renderTo && out.renderTo->toLower().endsWith(QLatin1String(".pdf"))))
        return QStringLiteral("--pdfa applies to PDF output (--render OUT.pdf) only");
    // Tests the option's text and not out.dpi, whose default of 150 would look the same as a value
    // the user gave.
    if (dpi && !(out.renderTo && out.renderTo->toLower().endsWith(QLatin1String(".png"))))
        return QStringLiteral("--dpi applies to PNG output (--render OUT.png) only");
    return std::nullopt;
}

} // namespace OrdwenHost
