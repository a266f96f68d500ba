/*
 * Turns a wish for paper into a page size a printer can be set to, and works out how a voucher
 * lies on it. A text becomes a page size, which is then looked up among the printer's papers or
 * passed on as a custom size, together with the keyword for the print service. Apart from that,
 * the voucher's size is compared with the paper both ways round: the better way becomes the
 * printer's orientation, and what sticks out goes into the warning. Nothing is kept between calls.
 */
#include "paper.h"

#include "hosttexts.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <cmath>

namespace OrdwenHost {

namespace {

// Two papers are one when they differ by less than a point on each side: the print service keeps
// sizes in whole points, stationery is cut to the millimetre.
bool samePaper(const QSizeF &a, const QSizeF &b)
{
    // One point, about 0.353 mm. A 241 mm side kept as 683 points comes back as 240.95 mm, 0.05 mm
    // off, and still counts as the same.
    constexpr double Tolerance = 25.4 / 72.0; // mm
    return std::abs(a.width() - b.width()) < Tolerance && std::abs(a.height() - b.height()) < Tolerance;
}

QString millimetres(double value)
{
    // Whole millimetres where the size in points only rounds them (240.95 for 241), else one decimal.
    if (std::abs(value - std::round(value)) < 0.1)
        return QString::number(std::round(value), 'f', 0);
    return QString::number(value, 'f', 1);
}

QString paperName(const QPageSize &paper)
{
    // A paper without a name, or with one starting "Custom", is shown by its size alone, and a
    // name ending in "mm" stands by itself. Others get both, as in "A4 (210 × 297 mm)".
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    const QString size = QStringLiteral("%1 × %2 mm").arg(millimetres(mm.width()), millimetres(mm.height()));
    // A printer's own name for its stationery often holds the size already ("Voucher 241 x 140 mm").
    if (paper.name().isEmpty() || paper.name().startsWith(QLatin1String("Custom"))
        || paper.name().endsWith(QLatin1String("mm"), Qt::CaseInsensitive))
        return paper.name().isEmpty() || paper.name().startsWith(QLatin1String("Custom")) ? size : paper.name();
    return QStringLiteral("%1 (%2)").arg(paper.name(), size);
}

} // namespace

std::optional<QPageSize> paperFromText(const QString &text)
{
    const QString t = text.trimmed();
    const struct
    {
        const char *name;
        QPageSize::PageSizeId id;
    } named[] = {{"A4", QPageSize::A4}, {"A5", QPageSize::A5}, {"Letter", QPageSize::Letter}};
    for (const auto &n : named) {
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return QPageSize(n.id);
    }
    // Takes "x" or "×" with spaces around it, and through the case option also "X" and "MM":
    // "241.5 X 140 mm" gives 241.5 and 140. The anchors refuse text before or after the size.
    static const QRegularExpression custom(
        QStringLiteral("^(\\d{1,4}(?:\\.\\d{1,2})?)\\s*[x×]\\s*(\\d{1,4}(?:\\.\\d{1,2})?)\\s*mm$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = custom.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const double w = m.captured(1).toDouble();
    const double h = m.captured(2).toDouble();
    // The pattern alone would let through anything from 0 to 9999.99, so the range is checked on
    // the numbers.
    if (w < 10 || h < 10 || w > 2000 || h > 2000)
        return std::nullopt;
    // ExactMatch keeps a size that is only a few points off a standard paper from being turned
    // into that paper.
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

PrinterPaper printerPaper(const QPrinterInfo &printer, const std::optional<QPageSize> &asked)
{
    PrinterPaper out;
    if (!asked) {
        out.size = printer.defaultPageSize();
        if (!out.size.isValid())
            out.size = QPageSize(QPageSize::A4); // a printer that names no paper of its own
        return out;
    }
    // Listed papers are tried before a custom size, so stationery the printer knows keeps its own
    // name and keyword. The match works either way round, and the printer's own entry is returned:
    // a wish for 140 × 241 mm yields the listed 241 × 140 mm.
    const QSizeF want = asked->size(QPageSize::Millimeter);
    for (const QPageSize &offered : printer.supportedPageSizes()) {
        const QSizeF has = offered.size(QPageSize::Millimeter);
        if (samePaper(want, has) || samePaper(want, has.transposed())) {
            out.size = offered;
            if (!printer.defaultPageSize().isEquivalentTo(offered))
                out.media = offered.key();
            return out;
        }
    }
    const QSizeF least = printer.minimumPhysicalPageSize().size(QPageSize::Millimeter);
    const QSizeF most = printer.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    // A printer that states no valid limits is not held to them. The 0.05 mm lets a size through
    // that misses a limit only by rounding.
    const bool inRange = !least.isValid() || !most.isValid()
        || (want.width() + 0.05 >= least.width() && want.height() + 0.05 >= least.height()
            && want.width() <= most.width() + 0.05 && want.height() <= most.height() + 0.05);
    if (printer.supportsCustomPageSizes() && inRange) {
        out.size = *asked;
        // Numbers are written without trailing zeros, so 241 by 140 becomes "Custom.241x140mm".
        out.media = QStringLiteral("Custom.%1x%2mm").arg(want.width()).arg(want.height());
        return out;
    }
    QStringList offered;
    for (const QPageSize &p : printer.supportedPageSizes())
        offered << paperName(p);
    out.error = hostText(QT_TRANSLATE_NOOP("oru", "打印机“%1”没有纸张 %2（它提供：%3）"))
                    .arg(printer.printerName(), paperName(*asked), offered.join(QStringLiteral(", ")));
    return out;
}

QSizeF paperMm(const QPageSize &paper, QPageLayout::Orientation orientation)
{
    // Landscape means turned against the paper's own listing, not wider than tall: 241 × 140 mm
    // stationery is wide as Portrait and becomes 140 × 241 mm as Landscape.
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? mm.transposed() : mm;
}

Fit fitOnPaper(const QSizeF &need, const QPageSize &paper)
{
    constexpr double Slack = 0.2; // mm: the paper's size is kept in whole points
    Fit best;
    double bestLoss = -1;
    // Portrait comes first and wins when both ways fit. A voucher of 241 × 140 mm on A4 is 31 mm
    // too wide upright but fits the turned 297 × 210 mm, so Landscape is returned.
    for (const QPageLayout::Orientation o : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const QSizeF on = paperMm(paper, o);
        Fit f;
        f.orientation = o;
        // The slack only decides whether the side is over. Once it is, the full difference is
        // reported, so 0.3 mm over gives 0.3 and not 0.1.
        f.tooWide = need.width() > on.width() + Slack ? need.width() - on.width() : 0;
        f.tooTall = need.height() > on.height() + Slack ? need.height() - on.height() : 0;
        if (f.fits())
            return f;
        // What is cut off: the area outside the paper.
        const double loss
            = need.width() * need.height() - std::min(need.width(), on.width()) * std::min(need.height(), on.height());
        // A negative bestLoss means nothing is recorded yet, and on equal loss Portrait stays. For
        // 300 × 200 mm on A4, upright loses 60000 - 42000 = 18000 mm² and turned 60000 - 59400 =
        // 600 mm², so Landscape is kept with tooWide at 3.
        if (bestLoss < 0 || loss < bestLoss) {
            best = f;
            bestLoss = loss;
        }
    }
    return best;
}

QString fitWarning(const QSizeF &need, const QPageSize &paper, const Fit &fit)
{
    // `fit` has to come from fitOnPaper() with the same `need` and `paper`, since the message sets
    // its overhang beside both sizes.
    if (fit.fits())
        return {};
    QStringList by;
    if (fit.tooWide > 0)
        by << hostText(QT_TRANSLATE_NOOP("oru", "宽出 %1 mm")).arg(millimetres(fit.tooWide));
    if (fit.tooTall > 0)
        by << hostText(QT_TRANSLATE_NOOP("oru", "高出 %1 mm")).arg(millimetres(fit.tooTall));
    return hostText(QT_TRANSLATE_NOOP("oru", "凭证（连同边距 %1 × %2 mm）放不下纸张 %3：%4；纸张以外的部分打印不出来"))
        .arg(millimetres(need.width()), millimetres(need.height()), paperName(paper), by.join(QStringLiteral(", ")));
}

void setUpPrinter(QPrinter &printer, const QPageSize &paper, const QSizeF &need)
{
    printer.setFullPage(true); // the painter's origin is the paper's corner: margins are measured from there
    printer.setPageSize(paper);
    printer.setPageOrientation(fitOnPaper(need, paper).orientation);
}

} // namespace OrdwenHost
