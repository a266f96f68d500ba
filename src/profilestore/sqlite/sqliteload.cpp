// Loads of the file backend, and the row lookups. The server's counterpart is pg/pgload.cpp.

#include "profilestore/sqlite/sqlitecells_p.h"
#include "profilestore/sqlite/sqliteconnection_p.h"
#include "profilestore/sqlite/sqlitefile_p.h"

#include "profilestore/common/storeerrors.h"
#include "profilestore/common/texts_p.h"

#include <limits>

namespace Ordwen::HostEnv {

namespace {

constexpr qint32 kClientSideCursor = 3;
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();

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
    if (s.columnType(column) != SQLITE_INTEGER)
        badBookkeeping(path, table, name, s.text(column));
    const qint64 v = s.int64(column);
    if (v < low || v > high)
        badBookkeeping(path, table, name, QString::number(v));
    return v;
}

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
        ComPtr<ProfileDictionary> dict = ProfileDictionary::create();
        SectionSnapshot snapshot;
        {
            ReadScope read(m_c);
            qint64 sectionId = 0;
            if (!readSection(key, &sectionId, &snapshot.version)) {
                m_c.forgetSection(key);
                return dict;
            }
            m_c.requireIntegrity();
            snapshot = sectionAt(key, sectionId, snapshot.version);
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
            const RecordsetStorage::StoreKeySummary keys = RecordsetStorage::storeKeySummary(rs);
            o.keyCount = keys.count;
            o.keyHash = keys.checksum;
        }
        return o;
    }

    /// The section of `sectionId` at `version`, as the connection remembers it or read now (and then
    /// remembered), every value checked.
    SectionSnapshot sectionAt(const SectionKey &key, qint64 sectionId, qint64 version)
    {
        const SectionSnapshot *cached = m_c.snapshot(key);
        if (cached && cached->version == version)
            return *cached;
        SectionSnapshot snapshot;
        snapshot.version = version;
        snapshot.tables = readTables(sectionId, cached);
        m_c.rememberSection(key, snapshot);
        return snapshot;
    }

    /// The section's id and version; false when the store has no such section.
    bool readSection(const SectionKey &key, qint64 *sectionId, qint64 *version)
    {
        Stmt s(m_c,
            "SELECT section_id, version, (SELECT value FROM store_meta WHERE key = 'last_version') "
            "FROM profile_section WHERE user_id = ?1 AND app_key = ?2 AND name = ?3");
        s.bind(1, key.userId).bind(2, key.appKey).bind(3, key.section);
        if (!s.step(QStringLiteral("read")))
            return false;
        *sectionId = s.int64(0);
        m_counter = checkedInt(s, 2, 0, kInt64Max, m_c.path(), "store_meta", "last_version");
        *version = checkedInt(s, 1, 0, m_counter, m_c.path(), "profile_section", "version");
        return true;
    }

    /// Reads and checks every section of the file (those remembered at their stored version are known
    /// to be sound), so that a write never goes into a file any load would refuse.
    void checkEverySection()
    {
        struct Found
        {
            SectionKey key;
            qint64 sectionId = 0;
            qint64 version = 0;
        };
        QList<Found> sections;
        {
            Stmt s(m_c,
                "SELECT section_id, user_id, app_key, name, version, "
                "(SELECT value FROM store_meta WHERE key = 'last_version') FROM profile_section");
            const QString &path = m_c.path();
            while (s.step(QStringLiteral("read"))) {
                Found f;
                f.sectionId = s.int64(0);
                f.key.userId = checkedInt(
                    s, 1, std::numeric_limits<qint64>::min(), kInt64Max, path, "profile_section", "user_id");
                f.key.appKey = checkedText(s, 2, path, "profile_section", "app_key");
                f.key.section = checkedText(s, 3, path, "profile_section", "name");
                m_counter = checkedInt(s, 5, 0, kInt64Max, path, "store_meta", "last_version");
                f.version = checkedInt(s, 4, 0, m_counter, path, "profile_section", "version");
                sections.append(f);
            }
        }
        for (const Found &f : std::as_const(sections))
            sectionAt(f.key, f.sectionId, f.version);
        Stmt s(m_c, "SELECT value FROM store_meta WHERE key = 'recent_commits'");
        QList<CommitEntry> commits;
        if (s.step(QStringLiteral("read")) && !parseRecentCommits(s.columnType(0), s.blob(0), &commits))
            badBookkeeping(m_c.path(), "store_meta", kRecentCommitsKey, QString::fromLatin1(s.blob(0).toHex()));
    }

    /// The tables of a section in key order, without their rows; `nothing` and `rowCounts` for each.
    QList<TableSnapshot> readTableList(qint64 sectionId, QList<bool> &nothing, QList<qint64> &rowCounts)
    {
        QList<TableSnapshot> tables;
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
                t.version = checkedInt(s, 3, 0, m_counter, path, "profile_table", "version");
                tables.append(t);
                nothing.append(checkedInt(s, 2, 0, 1, path, "profile_table", "is_nothing") != 0);
                rowCounts.append(checkedInt(s, 4, 0, kInt64Max, path, "profile_table", "row_count"));
            }
        }
        return tables;
    }

    /// A new open client-side table with the stored fields of a table, and no rows.
    ComPtr<Recordset> newTableOfFields(qint64 tableId)
    {
        const QString &path = m_c.path();
        ComPtr<Recordset> rs = Recordset::create();
        rs->setCursorLocation(kClientSideCursor);
        {
            Stmt s(m_c,
                "SELECT name, type, defined_size, attributes, position FROM profile_field WHERE table_id = ?1 "
                "ORDER BY position");
            s.bind(1, tableId);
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
        rs->open();
        return rs;
    }

    /// Runs `read` on the table model's refusals of what the file holds as a damaged file.
    template<typename Fn> auto readingTable(const QString &key, Fn &&read)
    {
        try {
            return read();
        } catch (const SqliteError &) {
            throw;
        } catch (const AutomationError &e) {
            if (e.record().source == storeErrorSource())
                throw;
            tableUnreadable(nativePath(m_c.path()), key, e);
        }
    }

private:
    QList<TableSnapshot> readTables(qint64 sectionId, const SectionSnapshot *previous)
    {
        QList<bool> nothing;
        QList<qint64> rowCounts;
        QList<TableSnapshot> tables = readTableList(sectionId, nothing, rowCounts);
        for (qsizetype i = 0; i < tables.size(); ++i) {
            TableSnapshot &t = tables[i];
            if (nothing[i])
                continue;
            if (!takeRemembered(t, previous)) {
                t.master = readTable(t.tableId, t.key, rowCounts[i]);
                t.origin = originFor(*t.master, t.tableId, t.version);
            }
        }
        return tables;
    }

    ComPtr<Recordset> readTable(qint64 tableId, const QString &key, qint64 rowCount)
    {
        return readingTable(key, [&] { return readTableChecked(tableId, key, rowCount); });
    }

    ComPtr<Recordset> readTableChecked(qint64 tableId, const QString &key, qint64 rowCount)
    {
        const QString &path = m_c.path();
        ComPtr<Recordset> rs = newTableOfFields(tableId);
        const qsizetype fieldCount = rs->fieldCount();
        Stmt s(m_c,
            "SELECT r.row_id, c.position, c.value_type, c.value FROM profile_row r "
            "LEFT JOIN profile_cell c ON c.row_id = r.row_id WHERE r.table_id = ?1 ORDER BY r.row_id, c.position");
        s.bind(1, tableId);
        bool inRow = false;
        qint64 current = 0;
        qint64 rows = 0;
        QList<Variant> values;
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
                values = QList<Variant>(fieldCount, Variant::null());
            }
            if (s.columnType(1) == SQLITE_NULL)
                continue; // a row without cells: every field Null
            const qint64 pos = checkedInt(s, 1, 0, qint64(fieldCount) - 1, path, "profile_cell", "position");
            values[pos] = readCell(s, 2, 3, path, CellPlace {key, rs->field(pos).name});
        }
        flush();
        checkRowCount(nativePath(path), key, rowCount, rows);
        if (rs->rowCountAll() > 0)
            rs->moveFirst();
        return rs;
    }

    SqliteStoreConnection &m_c;
    // The version counter as read with the section: no version in the file may lie beyond it, or
    // saves would hand that version out again.
    qint64 m_counter = kInt64Max;
};

} // namespace

