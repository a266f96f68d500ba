// The floor: the scheme operations' logical work written directly on the SQLite library, on the same
// kind of file as the profile store (WAL journal, synchronous=FULL, 10 s busy timeout). Statements are
// prepared once and the connection stays open, so this is the least any store can spend.

#include "floorbenchmarks.h"
#include "schemedata.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace OrdwenBench;

// The order here is a contract: the table definition, the generated statements, the binding in
// saveRows and the reading in load all go by position. Moving or adding a column means changing
// those together.
const char *const MainColumns[] = {"FUserID", "FSettingName", "FTxtCaption", "FtxtCurrency", "FTxtVchDate",
    "FTxtPeriod", "FtxtTransDate", "FTxtSerialNum", "FTxtReference", "FTxtVchGroup", "FTxtVchNum", "FTxtAtt",
    "FtxtSettleType", "FtxtSettNo", "FTxtChecker", "FTxtPreparer", "FTxtPoster", "FtxtCashier", "FTxtHandle",
    "FTransNo", "FTxtTotal", "FTxtApprove", "FtxtFootNote", "FTxtTitle1", "FTxtTitle2", "FTxtTitle3", "FTxtTitle4",
    "FTxtTitle5", "FTxtTitle6", "FTxtTitle7", "FTxtTitle8", "FTxtTitle9", "FTxtTitle10", "FSizeHeaderHeight",
    "FSizeEntryHeight", "FSizeTotalHeight", "FTopMargin", "FBottomMargin", "FLeftMargin", "FRightMargin", "FColWidth1",
    "FColWidth2", "FColWidth3", "FColWidth4", "FColWidth5", "FColWidth6", "FColWidth7", "FPrintCy", "FPrintQty",
    "FLinesPerNote", "FViewRmb", "FTxtAdjustVoucher", "FTxtAdjustPeriod"};
constexpr int MainColumnCount = int(std::size(MainColumns));
// Catches a column added or dropped without a look at the code that counts positions.
static_assert(MainColumnCount == 53);

// Column positions in MainColumns.
constexpr int FirstCaption = 2;
// Each group starts where the one before ends, so a changed count shifts all later groups.
constexpr int FirstTitle = FirstCaption + CaptionCount;
constexpr int FirstLength = FirstTitle + TitleCount;
constexpr int FirstColWidth = FirstLength + LengthCount;
constexpr int PrintCyColumn = FirstColWidth + ColWidthCount;
constexpr int AdjustVoucherColumn = PrintCyColumn + 4;
// Ties the counts to the list: 51 less the 2 columns in front and the 4 print columns leaves 45
// for captions, titles, lengths and column widths. The two adjust columns then fill 51 and 52.
static_assert(AdjustVoucherColumn == 51);

// Declared type by position: 0, 49 and 50 are integers, the lengths up to position 48 are reals,
// and the rest is text.
std::string mainColumnType(int c)
{
    if (c == 0 || c == PrintCyColumn + 2 || c == PrintCyColumn + 3)
        return "INTEGER";
    if (c >= FirstLength && c < PrintCyColumn + 2)
        return "REAL";
    return "TEXT";
}

