#pragma once

#include "hostenv/hostenv_global.h"
#include "hostenv/profiledictionary.h"

#include <QHash>
#include <QRecursiveMutex>
#include <QString>

#include <memory>

namespace Ordwen::HostEnv {

/// Which section of the store: the user, the application key and the section name.
struct SectionKey
{
    qint64 userId = 0;
    QString appKey;
    QString section;
    friend bool operator==(const SectionKey &, const SectionKey &) = default;
};
inline size_t qHash(const SectionKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.userId, k.appKey, k.section);
}

class UserProfile;

/// This process's connection to one profile store, the one interface the profile objects use. Each
/// storage engine is a backend behind it (the SQLite file is the first). One connection per store
/// location; all UserProfile objects of the process share it. Not thread-safe on its own: callers
/// hold storeMutex().
class StoreConnection
{
public:
    /// The connection to the store at `location`, opened (and the store created or checked) on first use.
    static std::shared_ptr<StoreConnection> forPath(const QString &location);
    virtual ~StoreConnection();
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;

    /// Where the store is, as error texts name it (an absolute file path for a file).
    const QString &path() const { return m_path; }

    virtual ComPtr<ProfileDictionary> loadSection(const SectionKey &key) = 0;
    virtual void saveSection(const SectionKey &key, const ProfileDictionary &dictionary) = 0;

    /// Opens the process's transaction on the store. A read-only one reads one snapshot without the
    /// write lock; a Save inside it fails. Fails with Transaction when one is open already.
    virtual void beginTransaction(const UserProfile *owner, bool readOnly = false) = 0;
    /// Opens a unit of `owner` nested in the open transaction (a savepoint), or the transaction itself
    /// when none is open; so a host can group operations that each open a unit of their own into one.
    /// A read-write unit cannot join a read-only transaction.
    virtual void joinTransaction(const UserProfile *owner, bool readOnly = false) = 0;
    /// Ends `owner`'s unit, which must be the innermost one.
    virtual void commitTransaction(const UserProfile *owner) = 0;
    virtual void rollbackTransaction(const UserProfile *owner) noexcept = 0;
    /// Whether `owner` has a unit open on this connection.
    virtual bool ownsTransaction(const UserProfile *owner) const = 0;
    /// Whether a transaction is open.
    virtual bool inTransaction() const = 0;

protected:
    explicit StoreConnection(QString path) : m_path(std::move(path)) { }

private:
    QString m_path;
};

/// Serialises every use of the store connections of the process.
QRecursiveMutex &storeMutex();

/// Closes the connections that no profile object uses and no transaction holds, dropping what they
/// remember; the next use opens the store afresh. For hosts that hand the file to another tool, and tests.
ORDWEN_HOSTENV_EXPORT void closeIdleStoreConnections();

} // namespace Ordwen::HostEnv