ComPtr<ProfileDictionary> SqliteStoreConnection::loadSection(const SectionKey &key)
{
    return LoadJob(*this).run(key);
}

void SqliteStoreConnection::checkEverySection()
{
    LoadJob(*this).checkEverySection();
}

namespace {

/// The one table of a section that a lookup reads: its id, key, row count and an empty table of its
/// fields. False when there is nothing to read; `out.answered` false when the lookup cannot be answered.
struct LookupTable
{
    qint64 tableId = 0;
    qint64 version = 0;
    qint64 rowCount = 0;
    QString key;
    ComPtr<Recordset> fields; // open, no rows
    qsizetype field = -1;
};

/// The field number under which a field's values are remembered, apart from lookups in that field.
constexpr qsizetype kColumnOf(qsizetype field)
{
    return -1 - field;
}

bool lookupTable(SqliteStoreConnection &c, LoadJob &job, const SectionKey &key, const QString &field,
    SectionLookup &out, LookupTable &t)
{
    out.answered = true;
    const QString &path = c.path();
    qint64 &version = t.version;
    {
        // The section and two of its tables at most in one statement: only a section of one table is
        // answered, so their order does not matter.
        Stmt s(c,
            "SELECT t.table_id, t.table_key, t.is_nothing, t.version, t.row_count, s.version, "
            "(SELECT value FROM store_meta WHERE key = 'last_version') FROM profile_section s "
            "LEFT JOIN profile_table t ON t.section_id = s.section_id "
            "WHERE s.user_id = ?1 AND s.app_key = ?2 AND s.name = ?3 LIMIT 2");
        s.bind(1, key.userId).bind(2, key.appKey).bind(3, key.section);
        if (!s.step(QStringLiteral("read")))
            return false; // no such section
        // Checked as a whole load checks them: no version beyond the counter.
        const qint64 counter = checkedInt(s, 6, 0, kInt64Max, path, "store_meta", "last_version");
        checkedInt(s, 5, 0, counter, path, "profile_section", "version");
        if (s.columnType(0) == SQLITE_NULL)
            return false; // a section without tables
        t.tableId = checkedInt(s, 0, 1, kInt64Max, path, "profile_table", "table_id");
        t.key = checkedText(s, 1, path, "profile_table", "table_key");
        const bool nothing = checkedInt(s, 2, 0, 1, path, "profile_table", "is_nothing") != 0;
        version = checkedInt(s, 3, 0, counter, path, "profile_table", "version");
        t.rowCount = checkedInt(s, 4, 0, kInt64Max, path, "profile_table", "row_count");
        if (s.step(QStringLiteral("read"))) {
            out.answered = false; // a load merges them
            return false;
        }
        if (nothing)
            return false;
    }
    // The fields change only with a save of the table, which gives it a new version.
    t.fields = c.emptyTable(t.tableId, version);
    if (!t.fields) {
        t.fields = job.readingTable(t.key, [&] { return job.newTableOfFields(t.tableId); });
        c.rememberEmptyTable(t.tableId, version, t.fields);
    }
    t.field = t.fields->fieldIndex(field);
    if (t.field < 0) {
        out.answered = false; // the caller's filter reports the missing field
        return false;
    }
    out.hasTable = true;
    return true;
}

} // namespace

