#pragma once

#include "ordwen_global.h"

namespace Ordwen {

class MeasuringSurface;

/// Registers the dialog layer's services with the settings object (ShowSetupWindow's window and the
/// measuring surface); the library calls it as it loads.
ORDWEN_EXPORT void registerDialogLayer();

/// The hidden setup form that serves as the measuring surface: loaded on first need.
MeasuringSurface &setupFormSurface();
bool setupFormSurfaceLoaded();
void unloadSetupFormSurface();

} // namespace Ordwen
