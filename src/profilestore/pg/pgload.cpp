// Loads of the server backend. The file's counterpart is sqlite/sqliteload.cpp.

#include "profilestore/common/failures_p.h"
#include "profilestore/common/memory_p.h"
#include "profilestore/common/profiledictionary.h"
#include "profilestore/common/storeerrors.h"
#include "profilestore/common/texts_p.h"
#include "profilestore/pg/pgcells_p.h"
#include "profilestore/pg/pgconnection_p.h"

#include <limits>

namespace Ordwen::HostEnv {

namespace {

// Loads one section of a user's profile into a dictionary of recordsets. loadSection checks the
// names and runs a PgLoadJob, which reads the section's row first and goes on to its tables,
// fields and cells only when the version differs from the remembered snapshot's. Rows from the
// server are range-checked, decoded and gathered into master recordsets; the dictionary receives
// clones of these. The connection holds the state shared between loads and saves: snapshots, the
// origins of handed-out tables and the user locks.
constexpr qint32 kClientSideCursor = 3;

[[noreturn]] void badBookkeeping(const QString &store, const char *table, const char *column, const QString &value)
{
    storeError(ProfileStoreError::NotAStore,
        storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：%2 的 %3 值 %4 无效"))
            .arg(store, QLatin1String(table), QLatin1String(column), value));
}

// Both bounds are inclusive. Null, text that is not an integer and a value out of range all end in
// the same error, which quotes the raw text of the cell.
qint64 checkedInt(const PgResult &r, int row, int column, qint64 low, qint64 high, const QString &store,
    const char *table, const char *name)
{
    bool ok = false;
    const qint64 v = r.int64(row, column, &ok);
    if (r.isNull(row, column) || !ok || v < low || v > high)
        badBookkeeping(store, table, name, r.text(row, column));
    return v;
}

class PgLoadJob
{
public:
    explicit PgLoadJob(PgStoreConnection &c) : m_c(c), m_s(c.session()) { }