SectionLookup SqliteStoreConnection::findRows(const SectionKey &key, const QString &field, const QString &text)
{
    ReadScope read(*this);
    const AskedLookup asked {key, field, text, false};
    const qint64 version = dataVersion();
    if (const SectionLookup *known = askedBefore(asked, version)) {
        SectionLookup out = *known;
        if (out.rows)
            out.rows = out.rows->cloneTable(); // each caller gets a table of its own
        return out;
    }
    SectionLookup out = findRowsRead(key, field, text);
    rememberAsked(asked, version, out);
    if (out.rows)
        out.rows = out.rows->cloneTable();
    return out;
}

SectionLookup SqliteStoreConnection::findRowsRead(const SectionKey &key, const QString &field, const QString &text)
{
    SectionLookup out;
    LoadJob job(*this);
    LookupTable t;
    if (!lookupTable(*this, job, key, field, out, t))
        return out;
    if (!RecordsetStorage::isTextField(t.fields->field(t.field)))
        return SectionLookup {};
    // A text cell another program wrote with bytes that are not UTF-8 loads with U+FFFD in their place,
    // and no statement finds those bytes from the loaded text: a text holding U+FFFD is left to the load.
    if (text.contains(QChar::ReplacementCharacter))
        return SectionLookup {};
    if (const LookupResult *known = lookupResult(t.tableId, t.field, text, t.version)) {
        out.rows = known->rows;
        return out;
    }
    const QString &where = path();
    const qsizetype fieldCount = t.fields->fieldCount();
    ComPtr<Recordset> rs = t.fields->cloneTable();
    job.readingTable(t.key, [&] {
        // Through the index of text cells where the file has it.
        // The index holds the first fields only; SQLite uses it when the statement says so in its own
        // words, so a field of the index has a statement of its own.
        static_assert(kTextIndexFields == 2, "the statement below names the indexed fields");
        Stmt s(*this,
            t.field < kTextIndexFields
                ? "SELECT c.row_id, c.position, c.value_type, c.value FROM profile_cell n "
                  "JOIN profile_row r ON r.row_id = n.row_id JOIN profile_cell c ON c.row_id = n.row_id "
                  "WHERE n.position = ?1 AND n.value_type = 8 AND n.position < 2 AND n.value IN (?2, ?4) "
                  "AND r.table_id = ?3 ORDER BY n.row_id"
                : "SELECT c.row_id, c.position, c.value_type, c.value FROM profile_cell n "
                  "JOIN profile_row r ON r.row_id = n.row_id JOIN profile_cell c ON c.row_id = n.row_id "
                  "WHERE n.position = ?1 AND n.value_type = 8 AND n.value IN (?2, ?4) AND r.table_id = ?3 "
                  "ORDER BY n.row_id");
        s.bind(1, qint64(t.field));
        // A text cell holds the text, or its UTF-16 units in a blob: always so for a text with a lone
        // surrogate, and for any text in a file another program wrote that way, which a whole load reads
        // as the same text.
        const QByteArray units = utf16Bytes(text);
        if (hasLoneSurrogate(text))
            s.bindBlob(2, units.constData(), int(units.size()));
        else
            s.bind(2, text);
        s.bindBlob(4, units.constData(), int(units.size()));
        s.bind(3, t.tableId);
        qint64 current = 0;
        QList<Variant> values;
        while (s.step(QStringLiteral("read"))) {
            const qint64 rowId = checkedInt(s, 0, 1, kInt64Max, where, "profile_row", "row_id");
            if (rowId != current) {
                if (current != 0)
                    RecordsetStorage::appendRow(*rs, values, current);
                current = rowId;
                values = QList<Variant>(fieldCount, Variant::null());
            }
            const qint64 pos = checkedInt(s, 1, 0, qint64(fieldCount) - 1, where, "profile_cell", "position");
            values[pos] = readCell(s, 2, 3, where, CellPlace {t.key, rs->field(pos).name});
        }
        if (current != 0)
            RecordsetStorage::appendRow(*rs, values, current);
        return 0;
    });
    if (rs->rowCountAll() > 0)
        rs->moveFirst();
    // The answer is remembered as read; each caller gets a table of its own.
    rememberLookup(t.tableId, t.field, text, LookupResult {t.version, rs, {}});
    out.rows = rs; // kept as read: callers get clones of it
    return out;
}

