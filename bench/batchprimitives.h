#pragma once

// The drawing of one voucher page as the primitives a QPainter hands its paint engine: rectangles, lines,
// texts with their fonts, paths. bench_batch records them from the renderer; the floor program draws
// them again with QPainter, with none of the renderer's work (reading, laying out, fitting texts).

#include <QBrush>
#include <QDataStream>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace OrdwenBench {

struct Primitive
{
    enum Kind : qint32 { Rect, Line, Text, Path };
    qint32 kind = Rect;
    QPen pen;
    QBrush brush;
    QFont font;
    QRectF rect;
    QLineF line;
    QPointF position;
    QString text;
    QPainterPath path;
};

struct PageRecord
{
    QSizeF pageHimetric;
    int dpi = 1200;
    QList<Primitive> primitives;
};

inline QDataStream &operator<<(QDataStream &s, const Primitive &p)
{
    return s << p.kind << p.pen << p.brush << p.font << p.rect << p.line << p.position << p.text << p.path;
}

inline QDataStream &operator>>(QDataStream &s, Primitive &p)
{
    return s >> p.kind >> p.pen >> p.brush >> p.font >> p.rect >> p.line >> p.position >> p.text >> p.path;
}

inline QDataStream &operator<<(QDataStream &s, const PageRecord &r)
{
    return s << r.pageHimetric << qint32(r.dpi) << r.primitives;
}

inline QDataStream &operator>>(QDataStream &s, PageRecord &r)
{
    qint32 dpi = 0;
    s >> r.pageHimetric >> dpi >> r.primitives;
    r.dpi = dpi;
    return s;
}

} // namespace OrdwenBench
