#pragma once

#include <QtGlobal>

/// Export marker of the component library `ordwen`, shared by all of its layers (host, settings,
/// store, dialog), which the build compiles with ORDWEN_BUILD_COMPONENT.
#if defined(ORDWEN_BUILD_COMPONENT)
#define ORDWEN_EXPORT Q_DECL_EXPORT
#else
#define ORDWEN_EXPORT Q_DECL_IMPORT
#endif
