#pragma once

#include "sheetsource.h"

#include <QAbstractListModel>
#include <QCache>
#include <QListView>
#include <QPixmap>

namespace OrdwenHost {

/// The sheets of a SheetSource as thumbnails: each is drawn when a view first asks for it (the ones
/// in sight), and the last couple of hundred are kept. A sheet with findings is marked and lists
/// them as its tool tip.
class ThumbnailModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int Side = 112; ///< the longer side of a thumbnail, in pixels
    enum Role { HasFindingsRole = Qt::UserRole + 1 };

    explicit ThumbnailModel(QObject *parent = nullptr);
    /// Not owned; nullptr: no sheets.
    void setSource(const SheetSource *source);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    /// The picture of the first sheet's thumbnail: the room every thumbnail takes.
    QSize firstSize() const;
    /// How many thumbnails have been drawn so far.
    int drawn() const { return m_drawn; }
    void setDevicePixelRatio(qreal ratio) { m_ratio = ratio; }
    /// Moves what is drawn of each sheet against its outline (see SheetView::setPlacement).
    void setPlacement(SheetPlacement placement);

private:
    QPixmap thumbnail(int row) const;
    QSize pictureSize(int row) const;

    const SheetSource *m_source = nullptr;
    mutable QCache<int, QPixmap> m_kept {240};
    mutable QHash<int, bool> m_marked;
    mutable int m_drawn = 0;
    qreal m_ratio = 1.0;
    SheetPlacement m_placement;
};

/// A column of thumbnails, one per sheet, that lays out any number of them at once (all are the same
/// size) and draws only those in sight.
class ThumbnailView : public QListView
{
    Q_OBJECT

public:
    explicit ThumbnailView(QWidget *parent = nullptr);
    ThumbnailModel *thumbnails() const { return m_model; }
    void setSource(const SheetSource *source);
    /// Selects and shows the thumbnail of sheet `index`.
    void showSheet(int index);

Q_SIGNALS:
    void sheetChosen(int index);

private:
    ThumbnailModel *m_model = nullptr;
};

} // namespace OrdwenHost
