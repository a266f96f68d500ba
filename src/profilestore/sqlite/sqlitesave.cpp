#include "profilestore/common/saved_p.h"
#include "profilestore/common/texts_p.h"
#include "profilestore/sqlite/sqlitecells_p.h"
#include "profilestore/sqlite/sqliteconnection_p.h"

#include "profilestore/common/storeerrors.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace Ordwen::HostEnv {

namespace {

Recordset *asRecordset(const Variant &item)
{
    if (!item.isObject())
        return nullptr;
    return ourObject<Recordset>(item.toObject().get());
}

class SaveJob
{
public:
    SaveJob(SqliteStoreConnection &c, const SectionKey &key) : m_c(c), m_key(key) { }

    void run(const ProfileDictionary &dictionary)
    {
        // Everything that can be refused is refused before the store is touched.
        const QList<QString> &keys = dictionary.keys();
        const QList<Variant> &items = dictionary.items();
        QList<Entry> entries;
        entries.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            Entry e;
            e.key = keys[i];
            e.position = i + 1;
            e.item = items[i];
            if (items[i].isObject() && !items[i].toObject()) {
                e.table = nullptr;
            } else {
                e.table = asRecordset(items[i]);
                if (!e.table)
                    storeError(ProfileStoreError::BadItem,
                        storeText(QT_TRANSLATE_NOOP("oru", "节“%2”的条目“%1”不是表，无法保存到 %3"))
                            .arg(e.key, m_key.section, nativePath(m_c.path())));
            }
            checkName(e.key);
            if (e.table) {
                for (qsizetype f = 0; f < e.table->fieldCount(); ++f)
                    checkName(e.table->field(f).name);
            }
            entries.append(e);
        }

        WriteScope write(m_c);
        m_c.prepareForWriting();
        qint64 version = 0;
        {
            Stmt s(m_c, "SELECT value FROM store_meta WHERE key = 'last_version'");
            if (!s.step(QStringLiteral("read")))
                storeError(ProfileStoreError::NotAStore,
                    storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：缺少版本计数器"))
                        .arg(nativePath(m_c.path())));
            if (s.columnType(0) != SQLITE_INTEGER || s.int64(0) < 0)
                storeError(ProfileStoreError::NotAStore,
                    storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：%2 的 %3 值 %4 无效"))
                        .arg(nativePath(m_c.path()), QStringLiteral("store_meta"), QStringLiteral("last_version"),
                            s.text(0)));
            if (s.int64(0) == std::numeric_limits<qint64>::max())
                storeError(ProfileStoreError::NotAStore,
                    storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 的版本计数器已用尽"))
                        .arg(nativePath(m_c.path())));
            version = s.int64(0) + 1;
        }
        m_version = version;
        const qint64 sectionId = sectionIdFor();
        QHash<QString, Stored> stored = storedTables(sectionId);

        // Tables no longer in the dictionary go first, so that rows moved to another key keep their keys.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (std::none_of(entries.cbegin(), entries.cend(), [&](const Entry &e) { return e.key == it.key(); })) {
                Stmt s(m_c, "DELETE FROM profile_table WHERE table_id = ?1");
                s.bind(1, it->tableId).run(QStringLiteral("written"));
                m_changed = true;
            }
        }

        // Tables whose changes can be written on their own first, then whole rewrites.
        QSet<const Recordset *> seen;
        for (Entry &e : entries) {
            const auto it = stored.constFind(e.key);
            if (it != stored.constEnd())
                e.stored = *it;
            if (e.table && !seen.contains(e.table)) {
                seen.insert(e.table);
                e.first = true;
                e.incremental = canWriteChangesOnly(e);
            }
        }
        for (Entry &e : entries) {
            if (e.incremental)
                writeChanges(e);
        }
        for (Entry &e : entries) {
            if (!e.incremental)
                writeWhole(e, sectionId);
        }
        if (m_changed) {
            {
                Stmt s(m_c, "UPDATE profile_section SET version = ?1 WHERE section_id = ?2");
                s.bind(1, m_version).bind(2, sectionId).run(QStringLiteral("written"));
            }
            Stmt s(m_c, "UPDATE store_meta SET value = ?1 WHERE key = 'last_version'");
            s.bind(1, m_version).run(QStringLiteral("written"));
            // The transaction records its commit when it ends (see commitOwnTransaction()).
            m_c.noteOwnCommit();
        }
        write.commit();

        // The store holds the new state; now the tables and what the process remembers follow it.
        rememberSaved(m_c, m_key, m_changed ? m_version : m_sectionVersion, entries);
    }

