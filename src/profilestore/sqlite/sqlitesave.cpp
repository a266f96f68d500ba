// The statements of a save to a store file; the save itself is common/savejob_p.h, the same as the
// server's (pg/pgsave.cpp).

#include "profilestore/common/savejob_p.h"
#include "profilestore/sqlite/sqlitecells_p.h"
#include "profilestore/sqlite/sqliteconnection_p.h"

#include <limits>
#include <optional>

namespace Ordwen::HostEnv {

namespace {

// Supplies SaveJob with the SQL that saves one section. begin() opens the write scope, picks the
// new version and lists the stored tables. The table, row and cell methods then work on ids read
// there or returned by the inserts, and finishTable(), finishSection() and commit() close the
// save. The steps share one connection, and the write scope lives no longer than this object, so
// an exception that leaves the save also ends the scope.
class SqliteSaveStatements
{
public:
    SqliteSaveStatements(SqliteStoreConnection &c, const SectionKey &key) : m_c(c), m_key(key) { }

    StoreMemory &memory() { return m_c; }
    QString storeName() const { return nativePath(m_c.path()); }

    // Refuses a name holding half of a surrogate pair, which has no valid UTF-8 form.
    void checkName(const QString &name, const QString &section) const
    {
        if (hasLoneSurrogate(name))
            storeError(ProfileStoreError::BadItem,
                storeText(QT_TRANSLATE_NOOP("oru", "节“%2”中的名称“%1”含有不成对的 UTF-16 代理项，无法保存到 %3"))
                    .arg(name, section, storeName()));
    }

    // A value that cannot be bound is refused as it is written, and the write rolls back.
    void checkEntry(const SaveEntry &) const { }

    // The order matters: the write scope is open before the version counter is read, and
    // findSection() puts section->version into a newly inserted section, so nextVersion() must run
    // before it. `stored` receives the section's tables by their key.
    void begin(SaveSection *section, QHash<QString, StoredTable> *stored)
    {
        m_write.emplace(m_c);
        m_c.prepareForWriting();
        section->version = nextVersion();
        findSection(section);
        Stmt s(m_c,
            "SELECT table_id, table_key, version, position, row_count, is_nothing FROM profile_table WHERE section_id "
            "= ?1");
        s.bind(1, section->sectionId);
        while (s.step(QStringLiteral("read"))) {
            StoredTable t;
            t.tableId = s.int64(0);
            t.version = s.int64(2);
            t.position = s.int64(3);
            t.rowCount = s.int64(4);
            t.isNothing = s.int64(5) != 0;
            stored->insert(s.text(1), t);
        }
    }

    void deleteTable(qint64 tableId)
    {
        Stmt s(m_c, "DELETE FROM profile_table WHERE table_id = ?1");
        s.bind(1, tableId).run(QStringLiteral("written"));
    }

    void deleteRows(qint64 tableId, const QList<qint64> &rowIds)
    {
        // The table id in the condition keeps a row id that belongs to another table from deleting
        // anything.
        for (qint64 k : rowIds) {
            Stmt s(m_c, "DELETE FROM profile_row WHERE row_id = ?1 AND table_id = ?2");
            s.bind(1, k).bind(2, tableId).run(QStringLiteral("written"));
        }
    }

    // Returns the new table's id for the field and row inserts. The row count starts at 0 and
    // stays there until finishTable() writes the real one. A null e.table is stored as is_nothing
    // = 1.
    qint64 insertTable(qint64 sectionId, const SaveEntry &e, qint64 version)
    {
        Stmt s(m_c,
            "INSERT INTO profile_table(section_id, position, table_key, is_nothing, version, row_count) "
            "VALUES(?1, ?2, ?3, ?4, ?5, 0)");
        s.bind(1, sectionId).bind(2, e.position).bind(3, e.key).bind(4, qint64(e.table ? 0 : 1)).bind(5, version);
        s.run(QStringLiteral("written"));
        // The id must be taken before the connection inserts anything else, since SQLite remembers
        // only the latest one.
        return sqlite3_last_insert_rowid(m_c.db());
    }

    // Empties a table but leaves its profile_table row, so its id stays valid for the fields and
    // rows inserted next.
    void clearTable(qint64 tableId)
    {
        Stmt rows(m_c, "DELETE FROM profile_row WHERE table_id = ?1");
        rows.bind(1, tableId).run(QStringLiteral("written"));
        Stmt fields(m_c, "DELETE FROM profile_field WHERE table_id = ?1");
        fields.bind(1, tableId).run(QStringLiteral("written"));
    }

    void insertFields(qint64 tableId, const Recordset &table)
    {
        for (qsizetype i = 0; i < table.fieldCount(); ++i) {
            const FieldDef &f = table.field(i);
            Stmt s(m_c,
                "INSERT INTO profile_field(table_id, position, name, type, defined_size, attributes) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
            s.bind(1, tableId).bind(2, qint64(i)).bind(3, f.name).bind(4, qint64(f.type));
            s.bind(5, qint64(f.definedSize)).bind(6, qint64(f.attributes)).run(QStringLiteral("written"));
        }
    }

    qint64 insertRow(qint64 tableId, const QList<Variant> &values, const SaveEntry &e)
    {
        Stmt s(m_c, "INSERT INTO profile_row(table_id) VALUES(?1)");
        s.bind(1, tableId).run(QStringLiteral("written"));
        const qint64 id = sqlite3_last_insert_rowid(m_c.db());
        // With every mask bit set no column is skipped, as a new row has no cells yet.
        writeCells(id, values, e, ~quint64(0));
        return id;
    }

    // Bit i of `only` selects column i. Columns from 64 up have no bit and are always written:
    // with 66 values and `only` = 5, positions 0, 2, 64 and 65 are written. The upsert lets the
    // same statement fill a new row and change cells of an existing one.
    void writeCells(qint64 rowId, const QList<Variant> &values, const SaveEntry &e, quint64 only)
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Testing i < 64 first also keeps the shift defined, since shifting a 64-bit value by
            // 64 or more is not.
            if (i < 64 && !(only & (quint64(1) << i)))
                continue;
            Stmt s(m_c,
                "INSERT INTO profile_cell(row_id, position, value_type, value) VALUES(?1, ?2, ?3, ?4) "
                "ON CONFLICT(row_id, position) DO UPDATE SET value_type = excluded.value_type, value = excluded.value");
            s.bind(1, rowId).bind(2, qint64(i));
            if (!bindCell(s, 3, 4, values[i]))
                refuseValue(storeName(), values[i], e, i);
            s.run(QStringLiteral("written"));
        }
    }

