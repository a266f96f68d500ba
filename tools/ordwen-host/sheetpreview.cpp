/*
 * Puts a sheet view, thumbnails and a bar of controls together and keeps them in step. The view
 * holds the current sheet and the zoom; buttons, number box, zoom list and thumbnails only ask it
 * to change. Its signals then lead to sheetChanged() and showZoom(), which bring the controls up
 * to date. While these write to the number box or the zoom list, the signals of that control are
 * blocked, so a refresh is not taken for a new request. A change of source runs both refreshes
 * directly.
 */
#include "sheetpreview.h"

#include "hosttexts.h"
#include "sheetsource.h"
#include "sheetview.h"
#include "thumbnails.h"

#include "render/rendertexts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace OrdwenHost {

namespace {

QString grouped(int n)
{
    // "10,000": the digit grouping of every session language the host speaks.
    return QLocale(QLocale::English).toString(n);
}

QToolButton *navigationButton(QWidget *parent, QStyle::StandardPixmap icon, const char *tip, const char *name)
{
    // Callers mark `tip` with QT_TRANSLATE_NOOP and it goes through hostText() only here, so it
    // must be passed untranslated.
    auto *button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hostText(tip));
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    return button;
}

// These are positions in the zoom list and must match the order in which the constructor adds its
// items. Every item after them is a fixed step.
constexpr int FitPageItem = 0;
constexpr int FitWidthItem = 1;

} // namespace

SheetPreview::SheetPreview(QWidget *parent) : QWidget(parent)
{
    m_view = new SheetView(this);
    m_view->setObjectName(QStringLiteral("sheet"));
    m_thumbnails = new ThumbnailView(this);

    m_first = navigationButton(this, QStyle::SP_MediaSkipBackward, QT_TRANSLATE_NOOP("oru", "第一页"), "first");
    m_previous = navigationButton(this, QStyle::SP_MediaSeekBackward, QT_TRANSLATE_NOOP("oru", "上一页"), "previous");
    m_next = navigationButton(this, QStyle::SP_MediaSeekForward, QT_TRANSLATE_NOOP("oru", "下一页"), "next");
    m_last = navigationButton(this, QStyle::SP_MediaSkipForward, QT_TRANSLATE_NOOP("oru", "最后一页"), "last");
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("counter"));
    m_goTo = new QSpinBox(this);
    m_goTo->setObjectName(QStringLiteral("goTo"));
    // Typing 123 goes to that sheet once, on Enter or when the box loses focus, instead of passing
    // through sheets 1 and 12.
    m_goTo->setKeyboardTracking(false);
    m_goTo->setGroupSeparatorShown(true);
    // The same locale as in grouped(), so the box and the counter separate thousands alike.
    m_goTo->setLocale(QLocale(QLocale::English));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->addItem(hostText(QT_TRANSLATE_NOOP("oru", "适合页面")));
    m_zoom->addItem(hostText(QT_TRANSLATE_NOOP("oru", "适合宽度")));
    // The factor itself is kept as item data for chooseZoom() and showZoom(): a step of 1.25 reads
    // "125 %". The two fit items above carry no data.
    for (qreal step : SheetView::zoomSteps())
        m_zoom->addItem(QStringLiteral("%1 %").arg(qRound(step * 100)), step);
    auto *zoomOut = navigationButton(this, QStyle::SP_ArrowDown, QT_TRANSLATE_NOOP("oru", "缩小"), "zoomOut");
    zoomOut->setText(QStringLiteral("−"));
    // Only the sign is shown; the arrow icon set by navigationButton() stays hidden.
    zoomOut->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *zoomIn = navigationButton(this, QStyle::SP_ArrowUp, QT_TRANSLATE_NOOP("oru", "放大"), "zoomIn");
    zoomIn->setText(QStringLiteral("+"));
    zoomIn->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_findings = new QLabel(this);
    m_findings->setObjectName(QStringLiteral("findings"));
    m_findings->setWordWrap(true);
    // Findings are shown as they are, so a "<" in one is not read as markup.
    m_findings->setTextFormat(Qt::PlainText);
    m_findings->setStyleSheet(QStringLiteral("color: #a04000"));
    m_findings->hide();

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_first);
    bar->addWidget(m_previous);
    bar->addWidget(m_counter);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(hostText(QT_TRANSLATE_NOOP("oru", "转到：")), this));
    bar->addWidget(m_goTo);
    bar->addSpacing(12);
    bar->addWidget(zoomOut);
    bar->addWidget(m_zoom);
    bar->addWidget(zoomIn);
    bar->addStretch();

    auto *right = new QVBoxLayout;
    right->addLayout(bar);
    // While hidden, the label takes no room between the bar and the sheet.
    right->addWidget(m_findings);
    right->addWidget(m_view, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_thumbnails);
    layout->addLayout(right, 1);

    connect(m_first, &QToolButton::clicked, m_view, &SheetView::firstSheet);
    connect(m_previous, &QToolButton::clicked, m_view, &SheetView::previousSheet);
    connect(m_next, &QToolButton::clicked, m_view, &SheetView::nextSheet);
    connect(m_last, &QToolButton::clicked, m_view, &SheetView::lastSheet);
    connect(zoomIn, &QToolButton::clicked, m_view, &SheetView::zoomIn);
    connect(zoomOut, &QToolButton::clicked, m_view, &SheetView::zoomOut);
    // The box counts from 1 and the view from 0, so 12 in the box asks for sheet 11.
    connect(m_goTo, &QSpinBox::valueChanged, this, [this](int value) { m_view->setCurrentSheet(value - 1); });
    // `activated` fires only when the user picks an item, not when showZoom() sets the index.
    connect(m_zoom, &QComboBox::activated, this, &SheetPreview::chooseZoom);
    connect(m_view, &SheetView::currentSheetChanged, this, &SheetPreview::sheetChanged);
    connect(m_view, &SheetView::zoomChanged, this, &SheetPreview::showZoom);
    connect(m_thumbnails, &ThumbnailView::sheetChosen, m_view, &SheetView::setCurrentSheet);
    setFocusProxy(m_view);
    // Has to come last: it refreshes controls that must all exist by now, and puts the preview
    // into its empty state.
    setSource(nullptr);
}

