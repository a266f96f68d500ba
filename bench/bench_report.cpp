// Prints the comparison of the component's scheme operations with the floor, from the JSON output of
// bench_schemes and bench_floor, as one Markdown table with the targets beside the figures.
//
// Usage: bench_report <bench_schemes.json> <bench_floor.json>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <optional>

namespace {

const char *const Operations[] = {"SaveSetting", "GetSetting", "DeleteSetting", "LoadSettings"};
const int Sizes[] = {10, 1000, 10000};
constexpr double MaxRatioToFloor = 3.0; // at 1,000 schemes
constexpr double MaxGrowth = 2.0; // cost at 10,000 schemes over the cost at 10
constexpr int RatioSize = 1000;

struct Figure
{
    double micros = 0;
    QString error;
};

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
    QHash<QString, Figure> plain, medians;
    for (const QJsonValue &v : doc.object().value(QLatin1String("benchmarks")).toArray()) {
        const QJsonObject b = v.toObject();
        QString runName = b.value(QLatin1String("run_name")).toString(b.value(QLatin1String("name")).toString());
        if (runName.endsWith(QLatin1String("/real_time")))
            runName.chop(10);
        Figure fig;
        if (b.value(QLatin1String("error_occurred")).toBool())
            fig.error = b.value(QLatin1String("error_message")).toString(QStringLiteral("failed"));
        else
            fig.micros = toMicros(
                b.value(QLatin1String("real_time")).toDouble(), b.value(QLatin1String("time_unit")).toString());
        if (b.value(QLatin1String("run_type")).toString() == QLatin1String("aggregate")) {
            if (b.value(QLatin1String("aggregate_name")).toString() == QLatin1String("median"))
                medians.insert(runName, fig);
        } else if (!plain.contains(runName) || !fig.error.isEmpty()) {
            plain.insert(runName, fig);
        }
    }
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

QString formatRatio(double r)
{
    return QString::number(r, 'f', r >= 100 ? 0 : (r >= 10 ? 1 : 2));
}

QString cell(const std::optional<Figure> &f)
{
    if (!f)
        return QStringLiteral("not run");
    if (!f->error.isEmpty())
        return QStringLiteral("error: ") + f->error;
    return formatTime(f->micros);
}

bool usable(const std::optional<Figure> &f)
{
    return f && f->error.isEmpty() && f->micros > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: bench_report <bench_schemes.json> <bench_floor.json>\n";
        return 2;
    }
    const auto component = readFigures(args.at(1), err);
    const auto floor = readFigures(args.at(2), err);
    if (!component || !floor)
        return 1;

    auto lookup = [](const QHash<QString, Figure> &h, const QString &key) -> std::optional<Figure> {
        const auto it = h.constFind(key);
        return it == h.constEnd() ? std::nullopt : std::optional<Figure>(*it);
    };

    out << "| Operation | Schemes | Ordwen | Floor | Ordwen / floor | Cost at 10,000 / cost at 10 | Target |\n"
        << "|---|---:|---:|---:|---:|---:|---|\n";
    int missed = 0;
    for (const char *op : Operations) {
        const QString name = QString::fromLatin1(op);
        const bool growthTargeted = name != QLatin1String("LoadSettings");
        for (int size : Sizes) {
            const QString key = name + QLatin1Char('/') + QString::number(size);
            const auto c = lookup(*component, key);
            const auto f = lookup(*floor, key);
            QString ratio = QStringLiteral("—");
            QString growth;
            QString target;
            if (usable(c) && usable(f)) {
                const double r = c->micros / f->micros;
                ratio = formatRatio(r);
                if (size == RatioSize) {
                    const bool met = r <= MaxRatioToFloor;
                    missed += met ? 0 : 1;
                    target = QStringLiteral("≤ %1 × floor: %2").arg(MaxRatioToFloor).arg(met ? "met" : "missed");
                }
            }
            if (size == Sizes[std::size(Sizes) - 1]) {
                const auto c10 = lookup(*component, name + QLatin1Char('/') + QString::number(Sizes[0]));
                const auto f10 = lookup(*floor, name + QLatin1Char('/') + QString::number(Sizes[0]));
                if (usable(c) && usable(c10)) {
                    const double g = c->micros / c10->micros;
                    growth = formatRatio(g);
                    if (usable(f) && usable(f10))
                        growth += QStringLiteral(" (floor %1)").arg(formatRatio(f->micros / f10->micros));
                    if (growthTargeted) {
                        const bool met = g <= MaxGrowth;
                        missed += met ? 0 : 1;
                        target = QStringLiteral("≤ %1 × cost at 10: %2").arg(MaxGrowth).arg(met ? "met" : "missed");
                    } else {
                        target = QStringLiteral("no growth target");
                    }
                }
            }
            out << "| " << name << " | " << QLocale(QLocale::English).toString(size) << " | " << cell(c) << " | "
                << cell(f) << " | " << ratio << " | " << growth << " | " << target << " |\n";
        }
    }
    out << "\nTargets missed: " << missed << '\n';
    return 0;
}
