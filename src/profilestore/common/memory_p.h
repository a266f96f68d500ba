#pragma once

// What a connection of either backend remembers between calls: the sections it last read or wrote, and
// where each table it handed out came from, so that a load can hand out copies without reading and a
// save writes only what changed.

#include "profilestore/common/profilestore_p.h"

#include "platform/recordset_p.h"

#include <QHash>
#include <QList>

namespace Ordwen::HostEnv {

/// Where a table handed out or saved came from, so that saving it again writes only its changes.
struct TableOrigin
{
    qint64 tableId = 0;
    qint64 version = 0;
    qint64 keyCount = 0;
    quint64 keyHash = 0;
    QList<FieldDef> fields;
};

/// One table of a section as the process last read or wrote it.
struct TableSnapshot
{
    QString key;
    qint64 tableId = 0;
    qint64 version = 0;
    ComPtr<Recordset> master; // null: the entry holds Nothing
    TableOrigin origin; // of the master, for the copies handed out
};

/// A section as the process last read or wrote it.
struct SectionSnapshot
{
    qint64 version = 0;
    QList<TableSnapshot> tables;
};

/// Takes the master of the table `t` names (its id and version) from `previous`, where the process
/// remembers it at that version, so that a load reads nothing of it; false when it must be read.
inline bool takeRemembered(TableSnapshot &t, const SectionSnapshot *previous)
{
    if (!previous)
        return false;
    for (const TableSnapshot &p : previous->tables) {
        if (p.tableId == t.tableId && p.version == t.version && p.master) {
            t.master = p.master;
            t.origin = p.origin;
            return true;
        }
    }
    return false;
}

/// The fields of a table in order.
QList<FieldDef> fieldsOf(const Recordset &rs);
bool sameFields(const QList<FieldDef> &a, const QList<FieldDef> &b);

/// The memory of one connection, whichever its backend. Not thread-safe on its own: callers hold
/// storeMutex(), as for the connection.
class StoreMemory
{
public:
    /// At most this many table origins are kept; past it they are dropped, which only costs a whole
    /// rewrite of the tables handed out before.
    static constexpr qsizetype kMaxOrigins = 8192;

    const SectionSnapshot *snapshot(const SectionKey &key) const
    {
        const auto it = m_snapshots.constFind(key);
        return it == m_snapshots.constEnd() ? nullptr : &*it;
    }
    void rememberSection(const SectionKey &key, const SectionSnapshot &snapshot) { m_snapshots.insert(key, snapshot); }
    void forgetSection(const SectionKey &key) { m_snapshots.remove(key); }

    const TableOrigin *origin(const Recordset *table) const
    {
        const auto it = m_origins.constFind(RecordsetStorage::token(*table));
        return it == m_origins.constEnd() ? nullptr : &*it;
    }
    void rememberOrigin(const Recordset *table, const TableOrigin &origin)
    {
        if (m_origins.size() >= kMaxOrigins)
            m_origins.clear();
        m_origins.insert(RecordsetStorage::token(*table), origin);
    }
    void forgetOrigin(const Recordset *table) { m_origins.remove(RecordsetStorage::token(*table)); }

protected:
    ~StoreMemory() = default;
    /// Forgets every section and origin (the store changed under the connection).
    void forgetSectionsAndOrigins()
    {
        m_snapshots.clear();
        m_origins.clear();
    }

private:
    QHash<SectionKey, SectionSnapshot> m_snapshots;
    // Keyed by the table's token, which no other table ever carries (an address could be reused); an
    // entry left by a released table is never found again and goes when the map is cleared.
    QHash<quint64, TableOrigin> m_origins;
};

} // namespace Ordwen::HostEnv
