// The preview to page through, on sources of any length: navigation and its counter, the zoom, the
// thumbnails drawn on demand, the findings beside their sheet, and printing that can be cancelled.

#include "printjob.h"
#include "sheetpreview.h"
#include "sheetsource.h"
#include "sheetview.h"
#include "thumbnails.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "platform/classregistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace OrdwenHost;

/// Sheets of A4 across that count what is drawn of them.
class CountingSource : public SheetSource
{
public:
    explicit CountingSource(int count) : m_count(count) { }
    int sheetCount() const override { return m_count; }
    QSizeF sheetSize(int) const override { return QSizeF(297, 210); }
    void paintSheet(int index, QPainter &painter, qreal dpi) const override
    {
        // Filled before the rectangle is drawn, so a sheet counts as painted whoever asked for it,
        // the large view, a thumbnail or the printer.
        painted.insert(index);
        ++paints;
        // Millimetres become pixels as mm / 25.4 * dpi, so at 254 dpi the rectangle starts at 100,
        // 100 and measures 1000 by 500. Its left edge at 10 mm is what the placement test looks
        // for.
        painter.drawRect(QRectF(10 / 25.4 * dpi, 10 / 25.4 * dpi, 100 / 25.4 * dpi, 50 / 25.4 * dpi));
        if (slowMs > 0)
            QThread::msleep(slowMs);
    }
    // QMap::value gives an empty list for a sheet without notes, and an empty list stands for no
    // findings.
    QStringList findings(int index) const override { return notes.value(index); }
    QString refusal(int index, qreal) const override
    {
        // The index counts from 0 and the text from 1, so refuseAt 30 yields "sheet 31 cannot be
        // printed". A null string means the sheet is accepted.
        return index == refuseAt ? QStringLiteral("sheet %1 cannot be printed").arg(index + 1) : QString();
    }

    // The painting method is const, so its tallies have to be mutable. The set holds which sheets
    // were drawn, while paints also counts repeats of the same sheet.
    mutable std::set<int> painted;
    mutable int paints = 0;
    QMap<int, QStringList> notes;
    // Milliseconds each sheet holds up the thread that paints it; 0 skips the sleep.
    int slowMs = 0;
    // No sheet has index -1, so by default nothing is refused.
    int refuseAt = -1;

private:
    int m_count;
};

// Runs the event loop for at least the given time, even when it has nothing to do, so that posted
// events, timers and repaints take effect before a test looks at the result. The 20 ms limits how
// long one round keeps taking events before the clock is read again.
void settle(int ms = 150)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class SheetPreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Points QStandardPaths at test locations before the host objects are set up, so a path
        // asked for after this does not lead to the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        Ordwen::ClassRegistry::setGlobalObject(
            Ordwen::HostUtility::globalName(), Ordwen::HostEnv::DefaultHostUtility::create());
        Ordwen::HostEnv::registerHostComponents();
        // The counter as an English session words it.
        Ordwen::HostEnv::setSessionProperties(QStringLiteral("Language=ENG;"));
    }
    // Objects given to deleteLater wait for an event loop, and none runs between tests. Sending
    // the deferred deletes here, for every receiver, keeps them from lingering into the next test.
    void TearDown() override { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    /// A preview of `source`, shown at a fixed size.
    std::unique_ptr<SheetPreview> open(const SheetSource &source, QSize size = QSize(1000, 700))
    {
        // The size is set before show, so the first layout already has it. The source goes in by
        // address; each test declares it before the preview, so it is destroyed after it.
        auto preview = std::make_unique<SheetPreview>();
        preview->resize(size);
        preview->setSource(&source);
        preview->show();
        settle();
        return preview;
    }

    QTemporaryDir m_dir;
};

