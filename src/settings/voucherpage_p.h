#pragma once

#include <QtGlobal>

namespace Ordwen {

/// Number of VoucherPage objects alive in the process (the library may unload when it is 0).
qint64 livePageCount();

} // namespace Ordwen
