#pragma once

#include "dispatchtable.h"
#include "recordsetfields.h"

namespace Ordwen {

/// The in-memory table model, registered as "ADODB.Recordset": fields appended before Open, a
/// client-side cursor over positioned rows, a pending new row, and filters.
///
/// Automation members: `Fields` (an object with `Count`, `Item(Index)` — position from 0 or name, found
/// without regard to letter case — and `Append(Name, Type, [DefinedSize], [Attrib])`); each field object
/// has `Name`, `Type`, `DefinedSize`, `Attributes` and `Value`. The recordset has `CursorLocation`,
/// `Open`, `Close`, `State`, `AddNew`, `Update`, `Delete`, `MoveFirst`, `MoveNext`, `EOF`, `BOF`,
/// `RecordCount`, `Filter` and `Collect(Index)`.
///
/// Rules: a pending new row (from AddNew) is taken into the table by the next AddNew, Update or move;
/// its fields start Null. RecordCount counts the rows that pass the filter. Values keep their field's
/// type; a text longer than a text field's DefinedSize fails the assignment (error RecordsetError) and
/// nothing is truncated. Setting a filter moves to the first row that passes it.
///
/// Filter texts: comparisons `Field op value` with op one of = <> < > <= >= LIKE (wildcards * and %),
/// joined by And or Or (And binds closer), parentheses allowed; texts in single quotes with a doubled
/// quote standing for a quote; numbers; keywords and field names without regard to letter case. The
/// empty text "" clears the filter. A malformed filter fails with error RecordsetError naming the problem
/// and leaves the previous filter in force.
class ORDWEN_PLATFORM_EXPORT Recordset final : public AutomationObject<Recordset>
{
public:
    Recordset();
    ~Recordset() override;

    static const DispatchTable<Recordset> &dispatchTable();
    static ComPtr<Recordset> create();
    static QString progId() { return QString::fromLatin1(RecordsetProgId); }
    static const QUuid &classId();
    /// Registers "ADODB.Recordset" in the process's class registry.
    static void registerClass();
    /// Errors raised by the table model name it as their source.
    static QString errorSource() { return progId(); }

    // Field definitions (only while closed).
    void appendField(const FieldDef &def);
    qsizetype fieldCount() const;
    const FieldDef &field(qsizetype i) const;
    /// Position of a field by name without regard to letter case, or -1.
    qsizetype fieldIndex(const QString &name) const;
    void setFieldDefinedSize(qsizetype i, qint32 size);
    void setFieldAttributes(qsizetype i, qint32 attributes);

    qint32 cursorLocation() const;
    void setCursorLocation(qint32 location);
    bool isOpen() const;
    void open();
    void close();

    // Cursor operations, as the automation members do them.
    void addNew();
    void update();
    void deleteCurrent();
    void moveFirst();
    void moveNext();
    bool eof() const;
    bool bof() const;
    qint32 recordCount() const;
    QString filter() const;
    /// Sets the filter; `comparison` says how its texts compare (see TextComparison). The `Filter`
    /// property always ignores letter case.
    void setFilter(const QString &filter, TextComparison comparison = TextComparison::IgnoreCase);
    /// How the texts of the filter in force compare.
    TextComparison filterTextComparison() const;
    /// Field of the current row (or of the pending new row) by position or name.
    Variant value(const Variant &field) const;
    void setValue(const Variant &field, const Variant &value);

    // Whole-table access for persistence, regardless of filter and position.
    //
    // A store marks each row it loads with its own key (never 0). The table then tracks what changed
    // since: rows whose values were assigned are dirty, rows added since carry the key 0, and the keys of
    // deleted rows are remembered. After writing the changes the store calls acceptChanges().
    struct StoredRow
    {
        qint64 storeKey = 0; ///< 0: added since the table was loaded
        bool dirty = false; ///< a value was assigned since loading (always true for added rows)
        QList<Variant> values;
        /// Bit i: field i took a different value since loading (every bit for fields past the 64th), so
        /// that a store rewrites only those.
        quint64 changedFields = 0;
    };
    /// Every row in table order, a pending new row last as if it had been taken in.
    QList<StoredRow> allRows() const;
    /// Number of rows, a pending new row included.
    qsizetype rowCountAll() const;
    /// Appends a loaded row to an open table; values are coerced to the field types like assignments.
    void appendRow(const QList<Variant> &values, qint64 storeKey = 0);
    /// Keys of loaded rows deleted since loading (or since the last acceptChanges()).
    QList<qint64> deletedStoreKeys() const;
    /// Marks every row clean; `newKeys` gives, in table order, the keys of the rows that had key 0
    /// (a pending new row is taken in first).
    void acceptChanges(const QList<qint64> &newKeys);
    /// The rows whose values were assigned or that were added since loading (or since the last
    /// acceptChanges()), in table order, a pending new row last; deleted rows are not among them.
    /// Costs what changed, not the size of the table.
    QList<StoredRow> changedRows() const;
    /// What the table holds of the store's keys: the number and checksum (a sum of mixStoreKey) of the
    /// keys of its loaded rows, deleted ones included until acceptChanges(); and whether the loaded rows
    /// came in rising key order, before any added row.
    struct StoreKeySummary
    {
        qint64 count = 0;
        quint64 checksum = 0;
        bool ordered = true;
    };
    StoreKeySummary storeKeySummary() const;
    /// The term a store key adds to the checksum.
    static quint64 mixStoreKey(qint64 key);
    /// An independent copy of fields, rows, change marks, filter and position. Rows are shared until
    /// one side changes them, so copying a large table costs little.
    ComPtr<Recordset> cloneTable() const;

private:
    struct Data;
    Data *d;
};

} // namespace Ordwen

// Rows move by memcpy when the row list grows.
Q_DECLARE_TYPEINFO(Ordwen::Recordset::StoredRow, Q_RELOCATABLE_TYPE);
