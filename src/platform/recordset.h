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
/// joined by And or Or (And binds closer), parentheses allowed (nested at most 256 deep); texts in single
/// quotes with a doubled quote standing for a quote; numbers; keywords and field names without regard to
/// letter case. Texts compare without regard to letter case unless setFilter() is asked for an exact
/// comparison (TextComparison). LIKE costs time linear in the value and the pattern. The empty text ""
/// clears the filter. A malformed filter fails with error RecordsetError naming the problem and leaves
/// the previous filter in force.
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

    // Whole-table access, regardless of filter and position. What a store needs beyond this (the keys of
    // stored rows and what changed since loading) is in recordset_p.h.

    /// The values of every row in table order, a pending new row last as if it had been taken in.
    QList<QList<Variant>> rowValues() const;
    /// Number of rows, a pending new row included.
    qsizetype rowCountAll() const;
    /// Appends a row to an open table, as AddNew and assignments would; values are coerced to the field
    /// types like assignments.
    void appendRow(const QList<Variant> &values);
    /// An independent copy of fields, rows, change marks, filter and position. Rows are shared until
    /// one side changes them, so copying a large table costs little.
    ComPtr<Recordset> cloneTable() const;

private:
    friend struct RecordsetStorageAccess;
    struct Data;
    Data *d;
    const quint64 m_token;
};

} // namespace Ordwen
