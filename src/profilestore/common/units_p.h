#pragma once

// The open transaction of a connection, whichever its backend, and the units joined inside it.

#include "profilestore/common/failures_p.h"
#include "profilestore/common/profilestore_p.h"
#include "profilestore/common/storeerrors.h"
#include "profilestore/common/texts_p.h"

#include <QList>

#include <algorithm>

namespace Ordwen::HostEnv {

class UserProfile;

/// The open transaction first, then the units joined inside it, innermost last.
class TransactionUnits
{
public:
    struct Unit
    {
        const UserProfile *owner = nullptr;
        bool readOnly = false;
        bool wrote = false;
        QList<qint64> lockedUsers; // users whose write lock was taken in this unit and is still held
    };

    bool isEmpty() const { return m_units.isEmpty(); }
    qsizetype size() const { return m_units.size(); }
    /// Whether `owner` opened the transaction or a unit in it.
    bool owns(const UserProfile *owner) const
    {
        return owner && std::any_of(m_units.cbegin(), m_units.cend(), [&](const Unit &u) { return u.owner == owner; });
    }
    /// Whether a Save must be refused: a unit that is open is read-only.
    bool readOnly() const
    {
        return std::any_of(m_units.cbegin(), m_units.cend(), [](const Unit &u) { return u.readOnly; });
    }
    void markWritten()
    {
        for (Unit &u : m_units)
            u.wrote = true;
    }
    void push(const UserProfile *owner, bool readOnly) { m_units.append(Unit {owner, readOnly, false, {}}); }
    /// Ends the innermost unit rolled back: the locks taken in it are given up with it.
    Unit pop() { return m_units.takeLast(); }
    /// Ends the innermost unit committed: the locks taken in it are held by the unit around it.
    void popCommitted()
    {
        const Unit u = m_units.takeLast();
        if (!m_units.isEmpty())
            m_units.last().lockedUsers += u.lockedUsers;
    }
    void clear() { m_units.clear(); }

    /// Whether the open transaction holds the write lock of `userId` (taken in a unit still open or in
    /// one that committed into it).
    bool holdsLock(qint64 userId) const
    {
        return std::any_of(
            m_units.cbegin(), m_units.cend(), [&](const Unit &u) { return u.lockedUsers.contains(userId); });
    }
    /// Notes the write lock of `userId` as taken in the innermost unit.
    void noteLocked(qint64 userId)
    {
        if (!m_units.isEmpty() && !holdsLock(userId))
            m_units.last().lockedUsers.append(userId);
    }
    /// Forgets the write lock of `userId`: it is taken again when next needed.
    void forgetLock(qint64 userId)
    {
        for (Unit &u : m_units)
            u.lockedUsers.removeAll(userId);
    }

    // The refusals, with the store as error texts name it.
    void checkCanBegin(const QString &store) const
    {
        if (!m_units.isEmpty())
            alreadyOpen(store);
    }
    void checkCanJoin(const UserProfile *owner, bool readOnly, const QString &store) const
    {
        if (owns(owner))
            alreadyOpen(store);
        if (!readOnly && this->readOnly())
            storeError(ProfileStoreError::Transaction,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 上的只读事务不能保存")).arg(store));
    }
    void checkCanCommit(const UserProfile *owner, const QString &store) const
    {
        if (m_units.constLast().owner != owner)
            storeError(ProfileStoreError::Transaction,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 上的事务中还有一个加入的单元未结束，不能提交"))
                    .arg(store));
    }

private:
    [[noreturn]] static void alreadyOpen(const QString &store)
    {
        storeError(ProfileStoreError::Transaction,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 上的事务已经打开")).arg(store));
    }

    QList<Unit> m_units;
};

/// A connection of either backend with its units: what the store interface asks of a transaction that
/// does not depend on the engine.
class UnitConnection : public StoreConnection
{
public:
    bool ownsTransaction(const UserProfile *owner) const final { return m_units.owns(owner); }
    bool inTransaction() const final { return !m_units.isEmpty(); }
    /// Whether a Save must be refused: a unit that is open is read-only.
    bool transactionIsReadOnly() const { return m_units.readOnly(); }

protected:
    using StoreConnection::StoreConnection;

    TransactionUnits m_units;
};

} // namespace Ordwen::HostEnv
