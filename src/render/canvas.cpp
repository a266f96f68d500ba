#include "render/canvas_p.h"

#include <QFontMetricsF>

#include <algorithm>

namespace Ordwen::Render::detail {

namespace {

const QChar Ellipsis(0x2026);

// Captions, column titles and the renderer's own words belong to the form; every other piece shows
// the voucher's data.
bool isData(const Segment &s)
{
    return s.kind != TextKind::Caption;
}

QString printed(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// For each printed line, which of its characters show data. The lines are pieces of the whole text in
// order (wrapped, the last one perhaps cut with "…"), or, for one shortened line, the pieces as they
// were shortened.
QList<QList<bool>> dataCharacters(const QList<Segment> &segments, const FittedText &fitted)
{
    QString whole;
    QList<bool> wholeData;
    for (const Segment &s : segments) {
        whole += printed(s.text);
        wholeData.append(QList<bool>(s.text.size(), isData(s)));
    }
    QList<QList<bool>> out;
    if (fitted.lines.size() == 1 && !fitted.shortened.isEmpty()) {
        QString line;
        QList<bool> data;
        qsizetype next = 0;
        for (const Segment &s : segments) {
            QString shown = s.text;
            if (next < fitted.shortened.size() && fitted.shortened[next].first == s.field
                && (s.kind == TextKind::Caption || s.kind == TextKind::Text))
                shown = fitted.shortened[next++].second;
            line += printed(shown);
            data.append(QList<bool>(shown.size(), isData(s)));
        }
        if (line == fitted.lines.first())
            return {data};
    }
    qsizetype at = 0;
    for (const QString &line : fitted.lines) {
        qsizetype start = whole.indexOf(line, at);
        qsizetype size = line.size();
        if (start < 0 && line.endsWith(Ellipsis)) {
            start = whole.indexOf(line.chopped(1), at);
            size = line.size() - 1;
        }
        if (start < 0) {
            // Not a piece of the whole text: all of it goes with the first piece's part.
            out.append(QList<bool>(line.size(), !segments.isEmpty() && isData(segments.first())));
            continue;
        }
        QList<bool> data = wholeData.mid(start, size);
        if (size < line.size()) // the "…" goes with what it stands for
            data.append(wholeData.value(std::min(start + size, whole.size() - 1)));
        out.append(data);
        at = start + size;
    }
    return out;
}

} // namespace

void Canvas::text(const QRectF &r, const QList<Segment> &segments, const QFont &font, const QColor &c,
    Qt::Alignment align, const QString &member) const
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    PlacedText placed;
    for (const Segment &s : segments) {
        placed.fields << s.field;
        placed.text += s.text;
    }
    if (placed.text.isEmpty())
        return;
    const QFontMetricsF m(font, &device);
    const qreal pad = std::min(m.averageCharWidth() * 0.4, r.width() / 4);
    const QRectF inner = r.adjusted(pad, 0, -pad, 0);
    const detail::FittedText fitted = detail::fitText(segments, font, inner.size(), &device);
    placed.lines = fitted.lines;
    placed.font = fitted.font;
    placed.rect = r;
    for (const auto &[field, shown] : fitted.shortened) {
        if (field.isEmpty())
            continue; // the blanks between two items
        const auto piece = std::find_if(
            segments.begin(), segments.end(), [&wanted = field](const Segment &s) { return s.field == wanted; });
        const bool caption = piece == segments.end() || piece->kind == TextKind::Caption;
        out.findings.append({caption ? Finding::Kind::CaptionShortened : Finding::Kind::TextShortened, page, field,
            piece == segments.end() ? QString() : piece->text, shown, member});
    }
    if (!fitted.overflow.isEmpty()) {
        const auto piece = std::find_if(
            segments.begin(), segments.end(), [&](const Segment &s) { return s.field == fitted.overflow; });
        out.findings.append({Finding::Kind::ValueDoesNotFit, page, fitted.overflow,
            piece == segments.end() ? QString() : piece->text, placed.text, member});
    }
    out.texts.append(placed);
    if (!painter)
        return;
    // Only the form or only the data: of each line, only the characters of that part, each where the
    // whole line puts it.
    QList<QList<bool>> shown;
    if (parts != Parts::All) {
        shown = dataCharacters(segments, fitted);
        if (parts == Parts::FormOnly) {
            for (QList<bool> &line : shown) {
                for (bool &drawn : line)
                    drawn = !drawn;
            }
        }
        const bool any
            = std::any_of(shown.begin(), shown.end(), [](const QList<bool> &line) { return line.contains(true); });
        if (!any)
            return;
    }
    painter->setFont(fitted.font);
    painter->setPen(c);
    // A text that fits lies within its box's padding and needs no clip. What does not (a value that cannot
    // be printed whole, a line taller than its row) is clipped to its box, so that it never reaches into
    // a neighbour. (A clip for every text costs a PDF a tenth of its time.)
    const QFontMetricsF lm(fitted.font, &device);
    const qreal block = double(fitted.lines.size() - 1) * lm.lineSpacing() + lm.height();
    const bool clip = !fitted.overflow.isEmpty() || block > r.height();
    if (clip) {
        painter->save();
        painter->setClipRect(r);
    }
    const int flags = int(align | Qt::AlignVCenter) | Qt::TextSingleLine;
    auto drawLine = [&](const QRectF &box, qsizetype k) {
        const QString &line = fitted.lines[k];
        if (parts == Parts::All) {
            painter->drawText(box, flags, line);
            return;
        }
        const QList<bool> &drawn = shown.value(k);
        if (!drawn.contains(true))
            return;
        // Each run of drawn characters where the whole line puts it: after the advance of what comes
        // before it on the line. Nothing else is drawn, so that a PDF holds no hidden text.
        const qreal x0 = painter->boundingRect(box, flags, line).left();
        const int runFlags = int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine;
        for (qsizetype from = 0; from < line.size();) {
            if (!drawn.value(from)) {
                ++from;
                continue;
            }
            qsizetype to = from;
            while (to < line.size() && drawn.value(to))
                ++to;
            const qreal x = from == 0 ? x0 : x0 + lm.horizontalAdvance(line.left(from));
            painter->drawText(
                QRectF(x, box.top(), r.right() - x + lm.maxWidth(), box.height()), runFlags, line.mid(from, to - from));
            from = to;
        }
    };
    if (fitted.lines.size() == 1) {
        drawLine(inner, 0);
    } else {
        qreal y = inner.top() + (inner.height() - block) / 2;
        for (qsizetype k = 0; k < fitted.lines.size(); ++k) {
            drawLine(QRectF(inner.left(), y, inner.width(), lm.height()), k);
            y += lm.lineSpacing();
        }
    }
    if (clip)
        painter->restore();
}

} // namespace Ordwen::Render::detail
