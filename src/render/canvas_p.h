#pragma once

#include "render/textfit_p.h"
#include "render/voucherrenderer.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace Ordwen::Render::detail {

/// HIMETRIC units (0.01 mm) in an inch.
inline constexpr qreal HimetricPerInch = 2540.0;

/// What the painter draws with: HIMETRIC positions turned into whole device pixels. Every edge is
/// rounded on its own from its HIMETRIC offset, so widths that add up in HIMETRIC add up on the device
/// within one pixel, however many columns lie between. Without a painter it only lays the page out:
/// texts are measured on the device and recorded, nothing is drawn.
class Canvas
{
public:
    Canvas(QPainter *p, const QPaintDevice &d, const PrintLayout &l, qreal dpi, int pageNumber, RenderedPage &result,
        Parts drawn = Parts::All)
        : painter(p), device(d), layout(l), scale(dpi / HimetricPerInch),
          rule(std::max<qreal>(1, std::round(dpi * 0.2 / 25.4))),
          fine(std::max<qreal>(1, std::round(dpi * 0.1 / 25.4))), page(pageNumber), out(result), parts(drawn)
    {
    }

    /// Whether the form (backgrounds, lines, captions) and the data (the voucher's values) are drawn.
    bool drawsForm() const { return painter && parts != Parts::DataOnly; }
    bool drawsData() const { return painter && parts != Parts::FormOnly; }

    qreal px(double himetric) const { return std::round(himetric * scale); }
    QRectF rect(double left, double top, double right, double bottom) const
    {
        return QRectF(QPointF(px(left), px(top)), QPointF(px(right), px(bottom)));
    }
    QColor color(int index) const { return layout.colors[size_t(index - 1)]; }

    void fill(const QRectF &r, int colorIndex) const
    {
        if (drawsForm())
            painter->fillRect(r, color(colorIndex));
    }

    // Fits the pieces into `r` (see fitText), records the text and what had to give, and draws it.
    // `member` names what to change in the layout when it does not fit.
    void text(const QRectF &r, const QList<detail::Segment> &segments, const QFont &font, const QColor &c,
        Qt::Alignment align, const QString &member) const;

    // Lines have a width on paper, not in pixels: a pixel of a 1200 dpi printer is too thin to see. They
    // are drawn with a pen rather than filled, so that a preview that scales the page down still shows
    // each line at least one screen pixel wide.
    void vline(qreal x, qreal top, qreal bottom, const QColor &c, qreal width) const
    {
        if (!drawsForm())
            return;
        painter->setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(QPointF(x + width / 2, top), QPointF(x + width / 2, bottom));
    }
    void hline(qreal left, qreal right, qreal y, const QColor &c, qreal width) const
    {
        if (!drawsForm())
            return;
        painter->setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(QPointF(left, y + width / 2), QPointF(right, y + width / 2));
    }

    QPainter *painter;
    const QPaintDevice &device;
    const PrintLayout &layout;
    qreal scale;
    qreal rule = 1; ///< grid lines, 0.2 mm
    qreal fine = 1; ///< digit separators, 0.1 mm
    int page; ///< from 1
    RenderedPage &out;
    Parts parts = Parts::All;
};

} // namespace Ordwen::Render::detail
