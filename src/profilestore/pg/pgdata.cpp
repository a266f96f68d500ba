// Loads and saves of the server backend, and how its cells keep their exact values.

#include "profilestore/common/cells_p.h"
#include "profilestore/common/saved_p.h"
#include "profilestore/common/texts_p.h"
#include "profilestore/pg/pgconnection_p.h"

#include "profilestore/common/storeerrors.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Ordwen::HostEnv {

namespace {

// Loads and saves a section of a user's profile as a dictionary of tables. A load compares the
// section's version and then its tables' versions with what the connection remembers, reads from
// the server what differs, and hands out clones. A save checks the whole dictionary, takes the
// user's lock, reads what the server holds, then writes tables as changes or whole and stamps what
// changed with one new version. Both share the cell encoding below and run inside the retry loop,
// so an attempt keeps its state in a job object that is made anew for the next one.
constexpr qint32 kClientSideCursor = 3;

// ---- cells ----
//
// A cell is its automation type code and one of four value columns: int_value (integers, Boolean,
// Currency × 10000), real_value (Single widened exactly, Double, infinities included), text_value
// (UTF-8) or bytes_value for what those cannot keep exactly: NaN and -0 as their IEEE bits, and texts
// that are not valid UTF-8 or hold a NUL character (which a server text cannot) as UTF-16 code units,
// all little-endian.

struct Cell
{
    // The type code is set even when no value column is. That is how Empty and Null differ from
    // each other, since both leave all four columns null.
    qint64 type = 0;
    PgParam intValue, realValue, textValue, bytesValue;
};

// Gives the decimal text bound to real_value. Callers send NaN and -0 through bytes_value first,
// so only finite numbers and the infinities are expected here.
QByteArray realText(double d)
{
    if (std::isinf(d))
        return d > 0 ? QByteArray("Infinity") : QByteArray("-Infinity");
    // Seventeen significant digits are enough for any double to come back bit for bit: 0.1 goes
    // out as 0.10000000000000001 and parses to the same value. Fewer digits would let a saved
    // value drift on reload.
    return QByteArray::number(d, 'g', 17);
}

// The inverse of realText. It returns false for text that is no usable number, which decodeCell
// reports as a damaged cell; `out` must not be used then.
bool parseReal(const QByteArray &text, double *out)
{
    if (text == "Infinity") {
        *out = std::numeric_limits<double>::infinity();
        return true;
    }
    if (text == "-Infinity") {
        *out = -std::numeric_limits<double>::infinity();
        return true;
    }
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok && std::isfinite(*out);
}

// Tells whether a text would fail to survive as server text. encodeCell then switches to UTF-16
// bytes, while checkName refuses the text, because names have no bytes column to fall back on.
bool needsCodeUnits(const QString &text)
{
    return hasLoneSurrogate(text) || text.contains(QChar(0));
}

// Fills the type and at most one value column, the rule that decodeCell enforces on the way back.
// It returns false for values that have no stored form. The save calls it once to check every
// value before locking and again when it writes, so it must stay free of side effects.
bool encodeCell(const Variant &v, Cell *out)
{
    const VarType t = v.type();
    out->type = qint64(t);
    switch (t) {
    case VarType::Empty:
    case VarType::Null:
        return true;
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
        out->intValue = pgParam(v.toInt64());
        return true;
    case VarType::Bool:
        out->intValue = pgParam(qint64(v.toBool() ? 1 : 0));
        return true;
    // The scaled integer is stored as it is, so no rounding takes place: a Currency of 1.5 becomes
    // int_value 15000.
    case VarType::Currency:
        out->intValue = pgParam(v.toCurrency().scaled);
        return true;
    // Widening a float to double is exact, so the shared real column can hold it. decodeCell
    // relies on this when it checks that the number narrows back without loss.
    case VarType::Single: {
        const float f = v.toSingle();
        if (needsBits(f))
            out->bytesValue = pgBytes(bitsOf<float, quint32>(f));
        else
            out->realValue = realText(double(f));
        return true;
    }
    case VarType::Double: {
        const double d = v.toDouble();
        if (needsBits(d))
            out->bytesValue = pgBytes(bitsOf<double, quint64>(d));
        else
            out->realValue = realText(d);
        return true;
    }
    case VarType::String: {
        const QString text = v.toString();
        if (needsCodeUnits(text))
            out->bytesValue = pgBytes(utf16Bytes(text));
        else
            out->textValue = text.toUtf8();
        return true;
    }
    // Objects, nested variants and arrays have no column. Leaving the switch gives false, and the
    // caller raises an error that names the field.
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        break;
    }
    return false;
}

// Does not return, so decodeCell can call it in the middle of an expression or lambda without a
// fallback value. A `type` of -1 means that the type code itself could not be read.
[[noreturn]] void damaged(const QString &store, const CellPlace &where, qint64 type)
{
    storeError(ProfileStoreError::NotAStore,
        storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：表“%2”的字段“%3”的值不符合其类型 %4"))
            .arg(store, where.table, where.field)
            .arg(type));
}

/// Reads the cell at `column` (its type code) and the four value columns after it.
Variant decodeCell(const PgResult &r, int row, int column, const QString &store, const CellPlace &where)
{
    bool ok = false;
    const qint64 vt = r.int64(row, column, &ok);
    if (!ok)
        damaged(store, where, -1);
    const int intCol = column + 1, realCol = column + 2, textCol = column + 3, bytesCol = column + 4;
    // Counts the filled value columns. Two filled columns would make the value ambiguous, so the
    // cell is refused rather than one column being preferred. Whether the filled one suits the
    // type is checked case by case below.
    int present = 0;
    for (int c = intCol; c <= bytesCol; ++c)
        present += r.isNull(row, c) ? 0 : 1;
    if (present > 1)
        damaged(store, where, vt);
    // Reads int_value and insists on the range of the target type, so that the narrowing casts
    // below cannot wrap: 40000 stored under Int16 is reported as damage instead of becoming
    // -25536.
    const auto integerIn = [&](qint64 low, qint64 high) {
        if (r.isNull(row, intCol))
            damaged(store, where, vt);
        bool good = false;
        const qint64 value = r.int64(row, intCol, &good);
        if (!good || value < low || value > high)
            damaged(store, where, vt);
        return value;
    };
    // Gives the bytes column, or nothing when it is null so that the caller turns to the ordinary
    // column. A size of 0 or more must match exactly; a negative size means UTF-16 text, for which
    // any even length will do, zero included.
    const auto bytes = [&](qsizetype size) -> std::optional<QByteArray> {
        if (r.isNull(row, bytesCol))
            return std::nullopt;
        std::optional<QByteArray> b = pgBytesFrom(r.bytes(row, bytesCol));
        if (!b || (size >= 0 && b->size() != size) || (size < 0 && b->size() % 2 != 0))
            damaged(store, where, vt);
        return b;
    };
    switch (vt) {
    case qint64(VarType::Empty):
    case qint64(VarType::Null):
        // These types carry no value, so even a single filled column contradicts the type code.
        if (present != 0)
            damaged(store, where, vt);
        return vt == qint64(VarType::Empty) ? Variant() : Variant::null();
    case qint64(VarType::Int16):
        return Variant(qint16(integerIn(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max())));
    case qint64(VarType::Int32):
        return Variant(qint32(integerIn(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
    case qint64(VarType::Int64):
        return Variant(integerIn(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
    case qint64(VarType::Currency):
        return Variant(Currency {integerIn(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())});
    case qint64(VarType::Bool):
        return Variant(integerIn(0, 1) != 0);
    case qint64(VarType::Single): {
        if (const auto b = bytes(4))
            return Variant(fromBits<float, quint32>(*b));
        // The stored double must be one that a float can hold. 0.5 passes; the double nearest to
        // 0.1 does not, because narrowing and widening it gives a different number, so it cannot
        // have come from encodeCell.
        double d = 0;
        if (r.isNull(row, realCol) || !parseReal(r.bytes(row, realCol), &d) || double(float(d)) != d)
            damaged(store, where, vt);
        return Variant(float(d));
    }
    case qint64(VarType::Double): {
        if (const auto b = bytes(8))
            return Variant(fromBits<double, quint64>(*b));
        double d = 0;
        if (r.isNull(row, realCol) || !parseReal(r.bytes(row, realCol), &d))
            damaged(store, where, vt);
        return Variant(d);
    }
    case qint64(VarType::String):
        // The bytes form is tried first. A null there means that the text was stored as UTF-8, and
        // then the text column must be filled: an empty string is an empty text, not a null.
        if (const auto b = bytes(-1))
            return Variant(fromUtf16Bytes(*b));
        if (r.isNull(row, textCol))
            damaged(store, where, vt);
        return Variant(r.text(row, textCol));
    default:
        break;
    }
    damaged(store, where, vt);
}

// Returns the table inside an item, or null when the item is not an object or is an object of
// another kind. The pointer is borrowed, so the item must keep its object alive while the pointer
// is in use.
Recordset *asRecordset(const Variant &item)
{
    if (!item.isObject())
        return nullptr;
    // The static_cast is valid only for this program's own Recordset. Comparing the address of the
    // type information proves that, where matching a name or an interface would not.
    IDispatch *object = item.toObject().get();
    if (object && object->GetTypeInfo() == &Recordset::dispatchTable().typeInfo())
        return static_cast<Recordset *>(object);
    return nullptr;
}

/// Names are compared by the server and bound as text: a lone surrogate or a NUL character could not
/// reach it unchanged, so such a name is refused before anything is written.
void checkName(const QString &name, const QString &section, const QString &store)
{
    if (needsCodeUnits(name))
        storeError(ProfileStoreError::BadItem,
            storeText(QT_TRANSLATE_NOOP("oru", "节“%2”中的名称“%1”含有不成对的 UTF-16 代理项，无法保存到 %3"))
                .arg(name, section, store));
}

// Reports a bad value in the store's own columns, as opposed to a user's cell. Like damaged, it
// does not return, so checkedInt needs no result for the failing case.
[[noreturn]] void badBookkeeping(const QString &store, const char *table, const char *column, const QString &value)
{
    storeError(ProfileStoreError::NotAStore,
        storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：%2 的 %3 值 %4 无效"))
            .arg(store, QLatin1String(table), QLatin1String(column), value));
}

// Reads an integer column and throws unless it is present, numeric and within `low` to `high`,
// both included. The load relies on these ranges: identifiers start at 1 because 0 stands for "not
// stored yet" in a save.
qint64 checkedInt(const PgResult &r, int row, int column, qint64 low, qint64 high, const QString &store,
    const char *table, const char *name)
{
    bool ok = false;
    const qint64 v = r.int64(row, column, &ok);
    if (r.isNull(row, column) || !ok || v < low || v > high)
        badBookkeeping(store, table, name, r.text(row, column));
    return v;
}

// ---- loads ----

class PgLoadJob
{
public:
    explicit PgLoadJob(PgStoreConnection &c) : m_c(c), m_s(c.session()) { }

    ComPtr<ProfileDictionary> run(const SectionKey &key)
    {
        // Decided once, before BEGIN, because the job must end only a transaction that it began.
        // When the process already has one open, its owner commits or rolls back.
        const bool own = !m_c.inTransaction();
        // A load takes several statements. REPEATABLE READ gives them all one snapshot; otherwise
        // a save committed between them could pair an old version number with newer rows, and that
        // mixture would be remembered under the wrong version.
        if (own)
            m_s.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", QStringLiteral("read"));
        else if (!m_c.transactionIsReadOnly())
            m_c.lockUser(key.userId); // a read-modify-write unit: no other writer of the user meanwhile
        ComPtr<ProfileDictionary> dict = ProfileDictionary::create();
        try {
            read(key, *dict);
            if (own)
                m_s.run("COMMIT", QStringLiteral("read"));
        } catch (...) {
            // The rollback runs quietly so that its own failure cannot replace the error being
            // handled. That error goes on to the retry loop, which needs its original type to
            // decide whether to try again.
            if (own)
                m_s.runQuietly("ROLLBACK");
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
        // A section that does not exist loads as an empty dictionary, not as an error. Whatever
        // was remembered of it is dropped, so a section created later is not compared with tables
        // that are gone.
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
        // With equal versions the load ends after this one query. Otherwise the old snapshot still
        // serves readTables, table by table, and rememberSection replaces it only once the new one
        // is complete.
        if (cached && cached->version == snapshot.version) {
            snapshot = *cached;
        } else {
            snapshot.tables = readTables(section.bytes(0, 0), cached);
            m_c.rememberSection(key, snapshot);
        }
        // The snapshot keeps the list in position order, so the dictionary gets its keys back in
        // the order in which they were saved. A table without a master is an entry that holds
        // Nothing.
        for (const TableSnapshot &t : std::as_const(snapshot.tables)) {
            if (!t.master) {
                dict.setItem(t.key, Variant::nothing());
                continue;
            }
            // The caller gets a clone, so its edits never reach the remembered master that later
            // loads hand out. The origin is noted for this very clone; without it
            // canWriteChangesOnly would refuse and the next save would write the table whole.
            ComPtr<Recordset> copy = t.master->cloneTable();
            m_c.rememberOrigin(copy.get(), t.origin);
            dict.setItem(t.key, Variant(copy->asDispatch()));
        }
    }

    // Lists the section's tables and fills each from `previous` or from the server. `previous` may
    // be null when nothing is remembered, and then every table that is not Nothing is read.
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
            // The server sends Booleans as the texts "t" and "f". Such an entry keeps its key and
            // version but gets no master, which read() turns into Nothing.
            if (tables.bytes(i, 2) == "t") {
                out.append(t);
                continue;
            }
            // A table is reused when both its id and its version match. If one table of five was
            // saved elsewhere, the section's version differs but four of these comparisons
            // succeed, and only the fifth table is fetched. An entry that was Nothing has no
            // master to reuse.
            if (previous) {
                for (const TableSnapshot &p : previous->tables) {
                    if (p.tableId == t.tableId && p.version == t.version && p.master) {
                        t.master = p.master;
                        t.origin = p.origin;
                        break;
                    }
                }
            }
            // The origin records the table as loaded: id, version, fields, and the count and
            // checksum of its row keys. A later save compares them with the table it is given to
            // decide whether writing the changes alone is enough.
            if (!t.master) {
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

    // Adds the table's name to errors raised while the table is built. A PgError passes unchanged
    // because the retry loop looks for that type, and the store's own errors pass because they
    // already say what is wrong.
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

    // Builds the table in a fixed order: the fields are appended first, then the table is opened,
    // then rows are added with their row_id as store key. Those keys are what a later save uses to
    // address single rows.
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
            rs->appendField(f);
        }
        rs->open();
        const qsizetype fieldCount = rs->fieldCount();
        // The LEFT JOIN keeps rows that have no cells. Ordering by row_id first puts the cells of
        // a row next to each other, which the loop below depends on to notice where a row ends.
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
            // A new row_id closes the row collected so far and starts one filled with Null, so
            // absent cells read as Null. For three fields and cells at positions 0 and 2, the row
            // becomes first value, Null, third value.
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
            // The upper bound is the last field's index, so `pos` can index both `values` and the
            // fields without a further check. In a table without fields, any cell at all is out of
            // range.
            const qint64 pos = checkedInt(cells, i, 1, 0, qint64(fieldCount) - 1, store, "profile_cell", "position");
            values[pos] = decodeCell(cells, i, 2, store, CellPlace {key, rs->field(pos).name});
        }
        // The loop appends a row only when the next one begins, so the last row is still pending
        // here. With no result lines there is none, and nothing is appended.
        if (inRow)
            RecordsetStorage::appendRow(*rs, values, current);
        // The stored row count is a cross-check on the rows found: rows lost or added without
        // going through a save show up here instead of loading as a table that merely looks
        // complete.
        if (rows != rowCount)
            storeError(ProfileStoreError::NotAStore,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：表“%2”应有 %3 行，实有 %4 行"))
                    .arg(store, key)
                    .arg(rowCount)
                    .arg(rows));
        if (rs->rowCountAll() > 0)
            rs->moveFirst();
        return rs;
    }

    PgStoreConnection &m_c;
    PgSession &m_s;
};

// ---- saves ----

/// One write: a transaction of its own, or a savepoint inside the process's open transaction; either
/// holds the user's lock. Rolls back unless committed; the destructor never throws.
class PgWriteScope
{
public:
    // READ COMMITTED matters because the lock may have to wait. Each later statement then sees
    // what the previous holder of the lock committed, whereas a snapshot fixed by the locking
    // statement itself would date from before the wait. The lock key is a 32-bit hash of the user
    // id, so two users may share one; they would only wait for each other.
    PgWriteScope(PgStoreConnection &c, qint64 userId) : m_c(c), m_nested(c.inTransaction())
    {
        if (c.transactionIsReadOnly())
            storeError(ProfileStoreError::Transaction,
                storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 上的只读事务不能保存")).arg(c.path()));
        // The transaction or savepoint and the user's lock in one round trip; both values are numbers.
        const QByteArray sql
            = QByteArray(m_nested ? "SAVEPOINT profile_save; " : "BEGIN ISOLATION LEVEL READ COMMITTED; ")
            + "SELECT pg_advisory_xact_lock(" + QByteArray::number(kServerLockClass) + ", hashint8("
            + QByteArray::number(userId) + "::bigint))";
        // Set before the statement runs, because the BEGIN or SAVEPOINT may succeed and the lock
        // after it fail. undo() acts only when this is set.
        m_open = true;
        try {
            c.session().run(sql.constData(), QStringLiteral("locked for writing"));
        } catch (...) {
            // A constructor that throws runs no destructor: the failed lock must not leave the
            // transaction open and aborted for the connection's next operation.
            undo();
            throw;
        }
    }
    ~PgWriteScope() { undo(); }
    PgWriteScope(const PgWriteScope &) = delete;
    PgWriteScope &operator=(const PgWriteScope &) = delete;

    /// Commits; `committing` is set while the outcome could be unknown to this side.
    void commit(bool *committing)
    {
        *committing = !m_nested;
        m_open = false; // a failed COMMIT ends the transaction on the server too
        m_c.session().run(m_nested ? "RELEASE SAVEPOINT profile_save" : "COMMIT", QStringLiteral("written"));
        *committing = false;
    }

private:
    // Does nothing after a commit was attempted or when the connection is gone, since the server
    // ends the transaction of a lost connection by itself.
    void undo() noexcept
    {
        if (!m_open || !m_c.session().isConnected())
            return;
        // ROLLBACK TO undoes the work but leaves the savepoint standing, so RELEASE is needed to
        // remove it. The outer transaction goes on with what it had done before this save.
        if (m_nested) {
            m_c.session().runQuietly("ROLLBACK TO SAVEPOINT profile_save");
            m_c.session().runQuietly("RELEASE SAVEPOINT profile_save");
        } else {
            m_c.session().runQuietly("ROLLBACK");
        }
        m_open = false;
    }

    PgStoreConnection &m_c;
    bool m_nested;
    bool m_open = false;
};

// One attempt at saving a section. It collects the version, the changed flag and the entries as it
// goes, so a repeated attempt needs a new object. The order in run() matters: check, lock, read
// the server's state, remove, write, commit, and only then update what the process remembers.
class PgSaveJob
{
public:
    PgSaveJob(PgStoreConnection &c, const SectionKey &key) : m_c(c), m_s(c.session()), m_key(key) { }

    // True only while a COMMIT has been sent and not confirmed. saveSection reads it after a
    // failure to tell a save that surely did not happen from one that may have. Inside an open
    // transaction it stays false, because releasing a savepoint commits nothing.
    bool committing = false;

    void run(const ProfileDictionary &dictionary)
    {
        const QString &store = m_c.path();
        const QList<QString> &keys = dictionary.keys();
        const QList<Variant> &items = dictionary.items();
        QList<Entry> entries;
        entries.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            Entry e;
            e.key = keys[i];
            e.position = i + 1;
            // An object value with a null pointer is a legitimate entry and is stored as Nothing.
            // Anything else must be a Recordset, or the whole save is refused before the server is
            // asked for anything.
            if (items[i].isObject() && !items[i].toObject()) {
                e.table = nullptr;
            } else {
                e.table = asRecordset(items[i]);
                if (!e.table)
                    storeError(ProfileStoreError::BadItem,
                        storeText(QT_TRANSLATE_NOOP("oru", "节“%2”的条目“%1”不是表，无法保存到 %3"))
                            .arg(e.key, m_key.section, store));
            }
            checkName(e.key, m_key.section, store);
            if (e.table) {
                for (qsizetype f = 0; f < e.table->fieldCount(); ++f)
                    checkName(e.table->field(f).name, m_key.section, store);
                // Every value is checked before the server is touched.
                if (e.table->isOpen()) {
                    for (const RecordsetStorage::StoredRow &row : RecordsetStorage::changedRows(*e.table)) {
                        for (qsizetype f = 0; f < row.values.size(); ++f) {
                            Cell cell;
                            if (!encodeCell(row.values[f], &cell))
                                refuseValue(row.values[f], e, f);
                        }
                    }
                }
            }
            entries.append(e);
        }

        // Taken only after all the checks, so a refused dictionary never makes other writers wait.
        // Everything below sees the server's state under the lock, and leaving the function by an
        // exception rolls it back.
        PgWriteScope write(m_c, m_key.userId);
        QHash<QString, Stored> stored;
        const qint64 sectionId = readSection(&stored);

        // Tables no longer in the dictionary go first, so that rows moved to another key keep their keys.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (std::none_of(entries.cbegin(), entries.cend(), [&](const Entry &e) { return e.key == it.key(); })) {
                discard(it->tableId, "table");
                m_changed = true;
            }
        }
        // The same table object may sit under two keys. Only its first entry may keep the row keys
        // or be written as changes; the second gets rows with new ids, since one row_id cannot
        // belong to two tables.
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
        // Changes go first, so the rows they delete are requested away before the whole writes
        // insert rows under explicit keys. Those inserts would otherwise find such a key still
        // taken.
        for (Entry &e : entries) {
            if (e.incremental)
                writeChanges(e);
        }
        for (Entry &e : entries) {
            if (!e.incremental)
                writeWhole(e, sectionId);
        }
        // An unchanged section keeps its version, so other processes can go on using what they
        // remember. The number drawn for this save is then simply left unused; gaps in the
        // sequence do no harm because versions are compared only for equality.
        if (m_changed)
            m_s.exec("UPDATE ordwen.profile_section SET version = $1 WHERE section_id = $2",
                {pgParam(m_version), pgParam(sectionId)}, QStringLiteral("written"));
        write.commit(&committing);

        // The server holds the new state; the tables and what the process remembers follow it.
        rememberSaved(m_c, m_key, m_changed ? m_version : m_sectionVersion, entries);
    }

private:
    // A table as the server holds it when the save starts, kept up to date while the save writes.
    // A tableId of 0 means that the server has no table under this key.
    struct Stored
    {
        qint64 tableId = 0;
        qint64 version = 0;
        qint64 position = 0;
        qint64 rowCount = 0;
        bool isNothing = false;
    };
    // A dictionary entry together with the plan for writing it and what rememberSaved needs
    // afterwards. `newKeys` collects the ids given to rows that had none, in row order.
    // `keysConsistent` turns false when a row with a key had to be stored under another id.
    struct Entry
    {
        QString key;
        qint64 position = 0;
        Recordset *table = nullptr; // null: Nothing
        Stored stored;
        bool first = false;
        bool incremental = false;
        bool keysConsistent = true;
        QList<qint64> newKeys;
    };

    [[noreturn]] void refuseValue(const Variant &v, const Entry &e, qsizetype field) const
    {
        storeError(ProfileStoreError::BadItem,
            storeText(QT_TRANSLATE_NOOP("oru", "表“%2”的字段“%1”存有类型为 %3 的值，无法保存到 %4"))
                .arg(e.table->field(field).name, e.key, varTypeName(v.type()), m_c.path()));
    }

    /// Deletes through the store's request table (a workstation role holds no DELETE right): `what` is
    /// "table" (the table and all in it), "content" (its fields and rows) or "rows" (those of `rowIds`).
    void discard(qint64 tableId, const char *what, const PgParam &rowIds = std::nullopt)
    {
        m_s.exec("INSERT INTO ordwen.profile_discard(user_id, table_id, what, row_ids) VALUES ($1, $2, $3, $4)",
            {pgParam(m_key.userId), pgParam(tableId), PgParam(QByteArray(what)), rowIds}, QStringLiteral("written"));
    }

    /// Takes this save's version number and reads the section's id and its tables as the server holds
    /// them, in one statement; a section not there yet is added.
    qint64 readSection(QHash<QString, Stored> *stored)
    {
        const PgParam user = pgParam(m_key.userId);
        // The version is the left side of the joins, so the result has at least one line. A
        // missing section gives one line with null section and table columns, a section without
        // tables one line with a null table_id, and a section with three tables three lines.
        const PgResult r = m_s.exec("WITH v AS (SELECT nextval('ordwen.profile_version') AS version) "
                                    "SELECT v.version, s.section_id, s.version, t.table_id, t.table_key, t.version, "
                                    "t.position, t.row_count, t.is_nothing FROM v "
                                    "LEFT JOIN ordwen.profile_section s ON s.user_id = $1 AND s.app_key = $2 "
                                    "AND s.name = $3 LEFT JOIN ordwen.profile_table t ON t.section_id = s.section_id",
            {user, pgParam(m_key.appKey), pgParam(m_key.section)}, QStringLiteral("read"));
        m_version = r.int64(0, 0);
        if (r.isNull(0, 1)) {
            // The new section counts as changed even when the dictionary is empty, so that
            // rememberSaved records the version just inserted rather than the zero in
            // m_sectionVersion.
            m_changed = true;
            return m_s
                .exec("INSERT INTO ordwen.profile_section(user_id, app_key, name, version) VALUES ($1, $2, $3, $4) "
                      "RETURNING section_id",
                    {user, pgParam(m_key.appKey), pgParam(m_key.section), pgParam(m_version)},
                    QStringLiteral("written"))
                .int64(0, 0);
        }
        m_sectionVersion = r.int64(0, 2);
        for (int i = 0; i < r.rows(); ++i) {
            if (r.isNull(i, 3))
                continue; // a section without tables
            Stored t;
            t.tableId = r.int64(i, 3);
            t.version = r.int64(i, 5);
            t.position = r.int64(i, 6);
            t.rowCount = r.int64(i, 7);
            t.isNothing = r.bytes(i, 8) == "t";
            stored->insert(r.text(i, 4), t);
        }
        return r.int64(0, 1);
    }

    // Decides whether the table's change marks are a full account of how it differs from the
    // server. Any doubt gives false, which costs a complete rewrite but never loses data.
    bool canWriteChangesOnly(const Entry &e) const
    {
        if (e.stored.tableId == 0 || e.stored.isNothing || !e.table->isOpen())
            return false;
        // The server's version must still be the one this table was loaded or saved with. If the
        // origin says 12 and the server says 15, another save came between, and changes relative
        // to 12 would be mixed into rows they were not made against.
        const TableOrigin *o = m_c.origin(e.table);
        if (!o || o->tableId != e.stored.tableId || o->version != e.stored.version
            || !sameFields(o->fields, fieldsOf(*e.table)))
            return false;
        // Row keys must still be in order and agree with the origin in count and checksum, and the
        // count must equal the server's. Loads return rows by row_id, so a table whose keys were
        // rearranged cannot be described by updates to single rows.
        const RecordsetStorage::StoreKeySummary keys = RecordsetStorage::storeKeySummary(*e.table);
        return keys.ordered && keys.count == o->keyCount && keys.checksum == o->keyHash
            && keys.count == e.stored.rowCount;
    }

    /// A row's cells as the arrays of one statement: positions, types and the four value columns.
    /// `only` limits them to the fields whose bits are set.
    QList<PgParam> cellArrays(const QList<Variant> &values, const Entry &e, quint64 only = ~quint64(0)) const
    {
        QList<PgParam> positions, types, ints, reals, texts, bytes;
        for (qsizetype i = 0; i < values.size(); ++i) {
            // The mask has bits for the first 64 fields only, so later fields are always included.
            // A mask of 5 on a table of 66 fields selects positions 0, 2, 64 and 65.
            if (i < 64 && !(only & (quint64(1) << i)))
                continue;
            Cell c;
            if (!encodeCell(values[i], &c))
                refuseValue(values[i], e, i);
            positions.append(pgParam(qint64(i)));
            types.append(pgParam(c.type));
            ints.append(c.intValue);
            reals.append(c.realValue);
            texts.append(c.textValue);
            bytes.append(c.bytesValue);
        }
        // An empty list means that no field was selected. Otherwise the six arrays have equal
        // length, with nulls in the unused value columns, so that unnest pairs their elements into
        // one line per cell.
        if (positions.isEmpty())
            return {};
        return {pgArray(positions), pgArray(types), pgArray(ints), pgArray(reals), pgArray(texts), pgArray(bytes)};
    }

    /// Writes the cells of a row in one statement; `only` limits that to the fields whose bits are set.
    void writeCells(qint64 rowId, const QList<Variant> &values, const Entry &e, quint64 only = ~quint64(0))
    {
        QList<PgParam> params = cellArrays(values, e, only);
        if (params.isEmpty())
            return;
        // Prepending twice puts the row id at $1 and the user id at $2, ahead of the arrays. On a
        // conflict the statement sets all four value columns: a cell that turns from text into a
        // number must lose its old text, or decodeCell would find two values and call it damaged.
        params.prepend(pgParam(m_key.userId));
        params.prepend(pgParam(rowId));
        m_s.exec("INSERT INTO ordwen.profile_cell(row_id, user_id, position, value_type, int_value, real_value, "
                 "text_value, bytes_value) SELECT $1, $2, u.* FROM unnest($3::integer[], $4::smallint[], "
                 "$5::bigint[], $6::double precision[], $7::text[], $8::bytea[]) AS u "
                 "ON CONFLICT (row_id, position) DO UPDATE SET value_type = excluded.value_type, "
                 "int_value = excluded.int_value, real_value = excluded.real_value, text_value = excluded.text_value, "
                 "bytes_value = excluded.bytes_value",
            params, QStringLiteral("written"));
    }

    /// Adds a row with its cells in one statement, answering the row's new id.
    qint64 insertRow(qint64 tableId, const QList<Variant> &values, const Entry &e)
    {
        QList<PgParam> params = cellArrays(values, e);
        // A table without fields still has rows. Empty arrays make unnest yield nothing, so the
        // row is added without cells and the statement still has all its parameters.
        if (params.isEmpty())
            params = {PgParam("{}"), PgParam("{}"), PgParam("{}"), PgParam("{}"), PgParam("{}"), PgParam("{}")};
        params.prepend(pgParam(m_key.userId));
        params.prepend(pgParam(tableId));
        return m_s
            .exec("WITH r AS (INSERT INTO ordwen.profile_row(table_id, user_id) VALUES ($1, $2) RETURNING row_id), "
                  "c AS (INSERT INTO ordwen.profile_cell(row_id, user_id, position, value_type, int_value, real_value, "
                  "text_value, bytes_value) SELECT r.row_id, $2, u.* FROM r, unnest($3::integer[], $4::smallint[], "
                  "$5::bigint[], $6::double precision[], $7::text[], $8::bytea[]) AS u) "
                  "SELECT row_id FROM r",
                params, QStringLiteral("written"))
            .int64(0, 0);
    }

    // Applies deletions, additions and edits to the rows on the server. It may be called only
    // after canWriteChangesOnly agreed, since it trusts that the store keys name rows of this very
    // table.
    void writeChanges(Entry &e)
    {
        bool changed = false;
        // The count is carried forward instead of being asked of the server: 10 stored rows with 2
        // deleted and 3 added give 11. The next load compares it with the rows it finds, so every
        // branch that adds or removes rows must adjust it.
        qint64 rows = e.stored.rowCount;
        const QList<qint64> deleted = RecordsetStorage::deletedStoreKeys(*e.table);
        if (!deleted.isEmpty()) {
            QList<PgParam> ids;
            for (qint64 k : deleted)
                ids.append(pgParam(k));
            // Refused unless every row is there (the table's version showed that it is as loaded).
            discard(e.stored.tableId, "rows", pgArray(ids));
            rows -= deleted.size();
            changed = true;
        }
        for (const RecordsetStorage::StoredRow &row : RecordsetStorage::changedRows(*e.table)) {
            // A store key of 0 marks a row the server has never seen. Its new id is kept for
            // rememberSaved, so that the next save can address the row. Edits touch only the
            // changed fields and leave the row count alone.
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

    // Writes an entry without relying on change marks: new tables, tables whose origin does not
    // match, further uses of the same table object, and Nothing. An existing table keeps its
    // table_id and has its content replaced.
    void writeWhole(Entry &e, qint64 sectionId)
    {
        const PgParam user = pgParam(m_key.userId);
        if (e.stored.tableId == 0) {
            e.stored.tableId
                = m_s.exec("INSERT INTO ordwen.profile_table(section_id, user_id, position, table_key, is_nothing, "
                           "version, row_count) VALUES ($1, $2, $3, $4, $5, $6, 0) RETURNING table_id",
                         {pgParam(sectionId), user, pgParam(e.position), pgParam(e.key),
                             PgParam(e.table ? "false" : "true"), pgParam(m_version)},
                         QStringLiteral("written"))
                      .int64(0, 0);
            e.stored.position = e.position;
            e.stored.isNothing = !e.table;
        } else {
            // Nothing before and Nothing now leaves at most the position to update. The version
            // stays, because the content is the same.
            if (!e.table && e.stored.isNothing) {
                finishTable(e, false, 0);
                return;
            }
            discard(e.stored.tableId, "content");
        }
        qint64 rowCount = 0;
        if (e.table) {
            QList<PgParam> positions, names, types, sizes, attributes;
            for (qsizetype i = 0; i < e.table->fieldCount(); ++i) {
                const FieldDef &f = e.table->field(i);
                positions.append(pgParam(qint64(i)));
                names.append(pgParam(f.name));
                types.append(pgParam(qint64(f.type)));
                sizes.append(pgParam(qint64(f.definedSize)));
                attributes.append(pgParam(qint64(f.attributes)));
            }
            if (!positions.isEmpty())
                m_s.exec("INSERT INTO ordwen.profile_field(table_id, user_id, position, name, type, defined_size, "
                         "attributes) SELECT $1, $2, u.* FROM unnest($3::integer[], $4::text[], $5::integer[], "
                         "$6::integer[], $7::integer[]) AS u",
                    {pgParam(e.stored.tableId), user, pgArray(positions), pgArray(names), pgArray(types),
                        pgArray(sizes), pgArray(attributes)},
                    QStringLiteral("written"));
            // Row keys are kept only for a table this connection handed out or saved: a key of another
            // store could meet a key the server hands out later.
            const bool keepKeys = m_c.origin(e.table) != nullptr;
            if (e.table->isOpen()) {
                const QList<RecordsetStorage::StoredRow> rows = RecordsetStorage::allRows(*e.table);
                for (const RecordsetStorage::StoredRow &row : rows) {
                    // A repeated table object takes new ids even for rows that have keys, as the
                    // first entry may be using those. Only rows that had no key report their id in
                    // `newKeys`.
                    if (row.storeKey == 0 || !e.first) {
                        const qint64 id = insertRow(e.stored.tableId, row.values, e);
                        // With ON CONFLICT DO NOTHING, a key already in use returns no line
                        // instead of an error that would abort the transaction. The row is then
                        // stored under a fresh id, and `keysConsistent` records that the table's
                        // own keys no longer match the server's.
                        if (row.storeKey == 0)
                            e.newKeys.append(id);
                    } else if (keepKeys
                        && m_s.exec("INSERT INTO ordwen.profile_row(row_id, table_id, user_id) VALUES ($1, $2, $3) "
                                    "ON CONFLICT DO NOTHING RETURNING row_id",
                                  {pgParam(row.storeKey), pgParam(e.stored.tableId), user}, QStringLiteral("written"))
                                .rows()
                            == 1) {
                        writeCells(row.storeKey, row.values, e);
                    } else {
                        insertRow(e.stored.tableId, row.values, e);
                        e.keysConsistent = false;
                    }
                    ++rowCount;
                }
            }
        }
        m_s.exec("UPDATE ordwen.profile_table SET is_nothing = $1 WHERE table_id = $2",
            {PgParam(e.table ? "false" : "true"), pgParam(e.stored.tableId)}, QStringLiteral("written"));
        e.stored.isNothing = !e.table;
        // Always reported as changed: the content was replaced, so the table needs the new version
        // even if the rows turn out equal.
        finishTable(e, true, rowCount);
    }

    // Brings the table's record in line with what was written and marks the section as changed. An
    // untouched table at its old position costs no statement.
    void finishTable(Entry &e, bool changed, qint64 rowCount)
    {
        if (!changed && e.stored.position == e.position)
            return;
        // A table that only moved keeps its version and row count. For a move from position 2 to 1
        // at version 12, the section gets a new version, so other processes read the list again,
        // but they can reuse the table they remember as 12.
        if (changed) {
            e.stored.version = m_version;
            e.stored.rowCount = rowCount;
        }
        e.stored.position = e.position;
        m_s.exec("UPDATE ordwen.profile_table SET position = $1, version = $2, row_count = $3 WHERE table_id = $4",
            {pgParam(e.position), pgParam(e.stored.version), pgParam(e.stored.rowCount), pgParam(e.stored.tableId)},
            QStringLiteral("written"));
        m_changed = true;
    }

    PgStoreConnection &m_c;
    PgSession &m_s;
    SectionKey m_key;
    qint64 m_version = 0;
    qint64 m_sectionVersion = 0;
    bool m_changed = false;
};

/// How long a load or save on its own keeps trying after its connection was lost or it met a
/// serialisation failure or deadlock: as long as a lock is waited for, so that a server restart or a
/// dropped connection does not fail it.
constexpr qint64 kRetryForMs = 10000;

/// Runs `attempt` once; on its own (`lone`), an attempt that failed for a reason that may pass runs again
/// from its start on a new connection, at once and then after waits that grow to a second, until it
/// succeeds or kRetryForMs have passed since the first failure. A server that is not there when the
/// operation starts is an error at once.
template<class Attempt> void runRetried(PgStoreConnection &c, bool lone, Attempt &&attempt)
{
    // Starts at the first failure, so a slow first attempt does not use up the time for retries.
    // The limit is tested only after a failure; an attempt begun just before it still runs to its
    // end.
    QElapsedTimer failing;
    for (int tries = 0;; ++tries) {
        if (tries == 0)
            c.ensureConnected();
        try {
            if (tries > 0)
                c.ensureConnected();
            attempt();
            return;
        } catch (const PgError &e) {
            c.noteFailure(e);
            if (!failing.isValid())
                failing.start();
            if (!lone || !e.transient() || failing.elapsed() >= kRetryForMs)
                throw;
        }
        // The first failure is followed by an immediate retry. After that the waits are 100, 200,
        // 400 and 800 ms, then 1000 ms, where the doubling is capped; the inner limit of 5 also
        // keeps the shift from overflowing.
        if (tries > 0)
            QThread::msleep(std::min(50UL << std::min(tries, 5), 1000UL));
    }
}

} // namespace

// The names are checked once, outside the retries, because they would fail the same way each time.
// Inside an open transaction there is no second attempt: what its owner did earlier cannot be
// repeated from here, so the error goes to the caller.
ComPtr<ProfileDictionary> PgStoreConnection::loadSection(const SectionKey &key)
{
    for (const QString &name : {key.appKey, key.section})
        checkName(name, key.section, path());
    // A load on its own can always run again: it changed nothing.
    ComPtr<ProfileDictionary> loadedSection;
    runRetried(*this, !inTransaction(), [&] { loadedSection = PgLoadJob(*this).run(key); });
    return loadedSection;
}

void PgStoreConnection::saveSection(const SectionKey &key, const ProfileDictionary &dictionary)
{
    // Nothing of a save that failed before its commit is on the server, and the tables keep their change
    // marks: a save on its own runs again from the start. One whose connection was lost during the commit
    // is not: it may be stored.
    runRetried(*this, !inTransaction(), [&] {
        // Made inside the lambda, so that each attempt starts with a fresh version, changed flag
        // and `committing`.
        PgSaveJob job(*this, key);
        try {
            job.run(dictionary);
        } catch (const PgError &e) {
            // The error thrown here replaces the PgError, which keeps the retry loop from
            // repeating a save that may already be stored. That loop no longer sees the failure,
            // so noteFailure must be called here. An error without a lost connection means the
            // server answered, and it is passed on as usual.
            if (job.committing && e.connectionLost()) {
                noteFailure(e);
                storeError(ProfileStoreError::Io,
                    storeText(QT_TRANSLATE_NOOP(
                                  "oru", "与用户配置存储 %1 的连接在提交保存时断开，无法确定节“%2”是否已保存（%3）"))
                        .arg(path(), key.section, e.record().description));
            }
            throw;
        }
    });
}

} // namespace Ordwen::HostEnv
