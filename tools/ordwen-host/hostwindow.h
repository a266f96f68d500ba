#pragma once

#include "render/voucherrenderer.h"
#include "settings/voucherpage.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

namespace OrdwenHost {

/// The voucher screen's print preview: a scheme chooser, the page-setup button, printing, and the
/// preview of the voucher drawn with the current layout.
class HostWindow : public QWidget
{
    Q_OBJECT

public:
    HostWindow(
        Ordwen::ComPtr<Ordwen::VoucherPage> page, Ordwen::Render::VoucherData voucher, QWidget *parent = nullptr);
    ~HostWindow() override;

    /// Takes the page's layout again and redraws the preview; false (with a message shown) when the
    /// layout cannot print the voucher.
    bool refresh();
    /// Opens the page-setup dialog; after OK the preview follows the new layout.
    void openPageSetup();
    QPushButton *pageSetupButton() const { return m_setupButton; }
    /// The renderer's findings on the voucher (shortened texts, an unbalanced voucher), hidden when none.
    QLabel *findingsLabel() const { return m_findings; }

private:
    void fillSchemes();
    void chooseScheme(int index);
    void print();
    void paint(QPrinter *printer);
    void showFailure(const QString &text);

    Ordwen::ComPtr<Ordwen::VoucherPage> m_page;
    Ordwen::Render::VoucherData m_voucher;
    std::unique_ptr<Ordwen::Render::VoucherRenderer> m_renderer;
    std::unique_ptr<QPrinter> m_printer;
    QComboBox *m_schemes = nullptr;
    QPushButton *m_setupButton = nullptr;
    QLabel *m_findings = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    bool m_filling = false;
};

} // namespace OrdwenHost
