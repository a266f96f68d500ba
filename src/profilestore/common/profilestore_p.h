#pragma once

#include "platform/recordset.h"
#include "profilestore/common/profiledictionary.h"
#include "profilestore/common/profilestore_global.h"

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

/// What a lookup in a section found, when the backend could answer it. A lookup answers for a section
/// that holds no table or exactly one entry (a table, or Nothing); for several tables, which a load
/// merges, it gives no answer and the caller loads the section.
struct SectionLookup
{
    bool answered = false;
    /// For findRows: the rows found, in a new open table of the stored table's fields, in table order,
    /// each as a whole load gives it; null when the section holds no table.
    ComPtr<Recordset> rows;
    /// For columnValues: the field's value in every row, in table order, as the table holds it.
    QList<Variant> values;
    bool hasTable = false;
};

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

    /// The rows of the section's table whose field `field` (named as the table model names fields) is a
    /// text field holding exactly `text` (code unit by code unit), without reading the other rows. Not
    /// answered when the section holds several tables, the field is missing or not a text field, or the
    /// backend cannot look rows up so.
    virtual SectionLookup findRows(const SectionKey &key, const QString &field, const QString &text)
    {
        Q_UNUSED(key);
        Q_UNUSED(field);
        Q_UNUSED(text);
        return {};
    }
    /// The values of `field` in every row of the section's table, without reading the other fields.
    /// Not answered in the cases findRows names (the field may be of any type here).
    virtual SectionLookup columnValues(const SectionKey &key, const QString &field)
    {
        Q_UNUSED(key);
        Q_UNUSED(field);
        return {};
    }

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
ORDWEN_PROFILESTORE_EXPORT void closeIdleStoreConnections();

} // namespace Ordwen::HostEnv