private:
    void checkName(const QString &name) const
    {
        if (hasLoneSurrogate(name))
            storeError(ProfileStoreError::BadItem,
                storeText(QT_TRANSLATE_NOOP("oru", "节“%2”中的名称“%1”含有不成对的 UTF-16 代理项，无法保存到 %3"))
                    .arg(name, m_key.section, nativePath(m_c.path())));
    }

    struct Stored
    {
        qint64 tableId = 0;
        qint64 version = 0;
        qint64 position = 0;
        qint64 rowCount = 0;
        bool isNothing = false;
    };
    struct Entry
    {
        QString key;
        qint64 position = 0;
        Variant item;
        Recordset *table = nullptr; // null: Nothing
        Stored stored; // tableId 0 while the key has no table in the store
        bool first = false; // first entry of this recordset object in the dictionary
        bool incremental = false;
        bool keysConsistent = true;
        QList<RecordsetStorage::StoredRow> rows; // a whole rewrite's rows, taken once
        QList<qint64> newKeys;
    };

    qint64 sectionIdFor()
    {
        {
            Stmt s(m_c,
                "SELECT section_id, version FROM profile_section WHERE user_id = ?1 AND app_key = ?2 AND name = ?3");
            s.bind(1, m_key.userId).bind(2, m_key.appKey).bind(3, m_key.section);
            if (s.step(QStringLiteral("read"))) {
                m_sectionVersion = s.int64(1);
                return s.int64(0);
            }
        }
        Stmt s(m_c, "INSERT INTO profile_section(user_id, app_key, name, version) VALUES(?1, ?2, ?3, ?4)");
        s.bind(1, m_key.userId)
            .bind(2, m_key.appKey)
            .bind(3, m_key.section)
            .bind(4, m_version)
            .run(QStringLiteral("written"));
        m_changed = true;
        return sqlite3_last_insert_rowid(m_c.db());
    }

    QHash<QString, Stored> storedTables(qint64 sectionId)
    {
        QHash<QString, Stored> stored;
        Stmt s(m_c,
            "SELECT table_id, table_key, version, position, row_count, is_nothing FROM profile_table WHERE section_id "
            "= ?1");
        s.bind(1, sectionId);
        while (s.step(QStringLiteral("read"))) {
            Stored t;
            t.tableId = s.int64(0);
            t.version = s.int64(2);
            t.position = s.int64(3);
            t.rowCount = s.int64(4);
            t.isNothing = s.int64(5) != 0;
            stored.insert(s.text(1), t);
        }
        return stored;
    }

    /// True when the table is the stored one as it was handed out or last saved, so that its change marks
    /// describe exactly how it differs from the store.
    bool canWriteChangesOnly(const Entry &e) const
    {
        if (e.stored.tableId == 0 || e.stored.isNothing || !e.table->isOpen())
            return false;
        const TableOrigin *found = m_c.origin(e.table);
        if (!found)
            return false;
        const TableOrigin &o = *found;
        if (o.tableId != e.stored.tableId || o.version != e.stored.version || !sameFields(o.fields, fieldsOf(*e.table)))
            return false;
        // The keys must be the stored rows (those still there and those deleted), in stored order, with
        // added rows after them; the table keeps that summary as it goes, so this costs nothing per row.
        const RecordsetStorage::StoreKeySummary keys = RecordsetStorage::storeKeySummary(*e.table);
        return keys.ordered && keys.count == o.keyCount && keys.checksum == o.keyHash
            && keys.count == e.stored.rowCount;
    }

    void bindValue(Stmt &s, int typeIndex, int valueIndex, const Variant &v, const Entry &e, qsizetype field)
    {
        if (bindCell(s, typeIndex, valueIndex, v))
            return;
        storeError(ProfileStoreError::BadItem,
            storeText(QT_TRANSLATE_NOOP("oru", "表“%2”的字段“%1”存有类型为 %3 的值，无法保存到 %4"))
                .arg(e.table->field(field).name, e.key, varTypeName(v.type()), nativePath(m_c.path())));
    }

    /// Writes the cells of a row; `only` limits that to the fields whose bits are set.
    void writeCells(qint64 rowId, const QList<Variant> &values, const Entry &e, quint64 only = ~quint64(0))
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i < 64 && !(only & (quint64(1) << i)))
                continue;
            Stmt s(m_c,
                "INSERT INTO profile_cell(row_id, position, value_type, value) VALUES(?1, ?2, ?3, ?4) "
                "ON CONFLICT(row_id, position) DO UPDATE SET value_type = excluded.value_type, value = excluded.value");
            s.bind(1, rowId).bind(2, qint64(i));
            bindValue(s, 3, 4, values[i], e, i);
            s.run(QStringLiteral("written"));
        }
    }

    qint64 insertRow(qint64 tableId, const QList<Variant> &values, const Entry &e)
    {
        Stmt s(m_c, "INSERT INTO profile_row(table_id) VALUES(?1)");
        s.bind(1, tableId).run(QStringLiteral("written"));
        const qint64 id = sqlite3_last_insert_rowid(m_c.db());
        writeCells(id, values, e);
        return id;
    }

    void writeChanges(Entry &e)
    {
        bool changed = false;
        qint64 rows = e.stored.rowCount;
        for (qint64 k : RecordsetStorage::deletedStoreKeys(*e.table)) {
            Stmt s(m_c, "DELETE FROM profile_row WHERE row_id = ?1 AND table_id = ?2");
            s.bind(1, k).bind(2, e.stored.tableId).run(QStringLiteral("written"));
            changed = true;
            --rows;
        }
        for (const RecordsetStorage::StoredRow &row : RecordsetStorage::changedRows(*e.table)) {
            if (row.storeKey == 0) {
                e.newKeys.append(insertRow(e.stored.tableId, row.values, e));
                changed = true;
                ++rows;
            } else if (row.dirty && row.changedFields != 0) {
                writeCells(row.storeKey, row.values, e, row.changedFields);
                changed = true;
            }
        }
        finishTable(e, changed, rows);
    }

    void writeWhole(Entry &e, qint64 sectionId)
    {
        if (e.stored.tableId == 0) {
            Stmt s(m_c,
                "INSERT INTO profile_table(section_id, position, table_key, is_nothing, version, row_count) "
                "VALUES(?1, ?2, ?3, ?4, ?5, 0)");
            s.bind(1, sectionId).bind(2, e.position).bind(3, e.key).bind(4, qint64(e.table ? 0 : 1)).bind(5, m_version);
            s.run(QStringLiteral("written"));
            e.stored.tableId = sqlite3_last_insert_rowid(m_c.db());
            e.stored.position = e.position;
            e.stored.isNothing = !e.table;
        } else {
            if (!e.table && e.stored.isNothing) {
                finishTable(e, false, 0);
                return;
            }
            Stmt rows(m_c, "DELETE FROM profile_row WHERE table_id = ?1");
            rows.bind(1, e.stored.tableId).run(QStringLiteral("written"));
            Stmt fields(m_c, "DELETE FROM profile_field WHERE table_id = ?1");
            fields.bind(1, e.stored.tableId).run(QStringLiteral("written"));
        }
        qint64 rowCount = 0;
        if (e.table) {
            for (qsizetype i = 0; i < e.table->fieldCount(); ++i) {
                const FieldDef &f = e.table->field(i);
                Stmt s(m_c,
                    "INSERT INTO profile_field(table_id, position, name, type, defined_size, attributes) "
                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
                s.bind(1, e.stored.tableId).bind(2, qint64(i)).bind(3, f.name).bind(4, qint64(f.type));
                s.bind(5, qint64(f.definedSize)).bind(6, qint64(f.attributes)).run(QStringLiteral("written"));
            }
            if (e.table->isOpen()) {
                e.rows = RecordsetStorage::allRows(*e.table);
                for (const RecordsetStorage::StoredRow &row : std::as_const(e.rows)) {
                    if (row.storeKey == 0 || !e.first) {
                        const qint64 id = insertRow(e.stored.tableId, row.values, e);
                        if (row.storeKey == 0)
                            e.newKeys.append(id);
                    } else {
                        // Keep the row's key where it is free, so the table stays usable for saving changes only.
                        Stmt s(m_c, "INSERT OR IGNORE INTO profile_row(row_id, table_id) VALUES(?1, ?2)");
                        s.bind(1, row.storeKey).bind(2, e.stored.tableId).run(QStringLiteral("written"));
                        if (sqlite3_changes(m_c.db()) == 1) {
                            writeCells(row.storeKey, row.values, e);
                        } else {
                            insertRow(e.stored.tableId, row.values, e);
                            e.keysConsistent = false;
                        }
                    }
                    ++rowCount;
                }
            }
        }
        Stmt s(m_c, "UPDATE profile_table SET is_nothing = ?1 WHERE table_id = ?2");
        s.bind(1, qint64(e.table ? 0 : 1)).bind(2, e.stored.tableId).run(QStringLiteral("written"));
        e.stored.isNothing = !e.table;
        finishTable(e, true, rowCount);
    }

    void finishTable(Entry &e, bool changed, qint64 rowCount)
    {
        if (!changed && e.stored.position == e.position)
            return;
        if (changed) {
            e.stored.version = m_version;
            e.stored.rowCount = rowCount;
        }
        e.stored.position = e.position;
        Stmt s(m_c, "UPDATE profile_table SET position = ?1, version = ?2, row_count = ?3 WHERE table_id = ?4");
        s.bind(1, e.position).bind(2, e.stored.version).bind(3, e.stored.rowCount).bind(4, e.stored.tableId);
        s.run(QStringLiteral("written"));
        m_changed = true;
    }

    SqliteStoreConnection &m_c;
    SectionKey m_key;
    qint64 m_version = 0;
    qint64 m_sectionVersion = 0;
    bool m_changed = false;
};

} // namespace

void SqliteStoreConnection::saveSection(const SectionKey &key, const ProfileDictionary &dictionary)
{
    SaveJob(*this, key).run(dictionary);
}

} // namespace Ordwen::HostEnv
