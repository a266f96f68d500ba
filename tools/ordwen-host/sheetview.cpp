/*
 * Shows one sheet of a source as a scrollable, zoomable picture. A paint works out the sheet's
 * size in pixels from the zoom, the screen's resolution and the window, takes the drawing of that
 * size from a short list of recent ones or has the source make it, and places it by the scroll
 * bars. The setters change the state first, then refit the scroll ranges and ask for a repaint.
 * Kept drawings are found by sheet and size, so a new source or placement has to drop them.
 */
#include "sheetview.h"

#include "sheetsource.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace OrdwenHost {

namespace {
constexpr int Desk = 16; // pixels of desk around the sheet
constexpr int KeptDrawings = 4;
// Qt counts wheel movement in eighths of a degree; a common notch of 15 degrees gives 120.
constexpr int WheelStep = 120;
} // namespace

const QList<qreal> &SheetView::zoomSteps()
{
    static const QList<qreal> steps {0.25, 0.33, 0.5, 0.67, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
    return steps;
}

SheetView::SheetView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent() covers the whole viewport with the desk colour itself.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

SheetView::~SheetView() = default;

void SheetView::setSource(const SheetSource *source)
{
    m_source = source;
    // The drawings are known by sheet number, so the old source's sheet 3 would pass for the new
    // one's.
    m_kept.clear();
    const int count = sheetCount();
    const int before = m_current;
    // Sheet 9 becomes sheet 4 when the new source has five. With no sheets the upper bound is held
    // at 0, as std::clamp needs bounds in order.
    m_current = std::clamp(m_current, 0, std::max(0, count - 1));
    updateScrollBars();
    viewport()->update();
    if (m_current != before)
        Q_EMIT currentSheetChanged(m_current);
}

int SheetView::sheetCount() const
{
    return m_source ? m_source->sheetCount() : 0;
}

void SheetView::setCurrentSheet(int index)
{
    // On an empty source lastSheet() asks for -1 and ends at 0 here.
    index = std::clamp(index, 0, std::max(0, sheetCount() - 1));
    if (index == m_current)
        return;
    m_current = index;
    // Movement gathered at the end of the old sheet must not count towards leaving the new one.
    m_wheel = 0;
    // The ranges come first, since the new sheet may have another size; then the view starts at
    // its top.
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    Q_EMIT currentSheetChanged(m_current);
}

void SheetView::setPlacement(SheetPlacement placement)
{
    // The placement is part of each finished drawing, so the kept ones no longer hold.
    m_placement = std::move(placement);
    clearCache();
}

void SheetView::clearCache()
{
    m_kept.clear();
    updateScrollBars();
    viewport()->update();
}

qreal SheetView::pixelsPerMm() const
{
    // At 96 logical dpi this is about 3.78 pixels, so a sheet 210 mm wide takes about 794 at zoom
    // 1.
    return logicalDpiX() / 25.4;
}

QSizeF SheetView::sheetPixelsAt(qreal factor) const
{
    // This also covers a null source, which counts as no sheets.
    if (sheetCount() == 0)
        return {};
    return m_source->sheetSize(m_current) * pixelsPerMm() * factor;
}

qreal SheetView::zoom() const
{
    const QSizeF real = sheetPixelsAt(1.0);
    if (m_mode == ZoomMode::Fixed || real.isEmpty())
        return m_zoom;
    // The size without scroll bars is used, so the fit does not change with the bars it may itself
    // bring up or remove. A viewport of 800 x 600 leaves 768 x 568; a sheet of 794 x 1123 pixels
    // then gets 0.967 by width and 0.506 by height, and FitPage takes the smaller.
    const QSize room = maximumViewportSize() - QSize(2 * Desk, 2 * Desk);
    const qreal byWidth = room.width() / real.width();
    qreal factor = byWidth;
    if (m_mode == ZoomMode::FitPage) {
        factor = std::min(byWidth, room.height() / real.height());
    } else if (real.height() * byWidth > room.height()) {
        // Taller than the window: the vertical scroll bar takes its width.
        factor = (room.width() - verticalScrollBar()->sizeHint().width()) / real.width();
    }
    // A fitted zoom may go below MinimumZoom, so that a large sheet still fits a small window. The
    // floor keeps it positive when the window is smaller than the desk margins.
    return std::clamp(factor, 0.02, MaximumZoom);
}

void SheetView::setZoomMode(ZoomMode mode)
{
    // Taken before the mode changes, while zoom() still computes the fit: the sheet keeps its size
    // when the zoom becomes fixed.
    if (mode == ZoomMode::Fixed)
        m_zoom = zoom();
    m_mode = mode;
    updateScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged();
}

void SheetView::setZoom(qreal factor)
{
    // std::clamp would let a NaN through, and sizes computed from it would be meaningless.
    if (!std::isfinite(factor))
        return;
    m_zoom = std::clamp(factor, MinimumZoom, MaximumZoom);
    m_mode = ZoomMode::Fixed;
    updateScrollBars();
    viewport()->update();
    Q_EMIT zoomChanged();
}

void SheetView::zoomIn()
{
    const qreal now = zoom();
    // Relies on the steps being in ascending order. The margin keeps a zoom already on a step from
    // choosing that step again: a fitted 0.62 goes to 0.67, and 0.67 goes to 0.75.
    for (qreal step : zoomSteps()) {
        if (step > now + 0.001) {
            setZoom(step);
            return;
        }
    }
    setZoom(MaximumZoom);
}

void SheetView::zoomOut()
{
    const qreal now = zoom();
    const QList<qreal> &steps = zoomSteps();
    // Walks from the largest step down, so the first one below the present zoom is the nearest:
    // 0.62 goes to 0.5.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (*it < now - 0.001) {
            setZoom(*it);
            return;
        }
    }
    setZoom(MinimumZoom);
}

