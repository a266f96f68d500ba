// Prints every speed figure with its floor and its target as one Markdown table, from the output of
// the benchmark programs: the JSON of bench_schemes, bench_floor and bench_latebound, and the JSON lines
// of bench_process (whole processes: cold starts, peak memory, console start-up, file sizes).
//
// Usage: bench_report <bench_schemes.json> <bench_floor.json> <bench_latebound.json> <processes.jsonl>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace {

// One measured value, or the reason there is none. A non-empty `error` means `micros` was never
// filled in, so test it with `usable` before doing arithmetic.
struct Figure
{
    double micros = 0;
    QString error;
};

// Brings the benchmark JSON's own time unit to microseconds, the unit the formatters and ratios
// here work in: 2500 ns gives 2.5, 3 ms gives 3000. A unit that is none of the three tested, or is
// absent, leaves the value as it is and so counts as microseconds.
double toMicros(double value, const QString &unit)
{
    if (unit == QLatin1String("ns"))
        return value / 1000.0;
    if (unit == QLatin1String("ms"))
        return value * 1000.0;
    if (unit == QLatin1String("s"))
        return value * 1e6;
    return value;
}

// Figures by run name ("GetSetting/1000"): the median of repetitions when the run has them, else the
// single run.
std::optional<QHash<QString, Figure>> readFigures(const QString &path, QTextStream &err)
{
    // A file that cannot be opened or parsed gives nullopt after a message on `err`. Valid JSON
    // without a "benchmarks" array gives an empty hash instead, and its rows then read "not run".
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err << "cannot read " << path << ": " << f.errorString() << '\n';
        return std::nullopt;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (doc.isNull()) {
        err << path << ": " << pe.errorString() << '\n';
        return std::nullopt;
    }
    // Single runs and medians are gathered apart because the entries may come in any order; they
    // are merged only once the whole array has been read.
    QHash<QString, Figure> plain, medians;
    for (const QJsonValue &v : doc.object().value(QLatin1String("benchmarks")).toArray()) {
        const QJsonObject b = v.toObject();
        // Repetitions and their aggregates share "run_name", while "name" carries a suffix for an
        // aggregate. The name is the fallback for entries that have no run name.
        QString runName = b.value(QLatin1String("run_name")).toString(b.value(QLatin1String("name")).toString());
        // The suffix is ten characters long, slash included. Without cutting it,
        // "GetSetting/1000/real_time" would never match the key "GetSetting/1000" that the rows
        // look up.
        if (runName.endsWith(QLatin1String("/real_time")))
            runName.chop(10);
        Figure fig;
        if (b.value(QLatin1String("error_occurred")).toBool())
            fig.error = b.value(QLatin1String("error_message")).toString(QStringLiteral("failed"));
        else
            fig.micros = toMicros(
                b.value(QLatin1String("real_time")).toDouble(), b.value(QLatin1String("time_unit")).toString());
        // Of the aggregates only the median is kept; the mean, the deviation and others are
        // dropped here, so they cannot pass for a single run in the branch below.
        if (b.value(QLatin1String("run_type")).toString() == QLatin1String("aggregate")) {
            if (b.value(QLatin1String("aggregate_name")).toString() == QLatin1String("median"))
                medians.insert(runName, fig);
        } else if (!plain.contains(runName) || !fig.error.isEmpty()) {
            // The first good repetition stays, but one that failed replaces whatever is there, so
            // an error in any repetition is not hidden by the others.
            plain.insert(runName, fig);
        }
    }
    // A median takes the place of the single run unless a repetition failed, in which case the
    // error stays and the row shows it. A name that has only a median passes the test too, as a
    // missing key gives a Figure with an empty error.
    for (auto it = medians.cbegin(); it != medians.cend(); ++it)
        if (plain.value(it.key()).error.isEmpty())
            plain.insert(it.key(), it.value());
    return plain;
}

QString formatTime(double micros)
{
    if (micros >= 1e6)
        return QString::number(micros / 1e6, 'f', 2) + QStringLiteral(" s");
    if (micros >= 1000)
        return QString::number(micros / 1000, 'f', 2) + QStringLiteral(" ms");
    return QString::number(micros, 'f', micros >= 100 ? 0 : 1) + QStringLiteral(" µs");
}

// Keeps about three significant digits: 1.234 gives "1.23", 12.34 gives "12.3" and 123.4 gives
// "123".
QString formatRatio(double r)
{
    return QString::number(r, 'f', r >= 100 ? 0 : (r >= 10 ? 1 : 2));
}

