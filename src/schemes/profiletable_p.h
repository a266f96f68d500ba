#pragma once

#include "platform/dispatchcall.h"
#include "platform/recordset.h"

namespace Ordwen {

/// A profile table as the store code uses it. Tables of our own table model are driven through its
/// C++ interface, which is much cheaper than a name lookup per field; any other recordset a host
/// component hands out is driven by late binding, member by member, with the same effects.
class ProfileTable
{
public:
    ProfileTable() = default;
    explicit ProfileTable(ComPtr<IDispatch> table);
    /// A new, closed recordset created by its ProgID.
    static ProfileTable create();

    bool isNull() const { return !m_obj; }
    /// The name under which a missing column is reported ("the table VoucherPage has no column ...").
    void setName(const QString &name) { m_name = name; }
    const QString &name() const { return m_name; }
    const ComPtr<IDispatch> &ptr() const { return m_obj; }

    qint32 fieldCount() const;
    QString fieldName(qint32 position) const;
    qint32 fieldType(qint32 position) const;
    qint32 fieldDefinedSize(qint32 position) const;
    qint32 fieldAttributes(qint32 position) const;
    void appendField(const QString &name, qint32 type, qint32 definedSize, qint32 attributes);
    /// Sets the definition of the field at `position` again (closed tables only).
    void setFieldDefinedSize(qint32 position, qint32 size);
    void setFieldAttributes(qint32 position, qint32 attributes);

    void setCursorLocation(qint32 location);
    void open();

    void addNew();
    void update();
    void deleteCurrent();
    void moveFirst();
    void moveNext();
    bool eof() const;
    qint32 recordCount() const;
    /// Sets the filter. Tables of our own model compare its texts as `comparison` says; a recordset of
    /// another implementation gets the text through its `Filter` property and compares by its own rules.
    void setFilter(const QString &filter, TextComparison comparison = TextComparison::IgnoreCase);

    /// Field of the current row by name (found without regard to letter case) or by position.
    Variant value(const QString &field) const;
    Variant value(qint32 position) const;
    void setValue(const QString &field, const Variant &value);

private:
    AutoObject fields() const;
    AutoObject fieldAt(const Variant &index) const;

    [[noreturn]] void raiseMissingColumn(const QString &field) const;

    ComPtr<IDispatch> m_obj;
    Recordset *m_rs = nullptr; // set when the table is one of ours
    QString m_name;
};

/// The recordset behind a reference, when it is one of ours; null otherwise.
Recordset *asRecordset(IDispatch *object);

} // namespace Ordwen
