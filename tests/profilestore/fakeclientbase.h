#pragma once

#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/dispatchtable.h"
#include "platform/recordset.h"

#include <QUuid>

namespace Ordwen::Test {

/// The current user of the stand-in client base: whatever the test sets.
inline qint32 g_user = 7;

/// A stand-in for the host's system data: `CurrentUserID` reads `g_user`.
class FakeSystemData final : public AutomationObject<FakeSystemData>
{
public:
    static const DispatchTable<FakeSystemData> &dispatchTable()
    {
        static const DispatchTable<FakeSystemData> table(QStringLiteral("ISystemData"), QUuid::createUuid(),
            {{{QStringLiteral("CurrentUserID"), 1, MemberKind::ReadOnly, VarType::Int32},
                [](FakeSystemData &, QList<Variant> &) { return Variant(g_user); }}});
        return table;
    }
};

/// A stand-in for the host's client base, whose `SystemData` is a FakeSystemData.
class FakeClientBase final : public AutomationObject<FakeClientBase>
{
public:
    static const DispatchTable<FakeClientBase> &dispatchTable()
    {
        static const DispatchTable<FakeClientBase> table(QStringLiteral("IClientBase"), QUuid::createUuid(),
            {{{QStringLiteral("SystemData"), 1, MemberKind::ReadOnly, VarType::Object},
                [](FakeClientBase &, QList<Variant> &) {
                    return Variant(makeObject<FakeSystemData>()->asDispatch());
                }}});
        return table;
    }
};

/// Puts the stand-in client base in place of the host's, once per process.
inline void registerFakeClientBase()
{
    if (!ClassRegistry::isRegisteredInProcess(QStringLiteral("TavBase.ClientBase")))
        ClassRegistry::registerClass(QStringLiteral("TavBase.ClientBase"), QUuid::createUuid(),
            [] { return makeObject<FakeClientBase>()->asDispatch(); });
}

/// What a store test registers: the table model, the user-profile store and this client base.
inline void registerFakes()
{
    Recordset::registerClass();
    HostEnv::registerUserProfile();
    registerFakeClientBase();
}

} // namespace Ordwen::Test