    // Row keys are this file's own: a key is kept wherever it is free.
    bool keepsRowKeys(const SaveEntry &) const { return true; }

    // Tries to create a row under a given key. If the key is taken, even by another table, the
    // insert is ignored, the existing row stays as it was, and the change count of 0 gives false.
    bool claimRow(qint64 rowId, qint64 tableId)
    {
        Stmt s(m_c, "INSERT OR IGNORE INTO profile_row(row_id, table_id) VALUES(?1, ?2)");
        s.bind(1, rowId).bind(2, tableId).run(QStringLiteral("written"));
        return sqlite3_changes(m_c.db()) == 1;
    }

    // Changes the flag alone; fields and rows are left to clearTable() and the inserts.
    void markNothing(qint64 tableId, bool nothing)
    {
        Stmt s(m_c, "UPDATE profile_table SET is_nothing = ?1 WHERE table_id = ?2");
        s.bind(1, qint64(nothing ? 1 : 0)).bind(2, tableId).run(QStringLiteral("written"));
    }

    // Writes the final position, version and row count over the values the table was inserted or
    // last saved with.
    void finishTable(const StoredTable &t)
    {
        Stmt s(m_c, "UPDATE profile_table SET position = ?1, version = ?2, row_count = ?3 WHERE table_id = ?4");
        s.bind(1, t.position).bind(2, t.version).bind(3, t.rowCount).bind(4, t.tableId);
        s.run(QStringLiteral("written"));
    }

    // Gives the section and the store-wide counter the same version. Until the counter is written
    // here, nextVersion() would hand out the same number again.
    void finishSection(qint64 sectionId, qint64 version)
    {
        {
            Stmt s(m_c, "UPDATE profile_section SET version = ?1 WHERE section_id = ?2");
            s.bind(1, version).bind(2, sectionId).run(QStringLiteral("written"));
        }
        Stmt s(m_c, "UPDATE store_meta SET value = ?1 WHERE key = 'last_version'");
        s.bind(1, version).run(QStringLiteral("written"));
        // The transaction records its commit when it ends (see commitOwnTransaction()).
        m_c.noteOwnCommit();
    }

    // Needs begin() first, because m_write is empty until then.
    void commit() { m_write->commit(); }

private:
    // Returns the stored counter plus one without writing it: 41 gives 42, and finishSection()
    // stores the 42.
    qint64 nextVersion()
    {
        Stmt s(m_c, "SELECT value FROM store_meta WHERE key = 'last_version'");
        if (!s.step(QStringLiteral("read")))
            storeError(ProfileStoreError::NotAStore,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：缺少版本计数器")).arg(storeName()));
        // The type is checked because SQLite would silently convert a text value to a number,
        // turning a damaged counter into 0 or a plausible version.
        if (s.columnType(0) != SQLITE_INTEGER || s.int64(0) < 0)
            storeError(ProfileStoreError::NotAStore,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：%2 的 %3 值 %4 无效"))
                    .arg(storeName(), QStringLiteral("store_meta"), QStringLiteral("last_version"), s.text(0)));
        // Adding one to the largest qint64 would overflow, so the save stops here.
        if (s.int64(0) == std::numeric_limits<qint64>::max())
            storeError(ProfileStoreError::NotAStore,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 的版本计数器已用尽")).arg(storeName()));
        return s.int64(0) + 1;
    }

    // Finds the section by user, application and name, or inserts it. Only an insert sets `added`;
    // only a found section sets storedVersion.
    void findSection(SaveSection *section)
    {
        {
            Stmt s(m_c,
                "SELECT section_id, version FROM profile_section WHERE user_id = ?1 AND app_key = ?2 AND name = ?3");
            s.bind(1, m_key.userId).bind(2, m_key.appKey).bind(3, m_key.section);
            if (s.step(QStringLiteral("read"))) {
                section->sectionId = s.int64(0);
                section->storedVersion = s.int64(1);
                return;
            }
        }
        Stmt s(m_c, "INSERT INTO profile_section(user_id, app_key, name, version) VALUES(?1, ?2, ?3, ?4)");
        s.bind(1, m_key.userId)
            .bind(2, m_key.appKey)
            .bind(3, m_key.section)
            .bind(4, section->version)
            .run(QStringLiteral("written"));
        section->added = true;
        section->sectionId = sqlite3_last_insert_rowid(m_c.db());
    }

    SqliteStoreConnection &m_c;
    // Held by reference, so the key must outlive this object.
    const SectionKey &m_key;
    // Optional so that the scope opens in begin() and not at construction.
    std::optional<WriteScope> m_write;
};

} // namespace

void SqliteStoreConnection::saveSection(const SectionKey &key, const ProfileDictionary &dictionary)
{
    SqliteSaveStatements statements(*this, key);
    SaveJob<SqliteSaveStatements>(statements, key).run(dictionary);
}

} // namespace Ordwen::HostEnv
