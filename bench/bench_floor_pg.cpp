// The server floor: the scheme operations' logical work written directly on libpq, on the tables the
// server backend lays down (sections, tables, rows and cells in the ordwen schema). One connection stays
// open, the process knows the row numbers of every scheme (as a warm component knows its sections), and
// each operation is one statement, so one round trip: the least any store on this schema can spend.
//
// ORDWEN_BENCH_PG names the server (a keyword string, as tests/pgcluster.sh gives it); each size gets a
// database of its own, dropped when the next size starts.

#include "floorbenchmarks.h"
#include "schemedata.h"

#include "profilestore/pg/pgtables.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace OrdwenBench;

// The three sections a store starts with. The floor lays down the backend's own data tables, without
// its roles and row policies (it connects as the database's owner).
const char *const Sections = R"SQL(
INSERT INTO ordwen.profile_section(user_id, app_key, name, version)
    VALUES (0, 'Ordwen', 'VoucherPage', 0), (0, 'Ordwen', 'VoucherPageColor', 0), (0, 'Ordwen', 'VoucherPageFont', 0);
INSERT INTO ordwen.profile_table(section_id, user_id, position, table_key, is_nothing, version, row_count)
    SELECT section_id, 0, 0, name, false, 0, 0 FROM ordwen.profile_section ORDER BY section_id;
)SQL";

// The value is stored as value_type and also picks the one column that holds the cell: int_value,
// real_value or text_value. The numbers are therefore part of the stored data.
enum CellType : int { IntCell = 1, RealCell = 2, TextCell = 3 };

struct Cell
{
    // A cell's position column is its index in the row's vector. An empty value in an integer or
    // real cell stands for NULL, while in a text cell it is a real empty string.
    int type;
    std::string value; // in the server's text form
};

// The rows of one scheme: the main row (53 cells, FUserID empty), twelve colour rows and four font rows.
struct SchemeRows
{
    std::vector<Cell> main;
    std::array<std::vector<Cell>, ColorCount> colors;
    std::array<std::vector<Cell>, FontCount> fonts;
};

