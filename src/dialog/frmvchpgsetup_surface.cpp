// The measuring surface: the hidden instance of the form that converts lengths with the screen's
// metrics and measures text for every VoucherPage.

#include "dialog/dialoglayer.h"
#include "dialog/frmvchpgsetup.h"
#include "dialog/frmvchpgsetup_p.h"
#include "platform/stdfont.h"
#include "platform/widgets/application.h"
#include "settings/units.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace Ordwen {

namespace {
std::unique_ptr<frmVchPgSetup> g_surface; // the hidden measuring instance, loaded on first need
} // namespace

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
    d->m_surfaceFont = qFontOf(font);
}

double frmVchPgSetup::textHeight(const QString &text) const
{
    const QFontMetricsF fm(d->m_surfaceFont, const_cast<frmVchPgSetup *>(this));
    const qsizetype lines = qMax<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    const double pixels = fm.height() * double(lines);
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
