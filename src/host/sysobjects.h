#pragma once

#include "ordwen_global.h"
#include "platform/dispatchcall.h"

namespace Ordwen {

/// The host client base's system-data object (its `CurrentUserID` is the current user's id).
/// Failures pass on.
ORDWEN_EXPORT AutoObject GetSystemData();

} // namespace Ordwen
