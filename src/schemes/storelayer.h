#pragma once

#include "ordwen_global.h"

namespace Ordwen {

/// Registers the store's scheme operations with the settings object; called once when the module loads.
ORDWEN_EXPORT void registerStoreLayer();

} // namespace Ordwen