// Reads SQLite's message for the latest error on this connection, so it must be called before any
// other SQLite call. A null `db` means the library could not even allocate a connection.
[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

struct StatementDeleter
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// One open connection with its prepared statements. Public operations reset, bind and step those
// statements; writes and multi-query reads run inside a Transaction, which undoes the work if an
// exception passes through.
class FloorStore
{
public:
    explicit FloorStore(const std::string &path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            fail(m_db, "open");
        // Set before the first statement, so that the switch to WAL and the schema creation also
        // wait for a locked file.
        sqlite3_busy_timeout(m_db, 10000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        // Room for the whole file at 10,000 schemes, so that listing the names does not re-read pages.
        exec("PRAGMA cache_size=-65536");
        // The tables and indexes must exist before the statements are prepared, as SQLite resolves
        // names while preparing.
        createSchema();
        prepareStatements();
    }
    ~FloorStore()
    {
        // Finalises the statements first: sqlite3_close refuses to close a connection that still
        // has any.
        m_statements.clear();
        sqlite3_close(m_db);
    }
    FloorStore(const FloorStore &) = delete;
    FloorStore &operator=(const FloorStore &) = delete;

    /// Upserts the main row, twelve colour rows and four font rows of one scheme in one transaction.
    void save(const SchemeData &s, long long userId)
    {
        // A single commit covers all 17 rows, so the cost of syncing is paid once per scheme and
        // not per row.
        Transaction t(*this);
        saveRows(s, userId);
        t.commit();
    }

    /// Reads a scheme back by name; false when no main row has that name.
    bool load(const std::string &name, SchemeData &out)
    {
        // A read transaction, so the three queries see the same state of the file even if another
        // connection writes in between.
        Transaction t(*this, false);
        sqlite3_stmt *m = m_loadMain;
        sqlite3_reset(m);
        bindText(m, 1, name);
        // An early return leaves `out` untouched, and the Transaction destructor rolls back.
        if (sqlite3_step(m) != SQLITE_ROW)
            return false;
        out.name = columnText(m, 0);
        // Result columns lie one below the positions in MainColumns, because FUserID is not
        // selected: FTxtCaption is 2 there and 1 here.
        for (int c = 0; c < CaptionCount; ++c)
            out.captions[c] = columnText(m, 1 + c);
        for (int c = 0; c < TitleCount; ++c)
            out.titles[c] = columnText(m, 1 + CaptionCount + c);
        // From here `col` runs on, so the reads must keep the order of MainColumns.
        int col = 1 + CaptionCount + TitleCount;
        for (float &l : out.lengths)
            l = float(sqlite3_column_double(m, col++));
        for (float &w : out.colWidths)
            w = float(sqlite3_column_double(m, col++));
        out.printCy = float(sqlite3_column_double(m, col++));
        out.printQty = float(sqlite3_column_double(m, col++));
        out.linesPerNote = sqlite3_column_int64(m, col++);
        out.viewRmb = sqlite3_column_int64(m, col++);
        out.adjustVoucher = columnText(m, col++);
        out.adjustPeriod = columnText(m, col++);

        // The first row of each index counts, as in the component.
        std::array<bool, ColorCount> seenColor {};
        // The query filters by name alone, so rows of several users can carry the same index; the
        // array of flags settles which one counts.
        sqlite3_stmt *c = m_loadColors;
        sqlite3_reset(c);
        bindText(c, 1, name);
        while (sqlite3_step(c) == SQLITE_ROW) {
            const long long index = sqlite3_column_int64(c, 0);
            // Stored indexes start at 1 and map to the slot below; others are skipped, which also
            // keeps the array access in bounds. An index with no row leaves the caller's value in
            // place.
            if (index >= 1 && index <= ColorCount && !seenColor[index - 1]) {
                seenColor[index - 1] = true;
                out.colors[index - 1] = sqlite3_column_int64(c, 1);
            }
        }
        std::array<bool, FontCount> seenFont {};
        sqlite3_stmt *f = m_loadFonts;
        sqlite3_reset(f);
        bindText(f, 1, name);
        while (sqlite3_step(f) == SQLITE_ROW) {
            const long long index = sqlite3_column_int64(f, 0);
            if (index >= 1 && index <= FontCount && !seenFont[index - 1]) {
                seenFont[index - 1] = true;
                FontData &font = out.fonts[index - 1];
                font.name = columnText(f, 1);
                font.size = sqlite3_column_double(f, 2);
                font.italic = sqlite3_column_int(f, 3) != 0;
                font.bold = sqlite3_column_int(f, 4) != 0;
            }
        }
        t.commit();
        return true;
    }

    /// Deletes the main row of a scheme; its colour and font rows stay, as in the component.
    void remove(const std::string &name)
    {
        Transaction t(*this);
        sqlite3_stmt *d = m_deleteMain;
        sqlite3_reset(d);
        bindText(d, 1, name);
        // A name that is not stored is no error: the DELETE then affects no rows and still ends
        // normally.
        step(d);
        t.commit();
    }

    /// The names of all main rows in table order.
    std::vector<std::string> names()
    {
        // Needs no explicit transaction, as a single SELECT already reads one consistent state.
        std::vector<std::string> out;
        sqlite3_stmt *n = m_listNames;
        sqlite3_reset(n);
        while (sqlite3_step(n) == SQLITE_ROW)
            out.push_back(columnText(n, 0));
        sqlite3_reset(n);
        return out;
    }

    /// Stores schemes 1 to `count` in one transaction.
    void populate(int count)
    {
        // All schemes share one commit; a failure on the way leaves none of them stored.
        Transaction t(*this);
        for (int i = 1; i <= count; ++i)
            saveRows(makeScheme(schemeName(i), i), 0);
        t.commit();
    }

private:
    // Begins on construction and rolls back on destruction unless commit() succeeded.
    class Transaction
    {
    public:
        explicit Transaction(FloorStore &s, bool write = true) : m_store(s)
        {
            // IMMEDIATE takes the write lock at once, so waiting for another writer happens here
            // and not halfway through the rows. A plain BEGIN takes no lock until the first read.
            m_store.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
        }
        ~Transaction()
        {
            // Calls SQLite directly and ignores the result, because exec() throws and an exception
            // must not leave a destructor.
            if (!m_done)
                sqlite3_exec(m_store.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void commit()
        {
            // The flag is set only after COMMIT has worked; if it throws, the destructor still
            // rolls back.
            m_store.exec("COMMIT");
            m_done = true;
        }

    private:
        FloorStore &m_store;
        bool m_done = false;
    };

    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(m_db, sql);
    }
    // Compiles a statement and hands it to m_statements, which owns it. The pointer returned is
    // borrowed and lasts until the store is destroyed.
    sqlite3_stmt *prepare(const std::string &sql)
    {
        sqlite3_stmt *s = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused many times.
        if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            fail(m_db, sql.c_str());
        m_statements.emplace_back(s);
        return s;
    }
    // Runs a statement whose rows are of no interest. The reset afterwards is required before new
    // values can be bound.
    void step(sqlite3_stmt *s)
    {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            fail(m_db, sqlite3_sql(s));
        sqlite3_reset(s);
    }
    static void bindText(sqlite3_stmt *s, int i, const std::string &v)
    {
        // SQLITE_STATIC makes no copy, so the string must stay alive and unchanged until the
        // statement has run. The explicit length keeps embedded zero bytes.
        sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_STATIC);
    }
    static std::string columnText(sqlite3_stmt *s, int i)
    {
        // The text is fetched before its byte count, so that the count is for the UTF-8 form. NULL
        // reads as an empty string.
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
        return p ? std::string(p, size_t(sqlite3_column_bytes(s, i))) : std::string();
    }

    void createSchema()
    {
        std::string main = "CREATE TABLE IF NOT EXISTS VoucherPage (";
        for (int c = 0; c < MainColumnCount; ++c)
            main += std::string(c ? ", " : "") + MainColumns[c] + " " + mainColumnType(c);
        main += ")";
        exec(main.c_str());
        // More than a lookup aid: the upsert names FSettingName as its conflict target, which
        // SQLite accepts only with a matching unique index.
        exec("CREATE UNIQUE INDEX IF NOT EXISTS VoucherPageByName ON VoucherPage (FSettingName)");
        exec("CREATE TABLE IF NOT EXISTS VoucherPageColor (FUserID INTEGER, FSettingName TEXT, FIndex INTEGER, "
             "FColor INTEGER)");
        // The name comes first so that loading by name alone can use this index, which also serves
        // as the conflict target of the colour upsert.
        exec("CREATE UNIQUE INDEX IF NOT EXISTS VoucherPageColorByName ON VoucherPageColor "
             "(FSettingName, FUserID, FIndex)");
        exec("CREATE TABLE IF NOT EXISTS VoucherPageFont (FUserID INTEGER, FSettingName TEXT, FIndex INTEGER, "
             "FFontName TEXT, FFontSize REAL, FFontItalic INTEGER, FFontBold INTEGER)");
        exec("CREATE UNIQUE INDEX IF NOT EXISTS VoucherPageFontByName ON VoucherPageFont "
             "(FSettingName, FUserID, FIndex)");
    }

    void prepareStatements()
    {
        // Main row: every column but FUserID, which main rows leave empty.
        std::string cols, params, updates, select;
        // Starting at 1 makes the parameter number equal the column position: c = 1 adds
        // FSettingName and ?1, c = 2 adds FTxtCaption and ?2.
        for (int c = 1; c < MainColumnCount; ++c) {
            const std::string name = MainColumns[c];
            cols += (c > 1 ? ", " : "") + name;
            params += (c > 1 ? ", ?" : "?") + std::to_string(c);
            select += (c > 1 ? ", " : "") + name;
            // The name is the key that conflicted, so it has no need to be updated; the list
            // therefore starts at column 2.
            if (c > 1)
                updates += (c > 2 ? ", " : "") + name + " = excluded." + name;
        }
        // The upsert changes an existing row in place and keeps its rowid, so saving a scheme
        // again does not move it in the order names() returns.
        m_saveMain = prepare("INSERT INTO VoucherPage (" + cols + ") VALUES (" + params
            + ") ON CONFLICT (FSettingName) DO UPDATE SET " + updates);
        m_saveColor = prepare("INSERT INTO VoucherPageColor (FUserID, FSettingName, FIndex, FColor) "
                              "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (FSettingName, FUserID, FIndex) "
                              "DO UPDATE SET FColor = excluded.FColor");
        m_saveFont = prepare("INSERT INTO VoucherPageFont (FUserID, FSettingName, FIndex, FFontName, FFontSize, "
                             "FFontItalic, FFontBold) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                             "ON CONFLICT (FSettingName, FUserID, FIndex) DO UPDATE SET "
                             "FFontName = excluded.FFontName, FFontSize = excluded.FFontSize, "
                             "FFontItalic = excluded.FFontItalic, FFontBold = excluded.FFontBold");
        m_loadMain = prepare("SELECT " + select + " FROM VoucherPage WHERE FSettingName = ?1");
        m_loadColors = prepare("SELECT FIndex, FColor FROM VoucherPageColor WHERE FSettingName = ?1");
        m_loadFonts = prepare("SELECT FIndex, FFontName, FFontSize, FFontItalic, FFontBold FROM VoucherPageFont "
                              "WHERE FSettingName = ?1");
        m_deleteMain = prepare("DELETE FROM VoucherPage WHERE FSettingName = ?1");
        m_listNames = prepare("SELECT FSettingName FROM VoucherPage ORDER BY rowid");
    }

    // Writes one scheme without a transaction of its own: callers must hold one, or each row would
    // be committed separately.
    void saveRows(const SchemeData &s, long long userId)
    {
        sqlite3_stmt *m = m_saveMain;
        // Counts through the parameters in the order of MainColumns, from the name at 1 to the
        // last adjust text at 52.
        int p = 1;
        bindText(m, p++, s.name);
        for (const std::string &c : s.captions)
            bindText(m, p++, c);
        for (const std::string &t : s.titles)
            bindText(m, p++, t);
        // A float widens to double exactly, so the cast back in load returns the same value.
        for (float l : s.lengths)
            sqlite3_bind_double(m, p++, l);
        for (float w : s.colWidths)
            sqlite3_bind_double(m, p++, w);
        sqlite3_bind_double(m, p++, s.printCy);
        sqlite3_bind_double(m, p++, s.printQty);
        sqlite3_bind_int64(m, p++, s.linesPerNote);
        sqlite3_bind_int64(m, p++, s.viewRmb);
        bindText(m, p++, s.adjustVoucher);
        bindText(m, p++, s.adjustPeriod);
        step(m);

        sqlite3_stmt *c = m_saveColor;
        for (int i = 0; i < ColorCount; ++i) {
            sqlite3_bind_int64(c, 1, userId);
            bindText(c, 2, s.name);
            // FIndex is stored from 1, matching the check in load.
            sqlite3_bind_int(c, 3, i + 1);
            sqlite3_bind_int64(c, 4, s.colors[i]);
            step(c);
        }
        sqlite3_stmt *f = m_saveFont;
        for (int i = 0; i < FontCount; ++i) {
            const FontData &font = s.fonts[i];
            sqlite3_bind_int64(f, 1, userId);
            bindText(f, 2, s.name);
            sqlite3_bind_int(f, 3, i + 1);
            bindText(f, 4, font.name);
            sqlite3_bind_double(f, 5, font.size);
            sqlite3_bind_int(f, 6, font.italic);
            sqlite3_bind_int(f, 7, font.bold);
            step(f);
        }
    }

    sqlite3 *m_db = nullptr;
    // Owns the statements; the pointers below only borrow from it and dangle once it is cleared.
    std::vector<Statement> m_statements;
    sqlite3_stmt *m_saveMain = nullptr;
    sqlite3_stmt *m_saveColor = nullptr;
    sqlite3_stmt *m_saveFont = nullptr;
    sqlite3_stmt *m_loadMain = nullptr;
    sqlite3_stmt *m_loadColors = nullptr;
    sqlite3_stmt *m_loadFonts = nullptr;
    sqlite3_stmt *m_deleteMain = nullptr;
    sqlite3_stmt *m_listNames = nullptr;
};

// One store per size, in a fresh folder, populated once; the previous size's folder is removed when
// the next size starts.
class SizedStore
{
public:
    explicit SizedStore(int size)
    {
        // Lets the caller choose the disk to measure on; unset or empty falls back to the system's
        // temporary folder.
        const char *base = std::getenv("ORDWEN_BENCH_DIR");
        std::string tmpl = std::string(base && *base ? base : std::filesystem::temp_directory_path().c_str())
            + "/ordwen-floor-XXXXXX";
        // mkdtemp replaces the six X in place, so afterwards `tmpl` holds the name of the folder
        // created.
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot create a temporary folder under " + tmpl);
        m_dir = tmpl;
        m_store = std::make_unique<FloorStore>(m_dir + "/floor.db");
        m_store->populate(size);
    }
    ~SizedStore()
    {
        // Closes the database before its files are removed.
        m_store.reset();
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // suits a destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    FloorStore &store() { return *m_store; }

private:
    std::string m_dir;
    std::unique_ptr<FloorStore> m_store;
};

} // namespace

int main(int argc, char **argv)
{
    return OrdwenBench::FloorBenchmarks<SizedStore>::run(argc, argv, "bench_floor");
}
