#pragma once

#include "render/voucherrenderer.h"
#include "render/vouchersource.h"
#include "settings/voucherpage.h"

#include <QPageSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;

namespace OrdwenHost {

class SheetPreview;
class SheetSource;

/// The voucher screen's print preview: a scheme chooser, the page-setup button, printing, and the
/// preview of the voucher drawn with the current layout.
class HostWindow : public QWidget
{
    Q_OBJECT

public:
    /// `paper`: the paper to print on (--paper), else the printer's own default paper.
    HostWindow(Ordwen::ComPtr<Ordwen::VoucherPage> page, Ordwen::Render::VoucherData voucher,
        std::optional<QPageSize> paper = std::nullopt, QWidget *parent = nullptr);
    ~HostWindow() override;

    /// Shows and prints the vouchers of `batch` instead of the one voucher: `perSheet` voucher pages a sheet
    /// (1 to 3, 0 for as many as fit), else one a sheet; with `cutMarks` between them.
    void setBatch(Ordwen::Render::VoucherSource batch, std::optional<int> perSheet, bool cutMarks);

    /// Takes the page's layout again and redraws the preview; false (with a message shown) when the
    /// layout cannot print the voucher.
    bool refresh();
    /// Opens the page-setup dialog; after OK the preview follows the new layout.
    void openPageSetup();
    QPushButton *pageSetupButton() const { return m_setupButton; }
    /// What had to give on the sheet shown (shortened texts, an unbalanced voucher, a voucher that does
    /// not fit the paper), hidden when nothing did.
    QLabel *findingsLabel() const;
    /// The preview to page through.
    SheetPreview *preview() const { return m_preview; }
    QPushButton *printButton() const { return m_printButton; }
    /// Prints (and shows) the voucher's data alone, for pre-printed stationery.
    QCheckBox *dataOnlyBox() const { return m_dataOnly; }
    void setDataOnly(bool dataOnly);
    /// Prints on the printer as set up in the print dialog: every sheet (or its data alone), moved as the
    /// printer's calibration says, under a progress dialog whose Cancel leaves nothing behind, after asking
    /// when the voucher does not fit.
    void printOn(QPrinter &printer);
    /// Opens the calibration of the printer last printed on (else the default printer).
    QPushButton *calibrationButton() const { return m_calibrate; }
    void openCalibration();
    /// Asks for a scan of the blank form, finds its layout (over the current scheme's captions, fonts and
    /// colours), shows the scan with the found lines and the report, and when the user takes it opens
    /// the page-setup dialog on it for review; Cancel there, or in the review, leaves the layout as it was.
    void layoutFromScan();
    QPushButton *scanButton() const { return m_scanButton; }
    /// Chooses the scan's file (empty: none); a file dialog unless a test puts its own in place.
    using ScanChooser = std::function<QString(QWidget *parent)>;
    static void setScanChooser(ScanChooser chooser);

    /// Sets the printer up as --print would print: on the default printer (or the one already chosen),
    /// on the paper asked for or the printer's own, turned when the voucher fits only across it. An
    /// error text when the printer offers no such paper.
    QString preparePrinter(QPrinter &printer) const;
    /// The warning for the voucher on the printer's paper as it is set (by how many millimetres it does
    /// not fit), or empty when it fits.
    QString fitProblem(const QPrinter &printer) const;

private:
    void fillSchemes();
    void chooseScheme(int index);
    void print();
    void showFailure(const QString &text);

    Ordwen::ComPtr<Ordwen::VoucherPage> m_page;
    Ordwen::Render::VoucherData m_voucher;
    std::shared_ptr<Ordwen::Render::VoucherRenderer> m_renderer;
    std::unique_ptr<SheetSource> m_sheets; // what the preview shows
    std::unique_ptr<QPrinter> m_printer;
    std::optional<QPageSize> m_paper;
    std::optional<Ordwen::Render::VoucherSource> m_batch;
    std::optional<int> m_perSheet;
    bool m_cutMarks = false;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_scanButton = nullptr;
    QComboBox *m_schemes = nullptr;
    QPushButton *m_setupButton = nullptr;
    QCheckBox *m_dataOnly = nullptr;
    QPushButton *m_calibrate = nullptr;
    QString m_lastPrinter; ///< the printer last printed on
    SheetPreview *m_preview = nullptr;
    bool m_filling = false;
};

} // namespace OrdwenHost