TEST_F(SheetPreviewTest, NavigationMovesTheCurrentSheetAndTheCounterFollows)
{
    CountingSource source(10000);
    auto preview = open(source);
    SheetView *view = preview->view();
    // Looked up by object name, so the buttons must keep the names used in the cases. The click of
    // a disabled button does nothing in Qt, which is what "previous at the first" runs into.
    auto button = [&](const char *name) { return preview->findChild<QToolButton *>(QLatin1String(name)); };
    // sendEvent delivers the key straight to the view and returns once it is handled, so the
    // window needs no keyboard focus.
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
    };
    // The whole sheet is in sight (fit page): the wheel is at the sheet's end at once.
    auto wheel = [&](int delta) {
        // The turn is given as an angle, 120 for one notch of a common wheel and negative towards
        // the user. It goes to the viewport because a scroll area receives its wheel events there.
        QWheelEvent event(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    };
    struct Case
    {
        const char *what;
        std::function<void()> act;
        int sheet; // from 0
        const char *counter;
    };
    // Each case starts from the sheet the one before left, so their order matters. Two half
    // notches of -60 add up to one step: the first leaves 9997, the second moves to 9998. Going to
    // 5,000 gives sheet 4999, since the box counts from 1, and 20000 is held at the box's maximum,
    // 10,000. "Next at the last" calls the view itself, because the button is disabled there and
    // its click would not reach the view.
    const Case cases[] = {
        {"opened", [] {}, 0, "Page 1 of 10,000"},
        {"previous at the first", [&] { button("previous")->click(); }, 0, "Page 1 of 10,000"},
        {"next", [&] { button("next")->click(); }, 1, "Page 2 of 10,000"},
        {"Page Down", [&] { key(Qt::Key_PageDown); }, 2, "Page 3 of 10,000"},
        {"last", [&] { button("last")->click(); }, 9999, "Page 10,000 of 10,000"},
        {"next at the last", [&] { view->nextSheet(); }, 9999, "Page 10,000 of 10,000"},
        {"previous", [&] { button("previous")->click(); }, 9998, "Page 9,999 of 10,000"},
        {"Page Up", [&] { key(Qt::Key_PageUp); }, 9997, "Page 9,998 of 10,000"},
        {"half a wheel notch down", [&] { wheel(-60); }, 9997, "Page 9,998 of 10,000"},
        {"the other half", [&] { wheel(-60); }, 9998, "Page 9,999 of 10,000"},
        {"a wheel notch up", [&] { wheel(120); }, 9997, "Page 9,998 of 10,000"},
        {"Home", [&] { key(Qt::Key_Home); }, 0, "Page 1 of 10,000"},
        {"go to 5,000", [&] { preview->goTo()->setValue(5000); }, 4999, "Page 5,000 of 10,000"},
        {"go to past the end", [&] { preview->goTo()->setValue(20000); }, 9999, "Page 10,000 of 10,000"},
        {"first", [&] { button("first")->click(); }, 0, "Page 1 of 10,000"},
        {"End", [&] { key(Qt::Key_End); }, 9999, "Page 10,000 of 10,000"},
        {"a thumbnail", [&] { preview->thumbnails()->setCurrentIndex(preview->thumbnails()->model()->index(11, 0)); },
            11, "Page 12 of 10,000"},
    };
    // No events are processed between the act and the checks, so the view, counter, number box,
    // thumbnail list and buttons all have to agree by the time the act returns.
    for (const Case &c : cases) {
        c.act();
        EXPECT_EQ(view->currentSheet(), c.sheet) << c.what;
        EXPECT_EQ(preview->counter()->text(), QLatin1String(c.counter)) << c.what;
        EXPECT_EQ(preview->goTo()->value(), c.sheet + 1) << c.what;
        EXPECT_EQ(preview->thumbnails()->currentIndex().row(), c.sheet) << c.what;
        EXPECT_EQ(button("previous")->isEnabled(), c.sheet > 0) << c.what;
        EXPECT_EQ(button("next")->isEnabled(), c.sheet < 9999) << c.what;
    }
}

