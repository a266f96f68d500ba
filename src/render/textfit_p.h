#pragma once

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <utility>

class QPaintDevice;

namespace Ordwen::Render::detail {

/// The smallest size a text is shrunk to: 6 pt, about 2.1 mm for a Chinese character, the size of a
/// bank form's fine print and still legible from an office laser printer.
inline constexpr qreal MinimumPointSize = 6.0;
/// Texts shrink by this much at a time.
inline constexpr qreal ShrinkStep = 0.5;

/// What a piece of a printed text is, which decides what may happen to it when it does not fit.
enum class TextKind : quint8 {
    /// A caption or title of the layout: shortened with "…" as a last resort.
    Caption,
    /// A free text of the voucher (summary, note, a name): shortened with "…" as a last resort.
    Text,
    /// A value (a date, an account, a code, the amount in words): may wrap, never shortened.
    Value,
    /// A number: neither wrapped nor shortened.
    Number,
};

/// One piece of a printed text, with the name of what it shows (a layout member or a voucher field).
struct Segment
{
    QString text;
    TextKind kind = TextKind::Caption;
    QString field;
};

/// How a text is printed in its box.
struct FittedText
{
    QFont font;
    QStringList lines; ///< as printed, top down
    /// The captions and texts that are shortened, by field, with what is printed of each.
    QList<std::pair<QString, QString>> shortened;
    /// The first value that cannot be printed whole even at the smallest size; empty when all fit.
    QString overflow;
};

/// Fits the pieces, in this order: on one line at `font`, then shrunk by ShrinkStep down to
/// MinimumPointSize; then wrapped over as many lines as the box holds, from `font`'s size down; then
/// at the smallest size on one line with captions and texts shortened, values whole. Widths are
/// measured on `device`.
FittedText fitText(const QList<Segment> &segments, const QFont &font, QSizeF box, const QPaintDevice *device);

} // namespace Ordwen::Render::detail
