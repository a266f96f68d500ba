#pragma once

#include "sheetsource.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace OrdwenHost {

class SheetView;
class ThumbnailView;

/// The preview to page through: the sheets of a SheetSource one at a time with their thumbnails beside
/// them, the buttons to the first, previous, next and last sheet, the page counter ("第12页/共10,000页"
/// in the session language), a box to go to sheet N, the zoom (fit the page, fit its width, 25 to
/// 400 %), and what had to give on the sheet shown.
class SheetPreview : public QWidget
{
    Q_OBJECT

public:
    explicit SheetPreview(QWidget *parent = nullptr);
    ~SheetPreview() override;

    /// Not owned; it must outlive the preview or be replaced first. nullptr: nothing shown.
    void setSource(const SheetSource *source);
    /// Moves what is drawn of each sheet and thumbnail against the paper's outline, as the printer will
    /// (its calibration); empty: nothing moves.
    void setPlacement(SheetPlacement placement);
    int currentSheet() const;
    void setCurrentSheet(int index);

    SheetView *view() const { return m_view; }
    ThumbnailView *thumbnails() const { return m_thumbnails; }
    /// "第12页/共10,000页".
    QLabel *counter() const { return m_counter; }
    QSpinBox *goTo() const { return m_goTo; }
    QComboBox *zoomChooser() const { return m_zoom; }
    /// What had to give on the sheet shown, hidden when nothing did.
    QLabel *findingsLabel() const { return m_findings; }

private:
    void sheetChanged(int index);
    void showZoom();
    void chooseZoom(int item);

    SheetView *m_view = nullptr;
    ThumbnailView *m_thumbnails = nullptr;
    QToolButton *m_first = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QLabel *m_counter = nullptr;
    QSpinBox *m_goTo = nullptr;
    QComboBox *m_zoom = nullptr;
    QLabel *m_findings = nullptr;
};

} // namespace OrdwenHost
