#pragma once

#include <QtGlobal>

/// Export marker of the host environment library.
#if defined(ORDWEN_BUILD_HOSTENV)
#define ORDWEN_HOSTENV_EXPORT Q_DECL_EXPORT
#else
#define ORDWEN_HOSTENV_EXPORT Q_DECL_IMPORT
#endif
