// The page-setup form's construction, life cycle and key preview. The form's other parts live beside
// it, one concern a file (see frmvchpgsetup_p.h).

#include "dialog/frmvchpgsetup.h"
#include "dialog/frmvchpgsetup_p.h"

#include "host/failure.h"
#include "host/mmts.h"
#include "host/sysobjects.h"
#include "platform/dispatchcall.h"
#include "platform/widgets/commondialog.h"
#include "settings/sessionuser.h"
#include "settings/voucherpage.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QTabWidget>

#include <memory>

namespace Ordwen {

namespace {
constexpr qint32 HelpContextPageSetup = 120062;

/// The key code a form's key handler sees for a Qt key: letters and digits as their upper-case
/// character, the function keys from 112 (F1) on, and the few named keys a handler may test.
qint32 keyCodeOf(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Construction

frmVchPgSetup::frmVchPgSetup(QWidget *parent) : QDialog(parent), d(std::make_unique<frmVchPgSetupPrivate>(this))
{
    setObjectName(QStringLiteral("frmVchPgSetup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint);
    QFont design(QStringLiteral("宋体"));
    design.setPointSizeF(9);
    QWidget::setFont(design);
    d->m_surfaceFont = font();
}

void frmVchPgSetup::createControls()
{
    // The hidden measuring instance is never shown and never builds them: it is loaded again after
    // every page that goes away, and conversions must stay cheap.
    if (d->m_tab)
        return;
    d->buildForm();
    d->connectFields();
}

frmVchPgSetup::~frmVchPgSetup()
{
    if (d->m_appFilterInstalled)
        qApp->removeEventFilter(this);
    d->unload();
    // The controls' handlers use the private part: the controls go while it is still there, after
    // their layout, as QWidget's destructor would have them go.
    delete layout();
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void frmVchPgSetup::setVoucherPage(VoucherPage *page)
{
    d->m_targetPage = ComPtr<VoucherPage>(page);
}

void frmVchPgSetup::setAdjustVoucher(bool on)
{
    d->m_adjustVoucher = on;
}

void frmVchPgSetup::setVoucherList(bool on)
{
    d->m_voucherList = on;
}

VoucherPage *frmVchPgSetup::targetPage() const
{
    return d->m_targetPage.get();
}

VoucherPage *frmVchPgSetup::workingPage() const
{
    return d->m_workingPage.get();
}

bool frmVchPgSetup::isFilling() const
{
    return d->m_isFilling;
}

void frmVchPgSetup::FillControls(VoucherPage *page)
{
    d->FillControls(page);
}

void frmVchPgSetup::RefreshSchemeList()
{
    d->RefreshSchemeList();
}

QWidget *frmVchPgSetup::control(const QString &name) const
{
    return d->control(name);
}

QStringList frmVchPgSetup::controlNames() const
{
    return d->m_controlOrder;
}

void frmVchPgSetup::load()
{
    ignoringFailure([&] { d->m_keyPreview = true; }); // the form sees every key first
    ignoringFailure([&] { d->ApplyCaptions(); });
    ignoringFailure([&] { setSessionUserID(GetSystemData().get(QStringLiteral("CurrentUserID")).toInt32()); });
    ignoringFailure([&] { frmVchPgSetupPrivate::need(d->m_tab).hide(); });
    d->m_isFirstActivate = true;
}

void frmVchPgSetup::showModal()
{
    createControls();
    // Qt's own texts (the boxes' edit menus, the font and colour choosers) in the session's language.
    CommonDialog::useLanguage(GetSessionProperty(QStringLiteral("Language")));
    load();
    exec();
    d->unload();
}

void frmVchPgSetupPrivate::activate()
{
    if (!m_isFirstActivate)
        return;
    m_isFirstActivate = false;
    ignoringFailure([&] {
        need(m_tab).setCurrentIndex(0);
        m_tab->show();
    });
    ignoringFailure([&] { FillControls(m_targetPage.get()); });
    ignoringFailure([&] {
        m_workingPage = VoucherPage::create();
        m_workingPage->copyFrom(&need(m_targetPage));
    });
    ignoringFailure([&] { RefreshSchemeList(); });
}

void frmVchPgSetupPrivate::unload()
{
    ignoringFailure([&] { m_targetPage.reset(); });
    ignoringFailure([&] { m_workingPage.reset(); });
}

bool frmVchPgSetup::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        d->activate();
    return QDialog::event(e);
}

void frmVchPgSetup::showEvent(QShowEvent *e)
{
    // Filled before the first paint, whether or not the window manager activates the window.
    d->activate();
    if (d->m_keyPreview && !d->m_appFilterInstalled) {
        qApp->installEventFilter(this);
        d->m_appFilterInstalled = true;
    }
    QDialog::showEvent(e);
}

void frmVchPgSetup::hideEvent(QHideEvent *e)
{
    if (d->m_appFilterInstalled) {
        qApp->removeEventFilter(this);
        d->m_appFilterInstalled = false;
    }
    QDialog::hideEvent(e);
}

bool frmVchPgSetup::eventFilter(QObject *watched, QEvent *e)
{
    // Key preview: the first receiver of a key is the focused control; a key it passes on to its
    // parents is the same press and is not seen again.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        const QWidget *focus = QApplication::focusWidget();
        const bool first = focus ? w == focus : w == this;
        if (first && (w == this || isAncestorOf(w))) {
            const auto *key = static_cast<QKeyEvent *>(e);
            const qint32 code = keyCodeOf(key->key());
            ignoringFailure([&] { HandleHelpKey(code, HelpContextPageSetup, QString(), 0, QString(), 0); });
        }
    }
    return QDialog::eventFilter(watched, e); // no key is taken away from the focused control
}

} // namespace Ordwen