TEST_F(SheetPreviewTest, ZoomStepsWithinItsLimitsAndFitsPageAndWidth)
{
    CountingSource source(3);
    auto preview = open(source, QSize(1400, 500)); // wider than A4 across
    SheetView *view = preview->view();
    // The viewport's size as if no scroll bars were shown, so it stays the same when a zoom brings
    // them in.
    const QSize room = view->maximumViewportSize();
    // The sheet's size in screen pixels at 100 %: at 96 dpi, 297 by 210 mm is about 1122.5 by
    // 793.7.
    const QSizeF realPx = QSizeF(297, 210) * (view->logicalDpiX() / 25.4);
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
    };
    auto ctrlWheel = [&](int delta) {
        QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    };
    // The smaller ratio wins, so both sides fit, with 32 pixels of desk left over in each
    // direction. With room for 1200 by 432 at 96 dpi, the width would allow 1.04 and the height
    // 0.504, so the zoom is 0.504.
    const qreal fitPage = std::min((room.width() - 32) / realPx.width(), (room.height() - 32) / realPx.height());
    struct Case
    {
        const char *what;
        std::function<void()> act;
        SheetView::ZoomMode mode;
        qreal zoom; // < 0: not checked here
        const char *shown; // the zoom chooser's text
    };
    // The cases build on each other: from 1.0 the steps go 1.25, 1.5 and back the same way,
    // whether by key or by wheel. Asking for 9 gives 4.0 and for 0.1 gives 0.25, and a further
    // step at either limit changes nothing.
    const Case cases[] = {
        {"opened", [] {}, SheetView::ZoomMode::FitPage, fitPage, "Fit page"},
        {"100 %", [&] { view->setZoom(1.0); }, SheetView::ZoomMode::Fixed, 1.0, "100 %"},
        {"+", [&] { key(Qt::Key_Plus); }, SheetView::ZoomMode::Fixed, 1.25, "125 %"},
        {"Ctrl+wheel up", [&] { ctrlWheel(120); }, SheetView::ZoomMode::Fixed, 1.5, "150 %"},
        {"-", [&] { key(Qt::Key_Minus); }, SheetView::ZoomMode::Fixed, 1.25, "125 %"},
        {"Ctrl+wheel down", [&] { ctrlWheel(-120); }, SheetView::ZoomMode::Fixed, 1.0, "100 %"},
        {"beyond 400 %", [&] { view->setZoom(9); }, SheetView::ZoomMode::Fixed, 4.0, "400 %"},
        {"in at 400 %", [&] { view->zoomIn(); }, SheetView::ZoomMode::Fixed, 4.0, "400 %"},
        {"below 25 %", [&] { view->setZoom(0.1); }, SheetView::ZoomMode::Fixed, 0.25, "25 %"},
        {"out at 25 %", [&] { view->zoomOut(); }, SheetView::ZoomMode::Fixed, 0.25, "25 %"},
        {"fit width chosen",
            [&] {
                // Setting the index in code does not emit activated, which a combo box sends for a
                // user's choice, so the signal is emitted by hand. Fit width has to stay the
                // second entry for this index.
                preview->zoomChooser()->setCurrentIndex(1);
                Q_EMIT preview->zoomChooser()->activated(1);
            },
            SheetView::ZoomMode::FitWidth, -1, "Fit width"},
        {"0", [&] { key(Qt::Key_0); }, SheetView::ZoomMode::FitPage, fitPage, "Fit page"},
        {"200 % chosen",
            [&] {
                const int i = preview->zoomChooser()->findText(QStringLiteral("200 %"));
                preview->zoomChooser()->setCurrentIndex(i);
                Q_EMIT preview->zoomChooser()->activated(i);
            },
            SheetView::ZoomMode::Fixed, 2.0, "200 %"},
    };
    for (const Case &c : cases) {
        c.act();
        settle(30);
        EXPECT_EQ(view->zoomMode(), c.mode) << c.what;
        if (c.zoom >= 0) {
            EXPECT_NEAR(view->zoom(), c.zoom, 0.002) << c.what;
        }
        EXPECT_EQ(preview->zoomChooser()->currentText(), QLatin1String(c.shown)) << c.what;
    }
    // Fit width: the sheet as wide as the window less the desk, and here taller than it (A4 across in a
    // window wider than high), so the vertical scroll bar's width is left for it.
    view->setZoomMode(SheetView::ZoomMode::FitWidth);
    // With 1200 pixels of room and a scroll bar 15 wide, the sheet must come out between 1152 and
    // 1168 pixels; the 1 allows for rounding.
    const int width = qRound(realPx.width() * view->zoom());
    EXPECT_LE(width, room.width() - 32);
    EXPECT_GE(width, room.width() - 32 - view->verticalScrollBar()->sizeHint().width() - 1);
    EXPECT_GT(view->zoom(), fitPage) << "the window is wider than the sheet's shape";
}

