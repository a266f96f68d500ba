#pragma once

#include "ordwen_global.h"

namespace Ordwen {

/// The host's current user id as the component last learnt it: 0 until the setup form first loads
/// (as the dialog or as the measuring surface); each load sets it from the client base. The store
/// stamps colour and font rows with it.
ORDWEN_EXPORT qint32 SessionUserID();
ORDWEN_EXPORT void setSessionUserID(qint32 id);

} // namespace Ordwen