QSize SheetView::sheetPixels() const
{
    const QSizeF size = sheetPixelsAt(zoom());
    // At least one pixel each way, so that the drawing never becomes a null image.
    return QSize(std::max(1, qRound(size.width())), std::max(1, qRound(size.height())));
}

void SheetView::updateScrollBars()
{
    const QSize need = sheetCount() ? sheetPixels() + QSize(2 * Desk, 2 * Desk) : QSize();
    const QSize room = viewport()->size();
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
    // A sheet 1000 pixels high in a viewport of 600 gets the range 0 to 432, its desk margins
    // included; one that fits gets 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, need.width() - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, need.height() - room.height()));
}

// Returns the drawing of a sheet at `size` logical pixels, with the latest used at the front of
// the list. The reference points into m_kept and holds until the list next changes.
const QImage &SheetView::drawing(int index, QSize size)
{
    for (qsizetype i = 0; i < m_kept.size(); ++i) {
        if (m_kept[i].index == index && m_kept[i].size == size) {
            if (i > 0)
                m_kept.move(i, 0);
            return m_kept.front().image;
        }
    }
    const qreal ratio = devicePixelRatioF();
    // On a screen of ratio 2 a sheet 400 wide is drawn 800 pixels wide, and the ratio set on the
    // image lays it over 400 again.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(1 / ratio, 1 / ratio); // the source draws in device pixels
        // Device pixels over the paper's width in inches: 800 pixels for 210 mm give about 96.8
        // dpi.
        const qreal dpi = size.width() * ratio / (m_source->sheetSize(index).width() / 25.4);
        if (m_placement)
            m_placement(painter, dpi);
        // The placement has already moved the painter, so the content shifts while the white paper
        // stays where it is.
        m_source->paintSheet(index, painter, dpi);
    }
    ++m_drawn;
    m_kept.prepend(Kept {index, size, std::move(image)});
    while (m_kept.size() > KeptDrawings)
        m_kept.removeLast();
    return m_kept.front().image;
}

void SheetView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (sheetCount() == 0)
        return;
    const QSize size = sheetPixels();
    const QSize room = viewport()->size();
    // Centred while it is smaller than the window, else where the scroll bars put it.
    const int x = size.width() + 2 * Desk <= room.width() ? (room.width() - size.width()) / 2
                                                          : Desk - horizontalScrollBar()->value();
    // At the end of the range in the example of 1000 in 600, y is 16 - 432 = -416: the sheet ends
    // at 584, with the 16 pixels of desk below it.
    const int y = size.height() + 2 * Desk <= room.height() ? (room.height() - size.height()) / 2
                                                            : Desk - verticalScrollBar()->value();
    const QRect paper(QPoint(x, y), size);
    painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 80)); // its shadow
    painter.drawImage(paper.topLeft(), drawing(m_current, size));
    // The paper's outline: where the sheet ends, and so what prints.
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is drawn
    // in by one to stay on the paper.
    painter.drawRect(paper.adjusted(0, 0, -1, -1));
    // Sent with each repaint of a sheet, not just when the sheet changes.
    Q_EMIT sheetShown(m_current);
}

void SheetView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    // A fitted zoom follows the window, so listeners must read it again; a fixed one stays.
    if (m_mode != ZoomMode::Fixed)
        Q_EMIT zoomChanged();
}

void SheetView::scrollContentsBy(int, int)
{
    // paintEvent() reads the position from the scroll bars, so a repaint is enough.
    viewport()->update();
}

void SheetView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta > 0)
            zoomIn();
        else if (delta < 0)
            zoomOut();
        event->accept();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    // A sheet that fits has minimum and maximum both 0, so it is at its end in both directions and
    // the wheel turns sheets at once.
    const bool atEnd = delta < 0 ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
    if (delta == 0 || !atEnd) {
        m_wheel = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // At the sheet's end the wheel goes on to the next sheet, one notch at a time.
    m_wheel += delta;
    event->accept();
    // Fine-grained devices send small steps: four of 30 turn one sheet. A larger sum also turns
    // just one, and the rest is dropped.
    if (std::abs(m_wheel) < WheelStep)
        return;
    const bool down = m_wheel < 0;
    m_wheel = 0;
    if (down && m_current + 1 < sheetCount()) {
        setCurrentSheet(m_current + 1);
    } else if (!down && m_current > 0) {
        setCurrentSheet(m_current - 1);
        // Going back enters the previous sheet at its bottom. This must follow setCurrentSheet(),
        // which sets the new range and scrolls to the top.
        bar->setValue(bar->maximum());
    }
}

void SheetView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        break;
    case Qt::Key_Minus:
        zoomOut();
        break;
    case Qt::Key_0:
        setZoomMode(ZoomMode::FitPage);
        break;
    case Qt::Key_PageDown:
        nextSheet();
        break;
    case Qt::Key_PageUp:
        previousSheet();
        break;
    case Qt::Key_Home:
        firstSheet();
        break;
    case Qt::Key_End:
        lastSheet();
        break;
    default:
        // Keys not handled here, such as the arrows, go to the scroll area.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace OrdwenHost
