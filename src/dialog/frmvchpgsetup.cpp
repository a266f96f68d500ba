#include "dialog/frmvchpgsetup.h"

#include "dialog/dialoglayer.h"

#include "host/failure.h"
#include "host/mmts.h"
#include "host/sysobjects.h"
#include "platform/stdfont.h"
#include "platform/widgets/application.h"
#include "settings/sessionuser.h"
#include "settings/units.h"
#include "settings/voucherpage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <memory>

namespace Ordwen {

namespace {
constexpr qint32 HelpContextPageSetup = 120062;
constexpr qint32 KeyF1 = 112;

std::unique_ptr<frmVchPgSetup> g_surface; // the hidden measuring instance, loaded on first need
} // namespace

frmVchPgSetup::frmVchPgSetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVchPgSetup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Client area of the designed form, 8310 x 5565 twips.
    const double px = pixelsPerInchX() / 1440.0;
    const double py = pixelsPerInchY() / 1440.0;
    setFixedSize(qRound(8310 * px), qRound(5565 * py));
    m_surfaceFont = font();
}

frmVchPgSetup::~frmVchPgSetup() = default;

void frmVchPgSetup::load()
{
    ignoringFailure([&] { installEventFilter(this); }); // key preview: the form sees every key first
    ignoringFailure([&] { ApplyCaptions(); });
    ignoringFailure([&] { setSessionUserID(GetSystemData().get(QStringLiteral("CurrentUserID")).toInt32()); });
    m_isFirstActivate = true;
}

void frmVchPgSetup::ApplyCaptions()
{
    ignoringFailure([&] { SetFormFont(this); });
    ignoringFailure(
        [&] { setWindowTitle(TranslateText(QString::fromUtf8(QT_TRANSLATE_NOOP("oru", "凭证页面设置")))); });
}

bool frmVchPgSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F1)
            ignoringFailure([&] { HandleHelpKey(KeyF1, HelpContextPageSetup, QString(), 0, QString(), 0); });
    }
    return QDialog::eventFilter(watched, event); // no key is taken away from the focused control
}

qint32 frmVchPgSetup::scaleMode() const
{
    return ScaleModes::Twips;
}

double frmVchPgSetup::scaleX(double value, qint32 fromMode, qint32 toMode) const
{
    return convertUnits(value, fromMode, toMode, pixelsPerInchX());
}

void frmVchPgSetup::setFont(IDispatch *font)
{
    if (!font)
        raiseError(StdError::ObjectNotSet);
    m_surfaceFont = qFontOf(font);
}

double frmVchPgSetup::textHeight(const QString &text) const
{
    const QFontMetricsF fm(m_surfaceFont, const_cast<frmVchPgSetup *>(this));
    const int lines = qMax<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    const double pixels = fm.height() * lines;
    // Text measures vertically, with the screen's vertical resolution.
    return pixels * 1440.0 / pixelsPerInchY();
}

double frmVchPgSetup::pixelsPerInchX()
{
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInchX();
    return 96.0;
}

double frmVchPgSetup::pixelsPerInchY()
{
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInchY();
    return 96.0;
}

// ---------------------------------------------------------------------------------------------------
// The measuring surface of the process.

MeasuringSurface &setupFormSurface()
{
    if (!g_surface) {
        if (!ensureGuiApplication())
            raiseError(StdError::Automation,
                QStringLiteral("The measuring surface needs an application object that can show widgets"),
                QStringLiteral("Ordwen"));
        auto form = std::make_unique<frmVchPgSetup>();
        form->load();
        g_surface = std::move(form);
        // A widget must not outlive the application object: a host that ends its application while
        // pages are still alive gets the surface unloaded with it.
        static const bool postRoutineAdded = [] {
            qAddPostRoutine(unloadSetupFormSurface);
            return true;
        }();
        Q_UNUSED(postRoutineAdded);
    }
    return *g_surface;
}

bool setupFormSurfaceLoaded()
{
    return g_surface != nullptr;
}

void unloadSetupFormSurface()
{
    g_surface.reset();
}

} // namespace Ordwen
