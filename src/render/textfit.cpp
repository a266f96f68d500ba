#include "render/textfit_p.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Ordwen::Render::detail {

namespace {

const QChar Ellipsis(0x2026);

QString joined(const QList<Segment> &segments)
{
    QString whole;
    for (const Segment &s : segments)
        whole += s.text;
    // A line break inside a voucher's text prints as a blank, as it always has.
    whole.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return whole;
}

QList<QFont> sizesOf(const QFont &font)
{
    QList<QFont> sizes {font};
    const qreal start = font.pointSizeF();
    if (start <= 0)
        return sizes; // a font sized in pixels is printed as it is
    for (qreal size = std::ceil(start / ShrinkStep - 1) * ShrinkStep; size >= MinimumPointSize - 1e-9;
         size -= ShrinkStep) {
        QFont smaller = font;
        smaller.setPointSizeF(size);
        sizes << smaller;
    }
    return sizes;
}

// The lines of `text` broken at word boundaries (anywhere inside a word that is longer than a line).
QStringList wrapped(const QString &text, const QFont &font, qreal width, const QPaintDevice *device)
{
    QTextLayout layout(text, font, const_cast<QPaintDevice *>(device));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString piece = text.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && piece.back().isSpace())
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    return lines;
}

bool linesFit(qsizetype count, const QFontMetricsF &m, qreal height)
{
    return count >= 1 && (double(count) - 1) * m.lineSpacing() + m.height() <= height + 0.5;
}

bool shortenable(const Segment &s)
{
    return s.kind == TextKind::Caption || s.kind == TextKind::Text;
}

// One line at the smallest size: every value whole, the captions and texts sharing what is left in
// proportion to their widths.
FittedText shortenedLine(const QList<Segment> &segments, const QFont &font, qreal width, const QPaintDevice *device)
{
    const QFontMetricsF m(font, device);
    FittedText out {font, {}, {}, {}};
    qreal fixed = 0;
    qreal flexible = 0;
    for (const Segment &s : segments)
        (shortenable(s) ? flexible : fixed) += m.horizontalAdvance(s.text);
    auto overflowing = [&] {
        for (const Segment &s : segments) {
            if (!shortenable(s) && !s.text.isEmpty()) {
                out.overflow = s.field;
                break;
            }
        }
        out.shortened.clear();
        out.lines = QStringList {joined(segments)};
        return out;
    };
    if (fixed > width || flexible <= 0)
        return overflowing();
    // Kerning between pieces can make the line a little wider than its pieces; give up a little more,
    // down to no caption at all.
    for (qreal share = std::min<qreal>(1, (width - fixed) / flexible);; share = std::max<qreal>(0, share - 0.02)) {
        QString line;
        out.shortened.clear();
        for (const Segment &s : segments) {
            if (!shortenable(s)) {
                line += s.text;
                continue;
            }
            const QString shown
                = share >= 1 ? s.text : m.elidedText(s.text, Qt::ElideRight, m.horizontalAdvance(s.text) * share);
            if (shown != s.text)
                out.shortened.append({s.field, shown});
            line += shown;
        }
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (m.horizontalAdvance(line) <= width) {
            out.lines << line;
            return out;
        }
        if (share <= 0)
            return overflowing();
    }
}

// Wrapped over `count` lines at the smallest size, the last one shortened: for captions and texts
// alone, which show more of themselves that way than on one line.
FittedText shortenedLines(
    const QList<Segment> &segments, const QFont &font, qreal width, qsizetype count, const QPaintDevice *device)
{
    const QFontMetricsF m(font, device);
    const QString whole = joined(segments);
    QStringList lines = wrapped(whole, font, width, device);
    FittedText out {font, {}, {}, {}};
    qsizetype shownChars = 0;
    for (qsizetype k = 0; k + 1 < count && k < lines.size(); ++k) {
        out.lines << lines[k];
        shownChars = whole.indexOf(lines[k], shownChars) + lines[k].size();
    }
    const QString rest = whole.mid(shownChars).trimmed();
    const QString last = m.elidedText(rest, Qt::ElideRight, width);
    out.lines << last;
    // Where the printed text ends in the whole: within the rest when the last line is shortened.
    const qsizetype start = rest.isEmpty() ? whole.size() : whole.indexOf(rest, shownChars);
    qsizetype cut = whole.size();
    if (last.endsWith(Ellipsis))
        cut = start + last.size() - 1;
    else if (last.size() < rest.size())
        cut = start;
    qsizetype at = 0;
    for (const Segment &s : segments) {
        const qsizetype end = at + s.text.size();
        if (end > cut && !s.text.isEmpty())
            out.shortened.append({s.field, cut > at ? s.text.left(cut - at) + Ellipsis : QString(Ellipsis)});
        at = end;
    }
    return out;
}