SectionLookup SqliteStoreConnection::columnValues(const SectionKey &key, const QString &field)
{
    ReadScope read(*this);
    const AskedLookup asked {key, field, QString(), true};
    const qint64 version = dataVersion();
    if (const SectionLookup *known = askedBefore(asked, version))
        return *known;
    SectionLookup out = columnValuesRead(key, field);
    rememberAsked(asked, version, out);
    return out;
}

SectionLookup SqliteStoreConnection::columnValuesRead(const SectionKey &key, const QString &field)
{
    SectionLookup out;
    LoadJob job(*this);
    LookupTable t;
    if (!lookupTable(*this, job, key, field, out, t))
        return out;
    if (const LookupResult *known = lookupResult(t.tableId, kColumnOf(t.field), QString(), t.version)) {
        out.values = known->values;
        return out;
    }
    const QString &where = path();
    const FieldDef def = t.fields->field(t.field);
    out.values.reserve(qsizetype(std::min<qint64>(t.rowCount, 1 << 20)));
    job.readingTable(t.key, [&] {
        Stmt s(*this,
            "SELECT r.row_id, c.value_type, c.value FROM profile_row r "
            "LEFT JOIN profile_cell c ON c.row_id = r.row_id AND c.position = ?2 WHERE r.table_id = ?1 "
            "ORDER BY r.row_id");
        s.bind(1, t.tableId).bind(2, qint64(t.field));
        const CellPlace place {t.key, def.name};
        const QString step = QStringLiteral("read");
        while (s.step(step)) {
            checkedInt(s, 0, 1, kInt64Max, where, "profile_row", "row_id");
            out.values.append(s.columnType(1) == SQLITE_NULL
                    ? Variant::null()
                    : RecordsetStorage::coercedValue(def, readCell(s, 1, 2, where, place)));
        }
        return 0;
    });
    if (out.values.size() != t.rowCount)
        storeError(ProfileStoreError::NotAStore,
            storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：表“%2”应有 %3 行，实有 %4 行"))
                .arg(nativePath(where), t.key)
                .arg(t.rowCount)
                .arg(out.values.size()));
    rememberLookup(t.tableId, kColumnOf(t.field), QString(), LookupResult {t.version, {}, out.values});
    return out;
}

} // namespace Ordwen::HostEnv
