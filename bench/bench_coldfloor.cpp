// The floor of the cold-start figures: a newly started process that opens the same profile store file
// with the SQLite library and reads the rows the component's call needs, straight in SQL.
//
//   bench_coldfloor get STORE NAME      the scheme's main row, its colour rows and its font rows
//   bench_coldfloor load STORE COUNT    the name of every stored scheme, in table order
//
// The queries go through the store's own tables as docs/profile-store.md describes them: the table of
// each section, the position of its name field, then the cells of the rows whose name cell matches,
// found through the index of text cells.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

sqlite3 *g_db = nullptr;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_coldfloor: %s: %s\n", what, g_db ? sqlite3_errmsg(g_db) : "no database");
    std::exit(1);
}

sqlite3_stmt *prepare(const char *sql)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(g_db, sql, -1, &s, nullptr) != SQLITE_OK)
        fail(sql);
    return s;
}

// The table of a section (user 0, application key "ORU") and the position of its name field.
struct Table
{
    sqlite3_int64 id = 0;
    int namePosition = -1;
};

Table tableOf(const char *section)
{
    sqlite3_stmt *s = prepare("SELECT t.table_id, f.position FROM profile_section s "
                              "JOIN profile_table t USING (section_id) "
                              "JOIN profile_field f ON f.table_id = t.table_id AND f.name = 'FSettingName' "
                              "WHERE s.user_id = 0 AND s.app_key = 'ORU' AND s.name = ?1 AND t.table_key = ?1");
    sqlite3_bind_text(s, 1, section, -1, SQLITE_STATIC);
    Table t;
    if (sqlite3_step(s) == SQLITE_ROW) {
        t.id = sqlite3_column_int64(s, 0);
        t.namePosition = sqlite3_column_int(s, 1);
    }
    sqlite3_finalize(s);
    if (t.namePosition < 0)
        fail(section);
    return t;
}

// Reads every cell of the rows of `section` whose name is `name`; returns the number of rows.
int readRows(const char *section, const char *name)
{
    const Table t = tableOf(section);
    sqlite3_stmt *s
        = prepare("SELECT c.row_id, c.position, c.value_type, c.value FROM profile_cell n "
                  "JOIN profile_row r ON r.row_id = n.row_id JOIN profile_cell c ON c.row_id = n.row_id "
                  "WHERE n.position = ?2 AND n.value_type = 8 AND n.position < 2 AND n.value = ?3 AND r.table_id = ?1 "
                  "ORDER BY n.row_id, c.position");
    sqlite3_bind_int64(s, 1, t.id);
    sqlite3_bind_int(s, 2, t.namePosition);
    sqlite3_bind_text(s, 3, name, -1, SQLITE_STATIC);
    int rows = 0;
    sqlite3_int64 last = -1;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const sqlite3_int64 row = sqlite3_column_int64(s, 0);
        if (row != last)
            ++rows;
        last = row;
        if (sqlite3_column_type(s, 3) == SQLITE_TEXT)
            sqlite3_column_text(s, 3); // the values are read as the component reads them
    }
    if (rc != SQLITE_DONE)
        fail("reading rows");
    sqlite3_finalize(s);
    return rows;
}

int listNames()
{
    const Table t = tableOf("VoucherPage");
    sqlite3_stmt *s = prepare("SELECT c.value FROM profile_row r "
                              "JOIN profile_cell c ON c.row_id = r.row_id AND c.position = ?2 "
                              "WHERE r.table_id = ?1 ORDER BY r.row_id");
    sqlite3_bind_int64(s, 1, t.id);
    sqlite3_bind_int(s, 2, t.namePosition);
    int n = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        if (sqlite3_column_text(s, 0))
            ++n;
    if (rc != SQLITE_DONE)
        fail("listing names");
    sqlite3_finalize(s);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "get") != 0 && std::strcmp(argv[1], "load") != 0)) {
        std::fprintf(stderr, "usage: bench_coldfloor get STORE NAME | load STORE COUNT\n");
        return 2;
    }
    if (sqlite3_open_v2(argv[2], &g_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(argv[2]);
    sqlite3_busy_timeout(g_db, 10000);
    if (sqlite3_exec(g_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("BEGIN");
    int status = 0;
    if (std::strcmp(argv[1], "get") == 0) {
        const int rows = readRows("VoucherPage", argv[3]) + readRows("VoucherPageColor", argv[3])
            + readRows("VoucherPageFont", argv[3]);
        if (rows != 1 + 12 + 4) {
            std::fprintf(stderr, "bench_coldfloor: %d rows of %s, not 17\n", rows, argv[3]);
            status = 1;
        }
    } else {
        const int n = listNames();
        if (n != std::atoi(argv[3])) {
            std::fprintf(stderr, "bench_coldfloor: %d names, not %s\n", n, argv[3]);
            status = 1;
        }
    }
    sqlite3_exec(g_db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(g_db);
    return status;
}
