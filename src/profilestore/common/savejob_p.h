#pragma once

// One save of a section, the same for both backends: what is refused before the store is touched, which
// tables are written as their changes only and which whole, in which order, and what the process
// remembers afterwards. Each backend supplies only its statements (sqlite/sqlitesave.cpp,
// pg/pgsave.cpp), as a class with these members:
//
//   QString storeName() const;                        the store as error texts name it
//   void checkName(const QString &name, const QString &section) const;
//   void checkEntry(const SaveEntry &e) const;        what else must be refused before writing
//   void begin(SaveSection *section, QHash<QString, StoredTable> *stored);
//       opens the write, takes the save's version, finds or adds the section, reads its tables
//   void deleteTable(qint64 tableId);
//   void deleteRows(qint64 tableId, const QList<qint64> &rowIds);
//   qint64 insertTable(qint64 sectionId, const SaveEntry &e, qint64 version);
//   void clearTable(qint64 tableId);                  its fields and rows
//   void insertFields(qint64 tableId, const Recordset &table);
//   qint64 insertRow(qint64 tableId, const QList<Variant> &values, const SaveEntry &e);
//   void writeCells(qint64 rowId, const QList<Variant> &values, const SaveEntry &e, quint64 only);
//   bool keepsRowKeys(const SaveEntry &e) const;      whether a whole rewrite may keep the rows' keys
//   bool claimRow(qint64 rowId, qint64 tableId);      adds the row under its key when that is free
//   void markNothing(qint64 tableId, bool nothing);
//   void finishTable(const StoredTable &t);           its position, version and row count
//   void finishSection(qint64 sectionId, qint64 version);
//   void commit();
//   StoreMemory &memory();

#include "profilestore/common/failures_p.h"
#include "profilestore/common/memory_p.h"
#include "profilestore/common/profiledictionary.h"
#include "profilestore/common/saved_p.h"
#include "profilestore/common/storeerrors.h"
#include "profilestore/common/texts_p.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace Ordwen::HostEnv {

/// A table of the section as the store holds it.
struct StoredTable
{
    qint64 tableId = 0; // 0 while the key has no table in the store
    qint64 version = 0;
    qint64 position = 0;
    qint64 rowCount = 0;
    bool isNothing = false;
};

/// One entry of the dictionary being saved.
struct SaveEntry
{
    QString key;
    qint64 position = 0;
    Variant item; // holds the table for the save's length
    Recordset *table = nullptr; // null: Nothing
    StoredTable stored;
    bool first = false; // first entry of this recordset object in the dictionary
    bool incremental = false;
    bool keysConsistent = true;
    QList<qint64> newKeys;
};

/// The section a save writes, as begin() finds it.
struct SaveSection
{
    qint64 sectionId = 0;
    qint64 version = 0; // the version this save gives what it changes
    qint64 storedVersion = 0; // the section's version before the save
    bool added = false; // the section was not there: begin() added it
};

/// A value the store cannot keep, refused naming its table and field.
[[noreturn]] inline void refuseValue(const QString &store, const Variant &v, const SaveEntry &e, qsizetype field)
{
    storeError(ProfileStoreError::BadItem,
        storeText(QT_TRANSLATE_NOOP("oru", "表“%2”的字段“%1”存有类型为 %3 的值，无法保存到 %4"))
            .arg(e.table->field(field).name, e.key, varTypeName(v.type()), store));
}

template<class Statements> class SaveJob
{
public:
    SaveJob(Statements &s, const SectionKey &key) : m_s(s), m_key(key) { }

    void run(const ProfileDictionary &dictionary)
    {
        QList<SaveEntry> entries = checkedEntries(dictionary);
        QHash<QString, StoredTable> stored;
        m_s.begin(&m_section, &stored);
        m_changed = m_section.added;

        // Tables no longer in the dictionary go first, so that rows moved to another key keep their keys.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (std::none_of(entries.cbegin(), entries.cend(), [&](const SaveEntry &e) { return e.key == it.key(); })) {
                m_s.deleteTable(it->tableId);
                m_changed = true;
            }
        }
        // Tables whose changes can be written on their own first, then whole rewrites.
        QSet<const Recordset *> seen;
        for (SaveEntry &e : entries) {
            const auto it = stored.constFind(e.key);
            if (it != stored.constEnd())
                e.stored = *it;
            if (e.table && !seen.contains(e.table)) {
                seen.insert(e.table);
                e.first = true;
                e.incremental = canWriteChangesOnly(e);
            }
        }
        for (SaveEntry &e : entries) {
            if (e.incremental)
                writeChanges(e);
        }
        for (SaveEntry &e : entries) {
            if (!e.incremental)
                writeWhole(e);
        }
        if (m_changed)
            m_s.finishSection(m_section.sectionId, m_section.version);
        m_s.commit();

        // The store holds the new state; now the tables and what the process remembers follow it.
        rememberSaved(m_s.memory(), m_key, m_changed ? m_section.version : m_section.storedVersion, entries);
    }