// Nine significant digits are enough to bring any float back exactly: 0.1f is written as
// 0.100000001.
std::string real(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// The push order fixes each cell's position, and load() reads the main row back in the same order,
// so a change here needs the same change there. userId goes into the colour and font rows only.
SchemeRows toRows(const SchemeData &s, long long userId)
{
    SchemeRows r;
    // Position 0 is written as NULL, and load() starts reading at position 1.
    r.main.push_back({IntCell, ""});
    // The name must stay at position 1, where the list_names statement looks for it.
    r.main.push_back({TextCell, s.name});
    for (const std::string &c : s.captions)
        r.main.push_back({TextCell, c});
    for (const std::string &t : s.titles)
        r.main.push_back({TextCell, t});
    for (float l : s.lengths)
        r.main.push_back({RealCell, real(l)});
    for (float w : s.colWidths)
        r.main.push_back({RealCell, real(w)});
    r.main.push_back({RealCell, real(s.printCy)});
    r.main.push_back({RealCell, real(s.printQty)});
    r.main.push_back({IntCell, std::to_string(s.linesPerNote)});
    r.main.push_back({IntCell, std::to_string(s.viewRmb)});
    r.main.push_back({TextCell, s.adjustVoucher});
    r.main.push_back({TextCell, s.adjustPeriod});
    // Four cells: user, name, a number counted from 1, and the colour at position 3, where load()
    // takes it. For i = 4 the number is 5.
    for (int i = 0; i < ColorCount; ++i)
        r.colors[i] = {{IntCell, std::to_string(userId)}, {TextCell, s.name}, {IntCell, std::to_string(i + 1)},
            {IntCell, std::to_string(s.colors[i])}};
    for (int i = 0; i < FontCount; ++i) {
        // Seven cells, of which load() reads positions 3 to 6: name, size, italic, bold. The flags
        // are stored as integers 1 and 0.
        const FontData &f = s.fonts[i];
        r.fonts[i] = {{IntCell, std::to_string(userId)}, {TextCell, s.name}, {IntCell, std::to_string(i + 1)},
            {TextCell, f.name}, {RealCell, real(f.size)}, {IntCell, f.italic ? "1" : "0"},
            {IntCell, f.bold ? "1" : "0"}};
    }
    return r;
}

// Where a scheme's rows are.
struct SchemeRowIds
{
    long long main = 0;
    std::array<long long, ColorCount> colors {};
    std::array<long long, FontCount> fonts {};
};

// Array literals in the server's text form.
class ArrayText
{
public:
    void add(const std::string &v, bool null = false)
    {
        // The text starts as a lone brace, so a size of 1 means no element yet and no comma.
        m_text += m_text.size() > 1 ? "," : "";
        if (null) {
            // Only the unquoted word is a null; quoted, it would be a four-letter string.
            m_text += "NULL";
            return;
        }
        // Quoting each value keeps empty strings, commas, braces and spaces intact. Inside the
        // quotes only the quote and the backslash need a backslash before them, so a"b becomes
        // "a\"b".
        m_text += '"';
        for (char c : v) {
            if (c == '"' || c == '\\')
                m_text += '\\';
            m_text += c;
        }
        m_text += '"';
    }
    // The closing brace goes on a copy, so m_text stays open for more elements.
    std::string text() const { return m_text + "}"; }

private:
    std::string m_text = "{";
};

struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Owns one connection and the map from scheme names to row numbers. The constructor lays down the
// schema and prepares the statements that the operations run by name. Only save() fills the map,
// so load() and remove() know just the schemes saved through this object, while names() asks the
// server.
class FloorStore
{
public:
    explicit FloorStore(const std::string &conninfo)
    {
        m_c = PQconnectdb(conninfo.c_str());
        if (PQstatus(m_c) != CONNECTION_OK)
            throw std::runtime_error(std::string("connect: ") + PQerrorMessage(m_c));
        // This fails when the schema exists, so each store needs a fresh database.
        run("CREATE SCHEMA ordwen");
        run(Ordwen::HostEnv::kServerDataTablesSql);
        // Both scripts go through run(), because PQexec accepts several statements in one string
        // and the parameterised calls accept only one.
        run(Sections);
        // Relies on table_id rising in the order the tables were inserted, which gives index 0 to
        // the main rows, 1 to the colours and 2 to the fonts.
        Result t = exec("SELECT table_id FROM ordwen.profile_table ORDER BY table_id", {});
        for (int i = 0; i < 3; ++i)
            m_tables[i] = std::atoll(PQgetvalue(t.get(), i, 0));
        // WITH ORDINALITY numbers the array elements and ORDER BY n inserts them in that order, so
        // that insertRows() can match the returned ids to its rows by place alone.
        prepare("insert_rows",
            "INSERT INTO ordwen.profile_row(table_id, user_id) SELECT t, 0 FROM unnest($1::bigint[]) "
            "WITH ORDINALITY AS u(t, n) ORDER BY n RETURNING row_id");
        // unnest walks the six arrays side by side, one entry of each per cell. The conflict
        // clause lets the same statement fill new rows and overwrite old ones. A row and position
        // may occur only once per call, since the server refuses to update a row twice in one such
        // statement.
        prepare("save_cells",
            "INSERT INTO ordwen.profile_cell(row_id, user_id, position, value_type, int_value, real_value, "
            "text_value) SELECT r, 0, p, y, i, d, s FROM unnest($1::bigint[], $2::integer[], $3::smallint[], "
            "$4::bigint[], $5::double precision[], $6::text[]) AS u(r, p, y, i, d, s) "
            "ON CONFLICT (row_id, position) DO UPDATE SET value_type = excluded.value_type, "
            "int_value = excluded.int_value, real_value = excluded.real_value, text_value = excluded.text_value");
        // The order by position lets load() use a cell's place in the list as its position. The
        // result columns 2, 3 and 4 are the integer, real and text values.
        prepare("load_cells",
            "SELECT row_id, position, int_value, real_value, text_value FROM ordwen.profile_cell "
            "WHERE row_id = ANY($1::bigint[]) ORDER BY row_id, position");
        prepare("delete_row", "DELETE FROM ordwen.profile_row WHERE row_id = $1");
        prepare("list_names",
            "SELECT (SELECT c.text_value FROM ordwen.profile_cell c WHERE c.row_id = r.row_id AND c.position = 1) "
            "FROM ordwen.profile_row r WHERE r.table_id = $1 ORDER BY r.row_id");
    }
    ~FloorStore() { PQfinish(m_c); }
    // A copy would close the same connection a second time.
    FloorStore(const FloorStore &) = delete;
    FloorStore &operator=(const FloorStore &) = delete;

    /// Writes every cell of a known scheme's seventeen rows, or adds the rows of a new one.
    void save(const SchemeData &s, long long userId)
    {
        // The map is keyed by name alone, so saving a known name with another userId overwrites
        // the same rows.
        auto it = m_ids.find(s.name);
        // The cells need row ids, so a new name takes two statements, insert_rows and then
        // save_cells; a known name takes only the second.
        if (it == m_ids.end())
            it = m_ids.emplace(s.name, insertRows()).first;
        writeCells(it->second, toRows(s, userId));
    }

    /// Reads a scheme back by name; false when it has no main row.
    bool load(const std::string &name, SchemeData &out)
    {
        const auto it = m_ids.find(name);
        if (it == m_ids.end())
            return false;
        const SchemeRowIds &ids = it->second;
        ArrayText rows;
        rows.add(std::to_string(ids.main));
        for (long long id : ids.colors)
            rows.add(std::to_string(id));
        for (long long id : ids.fonts)
            rows.add(std::to_string(id));
        const std::string rowText = rows.text();
        Result r = execPrepared("load_cells", {rowText.c_str()});
        std::map<long long, std::vector<int>> byRow; // row -> result rows, in position order
        const int n = PQntuples(r.get());
        for (int i = 0; i < n; ++i)
            byRow[std::atoll(PQgetvalue(r.get(), i, 0))].push_back(i);
        const auto main = byRow.find(ids.main);
        // Checked before out is touched, so a false return leaves it unchanged, and the reads
        // below stay within positions 1 to 52.
        if (main == byRow.end() || main->second.size() < 53)
            return false;
        PGresult *res = r.get();
        // PQgetvalue gives an empty string for NULL, so a NULL number reads as 0. The pointer
        // belongs to r, which has to outlive these helpers.
        auto text = [res](int row, int col) { return std::string(PQgetvalue(res, row, col)); };
        auto num = [res](int row, int col) { return std::atof(PQgetvalue(res, row, col)); };
        auto integer = [res](int row, int col) { return std::atoll(PQgetvalue(res, row, col)); };
        const std::vector<int> &m = main->second;
        // Skips FUserID at position 0. From here each read moves on by one cell, in the order
        // toRows() pushed them.
        int p = 1;
        out.name = text(m[p++], 4);
        for (std::string &c : out.captions)
            c = text(m[p++], 4);
        for (std::string &t : out.titles)
            t = text(m[p++], 4);
        for (float &l : out.lengths)
            l = float(num(m[p++], 3));
        for (float &w : out.colWidths)
            w = float(num(m[p++], 3));
        out.printCy = float(num(m[p++], 3));
        out.printQty = float(num(m[p++], 3));
        out.linesPerNote = integer(m[p++], 2);
        out.viewRmb = integer(m[p++], 2);
        out.adjustVoucher = text(m[p++], 4);
        out.adjustPeriod = text(m[p++], 4);
        for (int i = 0; i < ColorCount; ++i) {
            const auto c = byRow.find(ids.colors[i]);
            // A missing or short colour row keeps the value the caller had in out, and the load
            // still succeeds; the fonts below are treated alike.
            if (c != byRow.end() && c->second.size() >= 4)
                out.colors[i] = integer(c->second[3], 2);
        }
        for (int i = 0; i < FontCount; ++i) {
            const auto f = byRow.find(ids.fonts[i]);
            if (f == byRow.end() || f->second.size() < 7)
                continue;
            FontData &font = out.fonts[i];
            font.name = text(f->second[3], 4);
            font.size = num(f->second[4], 3);
            font.italic = integer(f->second[5], 2) != 0;
            font.bold = integer(f->second[6], 2) != 0;
        }
        return true;
    }

    /// Deletes the main row of a scheme (its cells go with it); its colour and font rows stay, as in the
    /// component.
    void remove(const std::string &name)
    {
        const auto it = m_ids.find(name);
        if (it == m_ids.end())
            return;
        const std::string id = std::to_string(it->second.main);
        // Runs before the map entry goes, so if the statement throws, the name stays known.
        execPrepared("delete_row", {id.c_str()});
        // The next save of this name writes new rows.
        m_ids.erase(it);
    }

    /// The names of all main rows in row order.
    std::vector<std::string> names()
    {
        // Index 0 is the table of main rows, so each scheme is listed once. A main row without a
        // name cell would appear as an empty string.
        const std::string table = std::to_string(m_tables[0]);
        Result r = execPrepared("list_names", {table.c_str()});
        std::vector<std::string> out;
        const int n = PQntuples(r.get());
        out.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            out.emplace_back(PQgetvalue(r.get(), i, 0), size_t(PQgetlength(r.get(), i, 0)));
        return out;
    }

    /// Stores schemes 1 to `count` in one transaction.
    void populate(int count)
    {
        // Each new scheme takes two statements; without the transaction, 100 schemes would mean
        // 200 commits.
        run("BEGIN");
        for (int i = 1; i <= count; ++i)
            save(makeScheme(schemeName(i), i), 0);
        run("COMMIT");
        // Refreshes the planner's statistics, which would otherwise not reflect the rows just
        // loaded.
        run("ANALYZE");
    }

private:
    SchemeRowIds insertRows()
    {
        // One table id per wanted row: the main table once, then the colour table twelve times and
        // the font table four times.
        ArrayText tables;
        tables.add(std::to_string(m_tables[0]));
        for (int i = 0; i < ColorCount; ++i)
            tables.add(std::to_string(m_tables[1]));
        for (int i = 0; i < FontCount; ++i)
            tables.add(std::to_string(m_tables[2]));
        const std::string t = tables.text();
        Result r = execPrepared("insert_rows", {t.c_str()});
        // Guards the reads below, which take result row 0 for the main row, 1 to 12 for the
        // colours and 13 to 16 for the fonts.
        if (PQntuples(r.get()) != 1 + ColorCount + FontCount)
            throw std::runtime_error("wrong number of new rows");
        SchemeRowIds ids;
        int k = 0;
        ids.main = std::atoll(PQgetvalue(r.get(), k++, 0));
        for (long long &id : ids.colors)
            id = std::atoll(PQgetvalue(r.get(), k++, 0));
        for (long long &id : ids.fonts)
            id = std::atoll(PQgetvalue(r.get(), k++, 0));
        return ids;
    }

    // Flattens the seventeen rows into six parallel arrays of 53 + 12 * 4 + 4 * 7 = 129 entries,
    // sent as one statement.
    void writeCells(const SchemeRowIds &ids, const SchemeRows &rows)
    {
        ArrayText rowIds, positions, types, ints, reals, texts;
        auto addRow = [&](long long id, const std::vector<Cell> &cells) {
            for (size_t p = 0; p < cells.size(); ++p) {
                const Cell &c = cells[p];
                rowIds.add(std::to_string(id));
                positions.add(std::to_string(p));
                types.add(std::to_string(c.type));
                // An empty string does not parse as a number, so an empty integer or real cell
                // becomes NULL in all three value columns.
                const bool empty = c.value.empty() && c.type != TextCell;
                // At most one of the three gets the value: an IntCell "7" adds 7 to ints and NULL
                // to reals and texts. Adding to all three each time keeps the arrays equally long.
                ints.add(c.value, c.type != IntCell || empty);
                reals.add(c.value, c.type != RealCell || empty);
                texts.add(c.value, c.type != TextCell);
            }
        };
        addRow(ids.main, rows.main);
        for (int i = 0; i < ColorCount; ++i)
            addRow(ids.colors[i], rows.colors[i]);
        for (int i = 0; i < FontCount; ++i)
            addRow(ids.fonts[i], rows.fonts[i]);
        const std::string a = rowIds.text(), b = positions.text(), c = types.text(), d = ints.text(), e = reals.text(),
                          f = texts.text();
        execPrepared("save_cells", {a.c_str(), b.c_str(), c.c_str(), d.c_str(), e.c_str(), f.c_str()});
    }

    void run(const char *sql)
    {
        Result r(PQexec(m_c, sql));
        const ExecStatusType st = PQresultStatus(r.get());
        // The message quotes only the first 60 characters, as the SQL may be a whole script.
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string(sql).substr(0, 60) + ": " + PQerrorMessage(m_c));
    }
    Result exec(const char *sql, const std::vector<const char *> &params)
    {
        // The null type list leaves parameter types to the server, and the final 0 asks for
        // results as text, which the atoll and atof calls rely on.
        Result r(PQexecParams(m_c, sql, int(params.size()), nullptr, params.data(), nullptr, nullptr, 0));
        check(r, sql);
        return r;
    }
    void prepare(const char *name, const char *sql)
    {
        Result r(PQprepare(m_c, name, sql, 0, nullptr));
        check(r, sql);
    }
    Result execPrepared(const char *name, const std::vector<const char *> &params)
    {
        Result r(PQexecPrepared(m_c, name, int(params.size()), params.data(), nullptr, nullptr, 0));
        check(r, name);
        return r;
    }
    void check(const Result &r, const char *what)
    {
        // A null result, as when libpq runs out of memory, reports a fatal error status here and
        // so throws as well.
        const ExecStatusType st = PQresultStatus(r.get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string(what) + ": " + PQerrorMessage(m_c));
    }

    PGconn *m_c = nullptr;
    long long m_tables[3] {};
    std::map<std::string, SchemeRowIds> m_ids;
};

