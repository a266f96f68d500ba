#pragma once

#include <QtGlobal>

/// Export marker of the scan analysis library.
#if defined(ORDWEN_BUILD_SCAN)
#define ORDWEN_SCAN_EXPORT Q_DECL_EXPORT
#else
#define ORDWEN_SCAN_EXPORT Q_DECL_IMPORT
#endif
