#pragma once

#include "platform/automation_global.h"

#include <QString>

class QCoreApplication;

namespace Ordwen {

/// Creates the process's application object for a console program that shows a window only when it is
/// asked to: a core application, which ensureGuiApplication() replaces with a GUI application on the
/// first need of a window, a screen or a font. Until then the process needs neither Qt Gui nor the
/// display libraries. Call it once, on the main thread, when the process has no application object; the
/// object lives until the process ends. Application name, version and organisation set on it carry over.
/// The replacement happens only on the application's thread and outside any event loop (a console that
/// runs one gets no GUI application); pending events other than deferred deletions are dropped with it.
ORDWEN_PLATFORM_EXPORT QCoreApplication *createConsoleApplication();

/// True while the process's application object is the one createConsoleApplication() made.
ORDWEN_PLATFORM_EXPORT bool isConsoleApplication();

/// Hands the console application over to be replaced: returns it and forgets it, or null when the
/// application object is not the console's. For ensureGuiApplication().
ORDWEN_PLATFORM_EXPORT QCoreApplication *takeConsoleApplication();

/// The name of the Qt platform that the process's GUI application uses, or that the GUI application
/// ensureGuiApplication() would make now would use ("offscreen" without a display, else the platform
/// QT_QPA_PLATFORM names, else the display's). Empty when the process has an application object that
/// cannot show widgets. Loads nothing.
ORDWEN_PLATFORM_EXPORT QString guiPlatformName();

} // namespace Ordwen
