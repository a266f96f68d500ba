/*
 * Builds a section's dictionary from the store file, reading only what changed since the
 * connection last saw it. The section's version is compared with the remembered snapshot first; if
 * it differs, the table list is read and each table whose own version is unchanged is taken over
 * from that snapshot. The recordsets read here stay with the connection as masters, and the caller
 * receives clones. Bookkeeping values and cells are checked on reading, and what the store would
 * not write ends the load with NotAStore. The caller holds storeMutex(), since remembered
 * snapshots are read and replaced without a lock.
 */
#include "hostenv/profilestorecells_p.h"
#include "hostenv/profilestoreconnection_p.h"

#include "hostenv/profilestoretexts_p.h"
#include "hostenv/userprofile.h"

#include <limits>

namespace Ordwen::HostEnv {

namespace {

constexpr qint32 kClientSideCursor = 3;
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();

// Must not return: the checks below go on as if the value were good once they are past the call.
[[noreturn]] void badBookkeeping(const QString &path, const char *table, const char *column, const QString &value)
{
    storeError(ProfileStoreError::NotAStore,
        storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：%2 的 %3 值 %4 无效"))
            .arg(nativePath(path), QLatin1String(table), QLatin1String(column), value));
}

/// The integer of a bookkeeping column, which must lie in [low, high]: the file is input.
qint64 checkedInt(
    const Stmt &s, int column, qint64 low, qint64 high, const QString &path, const char *table, const char *name)
{
    // The type is tested before the value because SQLite's ordinary columns accept other types and
    // its integer conversion turns the text "abc" into 0, which would pass a range that starts at
    // 0. NULL is refused here too.
    if (s.columnType(column) != SQLITE_INTEGER)
        badBookkeeping(path, table, name, s.text(column));
    const qint64 v = s.int64(column);
    if (v < low || v > high)
        badBookkeeping(path, table, name, QString::number(v));
    return v;
}

// NULL, numbers and blobs are refused rather than converted; an empty text passes.
QString checkedText(const Stmt &s, int column, const QString &path, const char *table, const char *name)
{
    if (s.columnType(column) != SQLITE_TEXT)
        badBookkeeping(path, table, name, s.text(column));
    return s.text(column);
}

class LoadJob
{
public:
    explicit LoadJob(SqliteStoreConnection &c) : m_c(c) { }

    ComPtr<ProfileDictionary> run(const SectionKey &key)
    {
        // Created before the lookup, so a section that does not exist gives an empty dictionary,
        // not an error.
        ComPtr<ProfileDictionary> dict = ProfileDictionary::create();
        SectionSnapshot snapshot;
        {
            // Covers the version lookup, the table reads and the remembering. If another process
            // saved between them, newer tables could be remembered under an older version and
            // taken for current later.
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
                snapshot.version = checkedInt(s, 1, 0, kInt64Max, m_c.path(), "profile_section", "version");
            }
            const SectionSnapshot *cached = m_c.snapshot(key);
            // An equal version means the whole snapshot still holds and no table is queried:
            // remembered 7 and stored 7 reuse it, stored 8 goes to readTables, which may still
            // reuse single tables.
            if (cached && cached->version == snapshot.version) {
                snapshot = *cached;
            } else {
                snapshot.tables = readTables(sectionId, cached);
                // Reached only when every table was read; a failed read throws before this and
                // leaves the earlier snapshot in place.
                m_c.rememberSection(key, snapshot);
            }
        }
        // Works from memory alone, so the read scope is already closed. A table without a master
        // is an entry stored as Nothing.
        for (const TableSnapshot &t : std::as_const(snapshot.tables)) {
            if (!t.master) {
                dict->setItem(t.key, Variant::nothing());
                continue;
            }
            // The caller may change its copy freely, while the master must stay as loaded because
            // later loads clone it again. The origin is registered for each copy, as it describes
            // the stored table the copy came from.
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
        // Fields and keys are summarised from the master straight after reading, so they describe
        // the stored state and not later edits.
        o.fields = fieldsOf(rs);
        if (rs.isOpen()) {
            // A table just loaded holds nothing but loaded rows.
            const RecordsetStorage::StoreKeySummary keys = RecordsetStorage::storeKeySummary(rs);
            o.keyCount = keys.count;
            o.keyHash = keys.checksum;
        }
        return o;
    }

private:
    QList<TableSnapshot> readTables(qint64 sectionId, const SectionSnapshot *previous)
    {
        // The three lists run in parallel: index i in each belongs to the same table, so they must
        // be appended to together.
        QList<TableSnapshot> tables;
        QList<bool> nothing;
        QList<qint64> rowCounts;
        {
            Stmt s(m_c,
                "SELECT table_id, table_key, is_nothing, version, row_count FROM profile_table WHERE section_id = ?1 "
                "ORDER BY position");
            s.bind(1, sectionId);
            const QString &path = m_c.path();
            while (s.step(QStringLiteral("read"))) {
                TableSnapshot t;
                t.tableId = checkedInt(s, 0, 1, kInt64Max, path, "profile_table", "table_id");
                t.key = checkedText(s, 1, path, "profile_table", "table_key");
                t.version = checkedInt(s, 3, 0, kInt64Max, path, "profile_table", "version");
                tables.append(t);
                nothing.append(checkedInt(s, 2, 0, 1, path, "profile_table", "is_nothing") != 0);
                rowCounts.append(checkedInt(s, 4, 0, kInt64Max, path, "profile_table", "row_count"));
            }
        }
        for (qsizetype i = 0; i < tables.size(); ++i) {
            TableSnapshot &t = tables[i];
            if (nothing[i])
                continue;
            if (previous) {
                for (const TableSnapshot &p : previous->tables) {
                    // Example: the snapshot has tables 4 and 5 at version 7, and the file now says
                    // 4 at 7 and 5 at 9; table 4 is reused and only 5 is read. The key is not
                    // compared, since t keeps the one just read. An entry that was Nothing has no
                    // master to reuse.
                    if (p.tableId == t.tableId && p.version == t.version && p.master) {
                        t.master = p.master;
                        t.origin = p.origin;
                        break;
                    }
                }
            }
            if (!t.master) {
                t.master = readTable(t.tableId, t.key, rowCounts[i]);
                t.origin = originFor(*t.master, t.tableId, t.version);
            }
        }
        return tables;
    }