std::string serverOrDie()
{
    const char *server = std::getenv("ORDWEN_BENCH_PG");
    if (!server || !*server) {
        std::fprintf(stderr, "bench_floor_pg: set ORDWEN_BENCH_PG to the keyword string of a server\n");
        std::exit(2);
    }
    return server;
}

// Uses a short connection of its own to the server's default database, because a database cannot
// be dropped from a session connected to it.
void adminRun(const std::string &server, const std::string &sql)
{
    PGconn *c = PQconnectdb(server.c_str());
    Result r(PQexec(c, sql.c_str()));
    const bool ok = PQresultStatus(r.get()) == PGRES_COMMAND_OK;
    // The message belongs to the connection, so it is copied before PQfinish frees it.
    const std::string error = PQerrorMessage(c);
    r.reset();
    PQfinish(c);
    if (!ok)
        throw std::runtime_error(sql + ": " + error);
}

// One database per size, populated once; the previous size's database is dropped when the next size
// starts.
class SizedStore
{
public:
    // The process id keeps runs at the same time apart: process 4321 with size 100 uses
    // floor_4321_100.
    explicit SizedStore(int size)
        : m_server(serverOrDie()), m_db("floor_" + std::to_string(getpid()) + "_" + std::to_string(size))
    {
        adminRun(m_server, "CREATE DATABASE " + m_db);
        // Appending dbname works only with a keyword string, not with a connection URI.
        m_store = std::make_unique<FloorStore>(m_server + " dbname=" + m_db);
        m_store->populate(size);
    }
    ~SizedStore()
    {
        // Closes the store's connection first, since the server refuses to drop a database that is
        // in use.
        m_store.reset();
        try {
            adminRun(m_server, "DROP DATABASE IF EXISTS " + m_db);
        } catch (const std::exception &e) {
            // An exception leaving a destructor would end the program, so a failed drop is only
            // reported.
            std::fprintf(stderr, "bench_floor_pg: %s\n", e.what());
        }
    }

    FloorStore &store() { return *m_store; }

private:
    std::string m_server;
    std::string m_db;
    std::unique_ptr<FloorStore> m_store;
};

} // namespace

// The server setting is read when a SizedStore is built, not here.
int main(int argc, char **argv)
{
    return OrdwenBench::FloorBenchmarks<SizedStore>::run(argc, argv, "bench_floor_pg");
}
