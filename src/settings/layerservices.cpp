// The services of the higher layers that the settings object reaches through registered interfaces.

#include "settings/layerservices.h"

#include "host/mmts.h"
#include "platform/errorinfo.h"
#include "settings/measuringsurface.h"
#include "settings/voucherpage.h"

namespace Ordwen {

namespace {
// Set once while the module loads, on the loading thread, before any object exists.
SchemeOperations *g_schemeOperations = nullptr;
SetupWindow *g_setupWindow = nullptr;
MeasuringSurfaceProvider g_surfaceProvider;

[[noreturn]] void raiseMissingLayer()
{
    raiseError(StdError::InvalidCall,
        TranslateText(QString::fromUtf8(QT_TRANSLATE_NOOP("oru", "本版本中没有这项功能"))), QStringLiteral("Ordwen"));
}

SchemeOperations &schemeOperations()
{
    if (!g_schemeOperations)
        raiseMissingLayer();
    return *g_schemeOperations;
}
} // namespace

void registerSchemeOperations(SchemeOperations *operations)
{
    g_schemeOperations = operations;
}

void registerSetupWindow(SetupWindow *window)
{
    g_setupWindow = window;
}

void registerMeasuringSurfaceProvider(const MeasuringSurfaceProvider &provider)
{
    g_surfaceProvider = provider;
}

MeasuringSurface &measuringSurface()
{
    if (!g_surfaceProvider.load)
        raiseMissingLayer();
    return g_surfaceProvider.load();
}

bool measuringSurfaceLoaded()
{
    return g_surfaceProvider.loaded && g_surfaceProvider.loaded();
}

void unloadMeasuringSurface()
{
    if (g_surfaceProvider.unload)
        g_surfaceProvider.unload();
}

bool VoucherPage::saveSetting(const QString &name)
{
    return schemeOperations().saveSetting(*this, name);
}

bool VoucherPage::getSetting(const QString &name)
{
    return schemeOperations().getSetting(*this, name);
}

bool VoucherPage::deleteSetting(const QString &name)
{
    return schemeOperations().deleteSetting(*this, name);
}

ComPtr<IDispatch> VoucherPage::loadSettings()
{
    return schemeOperations().loadSettings(*this);
}

bool VoucherPage::showSetupWindow(bool isAdjustVoucher, bool isVoucherList)
{
    setReturnOK(false);
    if (!g_setupWindow)
        raiseMissingLayer();
    return g_setupWindow->show(*this, isAdjustVoucher, isVoucherList);
}

} // namespace Ordwen