    ComPtr<Recordset> readTable(qint64 tableId, const QString &key, qint64 rowCount)
    {
        try {
            // Errors from SQLite itself pass through unchanged, as they do not show that the
            // contents are damaged.
            return readTableChecked(tableId, key, rowCount);
        } catch (const SqliteError &) {
            throw;
        } catch (const AutomationError &e) {
            // An error raised under the profile object's own source already says what is wrong, so
            // it keeps its text.
            if (e.record().source == UserProfile::progId())
                throw;
            // The table model refused what the file holds (two fields of one name, a text longer than
            // its field): the file is damaged, not the caller's data.
            storeError(ProfileStoreError::NotAStore,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：表“%2”无法读取（%3）"))
                    .arg(nativePath(m_c.path()), key, e.record().description));
        }
    }

    ComPtr<Recordset> readTableChecked(qint64 tableId, const QString &key, qint64 rowCount)
    {
        const QString &path = m_c.path();
        ComPtr<Recordset> rs = Recordset::create();
        rs->setCursorLocation(kClientSideCursor);
        {
            Stmt s(m_c,
                "SELECT name, type, defined_size, attributes, position FROM profile_field WHERE table_id = ?1 "
                "ORDER BY position");
            s.bind(1, tableId);
            // With stored positions 0 and 2, the second field is checked against the range 1 to 1
            // and fails.
            qint64 expected = 0;
            while (s.step(QStringLiteral("read"))) {
                // Positions run 0, 1, ... without gaps: cells name their field by position.
                checkedInt(s, 4, expected, expected, path, "profile_field", "position");
                ++expected;
                FieldDef f;
                f.name = checkedText(s, 0, path, "profile_field", "name");
                f.type = qint32(checkedInt(s, 1, 0, kInt32Max, path, "profile_field", "type"));
                f.definedSize = qint32(checkedInt(s, 2, 0, kInt32Max, path, "profile_field", "defined_size"));
                f.attributes = qint32(checkedInt(s, 3, kInt32Min, kInt32Max, path, "profile_field", "attributes"));
                rs->appendField(f);
            }
        }
        // All fields are appended before opening; their count then sets the width of each row and
        // the limit for cell positions.
        rs->open();
        const qsizetype fieldCount = rs->fieldCount();
        // The join gives one result per cell, and one with NULL cell columns for a row without
        // cells. The loop relies on the order, which keeps a row's cells together: row 11 with
        // cells 0 and 2 and an empty row 12 arrive as (11,0), (11,2), (12,NULL) and become two
        // rows, with field 1 of row 11 Null.
        Stmt s(m_c,
            "SELECT r.row_id, c.position, c.value_type, c.value FROM profile_row r "
            "LEFT JOIN profile_cell c ON c.row_id = r.row_id WHERE r.table_id = ?1 ORDER BY r.row_id, c.position");
        s.bind(1, tableId);
        bool inRow = false;
        qint64 current = 0;
        qint64 rows = 0;
        QList<Variant> values;
        // Appends the row collected so far under its row id; before the first row there is nothing
        // to append.
        const auto flush = [&] {
            if (inRow)
                RecordsetStorage::appendRow(*rs, values, current);
        };
        while (s.step(QStringLiteral("read"))) {
            // Row ids are the store keys the table hands back on save; 0 means "not stored".
            const qint64 rowId = checkedInt(s, 0, 1, kInt64Max, path, "profile_row", "row_id");
            if (!inRow || rowId != current) {
                flush();
                inRow = true;
                current = rowId;
                ++rows;
                // Starts with Null in every field, so a field that has no cell stays Null.
                values = QList<Variant>(fieldCount, Variant::null());
            }
            if (s.columnType(1) == SQLITE_NULL)
                continue; // a row without cells: every field Null
            // Keeps the index below within the list. In a table without fields the range is 0 to
            // -1, so any cell is refused.
            const qint64 pos = checkedInt(s, 1, 0, qint64(fieldCount) - 1, path, "profile_cell", "position");
            values[pos] = readCell(s, 2, 3, path, CellPlace {key, rs->field(pos).name});
        }
        // The last row has no successor whose arrival would append it.
        flush();
        // Compares rows, not cells, with the count kept beside the table, so rows missing from the
        // file are noticed instead of loading as a shorter table.
        if (rows != rowCount)
            storeError(ProfileStoreError::NotAStore,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：表“%2”应有 %3 行，实有 %4 行"))
                    .arg(nativePath(path), key)
                    .arg(rowCount)
                    .arg(rows));
        // An empty table has no first row to move to.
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
