/*
 * Publishes the session's current user to automation clients in two steps: reading SystemData on a
 * ClientBase makes a new SystemData object, and reading CurrentUserID on that calls
 * currentUserId(). The handlers use nothing from the object they are called on, so any instance
 * gives the same answer.
 */
#include "hostenv/clientbase.h"

#include "hostenv/hostenvironment.h"

namespace Ordwen::HostEnv {

namespace {
// Automation clients identify the class and its interfaces by these values, so they must stay
// fixed.
const QUuid CLSID_ClientBase {0x6ae235a0, 0x8a27, 0x4b30, 0x97, 0x84, 0x94, 0x02, 0xa6, 0xfd, 0xd6, 0x59};
const QUuid IID_IClientBase {0x2fda2a65, 0xed06, 0x479f, 0x95, 0xca, 0xe0, 0xca, 0xf7, 0x6c, 0x13, 0x82};
const QUuid IID_ISystemData {0x797e0196, 0x36c5, 0x411b, 0x90, 0xe8, 0x8a, 0x2d, 0x45, 0x22, 0xce, 0x4c};
} // namespace

const QUuid &ClientBase::classId()
{
    return CLSID_ClientBase;
}

const DispatchTable<ClientBase> &ClientBase::dispatchTable()
{
    using C = ClientBase;
    // Built on the first call and then shared by all instances.
    static const DispatchTable<C> table(QStringLiteral("IClientBase"), IID_IClientBase,
        {
            {{QStringLiteral("SystemData"), 1, MemberKind::ReadOnly, VarType::Object, {},
                 QStringLiteral("ISystemData")},
                [](C &, QList<Variant> &) { return Variant(makeObject<SystemData>()->asDispatch()); }},
        });
    return table;
}

const DispatchTable<SystemData> &SystemData::dispatchTable()
{
    using S = SystemData;
    static const DispatchTable<S> table(QStringLiteral("ISystemData"), IID_ISystemData,
        {
            {{QStringLiteral("CurrentUserID"), 1, MemberKind::ReadOnly, VarType::Int32},
                [](S &, QList<Variant> &) { return Variant(currentUserId()); }},
        });
    return table;
}

} // namespace Ordwen::HostEnv