// True only for a figure that was run, did not fail and is above zero. The last condition also
// keeps `ratioOf` from dividing by zero, and rejects process lines whose number was missing and so
// read as 0.
bool usable(const std::optional<Figure> &f)
{
    return f && f->error.isEmpty() && f->micros > 0;
}

// The text of a table cell, which keeps a benchmark that was not run apart from one that failed.
// `format` gets the raw number, so figures that hold KiB must be passed with `formatMemory`; the
// default would print them as a time.
QString cell(const std::optional<Figure> &f, QString (*format)(double) = formatTime)
{
    if (!f)
        return QStringLiteral("not run");
    if (!f->error.isEmpty())
        return QStringLiteral("error: ") + f->error;
    return format(f->micros);
}

QString formatNanos(double micros)
{
    return QString::number(micros * 1000, 'f', micros * 1000 >= 100 ? 0 : 1) + QStringLiteral(" ns");
}

// Takes KiB, the unit of the memory hash: 20480 gives "20.0 MiB".
QString formatMemory(double kib)
{
    return QString::number(kib / 1024, 'f', 1) + QStringLiteral(" MiB");
}

// Lines of bench_process: {"name": ..., "median_ms": ..., "peak_rss_kib": ...} or {"name": ..., "bytes": ...}.
struct ProcessFigures
{
    // Filled only by lines that carry a process's times; a file size has no entry here.
    QHash<QString, Figure> time; // micros
    // Holds both peak memory and file sizes in the one unit, so that the two can be added for the
    // memory target.
    QHash<QString, Figure> memory; // "micros" holds KiB
};

// Reads one JSON object per line. Blank lines, and lines that do not parse or have no name, are
// skipped without a message; a name that comes twice keeps its last line. Only a file that cannot
// be opened gives nullopt.
std::optional<ProcessFigures> readProcesses(const QString &path, QTextStream &err)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "cannot read " << path << ": " << f.errorString() << '\n';
        return std::nullopt;
    }
    ProcessFigures out;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QString name = o.value(QLatin1String("name")).toString();
        if (name.isEmpty())
            continue;
        // A line with "bytes" is a file size and goes into the memory hash alone, as KiB: 10485760
        // bytes becomes 10240. Going on to the inserts below would overwrite it with 0.
        if (o.contains(QLatin1String("bytes"))) {
            out.memory.insert(name, Figure {o.value(QLatin1String("bytes")).toDouble() / 1024, {}});
            continue;
        }
        // Milliseconds to microseconds: a median of 2.5 ms is stored as 2500.
        out.time.insert(name, Figure {o.value(QLatin1String("median_ms")).toDouble() * 1000, {}});
        out.memory.insert(name, Figure {o.value(QLatin1String("peak_rss_kib")).toDouble(), {}});
    }
    return out;
}

// A missing key gives nullopt, which `cell` shows as "not run". `QHash::value` would give a
// default Figure, which has no error and would print as a time of zero.
std::optional<Figure> lookup(const QHash<QString, Figure> &h, const QString &key)
{
    const auto it = h.constFind(key);
    return it == h.constEnd() ? std::nullopt : std::optional<Figure>(*it);
}

// The English locale is named so that 10000 reads "10,000" whatever the locale of the machine.
QString sizeText(int size)
{
    return QLocale(QLocale::English).toString(size);
}

/// The table: one row per figure, the target it belongs to, and whether it is met.
class Table
{
public:
    // The heading is written at once, so a Table is built only after the input files have been
    // read; a failed read then leaves no empty table on the output.
    explicit Table(QTextStream &out) : m_out(out)
    {
        m_out << "| Target | Figure | Ordwen | Floor | Ordwen ÷ floor | Limit | Verdict |\n"
              << "|---|---|---:|---:|---:|---:|---|\n";
    }

    /// A row whose ratio is measured against `limit`; the cells are already formatted. A growth row shows
    /// its ratio in the figure itself, not in the ratio column.
    void row(const QString &target, const QString &figure, const QString &value, const QString &floor,
        std::optional<double> ratio, double limit, bool growth = false)
    {
        // These two texts stand when there is no ratio, that is when either side was not run,
        // failed or is zero.
        QString verdict = QStringLiteral("not measured");
        QString ratioText = QStringLiteral("—");
        if (ratio) {
            ratioText = formatRatio(*ratio);
            // The limit itself still counts as met. Beyond it the verdict gives the distance from
            // the limit and not from the floor: a ratio of 4.5 against 3 is "missed by 1.50 ×".
            if (*ratio <= limit) {
                verdict = QStringLiteral("met");
            } else {
                verdict = QStringLiteral("missed by %1 ×").arg(formatRatio(*ratio / limit));
                m_missed.insert(target);
                ++m_missedCount;
            }
        } else {
            // A row that could not be measured counts as missed, so a benchmark left out cannot
            // make the report look better.
            m_missed.insert(target);
            ++m_missedCount;
        }
        // Done after the verdict, which still rests on the ratio; only the column is blanked.
        if (growth)
            ratioText = QStringLiteral("—");
        m_out << "| " << target << " | " << figure << " | " << value << " | " << floor << " | " << ratioText << " | ≤ "
              << QString::number(limit, 'g', 3) << " | " << verdict << " |\n";
    }

