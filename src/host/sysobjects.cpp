#include "host/sysobjects.h"

namespace Ordwen {

AutoObject GetSystemData()
{
    // A new client base per read: it answers for the session as it is now.
    const AutoObject clientBase = AutoObject::create(QStringLiteral("TavBase.ClientBase"));
    return AutoObject(clientBase.get(QStringLiteral("SystemData")).toObject());
}

} // namespace Ordwen
