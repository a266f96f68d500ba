#include "render/canvas_p.h"

#include <QFontMetricsF>

#include <algorithm>

namespace Ordwen::Render::detail {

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
    painter->setFont(fitted.font);
    painter->setPen(c);
    painter->save();
    painter->setClipRect(r);
    if (fitted.lines.size() == 1) {
        painter->drawText(inner, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, fitted.lines.first());
    } else {
        const QFontMetricsF lm(fitted.font, &device);
        const qreal block = double(fitted.lines.size() - 1) * lm.lineSpacing() + lm.height();
        qreal y = inner.top() + (inner.height() - block) / 2;
        for (const QString &line : fitted.lines) {
            painter->drawText(QRectF(inner.left(), y, inner.width(), lm.height()),
                int(align | Qt::AlignVCenter) | Qt::TextSingleLine, line);
            y += lm.lineSpacing();
        }
    }
    painter->restore();
}

} // namespace Ordwen::Render::detail