    ComPtr<ProfileDictionary> run(const SectionKey &key)
    {
        // Inside a transaction that is already open the job only joins it: its end, by commit or
        // rollback, is left to whoever began it.
        const bool own = !m_c.inTransaction();
        bool locking = false;
        // Both go to the server with the read's first statement.
        if (own) {
            // Repeatable read gives the SELECTs of one load a single view of the data. Otherwise a
            // save committing between them could put new tables under the old section version, and
            // that mixture would be remembered.
            m_s.defer("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, QStringLiteral("read"));
        } else if (!m_c.transactionIsReadOnly()) {
            // Asked before lockUser, so that a failure makes the connection forget only a lock
            // this load requested, not one held earlier.
            locking = !m_c.holdsLock(key.userId);
            m_c.lockUser(key.userId); // a read-modify-write unit: no other writer of the user meanwhile
        }
        ComPtr<ProfileDictionary> dict = ProfileDictionary::create();
        try {
            read(key, *dict);
            if (own)
                m_s.run("COMMIT", QStringLiteral("read"));
        } catch (...) {
            if (own)
                m_s.runQuietly("ROLLBACK");
            else if (locking)
                m_c.forgetLock(key.userId); // the lock may not have been taken
            throw;
        }
        return dict;
    }

private:
    void read(const SectionKey &key, ProfileDictionary &dict)
    {
        const QString &store = m_c.path();
        const PgResult section = m_s.exec(
            "SELECT section_id, version FROM ordwen.profile_section WHERE user_id = $1 AND app_key = $2 AND name = $3",
            {pgParam(key.userId), pgParam(key.appKey), pgParam(key.section)}, QStringLiteral("read"));
        // A section that is not stored is no error: the dictionary stays empty, and what was
        // remembered of the section is dropped.
        if (section.rows() == 0) {
            m_c.forgetSection(key);
            return;
        }
        SectionSnapshot snapshot;
        snapshot.version
            = checkedInt(section, 0, 1, 0, std::numeric_limits<qint64>::max(), store, "profile_section", "version");
        // Version numbers come from one sequence and are never handed out twice, so a section of the
        // version this process remembers holds what it remembers.
        const SectionSnapshot *cached = m_c.snapshot(key);
        if (cached && cached->version == snapshot.version) {
            snapshot = *cached;
        } else {
            // The outdated snapshot is still passed on, as a source for single tables that
            // takeRemembered can reuse.
            snapshot.tables = readTables(section.bytes(0, 0), cached);
            m_c.rememberSection(key, snapshot);
        }
        for (const TableSnapshot &t : std::as_const(snapshot.tables)) {
            // No master means a key stored with the value Nothing; the key must still appear in
            // the dictionary.
            if (!t.master) {
                dict.setItem(t.key, Variant::nothing());
                continue;
            }
            // The caller gets a clone, while the master stays in the snapshot for later loads.
            ComPtr<Recordset> copy = t.master->cloneTable();
            // The origin is registered for the clone, not the master, because a save looks it up
            // by the table it is given (see keepsRowKeys).
            m_c.rememberOrigin(copy.get(), t.origin);
            dict.setItem(t.key, Variant(copy->asDispatch()));
        }
    }

    QList<TableSnapshot> readTables(const PgParam &sectionId, const SectionSnapshot *previous)
    {
        const QString &store = m_c.path();
        const PgResult tables = m_s.exec("SELECT table_id, table_key, is_nothing, version, row_count FROM "
                                         "ordwen.profile_table WHERE section_id = $1 ORDER BY position",
            {sectionId}, QStringLiteral("read"));
        QList<TableSnapshot> out;
        for (int i = 0; i < tables.rows(); ++i) {
            TableSnapshot t;
            t.tableId
                = checkedInt(tables, i, 0, 1, std::numeric_limits<qint64>::max(), store, "profile_table", "table_id");
            t.key = tables.text(i, 1);
            t.version
                = checkedInt(tables, i, 3, 0, std::numeric_limits<qint64>::max(), store, "profile_table", "version");
            const qint64 rowCount
                = checkedInt(tables, i, 4, 0, std::numeric_limits<qint64>::max(), store, "profile_table", "row_count");
            // The server's text form of true. The table is kept without a master, and its fields
            // and rows are not read.
            if (tables.bytes(i, 2) == "t") {
                out.append(t);
                continue;
            }
            // Key, id and version are filled in by now. Only a table that cannot be taken from the
            // previous snapshot costs the two further queries.
            if (!takeRemembered(t, previous)) {
                t.master = readTable(t.tableId, t.key, rowCount);
                t.origin.tableId = t.tableId;
                t.origin.version = t.version;
                t.origin.fields = fieldsOf(*t.master);
                const RecordsetStorage::StoreKeySummary keys = RecordsetStorage::storeKeySummary(*t.master);
                t.origin.keyCount = keys.count;
                t.origin.keyHash = keys.checksum;
            }
            out.append(t);
        }
        return out;
    }

    // Turns a failure while building the table into an error that names it. Server errors are
    // caught first and pass unchanged, so runRetried still sees them as PgError; errors the store
    // raised itself already carry their message.
    ComPtr<Recordset> readTable(qint64 tableId, const QString &key, qint64 rowCount)
    {
        try {
            return readTableChecked(tableId, key, rowCount);
        } catch (const PgError &) {
            throw;
        } catch (const AutomationError &e) {
            if (e.record().source == storeErrorSource())
                throw;
            tableUnreadable(m_c.path(), key, e);
        }
    }

    ComPtr<Recordset> readTableChecked(qint64 tableId, const QString &key, qint64 rowCount)
    {
        const QString &store = m_c.path();
        const PgParam id = pgParam(tableId);
        ComPtr<Recordset> rs = Recordset::create();
        rs->setCursorLocation(kClientSideCursor);
        const PgResult fields = m_s.exec("SELECT name, type, defined_size, attributes FROM ordwen.profile_field "
                                         "WHERE table_id = $1 ORDER BY position",
            {id}, QStringLiteral("read"));
        for (int i = 0; i < fields.rows(); ++i) {
            FieldDef f;
            f.name = fields.text(i, 0);
            f.type = qint32(
                checkedInt(fields, i, 1, 0, std::numeric_limits<qint32>::max(), store, "profile_field", "type"));
            f.definedSize = qint32(checkedInt(
                fields, i, 2, 0, std::numeric_limits<qint32>::max(), store, "profile_field", "defined_size"));
            f.attributes = qint32(checkedInt(fields, i, 3, std::numeric_limits<qint32>::min(),
                std::numeric_limits<qint32>::max(), store, "profile_field", "attributes"));
            // Fields are appended in stored order, before open(); the resulting index is what a
            // cell's position refers to below.
            rs->appendField(f);
        }
        rs->open();
        const qsizetype fieldCount = rs->fieldCount();
        // The loop below needs the cells of a row next to each other, hence the order. With three
        // fields, row 5 holding cells 0 and 2 and row 6 holding none, the result is (5,0), (5,2),
        // (6,null): row 5 is appended as value, Null, value once row 6 appears, row 6 as three
        // Nulls after the loop, and `rows` ends at 2.
        const PgResult cells
            = m_s.exec("SELECT r.row_id, c.position, c.value_type, c.int_value, c.real_value, c.text_value, "
                       "c.bytes_value FROM ordwen.profile_row r LEFT JOIN ordwen.profile_cell c ON c.row_id = r.row_id "
                       "WHERE r.table_id = $1 ORDER BY r.row_id, c.position",
                {id}, QStringLiteral("read"));
        bool inRow = false;
        qint64 current = 0;
        qint64 rows = 0;
        QList<Variant> values;
        for (int i = 0; i < cells.rows(); ++i) {
            const qint64 rowId
                = checkedInt(cells, i, 0, 1, std::numeric_limits<qint64>::max(), store, "profile_row", "row_id");
            if (!inRow || rowId != current) {
                if (inRow)
                    RecordsetStorage::appendRow(*rs, values, current);
                inRow = true;
                current = rowId;
                ++rows;
                values = QList<Variant>(fieldCount, Variant::null());
            }
            if (cells.isNull(i, 1))
                continue; // a row without cells: every field Null
            // The upper bound protects the index into `values`. For a table without fields the
            // range is 0 to -1, so every cell is refused.
            const qint64 pos = checkedInt(cells, i, 1, 0, qint64(fieldCount) - 1, store, "profile_cell", "position");
            values[pos] = decodeCell(cells, i, 2, store, CellPlace {key, rs->field(pos).name});
        }
        // The last row has no successor to trigger its append; `inRow` is false only when there
        // were no rows.
        if (inRow)
            RecordsetStorage::appendRow(*rs, values, current);
        // Compares the number of distinct row ids read with the count that the save stored in
        // profile_table.
        checkRowCount(store, key, rowCount, rows);
        if (rs->rowCountAll() > 0)
            rs->moveFirst();
        return rs;
    }

    PgStoreConnection &m_c;
    PgSession &m_s;
};

} // namespace

ComPtr<ProfileDictionary> PgStoreConnection::loadSection(const SectionKey &key)
{
    // Checked outside the retried part, before a load is started.
    for (const QString &name : {key.appKey, key.section})
        checkName(name, key.section, path());
    // A load on its own can always run again: it changed nothing.
    ComPtr<ProfileDictionary> loadedSection;
    // Within an open transaction there is no retry, since a rerun would not repeat the
    // transaction's earlier statements. Each attempt uses a new job, and the result is assigned
    // only when run() returns, so a failed attempt leaves no partial dictionary.
    runRetried(*this, !inTransaction(), [&] { loadedSection = PgLoadJob(*this).run(key); });
    return loadedSection;
}

} // namespace Ordwen::HostEnv
