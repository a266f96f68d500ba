#include "store/storetransaction.h"

#include "platform/errorinfo.h"
#include "store/profiletablecache.h"

namespace Ordwen {

namespace {

bool hasMember(const AutoObject &object, const QString &name)
{
    DispId id = DispIdConst::Unknown;
    return Status::succeeded(object.get()->GetIDsOfNames(name, &id));
}

} // namespace

StoreTransaction::StoreTransaction(Mode mode) : m_profile(AutoObject::create(userProfileProgId()))
{
    if (!hasMember(m_profile, QStringLiteral("BeginTransaction")))
        return;
    if (mode == Mode::ReadOnly)
        m_profile.call(QStringLiteral("BeginTransaction"), {Variant(true)});
    else
        m_profile.call(QStringLiteral("BeginTransaction"));
    m_open = true;
}

StoreTransaction::~StoreTransaction()
{
    if (!m_open)
        return;
    try {
        // Keep the error that ended the operation for its report; the rollback's own is of no use.
        ErrorRecordSaver keep;
        m_profile.call(QStringLiteral("RollbackTransaction"));
    } catch (...) {
        // Nothing may leave a destructor; a store that cannot roll back drops the unit when it closes.
    }
}

void StoreTransaction::commit()
{
    if (!m_open)
        return;
    m_profile.call(QStringLiteral("CommitTransaction"));
    m_open = false;
}

} // namespace Ordwen