FittedText fitMeasured(const QList<Segment> &segments, const QFont &font, QSizeF box, const QPaintDevice *device);

} // namespace

FittedText fitText(const QList<Segment> &segments, const QFont &font, QSizeF box, const QPaintDevice *device)
{
    // The captions, titles and names of a layout come back on every voucher of a batch, in the same boxes:
    // what they came to is remembered, per thread, for as long as a thousand texts. The font is kept as
    // its size alone, so that no font outlives the application at the end of the process.
    struct Known
    {
        qreal pointSize = 0;
        QStringList lines;
        QList<std::pair<QString, QString>> shortened;
        QString overflow;
    };
    constexpr qsizetype Remembered = 1024;
    thread_local QHash<QString, Known> known;
    QString key = font.key();
    key += QStringLiteral("\x1d%1x%2@%3,%4:%5")
               .arg(box.width(), 0, 'g', 17)
               .arg(box.height(), 0, 'g', 17)
               .arg(device ? device->logicalDpiX() : 0)
               .arg(device ? device->logicalDpiY() : 0)
               .arg(device ? device->devType() : 0);
    for (const Segment &s : segments) {
        key += QChar(0x1e);
        key += QChar(u'0' + int(s.kind));
        key += s.field;
        key += QChar(0x1f);
        key += s.text;
    }
    const auto found = known.constFind(key);
    if (found == known.constEnd()) {
        FittedText fitted = fitMeasured(segments, font, box, device);
        if (known.size() >= Remembered)
            known.clear();
        known.insert(key, {fitted.font.pointSizeF(), fitted.lines, fitted.shortened, fitted.overflow});
        return fitted;
    }
    FittedText fitted {font, found->lines, found->shortened, found->overflow};
    if (found->pointSize != font.pointSizeF())
        fitted.font.setPointSizeF(found->pointSize);
    return fitted;
}

namespace {

FittedText fitMeasured(const QList<Segment> &segments, const QFont &font, QSizeF box, const QPaintDevice *device)
{
    const QString whole = joined(segments);
    if (whole.isEmpty())
        return {font, {}, {}, {}};
    // Most texts fit as they are: measure that before making the smaller sizes.
    if (QFontMetricsF(font, device).horizontalAdvance(whole) <= box.width())
        return {font, {whole}, {}, {}};
    const QList<QFont> sizes = sizesOf(font);
    for (qsizetype k = 1; k < sizes.size(); ++k) {
        if (QFontMetricsF(sizes[k], device).horizontalAdvance(whole) <= box.width())
            return {sizes[k], {whole}, {}, {}};
    }
    const bool numbers
        = std::any_of(segments.begin(), segments.end(), [](const Segment &s) { return s.kind == TextKind::Number; });
    if (!numbers) {
        for (const QFont &f : sizes) {
            const QStringList lines = wrapped(whole, f, box.width(), device);
            if (lines.size() >= 2 && linesFit(lines.size(), QFontMetricsF(f, device), box.height()))
                return {f, lines, {}, {}};
        }
    }
    const QFont &smallest = sizes.last();
    const bool values = std::any_of(
        segments.begin(), segments.end(), [](const Segment &s) { return !shortenable(s) && !s.text.isEmpty(); });
    const QFontMetricsF m(smallest, device);
    qsizetype lines = 1;
    while (linesFit(lines + 1, m, box.height()))
        ++lines;
    if (!values && lines >= 2)
        return shortenedLines(segments, smallest, box.width(), lines, device);
    return shortenedLine(segments, smallest, box.width(), device);
}

} // namespace

} // namespace Ordwen::Render::detail
