#pragma once

#include "platform/unknown.h"
#include "settings/measuringsurface.h"
#include "settings/ordwen_global.h"

#include <QDialog>

#include <memory>

namespace Ordwen {

class VoucherPage;
class frmVchPgSetupPrivate;

/// The voucher page-setup form.
///
/// As a dialog it edits a working copy of the caller's VoucherPage: ShowSetupWindow sets the three
/// properties, then showModal() loads, shows and unloads it. Every control carries its designed name
/// as its object name ("txtTitle(3)", "btnColor(11)", "Label1(27)").
///
/// One hidden instance also serves as the measuring surface of every VoucherPage: it converts lengths
/// with the screen's metrics and measures text; its scale mode is twips, as a form's is.
class ORDWEN_EXPORT frmVchPgSetup : public QDialog, public MeasuringSurface
{
    Q_OBJECT
public:
    explicit frmVchPgSetup(QWidget *parent = nullptr);
    ~frmVchPgSetup() override;

    /// The form's load step: key preview, captions in the session language, the session's user id,
    /// the tabs hidden until the first activation. Each step that fails is skipped.
    void load();

    // The dialog's properties, set before it is shown.
    /// The caller's object; it receives the result on OK.
    void setVoucherPage(VoucherPage *page);
    void setAdjustVoucher(bool on);
    void setVoucherList(bool on);

    /// Builds the dialog's controls (once); a form used only for measuring never does.
    void createControls();
    /// Builds the controls, loads the form, shows it modally without an owner and unloads it when it
    /// closes.
    void showModal();

    /// The caller's object and the working copy; null before the first activation and after unloading.
    VoucherPage *targetPage() const;
    VoucherPage *workingPage() const;
    /// True while the form writes into its own controls.
    bool isFilling() const;

    /// Shows every field of `page`. Writes into `page` its unit, taken from the unit options, and its
    /// print options where they are out of range.
    void FillControls(VoucherPage *page);
    /// Rebuilds the scheme list from the store.
    void RefreshSchemeList();

    /// The control of a designed name, or null.
    QWidget *control(const QString &name) const;
    /// Every control's designed name, in the form's reading order.
    QStringList controlNames() const;

    // MeasuringSurface
    qint32 scaleMode() const override;
    double scaleX(double value, qint32 fromMode, qint32 toMode) const override;
    void setFont(IDispatch *font) override;
    double textHeight(const QString &text) const override;

    /// The screen's logical pixels per inch, horizontally and vertically.
    static double pixelsPerInchX();
    static double pixelsPerInchY();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<frmVchPgSetupPrivate> d;
};

} // namespace Ordwen