    bool missed(const QString &target) const { return m_missed.contains(target); }
    int missedCount() const { return m_missedCount; }

private:
    // A reference: the stream must outlive the table.
    QTextStream &m_out;
    // Holds each target once, however many of its rows miss, and decides which notes are printed.
    // The count below goes by rows, so two missed rows of target "2" add 2 there and one entry
    // here.
    QSet<QString> m_missed;
    int m_missedCount = 0;
};

// `a` over `b`, or nothing unless both are usable. It serves for component over floor and for
// growth alike, so for growth the larger size comes first.
std::optional<double> ratioOf(const std::optional<Figure> &a, const std::optional<Figure> &b)
{
    if (!usable(a) || !usable(b))
        return std::nullopt;
    return a->micros / b->micros;
}

// The store sizes in the names of the cold runs, such as "cold.get.1000"; each needs its "floor."
// counterpart.
const int Sizes[] = {10, 1000, 10000};

/// A growth target judged against the floor's own growth in the same run: what returns every name grows
/// as the floor does, so the limit is 1.5 times the floor's growth, and never below 2.
double growthLimit(std::optional<double> floorGrowth)
{
    // A floor that grows 7 times allows 10.5; one that grows 1.2 times would allow 1.8 and is
    // raised to 2. Without a measured floor growth the limit is 2.
    return floorGrowth ? std::max(2.0, 1.5 * *floorGrowth) : 2.0;
}

