#pragma once

#include <QtGlobal>

/// Export marker of the voucher renderer library.
#if defined(ORDWEN_BUILD_RENDER)
#define ORDWEN_RENDER_EXPORT Q_DECL_EXPORT
#else
#define ORDWEN_RENDER_EXPORT Q_DECL_IMPORT
#endif
