// The services of the higher layers that the settings object reaches through registered interfaces.

#include "settings/layerservices.h"
#include "settings/layerservices_p.h"

#include "host/mmts.h"
#include "platform/errorinfo.h"
#include "platform/moduleloader.h"
#include "settings/measuringsurface.h"

namespace Ordwen {

namespace {
// Set while a module loads, on the loading thread: the store's when the component loads, the dialog's
// when the component loads the dialog library on its first use.
SchemeOperations *g_schemeOperations = nullptr;
SetupWindow *g_setupWindow = nullptr;
MeasuringSurfaceProvider *g_surfaceProvider = nullptr;

[[noreturn]] void raiseMissingLayer()
{
    raiseError(StdError::InvalidCall,
        TranslateText(QString::fromUtf8(QT_TRANSLATE_NOOP("oru", "本版本中没有这项功能"))), QStringLiteral("Ordwen"));
}

// The dialog layer lives in a library of its own, with Qt Widgets: a process that never opens the
// dialog or measures with the screen never loads either.
void loadDialogLayer()
{
    if (!g_setupWindow || !g_surfaceProvider)
        loadModule("libordwen_dialog.so.1"); // the name with the ABI version, in the runtime package
}
} // namespace

SchemeOperations &schemeOperations()
{
    if (!g_schemeOperations)
        raiseMissingLayer();
    return *g_schemeOperations;
}

SetupWindow &setupWindow()
{
    loadDialogLayer();
    if (!g_setupWindow)
        raiseMissingLayer();
    return *g_setupWindow;
}

void registerSchemeOperations(SchemeOperations *operations)
{
    g_schemeOperations = operations;
}

void registerSetupWindow(SetupWindow *window)
{
    g_setupWindow = window;
}

void registerMeasuringSurfaceProvider(MeasuringSurfaceProvider *provider)
{
    g_surfaceProvider = provider;
}

MeasuringSurface &measuringSurface()
{
    loadDialogLayer();
    if (!g_surfaceProvider)
        raiseMissingLayer();
    return g_surfaceProvider->load();
}

bool measuringSurfaceLoaded()
{
    return g_surfaceProvider && g_surfaceProvider->loaded();
}

void unloadMeasuringSurface()
{
    if (g_surfaceProvider)
        g_surfaceProvider->unload();
}

} // namespace Ordwen
