/*
 * Shows a voucher, or a batch of them, as it will print, and lets the user change the scheme, the
 * page setup or the calibration, take a layout from a scan, and print. Each change of the layout
 * ends in refresh, which builds a new renderer from the shared page object and new sheets for the
 * preview. The preview only borrows the sheets, so it is detached before they are replaced or
 * destroyed. Printing sets up a printer of its own, lets the user choose in the dialog, and then
 * checks everything again for that printer before anything is sent.
 */
#include "hostwindow.h"

#include "batchsheets.h"
#include "calibrationdialog.h"
#include "hosttexts.h"
#include "output.h"
#include "paper.h"
#include "printjob.h"
#include "sheetpreview.h"
#include "sheetsource.h"
#include "sheetview.h"

#include "host/mmts.h"
#include "platform/dispatchcall.h"
#include "platform/errorinfo.h"
#include "platform/moduleloader.h"
#include "platform/widgets/commondialog.h"
#include "render/rendertexts.h"
#include "scan/layoutscan.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace OrdwenHost {

using namespace Ordwen;
using namespace Ordwen::Render;

// The window keeps one internal printer only for its resolution and page, against which the
// preview is measured. The paper is optional: without it preparePrinter leaves the choice to the
// printer's own paper.
HostWindow::HostWindow(ComPtr<VoucherPage> page, VoucherData voucher, std::optional<QPageSize> paper, QWidget *parent)
    : QWidget(parent), m_page(std::move(page)), m_voucher(std::move(voucher)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_paper(std::move(paper))
{
    setWindowTitle(TranslateText(QString::fromUtf8(Render::Texts::PreviewTitle)));
    m_printer->setOutputFormat(QPrinter::PdfFormat); // the preview's own page, never a real printer
    m_printer->setFullPage(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(TranslateText(QString::fromUtf8(Render::Texts::Scheme)), this));
    m_schemes = new QComboBox(this);
    m_schemes->setObjectName(QStringLiteral("schemes"));
    m_schemes->setMinimumContentsLength(16);
    bar->addWidget(m_schemes);
    m_setupButton = new QPushButton(TranslateText(QString::fromUtf8(Render::Texts::PageSetup)), this);
    m_setupButton->setObjectName(QStringLiteral("pageSetup"));
    bar->addWidget(m_setupButton);
    m_printButton = new QPushButton(TranslateText(QString::fromUtf8(Render::Texts::Print)), this);
    m_printButton->setObjectName(QStringLiteral("print"));
    bar->addWidget(m_printButton);
    m_dataOnly = new QCheckBox(hostText(QT_TRANSLATE_NOOP("oru", "只印数据（套打）")), this);
    m_dataOnly->setObjectName(QStringLiteral("dataOnly"));
    m_dataOnly->setToolTip(
        hostText(QT_TRANSLATE_NOOP("oru", "不印表格线、标题、栏目名和底色，只把凭证的数据印在预先印好的凭证纸上")));
    bar->addWidget(m_dataOnly);
    m_calibrate = new QPushButton(hostText(QT_TRANSLATE_NOOP("oru", "打印机校准…")), this);
    m_calibrate->setObjectName(QStringLiteral("calibrate"));
    bar->addWidget(m_calibrate);
    m_scanButton = new QPushButton(hostText(QT_TRANSLATE_NOOP("oru", "从扫描件取布局…")), this);
    m_scanButton->setObjectName(QStringLiteral("layoutFromScan"));
    bar->addWidget(m_scanButton);
    bar->addStretch();

    m_preview = new SheetPreview(this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_preview, 1);
    resize(1100, 760);

    connect(m_setupButton, &QPushButton::clicked, this, &HostWindow::openPageSetup);
    connect(m_printButton, &QPushButton::clicked, this, &HostWindow::print);
    connect(m_dataOnly, &QCheckBox::toggled, this, &HostWindow::setDataOnly);
    connect(m_calibrate, &QPushButton::clicked, this, &HostWindow::openCalibration);
    connect(m_scanButton, &QPushButton::clicked, this, &HostWindow::layoutFromScan);
    // activated comes only from the user's choice, so selecting an entry from code, as fillSchemes
    // does, does not load a scheme.
    connect(m_schemes, &QComboBox::activated, this, &HostWindow::chooseScheme);
    // From here on the widgets must all exist, since both calls use them and may already show a
    // failure.
    fillSchemes();
    refresh();
    m_preview->setFocus(); // the keys page and zoom from the start
}

HostWindow::~HostWindow()
{
    // The preview is a child widget and is deleted by the base class, after the members are gone.
    // Without this it would still point to sheets already destroyed.
    m_preview->setSource(nullptr);
}

QLabel *HostWindow::findingsLabel() const
{
    return m_preview->findingsLabel();
}

void HostWindow::showFailure(const QString &text)
{
    QMessageBox::warning(this, windowTitle(), text);
}

// Rebuilds the preview from the page object as it is now. On false the failure has been shown, the
// preview is empty and m_renderer is null, which also makes print and printOn return at once.
bool HostWindow::refresh()
{
    // The preview holds a plain pointer to the sheets, so it lets go before they are deleted.
    m_preview->setSource(nullptr);
    m_sheets.reset();
    try {
        // Kept in a local until the checks have passed, so a renderer that failed never becomes
        // m_renderer.
        auto renderer = std::make_shared<VoucherRenderer>(*m_page);
        // A value that cannot be printed whole, measured at the preview's page, leaves the preview empty.
        if (const std::optional<QString> why = renderer->problem(m_voucher, m_printer->resolution())) {
            m_renderer.reset();
            showFailure(*why);
            return false;
        }
        // The layout counts in hundredths of a millimetre: 21000 by 14000 becomes a page of 210 by
        // 140 mm. ExactMatch keeps Qt from swapping the size for a standard one close to it.
        const QSizeF page = renderer->layout().pageSize();
        m_printer->setPageLayout(
            QPageLayout(QPageSize(page / 100.0, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                QPageLayout::Portrait, QMarginsF()));
        renderer->setParts(m_dataOnly->isChecked() ? Parts::DataOnly : Parts::All);
        m_renderer = std::move(renderer);
    } catch (const AutomationError &e) {
        m_renderer.reset();
        showFailure(QStringLiteral("%1 (%2)").arg(e.record().description).arg(e.number()));
        return false;
    }
    // Each page on the paper it will print on, turned as printing turns it.
    QPrinter paper(QPrinter::HighResolution);
    // An error text here means the printer was not set up, so the paper asked for, or A4, stands
    // in. Nothing is shown at this point, because print reports the same error.
    if (!preparePrinter(paper).isEmpty())
        setUpPrinter(paper, m_paper.value_or(QPageSize(QPageSize::A4)), m_renderer->layout().pageSize() / 100.0);
    // The drawing moved against the paper as the printer's calibration will move it; a calibration file
    // that is refused is said when printing.
    Calibration calibration;
    // Only a real printer has a calibration to follow; when the output is a PDF file the drawing
    // stays where it is.
    if (paper.outputFormat() == QPrinter::NativeFormat && !paper.printerName().isEmpty())
        loadCalibration(paper.printerName(), calibration);
    // An empty placement stands for no move at all. The calibration is captured by value, because
    // the preview calls the function after this method has returned.
    m_preview->setPlacement(calibration.isIdentity() ? SheetPlacement() : [calibration](QPainter &painter, qreal dpi) {
        applyCalibration(painter, calibration, dpi);
    });
    if (m_batch) {
        QStringList notes;
        const Render::SheetLayout layout = sheetLayoutFor(
            m_renderer->layout(), paper.pageLayout().pageSize().size(QPageSize::Millimeter), m_perSheet, false, notes);
        auto sheets
            = std::make_unique<BatchSheets>(m_renderer, *m_batch, layout, m_cutMarks, notes, m_printer->resolution());
        BatchSheets *batch = sheets.get();
        // Connected before the counting starts, so a change signalled during it is not missed. The
        // plain pointer in the lambda is the sender itself, so the connection ends when the batch
        // is deleted.
        connect(batch, &BatchSheets::sheetsChanged, this, [this, batch] { m_preview->setSource(batch); });
        batch->countPages();
        m_sheets = std::move(sheets);
    } else {
        // The fit warning goes along with the preview here; printOn passes an empty text instead,
        // as it has already asked the user.
        m_sheets = std::make_unique<VoucherSheets>(m_renderer, m_voucher,
            paper.pageLayout().fullRect(QPageLayout::Millimeter).size(), fitProblem(paper), m_printer->resolution());
    }
    m_preview->setSource(m_sheets.get());
    return true;
}

// Can be called by the check box or from code. With the box off and true passed in, setChecked
// calls this method again through toggled; the outer call then repeats the same settings, which
// changes nothing more.
void HostWindow::setDataOnly(bool dataOnly)
{
    if (m_dataOnly->isChecked() != dataOnly)
        m_dataOnly->setChecked(dataOnly); // comes back here through toggled
    // Without a renderer only the box changes; the next refresh reads it and applies the choice.
    if (m_renderer)
        m_renderer->setParts(dataOnly ? Parts::DataOnly : Parts::All);
    m_preview->setSource(m_sheets.get()); // drawn again
}

// Opens on the printer last printed on in this window, a name that stays empty until printOn has
// set it.
void HostWindow::openCalibration()
{
    CalibrationDialog dialog(m_lastPrinter, this);
    dialog.exec();
    refresh(); // the preview moves as the printer's calibration now says
}

// From now on refresh and printOn work on the batch instead of the single voucher, though refresh
// still measures that voucher first. An unset perSheet differs from 0, which means as many pages
// as fit.
void HostWindow::setBatch(Render::VoucherSource batch, std::optional<int> perSheet, bool cutMarks)
{
    m_batch = std::move(batch);
    m_perSheet = perSheet;
    m_cutMarks = cutMarks;
    refresh();
}

void HostWindow::fillSchemes()
{
    // Holds chooseScheme off while the list is being rebuilt.
    m_filling = true;
    m_schemes->clear();
    // The default scheme comes first, with its name as the label and an empty string as its data.
    // The other entries carry their name as data.
    m_schemes->addItem(m_page->defaultSettingName(), QString());
    try {
        const ComPtr<IDispatch> names = m_page->loadSettings();
        if (names) {
            const AutoObject list(names);
            const qint32 count = list.get(QStringLiteral("Count")).toInt32();
            // The collection is numbered from 1 and reached through late-bound calls, so a failure
            // arrives as an AutomationError; the entries added before it stay in the list.
            for (qint32 i = 1; i <= count; ++i) {
                const QString name = list.get(QStringLiteral("Item"), {Variant(i)}).toString();
                // Leaves out the default scheme, already at the top, and names that occur twice.
                if (name != m_page->defaultSettingName() && m_schemes->findData(name) < 0)
                    m_schemes->addItem(name, name);
            }
        }
    } catch (const AutomationError &e) {
        showFailure(e.record().description);
    }
    // The default scheme's name is never stored as data, so looking it up gives -1 and selects
    // entry 0. A current scheme missing from the list ends there too.
    const int current = m_schemes->findData(m_page->settingName());
    m_schemes->setCurrentIndex(current < 0 ? 0 : current);
    m_filling = false;
}

void HostWindow::chooseScheme(int index)
{
    if (m_filling || index < 0)
        return;
    // GetSetting reports its own failures through the host utility.
    if (m_page->getSetting(m_schemes->itemData(index).toString()))
        refresh();
}

// Edits the page object in place. After a cancel or a failure neither the list nor the preview is
// rebuilt; otherwise both are, as the current scheme may be another one now.
void HostWindow::openPageSetup()
{
    try {
        if (!m_page->showSetupWindow(false, false))
            return; // cancelled
    } catch (const AutomationError &e) {
        showFailure(QStringLiteral("%1 (%2)").arg(e.record().description).arg(e.number()));
        return;
    }
    fillSchemes();
    refresh();
}

namespace {

// One chooser for the whole program, kept in a function static. Returning a reference lets
// setScanChooser replace it.
HostWindow::ScanChooser &scanChooser()
{
    static HostWindow::ScanChooser chooser;
    return chooser;
}

// The scan with the found lines over it and the report; true when the user takes the layout.
bool reviewScan(QWidget *parent, const QImage &overlay, const QString &report)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("scanReview"));
    dialog.setWindowTitle(hostText(QT_TRANSLATE_NOOP("oru", "扫描件中找到的布局")));
    auto *picture = new QLabel(&dialog);
    picture->setObjectName(QStringLiteral("overlay"));
    // Shrinks a wide scan but never enlarges one: 2480 pixels across become 1000, while 800 stay
    // 800. The scroll area takes care of the height.
    picture->setPixmap(
        QPixmap::fromImage(overlay.scaledToWidth(std::min(overlay.width(), 1000), Qt::SmoothTransformation)));
    auto *scroll = new QScrollArea(&dialog);
    scroll->setWidget(picture);
    auto *text = new QPlainTextEdit(report, &dialog);
    text->setObjectName(QStringLiteral("report"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(hostText(QT_TRANSLATE_NOOP("oru", "采用并打开页面设置")));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(scroll, 3);
    layout->addWidget(text, 2);
    layout->addWidget(buttons);
    dialog.resize(1060, 760);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// Replaces the file dialog for all windows of this class; an empty function brings the dialog
// back.
void HostWindow::setScanChooser(ScanChooser chooser)
{
    scanChooser() = std::move(chooser);
}

// Goes through choosing, analysing, reviewing and page setup in turn. Until the user accepts the
// review only a copy is changed, so leaving earlier keeps the page as it was.
void HostWindow::layoutFromScan()
{
    const QString path = scanChooser()
        ? scanChooser()(this)
        : QFileDialog::getOpenFileName(this, hostText(QT_TRANSLATE_NOOP("oru", "选择空白凭证的扫描件")), QString(),
            hostText(QT_TRANSLATE_NOOP("oru", "扫描件 (*.png *.jpg *.jpeg *.tif *.tiff *.pdf)")));
    if (path.isEmpty())
        return;
    try {
        // The found layout goes onto a copy first: the page changes only when the user takes it.
        ComPtr<VoucherPage> found = VoucherPage::create();
        found->copyFrom(m_page.get());
        Scan::ScanResult result;
        QImage overlay;
        QString report;
        const auto analyse
            = moduleFunction<Scan::LayoutFromScanFunction>(Scan::LibraryName, Scan::LayoutFromScanSymbol);
        const Scan::ScanRequest request {path, 0};
        analyse(&request, found.get(), &result, &overlay, &report);
        // The report doubles as the error text when no usable layout was found.
        if (!result.ok()) {
            showFailure(report);
            return;
        }
        if (!reviewScan(this, overlay, report))
            return;
        // A second copy, taken just before the page is overwritten, so that cancelling the setup
        // window can bring the old layout back.
        ComPtr<VoucherPage> before = VoucherPage::create();
        before->copyFrom(m_page.get());
        m_page->copyFrom(found.get());
        if (!m_page->showSetupWindow(false, false))
            m_page->copyFrom(before.get()); // cancelled: the layout as it was
    } catch (const AutomationError &e) {
        showFailure(QStringLiteral("%1 (%2)").arg(e.record().description).arg(e.number()));
    }
    // Also reached after a cancelled setup or a failure, so the list and the preview match
    // whatever the page holds then.
    fillSchemes();
    refresh();
}

// Chooses printer and paper for the current voucher and returns an error text, empty when the
// printer is ready. On an error the paper and page are not set up, so the caller decides how to go
// on.
QString HostWindow::preparePrinter(QPrinter &printer) const
{
    const QSizeF need = m_renderer ? m_renderer->layout().pageSize() / 100.0 : QSizeF(); // mm
    QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    // A printer that is not known gives way to the default one. With no printer at all this is
    // still no error: the paper asked for, or A4, is used.
    if (info.isNull()) {
        info = QPrinterInfo::defaultPrinter();
        if (!info.isNull())
            printer.setPrinterName(info.printerName());
    }
    QPageSize paper = m_paper.value_or(QPageSize(QPageSize::A4));
    if (!info.isNull()) {
        const PrinterPaper offered = printerPaper(info, m_paper);
        if (!offered.error.isEmpty())
            return offered.error;
        paper = offered.size;
    }
    setUpPrinter(printer, paper, need);
    return {};
}

// Compares the voucher's page with the whole sheet, margins included, as it is turned. The text is
// empty when there is nothing to warn about.
QString HostWindow::fitProblem(const QPrinter &printer) const
{
    if (!m_renderer)
        return {};
    const QSizeF need = m_renderer->layout().pageSize() / 100.0; // mm
    const QPageLayout page = printer.pageLayout();
    const QSizeF on = page.fullRect(QPageLayout::Millimeter).size();
    Fit fit;
    fit.orientation = page.orientation();
    // Absorbs rounding between paper sizes. A voucher 210 mm wide on 209.9 mm of paper fits; on
    // 209.5 mm it is too wide, and the full 0.5 mm is reported, not the part beyond the slack.
    constexpr double Slack = 0.2; // mm
    fit.tooWide = need.width() > on.width() + Slack ? need.width() - on.width() : 0;
    fit.tooTall = need.height() > on.height() + Slack ? need.height() - on.height() : 0;
    return fitWarning(need, page.pageSize(), fit);
}

void HostWindow::print()
{
    if (!m_renderer)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (const QString error = preparePrinter(printer); !error.isEmpty())
        showFailure(error); // the dialog still opens: another paper or printer can be chosen there
    // perSheet is tested for being set, so auto turns the sheet upright as well. Without it the
    // orientation from preparePrinter stands.
    if (m_batch && m_perSheet)
        printer.setPageOrientation(QPageLayout::Portrait); // several a sheet go one above the other
    // Qt's print dialog in the session's language.
    CommonDialog::useLanguage(GetSessionProperty(QStringLiteral("Language")));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printOn(printer);
}

// Takes the printer as the dialog left it and checks again for it, because its paper and
// resolution may differ from those of the preview.
void HostWindow::printOn(QPrinter &printer)
{
    if (!m_renderer)
        return;
    // A printer's calibration moves what is printed on it; a PDF file is not moved.
    Calibration calibration;
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty()) {
        // A refused calibration stops the job here, while refresh passes over it: printing without
        // the correction would put the data in the wrong place.
        if (const std::optional<QString> error = loadCalibration(printer.printerName(), calibration)) {
            showFailure(*error);
            return;
        }
        // Remembered only once the calibration could be read; openCalibration starts from this
        // name.
        m_lastPrinter = printer.printerName();
    }
    const SheetPlacement placement = calibration.isIdentity()
        ? SheetPlacement()
        : [calibration](QPainter &painter, qreal dpi) { applyCalibration(painter, calibration, dpi); };
    if (m_batch) {
        // Every sheet as it will print on the paper chosen, each voucher checked as its sheet is drawn.
        QStringList notes;
        // Worked out anew from the paper chosen in the dialog, which may hold a different number
        // of voucher pages than the one in the preview.
        const Render::SheetLayout layout = sheetLayoutFor(m_renderer->layout(),
            printer.pageLayout().fullRect(QPageLayout::Millimeter).size(), m_perSheet, true, notes);
        if (!notes.isEmpty()) {
            // No is the default button, so pressing Enter by habit does not print.
            const auto answer = QMessageBox::warning(this, windowTitle(),
                notes.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
                    + hostText(QT_TRANSLATE_NOOP("oru", "仍然打印吗？")),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
        // Separate from the sheets in the preview and made for the printer's resolution. The notes
        // are left empty, since the user has just answered them.
        BatchSheets sheets(m_renderer, *m_batch, layout, m_cutMarks, {}, printer.resolution());
        // Counts everything before printing starts, where refresh lets the preview follow the
        // count through a signal.
        sheets.countAllPages();
        const PrintOutcome outcome = printSheets(sheets, printer, this, placement);
        if (outcome.result == PrintOutcome::Result::Failed)
            showFailure(outcome.error);
        return;
    }
    // refresh measured the voucher at the preview's resolution; text can come out slightly wider
    // or narrower at the printer's, so it is measured once more.
    if (const std::optional<QString> why = m_renderer->problem(m_voucher, printer.resolution())) {
        showFailure(*why);
        return;
    }
    // What was chosen in the dialog may be too small for the voucher: ask before anything is cut off.
    if (const QString problem = fitProblem(printer); !problem.isEmpty()) {
        const auto answer = QMessageBox::warning(this, windowTitle(),
            problem + QStringLiteral("\n\n") + hostText(QT_TRANSLATE_NOOP("oru", "仍然打印吗？")),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    const VoucherSheets sheets(m_renderer, m_voucher, printer.pageLayout().fullRect(QPageLayout::Millimeter).size(),
        QString(), printer.resolution());
    const PrintOutcome outcome = printSheets(sheets, printer, this, placement);
    // Only a failure is shown; any other result ends without a message.
    if (outcome.result == PrintOutcome::Result::Failed)
        showFailure(outcome.error);
}

} // namespace OrdwenHost
