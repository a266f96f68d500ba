#pragma once

#include "platform/automation_global.h"

namespace Ordwen {

/// Makes sure the process has a Qt application object that can show widgets, creating one on the
/// calling thread when there is none, or in place of the core application of createConsoleApplication()
/// (platform/consoleapplication.h). Without a display (no DISPLAY or WAYLAND_DISPLAY, and no
/// QT_QPA_PLATFORM chosen) the offscreen platform is used. Returns false when the process already has a
/// core-only application object of its own, which cannot host widgets.
ORDWEN_PLATFORM_EXPORT bool ensureGuiApplication();

} // namespace Ordwen
