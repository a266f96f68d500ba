/*
 * Gives the profile store one set of table operations over two kinds of recordset. The constructor
 * decides once which kind it holds: m_rs is set for a table of our own model, and the methods that
 * work on the table then call it directly. With m_rs null they go through m_obj by property and
 * method name instead, reaching columns through fields() and fieldAt(). Access by column name also
 * turns a "not found" error from either path into a message naming the table and the column.
 */
#include "schemes/profiletable_p.h"

#include "host/mmts.h"

namespace Ordwen {

namespace {
const QString kFields = QStringLiteral("Fields");
const QString kItem = QStringLiteral("Item");
const QString kValue = QStringLiteral("Value");
// The error number by which value() and setValue() recognise an unknown column; an error with
// another number passes through them unchanged.
constexpr qint32 ItemNotFound = 3265;
} // namespace

// Raises the same number it was called for, so a caller testing for ItemNotFound still matches;
// only the text improves. A table without a name shows as "?". Both arguments go into one arg()
// call, so a "%2" inside the table name is not taken for the second placeholder.
void ProfileTable::raiseMissingColumn(const QString &field) const
{
    const QString table = m_name.isEmpty() ? QStringLiteral("?") : m_name;
    raiseError(ItemNotFound,
        TranslateText(QString::fromUtf8(QT_TRANSLATE_NOOP("oru", "表“%1”中没有列“%2”"))).arg(table, field),
        QStringLiteral("Ordwen"));
}

Recordset *asRecordset(IDispatch *object)
{
    return ourObject<Recordset>(object);
}

// m_rs is computed from m_obj, not from the parameter, which has been moved from by then. This
// relies on m_obj being declared before m_rs. m_rs is a plain pointer and stays usable only while
// m_obj holds the object.
ProfileTable::ProfileTable(ComPtr<IDispatch> table) : m_obj(std::move(table)), m_rs(asRecordset(m_obj.get())) { }

ProfileTable ProfileTable::create()
{
    return ProfileTable(AutoObject::create(Recordset::progId()).ptr());
}

// Fetched anew on each call, so every late-bound field access costs this lookup as well.
AutoObject ProfileTable::fields() const
{
    return AutoObject(AutoObject(m_obj).get(kFields).toObject());
}

// The index may be a column name or a zero-based position; both forms go to the collection's Item.
AutoObject ProfileTable::fieldAt(const Variant &index) const
{
    return AutoObject(fields().get(kItem, {index}).toObject());
}

qint32 ProfileTable::fieldCount() const
{
    if (m_rs)
        return qint32(m_rs->fieldCount());
    return fields().get(QStringLiteral("Count")).toInt32();
}

QString ProfileTable::fieldName(qint32 position) const
{
    // A position outside the table, such as 5 in a table of 5 fields, is not used as an index
    // here; it falls through to the Fields collection, which answers for it. The three getters
    // below do the same.
    if (m_rs && position >= 0 && position < m_rs->fieldCount())
        return m_rs->field(position).name;
    return fieldAt(position).get(QStringLiteral("Name")).toString();
}

qint32 ProfileTable::fieldType(qint32 position) const
{
    if (m_rs && position >= 0 && position < m_rs->fieldCount())
        return m_rs->field(position).type;
    return fieldAt(position).get(QStringLiteral("Type")).toInt32();
}

qint32 ProfileTable::fieldDefinedSize(qint32 position) const
{
    if (m_rs && position >= 0 && position < m_rs->fieldCount())
        return m_rs->field(position).definedSize;
    return fieldAt(position).get(QStringLiteral("DefinedSize")).toInt32();
}

qint32 ProfileTable::fieldAttributes(qint32 position) const
{
    if (m_rs && position >= 0 && position < m_rs->fieldCount())
        return m_rs->field(position).attributes;
    return fieldAt(position).get(QStringLiteral("Attributes")).toInt32();
}

void ProfileTable::appendField(const QString &name, qint32 type, qint32 definedSize, qint32 attributes)
{
    if (m_rs) {
        m_rs->appendField(FieldDef {name, type, definedSize, attributes});
        return;
    }
    fields().call(QStringLiteral("Append"), {name, type, definedSize, attributes});
}

// CloneRecordset calls this right after appendField, with the last position (field count less
// one), to restore a size that appending may have adjusted.
void ProfileTable::setFieldDefinedSize(qint32 position, qint32 size)
{
    if (m_rs) {
        m_rs->setFieldDefinedSize(position, size);
        return;
    }
    fieldAt(position).put(QStringLiteral("DefinedSize"), size);
}

void ProfileTable::setFieldAttributes(qint32 position, qint32 attributes)
{
    if (m_rs) {
        m_rs->setFieldAttributes(position, attributes);
        return;
    }
    fieldAt(position).put(QStringLiteral("Attributes"), attributes);
}

void ProfileTable::setCursorLocation(qint32 location)
{
    if (m_rs)
        m_rs->setCursorLocation(location);
    else
        AutoObject(m_obj).put(QStringLiteral("CursorLocation"), location);
}

void ProfileTable::open()
{
    if (m_rs)
        m_rs->open();
    else
        AutoObject(m_obj).call(QStringLiteral("Open"));
}

void ProfileTable::addNew()
{
    if (m_rs)
        m_rs->addNew();
    else
        AutoObject(m_obj).call(QStringLiteral("AddNew"));
}

void ProfileTable::update()
{
    if (m_rs)
        m_rs->update();
    else
        AutoObject(m_obj).call(QStringLiteral("Update"));
}

// Does not step to the next row. A loop that deletes, as in removeProfileRows, calls moveNext
// itself unless eof() already holds.
void ProfileTable::deleteCurrent()
{
    if (m_rs)
        m_rs->deleteCurrent();
    else
        AutoObject(m_obj).call(QStringLiteral("Delete"));
}

// Callers check recordCount() first, because an ADO recordset without rows raises an error here.
void ProfileTable::moveFirst()
{
    if (m_rs)
        m_rs->moveFirst();
    else
        AutoObject(m_obj).call(QStringLiteral("MoveFirst"));
}

void ProfileTable::moveNext()
{
    if (m_rs)
        m_rs->moveNext();
    else
        AutoObject(m_obj).call(QStringLiteral("MoveNext"));
}

bool ProfileTable::eof() const
{
    if (m_rs)
        return m_rs->eof();
    return AutoObject(m_obj).get(QStringLiteral("EOF")).toBool();
}

// An ADO recordset can report -1 when it cannot tell the count, so callers test for more than zero
// rather than for non-zero.
qint32 ProfileTable::recordCount() const
{
    if (m_rs)
        return m_rs->recordCount();
    return AutoObject(m_obj).get(QStringLiteral("RecordCount")).toInt32();
}

// An empty text lifts the filter, which removeProfileRows relies on before it stores the table
// back.
void ProfileTable::setFilter(const QString &filter, TextComparison comparison)
{
    if (m_rs)
        m_rs->setFilter(filter, comparison);
    else
        AutoObject(m_obj).put(QStringLiteral("Filter"), filter);
}

Variant ProfileTable::value(const QString &field) const
{
    try {
        if (m_rs)
            return m_rs->value(field);
        return fieldAt(field).get(kValue);
    } catch (const AutomationError &e) {
        // raiseMissingColumn does not return, so the rethrow below is reached only for other
        // errors, which keep their number and text.
        if (e.number() == ItemNotFound)
            raiseMissingColumn(field);
        throw;
    }
}

// Errors pass through as they come, since a position offers no column name to report.
Variant ProfileTable::value(qint32 position) const
{
    if (m_rs)
        return m_rs->value(position);
    return fieldAt(position).get(kValue);
}

void ProfileTable::setValue(const QString &field, const Variant &value)
{
    // The try block covers both paths, so a missing column reads the same whichever recordset
    // refused the write.
    try {
        if (m_rs)
            m_rs->setValue(field, value);
        else
            fieldAt(field).put(kValue, value);
    } catch (const AutomationError &e) {
        if (e.number() == ItemNotFound)
            raiseMissingColumn(field);
        throw;
    }
}

} // namespace Ordwen
