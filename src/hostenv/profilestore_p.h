#pragma once

#include "hostenv/hostenv_global.h"
#include "hostenv/profiledictionary.h"

#include "platform/recordset.h"

#include <QHash>
#include <QRecursiveMutex>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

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

/// This process's connection to one store file, with what it remembers between calls: the snapshot of
/// each section it has read or written, and where each table it handed out came from. One per file; all
/// UserProfile objects of the process share it. Not thread-safe on its own: callers hold storeMutex().
class StoreConnection
{
public:
    /// The connection to `path`, opened (and the file created or checked) on first use.
    static std::shared_ptr<StoreConnection> forPath(const QString &path);
    ~StoreConnection();
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;

    const QString &path() const { return m_path; }

    ComPtr<ProfileDictionary> loadSection(const SectionKey &key);
    void saveSection(const SectionKey &key, const ProfileDictionary &dictionary);

    /// A read-only transaction reads one snapshot without the write lock; a Save inside it fails.
    void beginTransaction(const UserProfile *owner, bool readOnly = false);
    void commitTransaction();
    void rollbackTransaction() noexcept;
    const UserProfile *transactionOwner() const { return m_txnOwner; }
    bool transactionIsReadOnly() const { return m_txnOwner && m_txnReadOnly; }
    /// A save inside the open transaction: its rollback must forget what the process remembers.
    void markTransactionWritten() { m_txnWrote = true; }

    // Used by the statement and transaction helpers of the implementation.
    sqlite3 *db() const { return m_db; }
    sqlite3_stmt *statement(const char *sql);
    [[noreturn]] void fail(int rc, const QString &what) const;
    bool exec(const char *sql) noexcept;
    void forgetRemembered();
    void noteTransactionLost();

    struct Origin
    {
        qint64 tableId = 0;
        qint64 version = 0;
        qint64 keyCount = 0;
        quint64 keyHash = 0;
        QList<FieldDef> fields;
    };

    struct TableSnapshot
    {
        QString key;
        qint64 tableId = 0;
        qint64 version = 0;
        ComPtr<Recordset> master; // null: the entry holds Nothing
        Origin origin; // of the master, for the copies handed out
    };
    struct SectionSnapshot
    {
        qint64 version = 0;
        QList<TableSnapshot> tables;
    };

private:
    explicit StoreConnection(QString path);
    void open();
    void remember(const Recordset *table, const Origin &origin);

    QString m_path;
    sqlite3 *m_db = nullptr;
    QHash<const char *, sqlite3_stmt *> m_statements;
    const UserProfile *m_txnOwner = nullptr;
    bool m_txnWrote = false;
    bool m_txnReadOnly = false;
    QHash<SectionKey, SectionSnapshot> m_snapshots;
    // Where tables handed out or saved came from, so that saving one writes only its changes. Keyed by
    // address; an entry left by a released table is harmless because use checks the table's row keys.
    QHash<const Recordset *, Origin> m_origins;

    friend class SaveJob;
    friend class LoadJob;
};

/// Serialises every use of the store connections of the process.
QRecursiveMutex &storeMutex();

/// Closes the connections that no profile object uses and no transaction holds, dropping what they
/// remember; the next use opens the file afresh. For hosts that hand the file to another tool, and tests.
ORDWEN_HOSTENV_EXPORT void closeIdleStoreConnections();

} // namespace Ordwen::HostEnv
