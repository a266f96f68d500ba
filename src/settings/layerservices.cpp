// The services of the higher layers that the settings object reaches through registered interfaces.

#include "settings/layerservices.h"

#include "host/mmts.h"
#include "platform/errorinfo.h"
#include "platform/moduleloader.h"
#include "settings/measuringsurface.h"
#include "settings/voucherpage.h"

namespace Ordwen {

namespace {
// Set while a module loads, on the loading thread: the store's when the component loads, the dialog's
// when the component loads the dialog library on its first use.
SchemeOperations *g_schemeOperations = nullptr;
SetupWindow *g_setupWindow = nullptr;
MeasuringSurfaceProvider g_surfaceProvider;

[[noreturn]] void raiseMissingLayer()
{
    raiseError(StdError::InvalidCall,
        TranslateText(QString::fromUtf8(QT_TRANSLATE_NOOP("oru", "本版本中没有这项功能"))), QStringLiteral("Ordwen"));
}

// The dialog layer lives in a library of its own, with Qt Widgets: a process that never opens the
// dialog or measures with the screen never loads either.
void loadDialogLayer()
{
    if (!g_setupWindow || !g_surfaceProvider.load)
        loadModule("libordwen_dialog.so");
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
    loadDialogLayer();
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
    loadDialogLayer();
    if (!g_setupWindow)
        raiseMissingLayer();
    return g_setupWindow->show(*this, isAdjustVoucher, isVoucherList);
}

} // namespace Ordwen
