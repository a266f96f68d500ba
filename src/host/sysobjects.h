#pragma once

#include "platform/dispatchcall.h"
#include "settings/ordwen_global.h"

namespace Ordwen {

/// The host client base's system-data object (its `CurrentUserID` is the current user's id).
/// Failures pass on.
ORDWEN_EXPORT AutoObject GetSystemData();

} // namespace Ordwen
