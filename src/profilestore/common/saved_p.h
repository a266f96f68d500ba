#pragma once

// What every backend does once a save has committed: the saved tables take their new keys and become
// clean, and the process remembers where each came from and, where it can, the section as now stored.

#include "profilestore/common/memory_p.h"

namespace Ordwen::HostEnv {

/// The origin of a table just saved under `tableId` at `version`: its rows now carry their old keys or
/// the new ones, in order. Taken after acceptChanges().
inline TableOrigin savedOrigin(const Recordset &table, qint64 tableId, qint64 version)
{
    TableOrigin o;
    o.tableId = tableId;
    o.version = version;
    o.fields = fieldsOf(table);
    const RecordsetStorage::StoreKeySummary keys = RecordsetStorage::storeKeySummary(table);
    o.keyCount = keys.count;
    o.keyHash = keys.checksum;
    return o;
}

/// After the commit of a save of `key` that left the section at `version`. Each entry names its
/// dictionary key, its table (null: Nothing), its stored table (`stored.tableId`, `stored.version`),
/// whether it is the first entry of that table object in the dictionary, whether the rows kept the keys
/// the table knows them by, and the keys of its added rows in table order. The section is remembered
/// only when every table in it is the first of its object, open and consistent with the store; the
/// remembered tables are copies, so that later changes of the caller's tables do not reach them.
template<typename Connection, typename Entry>
void rememberSaved(Connection &c, const SectionKey &key, qint64 version, const QList<Entry> &entries)
{
    SectionSnapshot snapshot;
    snapshot.version = version;
    bool cacheable = true;
    for (const Entry &e : entries) {
        TableSnapshot t;
        t.key = e.key;
        t.tableId = e.stored.tableId;
        t.version = e.stored.version;
        if (e.table) {
            if (e.first) {
                if (e.table->isOpen())
                    RecordsetStorage::acceptChanges(*e.table, e.newKeys);
                t.origin = savedOrigin(*e.table, e.stored.tableId, e.stored.version);
                if (e.keysConsistent)
                    c.rememberOrigin(e.table, t.origin);
                else
                    c.forgetOrigin(e.table);
            }
            if (!e.keysConsistent || !e.first || !e.table->isOpen()) {
                cacheable = false;
            } else {
                t.master = e.table->cloneTable();
                t.master->setFilter(QString());
                if (t.master->rowCountAll() > 0)
                    t.master->moveFirst();
            }
        }
        snapshot.tables.append(t);
    }
    if (cacheable)
        c.rememberSection(key, snapshot);
    else
        c.forgetSection(key);
}

} // namespace Ordwen::HostEnv