TEST_F(SheetPreviewTest, TenThousandSheetsOpenDrawingOnlyWhatIsInSight)
{
    CountingSource source(10000);
    auto preview = open(source);
    // The outer call gives the list widget, the inner one its model, which counts the thumbnails
    // it has drawn.
    ThumbnailModel *thumbnails = preview->thumbnails()->thumbnails();
    // The sheet shown and the thumbnails in sight, a handful, all from the start of the batch.
    EXPECT_GE(source.painted.count(0), 1u);
    // Counts the large view's own drawings, while source.paints below adds those of the
    // thumbnails.
    EXPECT_EQ(preview->view()->drawnSheets(), 1);
    EXPECT_GE(thumbnails->drawn(), 2);
    EXPECT_LE(source.paints, 20);
    // The set is ordered, so its last element is the highest sheet drawn.
    EXPECT_LT(*source.painted.rbegin(), 20);

    // Paging far draws that sheet and the thumbnails around it, nothing between.
    preview->setCurrentSheet(4999);
    settle();
    EXPECT_EQ(preview->view()->drawnSheets(), 2);
    EXPECT_TRUE(source.painted.count(4999));
    // The tally runs on from the opening, so the jump may add no more than what is left of 40.
    EXPECT_LE(source.paints, 40);
    for (int index : source.painted)
        EXPECT_TRUE(index < 20 || (index > 4980 && index < 5020)) << index;

    // Coming back to a sheet drawn before takes the kept drawing.
    preview->setCurrentSheet(0);
    settle();
    EXPECT_EQ(preview->view()->drawnSheets(), 2);
}

TEST_F(SheetPreviewTest, FindingsShowBesideTheSheetTheyConcern)
{
    CountingSource source(30);
    source.notes.insert(2, {QStringLiteral("sheet three does not balance")});
    source.notes.insert(27, {QStringLiteral("sheet 28: a text shortened"), QStringLiteral("sheet 28: too wide")});
    auto preview = open(source);
    const QAbstractItemModel *model = preview->thumbnails()->model();
    // Goes from a sheet with findings to one without, 2 to 3 and 27 to 29, so text left over from
    // the sheet before would show up.
    for (int sheet : {0, 2, 3, 27, 29}) {
        preview->setCurrentSheet(sheet);
        const QStringList expected = source.notes.value(sheet);
        // isVisibleTo asks whether the label would show if the preview did, so the result does not
        // hang on the window's state on the desktop.
        EXPECT_EQ(preview->findingsLabel()->isVisibleTo(preview.get()), !expected.isEmpty()) << sheet;
        EXPECT_EQ(preview->findingsLabel()->text(), expected.join(QLatin1Char('\n'))) << sheet;
        const QModelIndex thumbnail = model->index(sheet, 0);
        EXPECT_EQ(model->data(thumbnail, ThumbnailModel::HasFindingsRole).toBool(), !expected.isEmpty()) << sheet;
        EXPECT_EQ(model->data(thumbnail, Qt::ToolTipRole).toString(), expected.join(QLatin1Char('\n'))) << sheet;
    }
}