SheetPreview::~SheetPreview() = default;

void SheetPreview::setSource(const SheetSource *source)
{
    // The thumbnails get the source before the view, so that a sheet change signalled by the view
    // finds them on the new source already.
    m_thumbnails->setSource(source);
    m_view->setSource(source);
    const int count = m_view->sheetCount();
    {
        // A smaller range can force the box to another value. Going from sheet 40 to a source of
        // 10 sheets would set it to 10 and, unblocked, send the view to its last sheet.
        const QSignalBlocker quiet(m_goTo);
        m_goTo->setRange(count ? 1 : 0, count);
    }
    m_goTo->setEnabled(count > 1);
    // Called directly because the index may be the same as before while the count, the counter and
    // the findings differ.
    sheetChanged(m_view->currentSheet());
    showZoom();
}

void SheetPreview::setPlacement(SheetPlacement placement)
{
    // The thumbnails take a copy first; the view gets the original moved into it, so the order
    // cannot be swapped.
    m_thumbnails->thumbnails()->setPlacement(placement);
    m_view->setPlacement(std::move(placement));
    m_thumbnails->showSheet(m_view->currentSheet());
}

int SheetPreview::currentSheet() const
{
    return m_view->currentSheet();
}

void SheetPreview::setCurrentSheet(int index)
{
    m_view->setCurrentSheet(index);
}

void SheetPreview::sheetChanged(int index)
{
    const int count = m_view->sheetCount();
    m_counter->setText(
        count ? hostText(Ordwen::Render::Texts::PageOf).arg(grouped(index + 1), grouped(count)) : QString());
    m_first->setEnabled(index > 0);
    m_previous->setEnabled(index > 0);
    // With 12 sheets, index 11 gives 12 < 12 and both forward buttons go off. With no sheets they
    // are off as well.
    m_next->setEnabled(index + 1 < count);
    m_last->setEnabled(index + 1 < count);
    {
        // The view is already on this sheet; unblocked, the new value would go back to it as a
        // request.
        const QSignalBlocker quiet(m_goTo);
        m_goTo->setValue(index + 1);
    }
    m_thumbnails->showSheet(index);
    // The source is touched only when there are sheets, which covers a preview without a source.
    const QStringList findings = count ? m_view->source()->findings(index) : QStringList();
    m_findings->setText(findings.join(QLatin1Char('\n')));
    m_findings->setVisible(!findings.isEmpty());
}

void SheetPreview::showZoom()
{
    const QSignalBlocker quiet(m_zoom);
    switch (m_view->zoomMode()) {
    case SheetView::ZoomMode::FitPage:
        m_zoom->setCurrentIndex(FitPageItem);
        return;
    case SheetView::ZoomMode::FitWidth:
        m_zoom->setCurrentIndex(FitWidthItem);
        return;
    case SheetView::ZoomMode::Fixed:
        break;
    }
    const int percent = qRound(m_view->zoom() * 100);
    int item = m_zoom->findData(m_view->zoom());
    // When the factor itself is not found, a step with the same rounded percentage is taken:
    // 1.2501 selects the item for 125 %. The search starts after the fit items, whose missing data
    // would read as 0.
    if (item < 0) {
        for (int i = FitWidthItem + 1; i < m_zoom->count(); ++i) {
            if (qRound(m_zoom->itemData(i).toReal() * 100) == percent)
                item = i;
        }
    }
    if (item >= 0)
        m_zoom->setCurrentIndex(item);
}

void SheetPreview::chooseZoom(int item)
{
    // An index of -1, meaning no item, matches none of the branches and leaves the zoom alone.
    if (item == FitPageItem)
        m_view->setZoomMode(SheetView::ZoomMode::FitPage);
    else if (item == FitWidthItem)
        m_view->setZoomMode(SheetView::ZoomMode::FitWidth);
    else if (item > FitWidthItem)
        m_view->setZoom(m_zoom->itemData(item).toReal());
    // Takes the focus off the list, so the next keys go to the sheet and do not change the zoom.
    m_view->setFocus();
}

} // namespace OrdwenHost
