/*
 * Lists the sheets of a source as small pictures with their numbers. The model draws a picture
 * when its decoration is asked for, keeps it in a bounded cache and notes whether the sheet has
 * findings; the delegate gives each row the height of the first sheet's picture, so layout needs
 * no drawing. The view reports a change of its current row as a chosen sheet, while showSheet()
 * moves the selection without that report. A new source or placement resets the model, and
 * attached views then ask again.
 */
#include "thumbnails.h"

#include "sheetsource.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace OrdwenHost {

ThumbnailModel::ThumbnailModel(QObject *parent) : QAbstractListModel(parent) { }

void ThumbnailModel::setSource(const SheetSource *source)
{
    // The source changes between begin and end, so that views drop their old indexes and row count
    // before they ask the new source.
    beginResetModel();
    m_source = source;
    m_kept.clear();
    m_marked.clear();
    endResetModel();
}

void ThumbnailModel::setPlacement(SheetPlacement placement)
{
    beginResetModel();
    m_placement = std::move(placement);
    // The marks in m_marked stay: findings are asked of the source without the placement.
    m_kept.clear();
    endResetModel();
}

int ThumbnailModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() || !m_source ? 0 : m_source->sheetCount();
}

QSize ThumbnailModel::pictureSize(int row) const
{
    const QSizeF mm = m_source ? m_source->sheetSize(row) : QSizeF();
    if (mm.isEmpty())
        return QSize(Side, Side);
    // The longer side becomes Side: 210 x 297 mm gives a scale of 112 / 297 = 0.377 and a picture
    // of 79 x 112. A very narrow strip still gets one pixel.
    const qreal scale = Side / std::max(mm.width(), mm.height());
    return QSize(std::max(1, qRound(mm.width() * scale)), std::max(1, qRound(mm.height() * scale)));
}

QSize ThumbnailModel::firstSize() const
{
    return m_source && m_source->sheetCount() > 0 ? pictureSize(0) : QSize(Side, Side);
}

// Draws and keeps the picture of `row`. It needs a source and a row in range, which data() checks
// before calling.
QPixmap ThumbnailModel::thumbnail(int row) const
{
    if (QPixmap *kept = m_kept.object(row))
        return *kept;
    const QSizeF mm = m_source->sheetSize(row);
    const QSize size = pictureSize(row);
    // Logical pixels per millimetre; times the screen's ratio and 25.4 it is the dpi for the
    // source. For 79 pixels over 210 mm at ratio 1 that is about 9.6.
    const qreal scale = mm.isEmpty() ? 1.0 : size.width() / mm.width();
    // The image has no ratio of its own while it is painted, so the painter already works in
    // device pixels; the ratio is set on the finished pixmap.
    QImage image(size * m_ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QStringList findings = m_source->findings(row);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Whatever the placement and the source do to the painter is undone before the outline and
        // the corner are drawn, as those belong to the paper's edge.
        painter.save();
        if (m_placement)
            m_placement(painter, scale * m_ratio * 25.4);
        m_source->paintSheet(row, painter, scale * m_ratio * 25.4);
        painter.restore();
        painter.setPen(QPen(QColor(60, 60, 60), 1));
        // The half pixel puts the thin line on pixel centres, inside the picture.
        painter.drawRect(QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        if (!findings.isEmpty()) {
            // A warning corner: this sheet has something to say.
            const qreal side = 18 * m_ratio;
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xd0, 0x60, 0x00));
            painter.drawPolygon(
                QPolygonF({QPointF(image.width() - side, 0), QPointF(image.width(), 0), QPointF(image.width(), side)}));
        }
    }
    ++m_drawn;
    m_marked.insert(row, !findings.isEmpty());
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(m_ratio);
    // The cache owns the copy it is given and may delete it when it makes room, so the local
    // pixmap is returned and not that pointer.
    m_kept.insert(row, new QPixmap(pixmap));
    return pixmap;
}

QVariant ThumbnailModel::data(const QModelIndex &index, int role) const
{
    if (!m_source || !index.isValid() || index.row() >= m_source->sheetCount())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        // Rows count from 0 and sheets from 1. The fixed locale keeps the numbers the same on any
        // system: row 1233 reads 1,234.
        return QLocale(QLocale::English).toString(row + 1);
    case Qt::DecorationRole:
        return thumbnail(row);
    case Qt::ToolTipRole: {
        const QStringList findings = m_source->findings(row);
        // An invalid value means no tool tip.
        return findings.isEmpty() ? QVariant() : QVariant(findings.join(QLatin1Char('\n')));
    }
    case HasFindingsRole:
        // Drawing the thumbnail may have noted this already; otherwise the source is asked once
        // and the answer is kept until the source changes.
        if (!m_marked.contains(row))
            m_marked.insert(row, !m_source->findings(row).isEmpty());
        return m_marked.value(row);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignTop);
    default:
        return {};
    }
}

namespace {

/// The page number under its thumbnail, every one in the same room: sizing asks for no thumbnail.
class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    ThumbnailDelegate(const ThumbnailModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QSize picture = m_model->firstSize();
        // A picture 112 high with a font 16 high gives 112 + 16 + 12 = 140.
        return QSize(ThumbnailModel::Side + 8, picture.height() + option.fontMetrics.height() + 12);
    }

private:
    const ThumbnailModel *m_model;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base fills in picture, text and alignment from the model, so the settings below must
        // come after it.
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignHCenter;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    }
};

} // namespace

ThumbnailView::ThumbnailView(QWidget *parent) : QListView(parent), m_model(new ThumbnailModel(this))
{
    setObjectName(QStringLiteral("thumbnails"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setItemDelegate(new ThumbnailDelegate(m_model, this));
    // All thumbnails take the first one's room: laying out 10,000 asks for one of them.
    setUniformItemSizes(true);
    setIconSize(QSize(ThumbnailModel::Side, ThumbnailModel::Side));
    setSpacing(6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An item takes 112 + 8 and the spacing 6 on either side, 132 in all; the other 28 are for the
    // frame and the vertical scroll bar.
    setFixedWidth(ThumbnailModel::Side + 48);
    // Set before the model is attached, so that no thumbnail is drawn at the wrong ratio.
    m_model->setDevicePixelRatio(devicePixelRatioF());
    setModel(m_model);
    // setModel() creates the selection model, so the connection has to follow it. A reset leaves
    // no current row, and the invalid index is not reported.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            Q_EMIT sheetChosen(current.row());
    });
}

void ThumbnailView::setSource(const SheetSource *source)
{
    m_model->setSource(source);
}

void ThumbnailView::showSheet(int index)
{
    // A sheet outside the model gives an invalid index, and nothing moves.
    const QModelIndex at = m_model->index(index, 0);
    if (!at.isValid())
        return;
    if (currentIndex() != at) {
        // With its signals blocked the selection model causes no sheetChosen, so a caller that
        // follows that signal gets no echo. The view does not hear of the change either, hence the
        // explicit repaint.
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        viewport()->update();
    }
    // Far away it comes to the middle; near by the column moves as little as it can.
    const bool inSight = viewport()->rect().intersects(visualRect(at));
    // A thumbnail that shows just in part counts as near.
    scrollTo(at, inSight ? QAbstractItemView::EnsureVisible : QAbstractItemView::PositionAtCenter);
}

} // namespace OrdwenHost
