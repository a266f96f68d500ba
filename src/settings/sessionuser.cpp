#include "settings/sessionuser.h"

namespace Ordwen {

namespace {
// Module state of the host thread; the component is single-threaded by design.
qint32 g_sessionUserId = 0;
} // namespace

qint32 SessionUserID()
{
    return g_sessionUserId;
}
void setSessionUserID(qint32 id)
{
    g_sessionUserId = id;
}

} // namespace Ordwen
