#pragma once

#include <QtGlobal>

/// Export marker of the component library.
#if defined(ORDWEN_BUILD_COMPONENT)
#define ORDWEN_EXPORT Q_DECL_EXPORT
#else
#define ORDWEN_EXPORT Q_DECL_IMPORT
#endif
