// The layout from a scan: accuracy over the full corpus of blank forms (tests/scan/formcorpus.h) at 150,
// 300 and 600 dpi, and the time and peak memory of one 300-dpi A4 scan, measured in a process of its
// own so that the corpus does not count.
//
//   bench_scan [--forms N] [--json FILE]    the corpus and the A4 figures
//   bench_scan analyse FILE RUNS            (internal) analyses FILE RUNS times, prints JSON
//   bench_scan example FILE.jpg [DATA.jpg]  writes the README's example scan, and the sample voucher's
//                                           data printed onto it with the layout found (ORDWEN_BENCH_SCAN_PHOTO:
//                                           as a photograph, tilted and unevenly lit)
//
// ORDWEN_BENCH_SCAN_VERBOSE lists every value more than 0.2 mm off with its form.

#include "formcorpus.h"

#include "platform/widgets/application.h"
#include "render/sample.h"
#include "render/voucher.h"
#include "render/voucherrenderer.h"
#include "scan/layoutscan.h"
#include "settings/voucherpage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

using namespace Ordwen;
using namespace Ordwen::Scan;
using ScanCorpus::FormCase;

// Returns one figure from Linux's process status table, or -1 where the table cannot be opened or
// has no such line. The field is matched as a prefix and must include its colon; what follows is
// trimmed and cut at the first space, so "VmHWM:  51234 kB" gives 51234.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Runs in the child process that main starts for the A4 figures. The exit status and the "ok"
// entry come from the last run's result.
int analyse(const QString &path, int runs)
{
    // Taken before the first scan, so that the report can tell the program's own base memory from
    // what the analysis adds.
    const long before = statusKb("VmRSS:");
    std::vector<double> ms;
    ScanResult r;
    for (int k = 0; k < runs; ++k) {
        // Each run gets a fresh page with the sample layout, made before the timer starts, so only
        // the analysis and the transfer of its result to the page are timed.
        ComPtr<VoucherPage> page = VoucherPage::create();
        Render::applySampleLayout(*page);
        QElapsedTimer timer;
        timer.start();
        r = analyseScan(ScanRequest {path, 0});
        if (r.ok())
            applyToPage(r, *page);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With the 7 runs main asks for, the median is the fourth of the sorted times. VmHWM is the
    // highest resident size the process has reached, so one reading after the loop covers all the
    // runs.
    QJsonObject o {{QStringLiteral("ok"), r.ok()}, {QStringLiteral("median_ms"), ms[ms.size() / 2]},
        {QStringLiteral("rss_before_kb"), double(before)}, {QStringLiteral("peak_kb"), double(statusKb("VmHWM:"))}};
    // The parent parses the whole standard output as one JSON document, so nothing else may be
    // printed there in this mode.
    std::puts(QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    return r.ok() ? 0 : 1;
}

// One tally is kept for each resolution. A refused form adds to the counts but not to the errors,
// so the percentile speaks only for forms that were accepted.
struct Tally
{
    int forms = 0;
    int refused = 0;
    // Counts forms, not faults: a form with both its columns and its rows wrong adds one.
    int missedColumnsOrRows = 0;
    int silentlyWrong = 0; // off by more than 1 mm with a confidence of 0.5 or more
    int flagged = 0; // off by more than 1 mm and reported with low confidence
    std::vector<double> errors;
    std::map<QString, std::pair<double, int>> bias; // member kind: sum of signed errors, count
};

// Nearest-rank percentile, without interpolation: for 30 values and p = 0.95, 28.5 rounds up to
// rank 29, which is index 28. The list is taken by value because it is sorted here; an empty one
// gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::ceil(p * double(v.size()))) - 1)];
}

void scanOne(const FormCase &c, const QString &path, Tally &t)
{
    ++t.forms;
    ScanCorpus::writeScan(c, path);
    ScanResult r = analyseScan(ScanRequest {path, 0});
    if (!r.ok()) {
        ++t.refused;
        std::printf("  refused: %s\n    %s\n", qPrintable(r.error), qPrintable(c.describe()));
        return;
    }
    ComPtr<VoucherPage> page = VoucherPage::create();
    Render::applySampleLayout(*page);
    applyToPage(r, *page);
    // A form without detail columns has four columns, one with them has seven.
    const int columns = c.detailMode > 0 ? 7 : 4;
    if (r.columns != columns || int(r.value(QStringLiteral("LinesPerNote"))->value) != c.lines)
        ++t.missedColumnsOrRows;
    // Values the scan did not find or marked as undetermined are left out, so they count neither
    // as errors nor as hits.
    auto compare = [&](const QString &member, const QString &kind, double truth) {
        const FoundValue *v = r.value(member);
        if (!v || !v->determined)
            return;
        const double e = v->value - truth;
        t.errors.push_back(std::abs(e));
        if (qEnvironmentVariableIsSet("ORDWEN_BENCH_SCAN_VERBOSE") && std::abs(e) > 0.2) // which forms are hard
            std::printf("    %s %+.3f mm: %s\n", qPrintable(member), e, qPrintable(c.describe()));
        // The sign is kept here, unlike in the error list: scattered errors cancel out in the
        // mean, while a constant shift stays visible. A positive mean says the scan finds the
        // measure too large.
        t.bias[kind].first += e;
        ++t.bias[kind].second;
        if (std::abs(e) > 1) {
            if (v->confidence >= LowConfidence) {
                ++t.silentlyWrong;
                std::printf("  %s off by %.2f mm (confidence %.2f): %s\n", qPrintable(member), e, v->confidence,
                    qPrintable(c.describe()));
            } else {
                ++t.flagged;
            }
        }
    };
    // Takes the true measure through a single-precision count of hundredths of a millimetre, so
    // that rounding to that form is not charged to the scan; 12 mm passes as 1200 and comes back
    // as 12.
    auto stored = [](double mm) { return double(float(mm * 100)) / 100; };
    // The numbering stays that of the seven-column form: a four-column form compares columns 1, 2,
    // 6 and 7 and skips 3 to 5.
    for (int i = 1; i <= 7; ++i)
        if (columns == 7 || i < 3 || i > 5)
            compare(QStringLiteral("ColWidth(%1)").arg(i), QStringLiteral("column width"),
                stored(c.widthsMm[size_t(i - 1)]));
    compare(QStringLiteral("SizeHeaderHeight"), QStringLiteral("header height"), stored(c.headerMm));
    compare(QStringLiteral("SizeEntryHeight"), QStringLiteral("entry height"), stored(c.entryMm));
    compare(QStringLiteral("SizeTotalHeight"), QStringLiteral("total height"), stored(c.totalMm));
    // The order must match marginsMm: top, bottom, left, right.
    const char *margins[] = {"TopMargin", "BottomMargin", "LeftMargin", "RightMargin"};
    for (int k = 0; k < 4; ++k)
        compare(QString::fromLatin1(margins[k]), QStringLiteral("margin"), stored(c.marginsMm[size_t(k)]));
}

// A form on A4 portrait paper with the currency columns and twelve entry rows, turned and compressed as
// a scanner gives it.
FormCase a4Case()
{
    FormCase c;
    c.seed = 4;
    c.detailMode = 3;
    c.lines = 12;
    // The widths add up to 190 mm, which with the two side margins of 10 mm fills the 210 mm of
    // A4.
    c.widthsMm = {40, 35, 15, 20, 25, 30, 25};
    c.headerMm = 12;
    c.entryMm = 9;
    c.totalMm = 9;
    // The bottom margin is filled in below, once the height of the note is known.
    c.marginsMm = {15, 0, 10, 10};
    c.dpi = 300;
    c.rotationDegrees = 1.5;
    c.blurSigma = 0.6;
    c.noiseSigma = 4;
    c.jpegQuality = 85;
    c.paperEdge = true;
    ComPtr<VoucherPage> page = VoucherPage::create();
    // The case has to be on the page before the height is read, since its row heights and line
    // count determine it.
    ScanCorpus::applyCase(c, *page);
    page->setPrintSetting();
    page->setScaleMode(6);
    // The bottom margin takes what is left of the 297 mm sheet, so the height must be in
    // millimetres here. The 15 is the top margin set above and has to change with it.
    c.marginsMm[1] = 297 - 15 - page->noteHeight();
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    ensureGuiApplication();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.value(1) == QLatin1String("analyse"))
        return analyse(args.value(2), args.value(3).toInt());
    if (args.value(1) == QLatin1String("example")) {
        // The README's example: a form with the currency columns on a scanner's lid, turned and noised.
        std::mt19937 random(2026);
        // The fixed seed repeats the same random sequence on each run; the assignments below then
        // pin the features the example is meant to show.
        FormCase c = ScanCorpus::randomCase(random, 150);
        c.detailMode = 1;
        c.lines = 5;
        c.widthsMm = {45, 40, 14, 16, 24, 34, 34};
        c.rotationDegrees = -1.8;
        c.blurSigma = 0.5;
        c.noiseSigma = 5;
        c.jpegQuality = 80;
        c.paperEdge = true;
        c.perspective = qEnvironmentVariableIsSet("ORDWEN_BENCH_SCAN_PHOTO");
        std::printf("%s\n", qPrintable(c.describe()));
        if (!ScanCorpus::writeScan(c, args.value(2)))
            return 1;
        // Without a second file name only the blank scan is written.
        if (args.size() < 4)
            return 0;
        // The sample voucher's data alone, printed with the found layout onto the scanned form: the
        // data-only page multiplied onto the paper of the straightened scan.
        ScanResult r = analyseScan(ScanRequest {args.value(2), 0});
        if (!r.ok())
            return 1;
        ComPtr<VoucherPage> page = VoucherPage::create();
        Render::applySampleLayout(*page);
        applyToPage(r, *page);
        Render::VoucherRenderer renderer(*page);
        renderer.setParts(Render::Parts::DataOnly);
        // Rendered at the scan's own resolution, so the data can be drawn onto the form without
        // scaling.
        const QImage data = renderer.renderImage(Render::sampleVoucher(), 0, c.dpi);
        QImage printed = r.straightened.convertToFormat(QImage::Format_RGB32);
        QPainter painter(&printed);
        // Multiplying leaves the paper unchanged under white pixels and darkens it under printed
        // ones, so the page's white background does not cover the form.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        const double perMm = c.dpi / 25.4;
        // The paper's corner within the straightened scan is in millimetres; at 150 dpi an offset
        // of 10 mm becomes about 59 pixels.
        painter.drawImage(QPointF(r.paper.left() * perMm, r.paper.top() * perMm), data);
        // Painting has to be finished before the image is saved.
        painter.end();
        return printed.save(args.value(3), nullptr, 85) ? 0 : 1;
    }
    int forms = 60;
    QString json;
    // Options are read as name and value pairs; an unknown name is skipped together with its
    // value, and a last name without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--forms"))
            forms = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--json"))
            json = args[i + 1];
    }
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    QJsonObject out;
    std::printf("== layout from a scan: %d blank forms (half at 300 dpi, a third at 150, the rest at 600)\n", forms);
    const struct
    {
        double dpi;
        int share;
        // The last class takes the remainder, so integer division loses no form: 50 forms split
        // into 25, 16 and 9.
        double target;
    } classes[] = {{300, forms / 2, 0.3}, {150, forms / 3, 0.5}, {600, forms - forms / 2 - forms / 3, 0.3}};
    bool met = true;
    for (const auto &k : classes) {
        // Each class seeds its own generator from its resolution, so its forms do not depend on
        // how many the classes before it drew.
        std::mt19937 random(unsigned(k.dpi) * 104729u);
        Tally t;
        for (int n = 0; n < k.share; ++n) {
            const FormCase c = ScanCorpus::randomCase(random, k.dpi);
            // A JPEG quality of 0 selects PNG. The file names are reused, so each form overwrites
            // an earlier one of the same type.
            scanOne(c, folder.filePath(QStringLiteral("form.%1").arg(c.jpegQuality ? "jpg" : "png")), t);
        }
        const double p95 = percentile(t.errors, 0.95);
        const double largest = t.errors.empty() ? 0 : *std::max_element(t.errors.begin(), t.errors.end());
        std::printf("%4.0f dpi: %d forms, %d refused, %d with a column or row missed; %zu values: 95th percentile "
                    "%.3f mm (target %.1f), largest %.3f mm, %d off by more than 1 mm with low confidence, %d "
                    "silently\n",
            k.dpi, t.forms, t.refused, t.missedColumnsOrRows, t.errors.size(), p95, k.target, largest, t.flagged,
            t.silentlyWrong);
        // A kind enters the map only when a value is counted, so the divisor is at least 1.
        for (const auto &[kind, b] : t.bias)
            std::printf("          mean signed error of the %s: %+.3f mm\n", qPrintable(kind), b.first / b.second);
        // Refused forms and missed columns or rows fail the target only at 300 dpi; at the other
        // resolutions they are just reported. Large errors reported with low confidence do not
        // fail it by themselves, though they count towards the percentile.
        met = met && p95 <= k.target && t.silentlyWrong == 0
            && (k.dpi != 300 || t.missedColumnsOrRows + t.refused == 0);
        out.insert(QStringLiteral("dpi%1").arg(k.dpi),
            QJsonObject {{QStringLiteral("forms"), t.forms}, {QStringLiteral("refused"), t.refused},
                {QStringLiteral("missed"), t.missedColumnsOrRows}, {QStringLiteral("p95_mm"), p95},
                {QStringLiteral("max_mm"), largest}, {QStringLiteral("silently_wrong"), t.silentlyWrong}});
    }

    const FormCase a4 = a4Case();
    const QString a4Path = folder.filePath(QStringLiteral("a4.jpg"));
    ScanCorpus::writeScan(a4, a4Path);
    QProcess child;
    // The 7 runs are also named in the text printed below, so the two must change together.
    child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("analyse"), a4Path, QStringLiteral("7")});
    child.waitForFinished(120000);
    const QJsonObject figures = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    const double ms = figures.value(QStringLiteral("median_ms")).toDouble();
    const double peakMb = figures.value(QStringLiteral("peak_kb")).toDouble() / 1024;
    const double baseMb = figures.value(QStringLiteral("rss_before_kb")).toDouble() / 1024;
    std::printf("A4 at 300 dpi (%s): %.0f ms a scan (median of 7; target 1000 ms), peak memory %.0f MB of which %.0f "
                "MB before the first scan (target 300 MB)\n",
        figures.value(QStringLiteral("ok")).toBool() ? "found" : "REFUSED", ms, peakMb, baseMb);
    out.insert(QStringLiteral("a4"), figures);
    // These limits are repeated as text in the line printed above.
    met = met && ms <= 1000 && peakMb <= 300;
    if (!json.isEmpty()) {
        QFile f(json);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(out).toJson());
    }
    std::printf("targets %s\n", met ? "met" : "MISSED");
    // The status does not carry the verdict: missed targets also end with 0, and a caller has to
    // read the last line printed.
    return 0;
}
