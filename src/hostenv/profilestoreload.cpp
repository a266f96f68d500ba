#include "hostenv/profilestorecells_p.h"
#include "hostenv/profilestoreconnection_p.h"

#include "hostenv/userprofile.h"

namespace Ordwen::HostEnv {

namespace {

constexpr qint32 kClientSideCursor = 3;

class LoadJob
{
public:
    explicit LoadJob(SqliteStoreConnection &c) : m_c(c) { }

    ComPtr<ProfileDictionary> run(const SectionKey &key)
    {
        ComPtr<ProfileDictionary> dict = ProfileDictionary::create();
        SectionSnapshot snapshot;
        {
            ReadScope read(m_c);
            qint64 sectionId = 0;
            {
                Stmt s(m_c,
                    "SELECT section_id, version FROM profile_section WHERE user_id = ?1 AND app_key = ?2 AND name = "
                    "?3");
                s.bind(1, key.userId).bind(2, key.appKey).bind(3, key.section);
                if (!s.step(QStringLiteral("read"))) {
                    m_c.forgetSection(key);
                    return dict;
                }
                sectionId = s.int64(0);
                snapshot.version = s.int64(1);
            }
            const SectionSnapshot *cached = m_c.snapshot(key);
            if (cached && cached->version == snapshot.version) {
                snapshot = *cached;
            } else {
                snapshot.tables = readTables(sectionId, cached);
                m_c.rememberSection(key, snapshot);
            }
        }
        for (const TableSnapshot &t : std::as_const(snapshot.tables)) {
            if (!t.master) {
                dict->setItem(t.key, Variant::nothing());
                continue;
            }
            ComPtr<Recordset> copy = t.master->cloneTable();
            m_c.rememberOrigin(copy.get(), t.origin);
            dict->setItem(t.key, Variant(copy->asDispatch()));
        }
        return dict;
    }

    static TableOrigin originFor(const Recordset &rs, qint64 tableId, qint64 version)
    {
        TableOrigin o;
        o.tableId = tableId;
        o.version = version;
        o.fields = fieldsOf(rs);
        if (rs.isOpen()) {
            // A table just loaded holds nothing but loaded rows.
            const Recordset::StoreKeySummary keys = rs.storeKeySummary();
            o.keyCount = keys.count;
            o.keyHash = keys.checksum;
        }
        return o;
    }

private:
    QList<TableSnapshot> readTables(qint64 sectionId, const SectionSnapshot *previous)
    {
        QList<TableSnapshot> tables;
        QList<bool> nothing;
        {
            Stmt s(m_c,
                "SELECT table_id, table_key, is_nothing, version FROM profile_table WHERE section_id = ?1 ORDER BY "
                "position");
            s.bind(1, sectionId);
            while (s.step(QStringLiteral("read"))) {
                TableSnapshot t;
                t.tableId = s.int64(0);
                t.key = s.text(1);
                t.version = s.int64(3);
                tables.append(t);
                nothing.append(s.int64(2) != 0);
            }
        }
        for (qsizetype i = 0; i < tables.size(); ++i) {
            TableSnapshot &t = tables[i];
            if (nothing[i])
                continue;
            if (previous) {
                for (const TableSnapshot &p : previous->tables) {
                    if (p.tableId == t.tableId && p.version == t.version && p.master) {
                        t.master = p.master;
                        t.origin = p.origin;
                        break;
                    }
                }
            }
            if (!t.master) {
                t.master = readTable(t.tableId, t.key);
                t.origin = originFor(*t.master, t.tableId, t.version);
            }
        }
        return tables;
    }

    ComPtr<Recordset> readTable(qint64 tableId, const QString &key)
    {
        ComPtr<Recordset> rs = Recordset::create();
        rs->setCursorLocation(kClientSideCursor);
        {
            Stmt s(m_c,
                "SELECT name, type, defined_size, attributes FROM profile_field WHERE table_id = ?1 ORDER BY position");
            s.bind(1, tableId);
            while (s.step(QStringLiteral("read"))) {
                FieldDef f;
                f.name = s.text(0);
                f.type = qint32(s.int64(1));
                f.definedSize = qint32(s.int64(2));
                f.attributes = qint32(s.int64(3));
                rs->appendField(f);
            }
        }
        rs->open();
        const qsizetype fieldCount = rs->fieldCount();
        Stmt s(m_c,
            "SELECT r.row_id, c.position, c.value_type, c.value FROM profile_row r "
            "LEFT JOIN profile_cell c ON c.row_id = r.row_id WHERE r.table_id = ?1 ORDER BY r.row_id, c.position");
        s.bind(1, tableId);
        qint64 current = 0;
        QList<Variant> values;
        const auto flush = [&] {
            if (current != 0)
                rs->appendRow(values, current);
        };
        while (s.step(QStringLiteral("read"))) {
            const qint64 rowId = s.int64(0);
            if (rowId != current) {
                flush();
                current = rowId;
                values = QList<Variant>(fieldCount, Variant::null());
            }
            if (s.columnType(1) == SQLITE_NULL)
                continue;
            const qint64 pos = s.int64(1);
            if (pos >= 0 && pos < fieldCount)
                values[pos] = readCell(s, 2, 3, m_c.path(), CellPlace {key, rs->field(pos).name});
        }
        flush();
        if (rs->rowCountAll() > 0)
            rs->moveFirst();
        return rs;
    }

    SqliteStoreConnection &m_c;
};

} // namespace

ComPtr<ProfileDictionary> SqliteStoreConnection::loadSection(const SectionKey &key)
{
    return LoadJob(*this).run(key);
}

} // namespace Ordwen::HostEnv
