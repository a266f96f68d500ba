#pragma once

// Edits made with SQLite directly to a sound store (storeedit/base-store): the input format of the
// targets that start from a store and change it behind the store's back (storeedit, storelookup).
//
// Input, byte by byte (missing bytes read as 0), at most 64 edits:
//   edit  := kind table ...
//   kind%5 = 0  update:  column row value   (the row-th row in key order, modulo the table's rows)
//   kind%5 = 1  delete:  row
//   kind%5 = 2  insert:  row value...       (one value per column; row unused)
//   kind%5 = 3  schema:  which              (one of the statements below)
//   kind%5 = 4  renumber: row value         (a row, table or section takes another id, and what belongs
//                                            to it follows)
//   value := type payload                   (see bindValue)

#include "storesupport.h"

#include <sqlite3.h>

#include <QByteArray>

#include <cstring>
#include <limits>

#ifndef ORDWEN_FUZZ_BASE_STORE
#error "ORDWEN_FUZZ_BASE_STORE names the store file the edits start from"
#endif

namespace OrdwenFuzz::StoreEdits {

struct Reader
{
    const uint8_t *p;
    size_t n;
    bool atEnd() const { return n == 0; }
    uint8_t byte()
    {
        if (n == 0)
            return 0;
        --n;
        return *p++;
    }
    QByteArray bytes(size_t count)
    {
        QByteArray out;
        for (size_t i = 0; i < count && n > 0; ++i)
            out.append(char(byte()));
        return out;
    }
    template<class T> T raw()
    {
        T v {};
        const QByteArray b = bytes(sizeof(T));
        std::memcpy(&v, b.constData(), size_t(b.size()));
        return v;
    }
};

struct TableDesc
{
    const char *name;
    const char *key; // columns that order the rows
    QList<const char *> columns;
};

inline const TableDesc kTables[] = {
    {"profile_cell", "row_id, position", {"row_id", "position", "value_type", "value"}},
    {"profile_field", "table_id, position", {"table_id", "position", "name", "type", "defined_size", "attributes"}},
    {"profile_row", "row_id", {"row_id", "table_id"}},
    {"profile_table", "table_id",
        {"table_id", "section_id", "position", "table_key", "is_nothing", "version", "row_count"}},
    {"profile_section", "section_id", {"section_id", "user_id", "app_key", "name", "version"}},
    {"store_meta", "key", {"key", "value"}},
    {"sqlite_sequence", "name", {"name", "seq"}},
};

// Values that the store's checks care about: type codes, limits of the integer types, sizes.
inline const qint64 kIntegers[] = {0, 1, -1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 16, 17, 20, 129, 130, 131, 200, 202, 203,
    255, 256, 32767, 32768, -32769, 65535, 70000, 2147483647, 2147483648LL, -2147483649LL, 4294967295LL, 4294967296LL,
    1000000000000LL, qint64(1) << 62, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 1,
    std::numeric_limits<qint64>::min()};
inline const double kReals[] = {0.0, -0.0, 0.5, 1e12, 3.5e38, 1e39, -1e308, 1.7976931348623157e308, 5e-324,
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(), 9.2233720368547758e18};

inline const char *const kSchemaStatements[] = {
    "CREATE TRIGGER fuzz_t AFTER UPDATE ON profile_cell BEGIN UPDATE profile_section SET version = 1; END",
    "CREATE TRIGGER fuzz_i AFTER INSERT ON profile_row BEGIN DELETE FROM profile_cell; END",
    "CREATE TRIGGER fuzz_d BEFORE DELETE ON profile_row BEGIN SELECT RAISE(ABORT, 'refused'); END",
    "CREATE VIEW fuzz_v AS SELECT * FROM profile_cell",
    "CREATE TABLE fuzz_extra(a, b)",
    "CREATE INDEX fuzz_x ON profile_cell(value)",
    "DROP INDEX profile_row_by_table",
    "PRAGMA user_version = 2",
    "PRAGMA user_version = 0",
    "PRAGMA application_id = 0",
    "PRAGMA journal_mode = DELETE",
    "UPDATE sqlite_sequence SET seq = 9223372036854775807",
    "UPDATE store_meta SET value = 9223372036854775807 WHERE key = 'last_version'",
    "UPDATE profile_section SET version = 9223372036854775807",
    "UPDATE profile_row SET row_id = -row_id",
};

inline void bindValue(sqlite3_stmt *st, int index, Reader &in)
{
    const uint8_t type = in.byte() % 8;
    switch (type) {
    case 0:
        sqlite3_bind_null(st, index);
        return;
    case 1:
        sqlite3_bind_int64(st, index, kIntegers[in.byte() % std::size(kIntegers)]);
        return;
    case 2:
        sqlite3_bind_int64(st, index, qint64(int8_t(in.byte())));
        return;
    case 3:
        sqlite3_bind_int64(st, index, in.raw<qint64>());
        return;
    case 4:
        sqlite3_bind_double(st, index, kReals[in.byte() % std::size(kReals)]);
        return;
    case 5:
        sqlite3_bind_double(st, index, in.raw<double>());
        return;
    case 6: {
        const QByteArray text = in.bytes(in.byte() % 48);
        sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray blob = in.bytes(in.byte() % 48);
        sqlite3_bind_blob(st, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

inline qint64 rowCount(sqlite3 *db, const TableDesc &t)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QByteArray("SELECT count(*) FROM ") + t.name;
    qint64 n = 0;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

// The ids that other tables refer to, with the statements that move one id and what refers to it.
struct Renumber
{
    const char *select; // ?1: offset
    QList<const char *> updates; // ?1: new id, ?2: old id
};
inline const Renumber kRenumbers[] = {
    {"SELECT row_id FROM profile_row ORDER BY row_id LIMIT 1 OFFSET ?1",
        {"UPDATE profile_cell SET row_id = ?1 WHERE row_id = ?2",
            "UPDATE profile_row SET row_id = ?1 WHERE row_id = ?2"}},
    {"SELECT table_id FROM profile_table ORDER BY table_id LIMIT 1 OFFSET ?1",
        {"UPDATE profile_row SET table_id = ?1 WHERE table_id = ?2",
            "UPDATE profile_field SET table_id = ?1 WHERE table_id = ?2",
            "UPDATE profile_table SET table_id = ?1 WHERE table_id = ?2"}},
    {"SELECT section_id FROM profile_section ORDER BY section_id LIMIT 1 OFFSET ?1",
        {"UPDATE profile_table SET section_id = ?1 WHERE section_id = ?2",
            "UPDATE profile_section SET section_id = ?1 WHERE section_id = ?2"}},
};

inline sqlite3_stmt *prepared(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        OrdwenFuzz::fail("an edit statement does not prepare", QString::fromUtf8(sql));
    }
    return st;
}

inline void renumber(sqlite3 *db, Reader &in)
{
    const Renumber &r = kRenumbers[in.byte() % std::size(kRenumbers)];
    sqlite3_stmt *st = prepared(db, r.select);
    sqlite3_bind_int64(st, 1, in.byte());
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    const qint64 old = found ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    sqlite3_stmt *value = prepared(db, "SELECT ?1");
    bindValue(value, 1, in);
    if (!found || sqlite3_step(value) != SQLITE_ROW) {
        sqlite3_finalize(value);
        return;
    }
    for (const char *sql : r.updates) {
        st = prepared(db, sql);
        sqlite3_bind_value(st, 1, sqlite3_column_value(value, 0));
        sqlite3_bind_int64(st, 2, old);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    sqlite3_finalize(value);
}

// Runs one edit; statements that SQLite refuses (constraints, types) simply do nothing.
inline void applyEdit(sqlite3 *db, Reader &in)
{
    const uint8_t kind = in.byte() % 5;
    if (kind == 3) {
        sqlite3_exec(db, kSchemaStatements[in.byte() % std::size(kSchemaStatements)], nullptr, nullptr, nullptr);
        return;
    }
    if (kind == 4) {
        renumber(db, in);
        return;
    }
    const TableDesc &t = kTables[in.byte() % std::size(kTables)];
    QByteArray sql;
    qsizetype column = 0;
    if (kind == 0) {
        column = in.byte() % t.columns.size();
        sql = QByteArray("UPDATE ") + t.name + " SET " + t.columns[column] + " = ?1 WHERE (" + t.key + ") IN (SELECT "
            + t.key + " FROM " + t.name + " ORDER BY " + t.key + " LIMIT 1 OFFSET ?2)";
    } else if (kind == 1) {
        sql = QByteArray("DELETE FROM ") + t.name + " WHERE (" + t.key + ") IN (SELECT " + t.key + " FROM " + t.name
            + " ORDER BY " + t.key + " LIMIT 1 OFFSET ?1)";
    } else {
        sql = QByteArray("INSERT INTO ") + t.name + " VALUES (";
        for (qsizetype i = 0; i < t.columns.size(); ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
    }
    sqlite3_stmt *st = prepared(db, sql.constData());
    const qint64 rows = rowCount(db, t);
    const qint64 offset = in.byte();
    if (kind == 0) {
        bindValue(st, 1, in);
        sqlite3_bind_int64(st, 2, rows ? offset % rows : 0);
    } else if (kind == 1) {
        sqlite3_bind_int64(st, 1, rows ? offset % rows : 0);
    } else {
        for (int i = 0; i < int(t.columns.size()); ++i)
            bindValue(st, i + 1, in);
    }
    sqlite3_step(st);
    sqlite3_finalize(st);
}

inline QByteArray &baseStore()
{
    static QByteArray base;
    return base;
}

/// Reads the base store; from LLVMFuzzerInitialize.
inline void readBaseStore()
{
    QFile base(QString::fromUtf8(ORDWEN_FUZZ_BASE_STORE));
    if (!base.open(QIODevice::ReadOnly))
        OrdwenFuzz::fail("cannot read the base store", base.fileName());
    baseStore() = base.readAll();
}

/// Puts the base store in place as the process's store file and applies the edits of the input to it.
inline void writeEditedStore(const uint8_t *data, size_t size)
{
    OrdwenFuzz::removeStoreFiles();
    {
        QFile f(OrdwenFuzz::storePath());
        if (!f.open(QIODevice::WriteOnly) || f.write(baseStore()) != baseStore().size())
            OrdwenFuzz::fail("cannot write the store file");
    }
    const QByteArray path = QFile::encodeName(OrdwenFuzz::storePath());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        OrdwenFuzz::fail("cannot open the store file for editing");
    Reader in {data, size};
    for (int edits = 0; edits < 64 && !in.atEnd(); ++edits)
        applyEdit(db, in);
    if (sqlite3_close(db) != SQLITE_OK)
        OrdwenFuzz::fail("the editing connection does not close");
}

} // namespace OrdwenFuzz::StoreEdits
