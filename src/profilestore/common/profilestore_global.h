#pragma once

#include <QtGlobal>

/// Export marker of the profile store. Its sources are built into the host environment library, so it
/// exports whenever that library is built.
#if defined(ORDWEN_BUILD_HOSTENV)
#define ORDWEN_PROFILESTORE_EXPORT Q_DECL_EXPORT
#else
#define ORDWEN_PROFILESTORE_EXPORT Q_DECL_IMPORT
#endif
