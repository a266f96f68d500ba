#pragma once

#include "platform/unknown.h"

#include <QtGlobal>

namespace Ordwen {

/// Number of VoucherPage objects alive in the process (the library may unload when it is 0).
qint64 livePageCount();

class Variant;
/// A font reference as a page stores it: Nothing is allowed, anything else must be a font object (error 13).
ComPtr<IDispatch> requireFont(const Variant &value);

} // namespace Ordwen
