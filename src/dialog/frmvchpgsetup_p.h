#pragma once

// The page-setup form's state and steps, shared by its source files:
//   frmvchpgsetup.cpp           construction, life cycle and key preview
//   frmvchpgsetup_build.cpp     building the controls and connecting them to their handlers
//   frmvchpgsetup_captions.cpp  captions, mnemonics and the numeric boxes' widths
//   frmvchpgsetup_fill.cpp      filling the controls from a page (FillControls)
//   frmvchpgsetup_fields.cpp    field editing, validation, and the font and colour choosers
//   frmvchpgsetup_schemes.cpp   the scheme band and the closing buttons
//   frmvchpgsetup_surface.cpp   the measuring surface (the hidden instance)

#include "dialog/frmvchpgsetup.h"
#include "host/mmts.h"
#include "platform/errorinfo.h"
#include "platform/unknown.h"
#include "settings/voucherpage.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QColor;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QTabWidget;

namespace Ordwen {

class CommonDialog;
class NumericBox;
struct FieldBinding;

/// The page-setup form's state and its steps, shared by the form's source files.
class frmVchPgSetupPrivate
{
public:
    explicit frmVchPgSetupPrivate(frmVchPgSetup *form) : q(form) { }

    static constexpr qint32 SchemeNameLength = 30;

    /// A text of the form in the session language.
    static QString tt(const char *source) { return TranslateText(QString::fromUtf8(source)); }
    /// Twips of the designed form to pixels of this screen.
    static int tw(int twips) { return qRound(twips * frmVchPgSetup::pixelsPerInchX() / 1440.0); }
    static VoucherPage &need(const ComPtr<VoucherPage> &page)
    {
        if (!page)
            raiseError(StdError::ObjectNotSet);
        return *page;
    }
    /// A control of the form; error 424 when the form has not built its controls.
    template<class W> static W &need(W *control)
    {
        if (!control)
            raiseError(StdError::ObjectRequired);
        return *control;
    }
    static void setBackground(QWidget *w, const QColor &color);

    QWidget *control(const QString &name) const { return m_controls.value(name); }

    // Building the controls.
    template<class W> W *add(W *widget, const char *name);
    void buildForm();
    QGroupBox *buildSchemeBand();
    QTabWidget *buildTabs();
    QLayout *buildClosingButtons();
    QGridLayout *fieldGrid(QWidget *frame);
    QWidget *buildVoucherTab();
    QWidget *buildEntryTab();
    QWidget *buildSizeTab();
    QWidget *buildOptionsTab();
    QWidget *buildFontTab();
    QWidget *buildColorTab();
    void connectFields();

    // Captions.
    void ApplyCaptions();
    void applyMnemonics();
    void fitNumberBoxes();

    // Life cycle.
    void activate();
    void unload();

    // Filling: each step shows one kind of member; a step that fails leaves its controls as they are.
    void FillControls(VoucherPage *page);
    void fillTexts(VoucherPage *page);
    void fillLengths(VoucherPage *page);
    void fillOptions(VoucherPage *page);
    void fillColours(VoucherPage *page);
    void fillFonts(VoucherPage *page);
    /// Shows a font in the preview of `slot` (0 to 3): its face, bold and italic, and its description.
    void showFontPreview(int slot, const QString &name, bool bold, bool italic, double size);

    // Field editing.
    void writeField(const FieldBinding &binding, QWidget *box);
    void validateField(const FieldBinding &binding, NumericBox *box, bool &cancel);
    void optionToggled(int group, int index, bool checked);
    void unitToggled(bool checked);
    void tabChanged();

    // Scheme band and closing buttons.
    void RefreshSchemeList();
    void lstSettingClick();
    void btnSaveAsClick();
    void btnDeleteClick();
    void btnOKClick();
    void btnCancelClick();

    // Choosers.
    void btnFontClick(int index);
    void btnColorClick(int index);

    frmVchPgSetup *const q;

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
