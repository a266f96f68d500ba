#include "schemes/storetransaction.h"

#include "platform/errorinfo.h"
#include "schemes/profiletablecache.h"

namespace Ordwen {

namespace {

// The profile store's error for a transaction call out of turn, here: one is open already.
constexpr qint32 kTransactionOutOfTurn = 31006;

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
    const QList<Variant> args = mode == Mode::ReadOnly ? QList<Variant> {Variant(true)} : QList<Variant> {};
    try {
        const ErrorRecordSaver keep; // a refusal answered by joining below is no failure of the caller's
        m_profile.call(QStringLiteral("BeginTransaction"), args);
    } catch (const AutomationError &e) {
        // The host has a transaction of its own open on the store: the operation joins it as a nested
        // unit, and the host's commit or rollback decides.
        if (e.number() != kTransactionOutOfTurn || !hasMember(m_profile, QStringLiteral("JoinTransaction")))
            throw;
        m_profile.call(QStringLiteral("JoinTransaction"), args);
    }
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
