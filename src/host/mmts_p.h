#pragma once

#include "ordwen_global.h"

namespace Ordwen::detail {

/// Releases the module-level host objects (resource loader, language information, form-resource
/// loader, help tool) and forgets the cached font language, so that the next use creates them again.
/// The component itself never calls this; it exists for hosts that unload and for tests.
ORDWEN_EXPORT void resetHostSessionState();

} // namespace Ordwen::detail