private:
    /// The dictionary's entries; everything that can be refused is refused before the store is touched.
    QList<SaveEntry> checkedEntries(const ProfileDictionary &dictionary) const
    {
        const QList<QString> &keys = dictionary.keys();
        const QList<Variant> &items = dictionary.items();
        QList<SaveEntry> entries;
        entries.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            SaveEntry e;
            e.key = keys[i];
            e.position = i + 1;
            e.item = items[i];
            if (items[i].isObject() && !items[i].toObject()) {
                e.table = nullptr;
            } else {
                e.table = items[i].isObject() ? ourObject<Recordset>(items[i].toObject().get()) : nullptr;
                if (!e.table)
                    storeError(ProfileStoreError::BadItem,
                        storeText(QT_TRANSLATE_NOOP("oru", "节“%2”的条目“%1”不是表，无法保存到 %3"))
                            .arg(e.key, m_key.section, m_s.storeName()));
            }
            m_s.checkName(e.key, m_key.section);
            if (e.table) {
                for (qsizetype f = 0; f < e.table->fieldCount(); ++f)
                    m_s.checkName(e.table->field(f).name, m_key.section);
                m_s.checkEntry(e);
            }
            entries.append(e);
        }
        return entries;
    }

    /// True when the table is the stored one as it was handed out or last saved, so that its change marks
    /// describe exactly how it differs from the store.
    bool canWriteChangesOnly(const SaveEntry &e) const
    {
        if (e.stored.tableId == 0 || e.stored.isNothing || !e.table->isOpen())
            return false;
        const TableOrigin *o = m_s.memory().origin(e.table);
        if (!o || o->tableId != e.stored.tableId || o->version != e.stored.version
            || !sameFields(o->fields, fieldsOf(*e.table)))
            return false;
        // The keys must be the stored rows (those still there and those deleted), in stored order, with
        // added rows after them; the table keeps that summary as it goes, so this costs nothing per row.
        const RecordsetStorage::StoreKeySummary keys = RecordsetStorage::storeKeySummary(*e.table);
        return keys.ordered && keys.count == o->keyCount && keys.checksum == o->keyHash
            && keys.count == e.stored.rowCount;
    }

    void writeChanges(SaveEntry &e)
    {
        bool changed = false;
        qint64 rows = e.stored.rowCount;
        const QList<qint64> deleted = RecordsetStorage::deletedStoreKeys(*e.table);
        if (!deleted.isEmpty()) {
            m_s.deleteRows(e.stored.tableId, deleted);
            rows -= deleted.size();
            changed = true;
        }
        for (const RecordsetStorage::StoredRow &row : RecordsetStorage::changedRows(*e.table)) {
            if (row.storeKey == 0) {
                e.newKeys.append(m_s.insertRow(e.stored.tableId, row.values, e));
                changed = true;
                ++rows;
            } else if (row.dirty && row.changedFields != 0) {
                m_s.writeCells(row.storeKey, row.values, e, row.changedFields);
                changed = true;
            }
        }
        finishTable(e, changed, rows);
    }

    void writeWhole(SaveEntry &e)
    {
        if (e.stored.tableId == 0) {
            e.stored.tableId = m_s.insertTable(m_section.sectionId, e, m_section.version);
            e.stored.position = e.position;
            e.stored.isNothing = !e.table;
        } else {
            if (!e.table && e.stored.isNothing) {
                finishTable(e, false, 0);
                return;
            }
            m_s.clearTable(e.stored.tableId);
        }
        qint64 rowCount = 0;
        if (e.table) {
            m_s.insertFields(e.stored.tableId, *e.table);
            const bool keepKeys = m_s.keepsRowKeys(e);
            if (e.table->isOpen()) {
                const QList<RecordsetStorage::StoredRow> rows = RecordsetStorage::allRows(*e.table);
                for (const RecordsetStorage::StoredRow &row : rows) {
                    if (row.storeKey == 0 || !e.first) {
                        const qint64 id = m_s.insertRow(e.stored.tableId, row.values, e);
                        if (row.storeKey == 0)
                            e.newKeys.append(id);
                    } else if (keepKeys && m_s.claimRow(row.storeKey, e.stored.tableId)) {
                        // The row keeps its key, so the table stays usable for saving changes only.
                        m_s.writeCells(row.storeKey, row.values, e, ~quint64(0));
                    } else {
                        m_s.insertRow(e.stored.tableId, row.values, e);
                        e.keysConsistent = false;
                    }
                    ++rowCount;
                }
            }
        }
        m_s.markNothing(e.stored.tableId, !e.table);
        e.stored.isNothing = !e.table;
        finishTable(e, true, rowCount);
    }

    void finishTable(SaveEntry &e, bool changed, qint64 rowCount)
    {
        if (!changed && e.stored.position == e.position)
            return;
        if (changed) {
            e.stored.version = m_section.version;
            e.stored.rowCount = rowCount;
        }
        e.stored.position = e.position;
        m_s.finishTable(e.stored);
        m_changed = true;
    }

    Statements &m_s;
    SectionKey m_key;
    SaveSection m_section;
    bool m_changed = false;
};

} // namespace Ordwen::HostEnv
