#pragma once

#include "hostenv/hostenv_global.h"

#include "platform/dispatchtable.h"

namespace Ordwen::HostEnv {

/// The host's client base, "TavBase.ClientBase".
///
/// Member: `SystemData` (read-only), an object whose `CurrentUserID` (read-only, Long) is the session's
/// current user (currentUserId()) at the moment it is read.
class ORDWEN_HOSTENV_EXPORT ClientBase final : public AutomationObject<ClientBase>
{
public:
    static const DispatchTable<ClientBase> &dispatchTable();
    static QString progId() { return QStringLiteral("TavBase.ClientBase"); }
    static const QUuid &classId();
    static QString errorSource() { return progId(); }
};

/// The session facts of the client base.
class ORDWEN_HOSTENV_EXPORT SystemData final : public AutomationObject<SystemData>
{
public:
    static const DispatchTable<SystemData> &dispatchTable();
    static QString errorSource() { return ClientBase::progId(); }
};

} // namespace Ordwen::HostEnv
