#pragma once

#include <QtGlobal>

/// Export marker of the component library `ordwen`, shared by all of its layers (host, settings,
/// store, dialog), which the build compiles with ORDWEN_BUILD_COMPONENT.
#if defined(ORDWEN_BUILD_COMPONENT)
#define ORDWEN_EXPORT Q_DECL_EXPORT
#else
#define ORDWEN_EXPORT Q_DECL_IMPORT
#endif

// Threads. Objects stay on the thread that created them, and every call reaches them there, the
// dialog's events included. The component's module state (the table cache, SessionUserID, the host
// loaders, the measuring surface, the services the layers register when the module loads) belongs to
// that thread and takes no lock. Only the class registry and the profile store's connection table lock,
// and their guarded state is read only under the lock. The one value another thread may read, the
// count of live pages that DllCanUnloadNow answers from, is atomic.
