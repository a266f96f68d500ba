#pragma once

#include "platform/unknown.h"
#include "settings/measuringsurface.h"
#include "settings/ordwen_global.h"

#include <QDialog>
#include <QFont>
#include <QHash>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace Ordwen {

class CommonDialog;
class NumericBox;
class VoucherPage;
struct FieldBinding;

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
    void setAdjustVoucher(bool on) { m_adjustVoucher = on; }
    void setVoucherList(bool on) { m_voucherList = on; }

    /// Builds the dialog's controls (once); a form used only for measuring never does.
    void createControls();
    /// Builds the controls, loads the form, shows it modally without an owner and unloads it when it
    /// closes.
    void showModal();

    /// The caller's object and the working copy; null before the first activation and after unloading.
    VoucherPage *targetPage() const;
    VoucherPage *workingPage() const;
    /// True while the form writes into its own controls.
    bool isFilling() const { return m_isFilling; }

    /// Shows every field of `page`. Writes into `page` its unit, taken from the unit options, and its
    /// print options where they are out of range.
    void FillControls(VoucherPage *page);
    /// Rebuilds the scheme list from the store.
    void RefreshSchemeList();

    /// The control of a designed name, or null.
    QWidget *control(const QString &name) const { return m_controls.value(name); }
    /// Every control's designed name, in the form's reading order.
    QStringList controlNames() const { return m_controlOrder; }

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
    template<class W> W *add(W *widget, const char *name);
    void buildForm();
    QWidget *buildVoucherTab();
    QWidget *buildEntryTab();
    QWidget *buildSizeTab();
    QWidget *buildOptionsTab();
    QWidget *buildFontTab();
    QWidget *buildColorTab();
    void connectFields();

    void ApplyCaptions();
    void applyMnemonics();
    void activate();
    void unload();

    // Field editing.
    void writeField(const FieldBinding &binding, QWidget *box);
    void validateField(const FieldBinding &binding, NumericBox *box, bool &cancel);
    void optionToggled(int group, int index, bool checked);
    void unitToggled(bool checked);
    void tabChanged();
    void fitNumberBoxes();
    void showFont(int slot, VoucherPage *page);

    // Scheme band and closing buttons.
    void lstSettingClick();
    void btnSaveAsClick();
    void btnDeleteClick();
    void btnOKClick();
    void btnCancelClick();

    // Choosers.
    void btnFontClick(int index);
    void btnColorClick(int index);

    bool m_adjustVoucher = false;
    bool m_voucherList = false;
    bool m_isFirstActivate = false;
    bool m_isFilling = false;
    bool m_keyPreview = false;
    bool m_appFilterInstalled = false;
    NumericBox *m_refusedBox = nullptr; ///< the box taking the focus back after refusing its value
    ComPtr<VoucherPage> m_targetPage;
    ComPtr<VoucherPage> m_workingPage;

    QHash<QString, QWidget *> m_controls;
    QStringList m_controlOrder;
    QTabWidget *m_tab = nullptr;
    QComboBox *m_lstSetting = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QButtonGroup *m_optUnit = nullptr;
    QButtonGroup *m_optGroups[3] = {};
    QLabel *m_lblFont[4] = {};
    QLabel *m_lblclr[12] = {};
    CommonDialog *m_cmd = nullptr;

    QFont m_surfaceFont;
};

} // namespace Ordwen
