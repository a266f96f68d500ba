#pragma once

#include "sheetsource.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>

namespace OrdwenHost {

/// One sheet of a SheetSource at a time, on a grey desk, with the paper's outline: zoomed to fit the
/// page, to fit its width, or from 25 to 400 % of its real size. Only the sheet on screen is drawn, and
/// the last few drawings are kept, so that a source of any length opens and pages at once.
///
/// Keys: + and - zoom in steps, 0 fits the page; Page Down / Page Up go to the next and previous sheet,
/// Home and End to the first and last. Ctrl+wheel zooms; the wheel scrolls and, at the sheet's end, goes
/// on to the next sheet (at its top, to the previous one).
class SheetView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class ZoomMode { FitPage, FitWidth, Fixed };
    static constexpr qreal MinimumZoom = 0.25;
    static constexpr qreal MaximumZoom = 4.0;
    /// The steps of zoomIn() and zoomOut().
    static const QList<qreal> &zoomSteps();

    explicit SheetView(QWidget *parent = nullptr);
    ~SheetView() override;

    /// The source to show (not owned; nullptr: an empty desk). The current sheet stays where it was
    /// when the new source has it, else it goes to the last one.
    void setSource(const SheetSource *source);
    const SheetSource *source() const { return m_source; }
    int sheetCount() const;
    int currentSheet() const { return m_current; }
    /// Goes to sheet `index` (from 0), kept within the source.
    void setCurrentSheet(int index);
    void nextSheet() { setCurrentSheet(m_current + 1); }
    void previousSheet() { setCurrentSheet(m_current - 1); }
    void firstSheet() { setCurrentSheet(0); }
    void lastSheet() { setCurrentSheet(sheetCount() - 1); }

    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);
    /// The zoom as it is drawn: 1 is the paper's real size on this screen.
    qreal zoom() const;
    /// A fixed zoom, kept within 25 to 400 %.
    void setZoom(qreal factor);
    /// The next zoom step above (below) the zoom as drawn.
    void zoomIn();
    void zoomOut();

    /// Moves what is drawn of each sheet against the paper's outline, as the printer will (its
    /// calibration); empty: nothing moves.
    void setPlacement(SheetPlacement placement);

    /// How many sheet drawings the view has made so far.
    int drawnSheets() const { return m_drawn; }
    /// Drops the kept drawings, after the source's sheets changed.
    void clearCache();

Q_SIGNALS:
    void currentSheetChanged(int index);
    void zoomChanged();
    /// After the current sheet has been painted on screen.
    void sheetShown(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF sheetPixelsAt(qreal factor) const;
    QSize sheetPixels() const;
    qreal pixelsPerMm() const;
    void updateScrollBars();
    const QImage &drawing(int index, QSize size);

    struct Kept
    {
        int index = -1;
        QSize size;
        QImage image;
    };
    const SheetSource *m_source = nullptr;
    int m_current = 0;
    ZoomMode m_mode = ZoomMode::FitPage;
    qreal m_zoom = 1.0;
    int m_drawn = 0;
    int m_wheel = 0; // wheel steps gathered at a sheet's end
    QList<Kept> m_kept;
    SheetPlacement m_placement;
};

} // namespace OrdwenHost