/// The scheme operations on a PostgreSQL server against the same work written directly on libpq.
int serverReport(const QString &componentFile, const QString &floorFile, QTextStream &out, QTextStream &err)
{
    // Both files are read before either is tested, so one run reports every file that cannot be
    // used.
    const auto component = readFigures(componentFile, err);
    const auto floor = readFigures(floorFile, err);
    if (!component || !floor)
        return 1;
    Table table(out);
    for (const char *op : {"SaveSetting", "GetSetting", "DeleteSetting", "LoadSettings"}) {
        const QString name = QString::fromLatin1(op) + QStringLiteral("/1000");
        const auto c = lookup(*component, name);
        const auto f = lookup(*floor, name);
        table.row(QStringLiteral("server"), QStringLiteral("server `%1`, 1,000 schemes").arg(QLatin1String(op)),
            cell(c), cell(f), ratioOf(c, f), 3);
    }
    out << "\nTargets missed: " << table.missedCount() << " of the rows above.\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // Four arguments, the program's own name included: the option and two files. The ordinary
    // report has five, so the two forms cannot be confused.
    if (args.size() == 4 && args.at(1) == QLatin1String("--server"))
        return serverReport(args.at(2), args.at(3), out, err);
    if (args.size() != 5) {
        err << "usage: bench_report <bench_schemes.json> <bench_floor.json> <bench_latebound.json> "
               "<processes.jsonl>\n"
               "       bench_report --server <bench_schemes on the server.json> <bench_floor_pg.json>\n";
        return 2;
    }
    const auto component = readFigures(args.at(1), err);
    const auto floor = readFigures(args.at(2), err);
    const auto late = readFigures(args.at(3), err);
    const auto processes = readProcesses(args.at(4), err);
    // Status 1 means that an input could not be read. Targets that are missed do not change the
    // status, which is then 0.
    if (!component || !floor || !late || !processes)
        return 1;

    Table table(out);
    // The label of rows for which the notes at the end have no entry; their misses are counted but
    // not explained.
    const QString earlier = QStringLiteral("store");
    auto key
        = [](const char *op, int size) { return QString::fromLatin1(op) + QLatin1Char('/') + QString::number(size); };

    // Warm scheme operations in a running host, against the same work on SQLite.
    for (const char *op : {"SaveSetting", "GetSetting", "DeleteSetting", "LoadSettings"}) {
        // `GetSetting` is the one operation also compared with the floor at 10,000 schemes, and
        // its size rows carry their own target, while its growth row goes with the other
        // operations.
        const bool isGet = qstrcmp(op, "GetSetting") == 0;
        static const std::vector<int> getSizes {1000, 10000};
        static const std::vector<int> otherSizes {1000};
        for (int size : isGet ? getSizes : otherSizes) {
            const auto c = lookup(*component, key(op, size));
            const auto f = lookup(*floor, key(op, size));
            table.row(isGet ? QStringLiteral("1") : earlier,
                QStringLiteral("warm `%1`, %2 schemes").arg(QLatin1String(op), sizeText(size)), cell(c), cell(f),
                ratioOf(c, f), 3);
        }
        if (qstrcmp(op, "LoadSettings") == 0)
            continue; // it returns every name: no growth target
        const auto c10 = lookup(*component, key(op, 10));
        const auto c10k = lookup(*component, key(op, 10000));
        const auto f10 = lookup(*floor, key(op, 10));
        const auto f10k = lookup(*floor, key(op, 10000));
        // The floor's own growth over the same two sizes, which sets the limit of this row and
        // fills its floor cell.
        const std::optional<double> floorGrowth = ratioOf(f10k, f10);
        table.row(earlier, QStringLiteral("warm `%1`, cost at 10,000 ÷ cost at 10").arg(QLatin1String(op)),
            usable(c10k) && usable(c10) ? formatRatio(c10k->micros / c10->micros) : cell(c10k),
            floorGrowth ? formatRatio(*floorGrowth) : QStringLiteral("—"), ratioOf(c10k, c10), growthLimit(floorGrowth),
            true);
    }

    // New processes: one GetSetting or one LoadSettings on a store of each size, against a process that
    // reads the same rows of the same file with SQLite.
    for (const char *op : {"get", "load"}) {
        const QString call = qstrcmp(op, "get") == 0 ? QStringLiteral("GetSetting") : QStringLiteral("LoadSettings");
        for (int size : Sizes) {
            const auto c = lookup(processes->time, QStringLiteral("cold.%1.%2").arg(QLatin1String(op)).arg(size));
            const auto f = lookup(processes->time, QStringLiteral("floor.%1.%2").arg(QLatin1String(op)).arg(size));
            table.row(QStringLiteral("2"),
                QStringLiteral("cold process, one `%1`, %2 schemes").arg(call, sizeText(size)), cell(c), cell(f),
                ratioOf(c, f), 3);
        }
        const auto c10 = lookup(processes->time, QStringLiteral("cold.%1.10").arg(QLatin1String(op)));
        const auto c10k = lookup(processes->time, QStringLiteral("cold.%1.10000").arg(QLatin1String(op)));
        const auto f10 = lookup(processes->time, QStringLiteral("floor.%1.10").arg(QLatin1String(op)));
        const auto f10k = lookup(processes->time, QStringLiteral("floor.%1.10000").arg(QLatin1String(op)));
        const std::optional<double> floorGrowth = ratioOf(f10k, f10);
        table.row(QStringLiteral("2"), QStringLiteral("cold process, one `%1`, cost at 10,000 ÷ cost at 10").arg(call),
            usable(c10k) && usable(c10) ? formatRatio(c10k->micros / c10->micros) : cell(c10k),
            floorGrowth ? formatRatio(*floorGrowth) : QStringLiteral("—"), ratioOf(c10k, c10), growthLimit(floorGrowth),
            true);
    }

    // Peak memory of the cold LoadSettings process at 10,000 schemes, against the same process on an
    // empty store plus the size of the store file.
    {
        const auto big = lookup(processes->memory, QStringLiteral("cold.load.10000"));
        const auto empty = lookup(processes->memory, QStringLiteral("cold.load.0"));
        const auto file = lookup(processes->memory, QStringLiteral("file.10000"));
        // Stays empty unless both parts are usable, which makes the row "not measured" instead of
        // judging it against half a floor. With 20480 KiB for the empty store and a file of 10240
        // KiB the floor is 30.0 MiB, and the limit of 1.5 allows 45 MiB.
        std::optional<Figure> floorMemory;
        if (usable(empty) && usable(file))
            floorMemory = Figure {empty->micros + file->micros, {}};
        table.row(QStringLiteral("3"), QStringLiteral("peak memory, cold `LoadSettings`, 10,000 schemes"),
            cell(big, formatMemory),
            floorMemory
                ? QStringLiteral("%1 (empty store %2 + file %3)")
                      .arg(formatMemory(floorMemory->micros), formatMemory(empty->micros), formatMemory(file->micros))
                : QStringLiteral("not measured"),
            ratioOf(big, floorMemory), 1.5);
    }

    // A save of the three sections through the profile object, at 10,000 schemes against 10.
    {
        const auto s10 = lookup(*component, QStringLiteral("Layer.StoreSave/10"));
        const auto s10k = lookup(*component, QStringLiteral("Layer.StoreSave/10000"));
        // No floor is measured for this save, so the limit is a fixed 2 and the floor column shows
        // the cost at 10 instead.
        table.row(QStringLiteral("4"), QStringLiteral("`Layer.StoreSave`, cost at 10,000 ÷ cost at 10"),
            usable(s10k) && usable(s10)
                ? QStringLiteral("%1 (%2)").arg(formatRatio(s10k->micros / s10->micros), cell(s10k))
                : cell(s10k),
            QStringLiteral("cost at 10: %1").arg(cell(s10)), ratioOf(s10k, s10), 2, true);
    }

    // Late-bound calls against Qt's meta-object access to a QObject with the same members.
    const char *const members[][2]
        = {{"TextGet", "text get (`txtCaption`)"}, {"LengthPut", "length put in centimetres (`TopMargin`)"},
            {"LengthGet", "length get in centimetres (`TopMargin`)"}, {"ColorGet", "indexed get (`Color(5)`)"}};
    // Each pair names the two benchmark families to compare; joined with a member they give keys
    // such as "ById.TextGet" and "QtIndex.TextGet".
    for (const auto &[ours, qt, how] : {std::tuple {"ById", "QtIndex", "by dispatch id vs Qt by index"},
             std::tuple {"ByName", "QtName", "by name vs Qt by name"}}) {
        for (const auto &m : members) {
            const auto c = lookup(*late, QStringLiteral("%1.%2").arg(QLatin1String(ours), QLatin1String(m[0])));
            const auto q = lookup(*late, QStringLiteral("%1.%2").arg(QLatin1String(qt), QLatin1String(m[0])));
            // The limit of 1 asks for a call no slower than Qt's. `ratioOf` still works on
            // microseconds; only the cells are shown in nanoseconds.
            table.row(QStringLiteral("5"),
                QStringLiteral("`Invoke` %1: %2").arg(QLatin1String(how), QLatin1String(m[1])), cell(c, formatNanos),
                cell(q, formatNanos), ratioOf(c, q), 1);
        }
    }

    // Console start-up, as whole processes, against a Qt program that creates its application and ends.
    {
        // One floor for both rows: if this run is absent or failed, neither of them can be
        // measured.
        const auto bare = lookup(processes->time, QStringLiteral("startup.bare"));
        for (const auto &[name, what] : {std::pair {"startup.empty", "`ordwen-script`, empty script"},
                 std::pair {"startup.page", "`ordwen-script`, script creating a `VoucherPage`"}}) {
            const auto c = lookup(processes->time, QLatin1String(name));
            table.row(QStringLiteral("6"), QLatin1String(what), cell(c),
                QStringLiteral("%1 (bare `QCoreApplication`)").arg(cell(bare)), ratioOf(c, bare), 2);
        }
    }

    // Counts rows and not targets, those that were not measured included.
    out << "\nTargets missed: " << table.missedCount() << " of the rows above.\n";
    // Why, for the targets that are missed, as measured when these notes were written (docs/benchmark.md
    // has the profiles).
    const std::pair<const char *, const char *> notes[] = {
        {"1",
            "warm `GetSetting` asks the store three lookups (each a transaction's version check and a copy "
            "of the rows remembered), runs seventeen filters on the small tables they give, and copies a "
            "scratch object with its four fonts into the caller's; the floor reads seventeen rows of one "
            "table through one index."},
        {"2",
            "a new host links Qt Core (the bare `QCoreApplication` program alone takes about twice the "
            "floor's whole process, which links SQLite only) and loads the component's three libraries; "
            "`LoadSettings` reads one cell per scheme, scattered over the main "
            "table's pages, as the floor does, whose own cost grows about seven times from 10 to 10,000."},
        {"3", "the names are held as variants of their own, one per scheme."},
        {"4",
            "the save writes only the changed rows and cells; what grows with the store is SQLite's "
            "B-tree work and the disk's flush, which move by up to 2 times between runs on a loaded machine."},
        {"5",
            "a call by name folds and hashes the name and runs the member through its table; a figure "
            "within a few per cent of Qt's moves either way with the machine's load."},
        {"6",
            "the console links Qt Qml, which brings Qt Network and its libraries: a program of Qt Core and "
            "Qml that runs one expression already takes about twice the bare program."},
    };
    // A note is printed once for its target if at least one row missed it, also when that row was
    // merely not measured.
    for (const auto &[target, why] : notes)
        if (table.missed(QLatin1String(target)))
            out << "- Target " << target << ": " << why << '\n';
    return 0;
}