// The leftmost column of a thumbnail, inside its outline, that holds a dark pixel.
int firstInkColumn(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    // Goes column by column from the left, so the first hit is the leftmost ink. Two pixels on
    // every side are skipped, or the outline would be found instead of the drawing.
    for (int x = 2; x < image.width() - 2; ++x) {
        for (int y = 2; y < image.height() - 2; ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    // No dark pixel at all, which cannot be mistaken for a column.
    return -1;
}

TEST_F(SheetPreviewTest, APlacementMovesWhatIsDrawnAgainstThePapersOutline)
{
    CountingSource source(3);
    auto preview = open(source);
    ThumbnailModel *thumbnails = preview->thumbnails()->thumbnails();
    // Asks the model for the second sheet's picture anew each time, so the reading after the
    // placement is not taken from a pixmap held here.
    const auto inkAt = [&] {
        return firstInkColumn(thumbnails->data(thumbnails->index(1, 0), Qt::DecorationRole).value<QPixmap>());
    };
    const int before = inkAt(); // the rectangle 10 mm from the paper's left edge
    const int drawnBefore = preview->view()->drawnSheets();
    // The shift is worked out from the dpi it is handed, so it is 20 mm of paper on a small
    // thumbnail and on the large view alike.
    preview->setPlacement([](QPainter &painter, qreal dpi) { painter.translate(20 / 25.4 * dpi, 0); });
    settle(50);
    const int after = inkAt();
    // Thumbnail pixels for one millimetre, the sheet's long side of 297 mm filling Side. The ink
    // should move by 20 / 297 of it, and the tolerance of 1.5 allows for columns being whole
    // pixels.
    const double perMm = double(ThumbnailModel::Side) / 297;
    EXPECT_NEAR(after - before, 20 * perMm, 1.5) << before << " → " << after;
    EXPECT_GT(preview->view()->drawnSheets(), drawnBefore) << "the sheet shown is drawn again, moved";
}

TEST_F(SheetPreviewTest, CancelledOrRefusedPrintingLeavesTheOutputFileAsItWas)
{
    struct Case
    {
        const char *what;
        bool cancel;
        bool fileBefore;
        int refuseAt; // a sheet the source refuses, or -1
    };
    const Case cases[] = {
        {"cancelled, no file before", true, false, -1},
        {"cancelled over an older file", true, true, -1},
        {"a refused sheet over an older file", false, true, 30},
        {"printed whole", false, true, -1},
    };
    for (const Case &c : cases) {
        // A fresh directory for each case, so the listing afterwards shows what this one print run
        // left.
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("sheets.pdf"));
        if (c.fileBefore) {
            QFile old(output);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older");
        }
        // At 2 ms or more a sheet, 4000 sheets take at least 8 seconds, which leaves time for the
        // cancel to arrive midway. The other cases need to reach sheet 31 or the end, and 40
        // sheets do.
        CountingSource source(c.cancel ? 4000 : 40);
        source.slowMs = 2;
        source.refuseAt = c.refuseAt;
        QWidget parent;
        parent.show();
        QPrinter printer(QPrinter::HighResolution);
        // The .pdf suffix makes QPrinter write a PDF file to this path instead of using a printer.
        printer.setOutputFileName(output);
        printer.setFullPage(true);
        bool sawProgress = false;
        // printSheets returns when the job is over, so the cancel has to come from inside it: the
        // timer fires while the job lets events run, and finds the progress dialog as the active
        // modal widget.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!progress)
                return;
            sawProgress = true;
            if (c.cancel) {
                // Stopped first, so that no later tick cancels a second time.
                poll.stop();
                progress->cancel();
            }
        });
        poll.start();
        const PrintOutcome outcome = printSheets(source, printer, &parent);
        poll.stop();
        // The dialog is required just where the case cancels through it; a short job may end
        // before it appears.
        EXPECT_TRUE(sawProgress || !c.cancel) << c.what;
        // Lists every plain file in the directory, so a partial or temporary file left behind
        // fails the comparison as well.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        if (c.cancel || c.refuseAt >= 0) {
            EXPECT_EQ(outcome.result, c.cancel ? PrintOutcome::Result::Cancelled : PrintOutcome::Result::Failed)
                << c.what;
            EXPECT_EQ(outcome.error, c.cancel ? QString() : QStringLiteral("sheet 31 cannot be printed")) << c.what;
            // With sheet index 30 refused, at most the 30 sheets before it may have been painted,
            // so the refusal has to come before that sheet is drawn.
            EXPECT_LT(source.paints, c.cancel ? 4000 : 31) << c.what << ": drawing stopped";
            EXPECT_EQ(left, c.fileBefore ? QStringList {QStringLiteral("sheets.pdf")} : QStringList()) << c.what;
            if (c.fileBefore) {
                QFile old(output);
                ASSERT_TRUE(old.open(QIODevice::ReadOnly));
                EXPECT_EQ(old.readAll(), QByteArray("older")) << c.what;
            }
        } else {
            EXPECT_EQ(outcome.result, PrintOutcome::Result::Printed) << c.what << outcome.error.toStdString();
            EXPECT_EQ(source.paints, 40) << c.what;
            EXPECT_EQ(left, QStringList {QStringLiteral("sheets.pdf")}) << c.what;
            QFile pdf(output);
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            const QByteArray bytes = pdf.readAll();
            EXPECT_TRUE(bytes.startsWith("%PDF")) << c.what;
            // Counts the page objects. The line end after /Page, in either form, keeps the page
            // tree's "/Type /Pages" out of the count.
            EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 40) << c.what;
        }
    }
}

} // namespace
