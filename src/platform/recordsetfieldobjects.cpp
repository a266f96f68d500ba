// The Field and Fields objects of the table model, and the table's field definitions.

#include "recordsetdata_p.h"

namespace Ordwen {

namespace {

using namespace RecordsetDetail;

const QUuid IID_Fields {0x4cda0307, 0xcf4f, 0x48aa, 0x87, 0xea, 0x35, 0xcb, 0xf7, 0x80, 0x6a, 0xce};
const QUuid IID_Field {0xc38af34d, 0x8cdf, 0x490c, 0x9c, 0x40, 0x3a, 0x44, 0xc7, 0x7b, 0x1b, 0x0f};

// Keeps the table and a position rather than a copy of the definition, so a changed DefinedSize or
// Attributes shows at the next read.
class FieldObject final : public AutomationObject<FieldObject>
{
public:
    FieldObject(ComPtr<Recordset> rs, qsizetype index) : m_rs(std::move(rs)), m_index(index) { }

    static QString errorSource() { return Recordset::progId(); }

    static const DispatchTable<FieldObject> &dispatchTable()
    {
        using F = FieldObject;
        // Built once, on the first call, and shared by all field objects; the accessors therefore
        // get the object as a parameter and capture nothing. Name and Type are read-only and come
        // without a setter.
        static const DispatchTable<F> table(QStringLiteral("Field"), IID_Field,
            {
                {{QStringLiteral("Value"), DispIdConst::Value, MemberKind::Property, VarType::Variant},
                    [](F &f, QList<Variant> &) { return f.m_rs->value(Variant(qint32(f.checked()))); },
                    [](F &f, QList<Variant> &, const Variant &v) {
                        // The field is addressed by position, and checked() runs before the table
                        // is asked to store anything, so a stale position ends in the
                        // item-not-found error.
                        f.m_rs->setValue(Variant(qint32(f.checked())), v);
                    }},
                {{QStringLiteral("Name"), 1, MemberKind::ReadOnly, VarType::String},
                    [](F &f, QList<Variant> &) { return Variant(f.def().name); }},
                {{QStringLiteral("Type"), 2, MemberKind::ReadOnly, VarType::Int32},
                    [](F &f, QList<Variant> &) { return Variant(f.def().type); }},
                {{QStringLiteral("DefinedSize"), 3, MemberKind::Property, VarType::Int32},
                    [](F &f, QList<Variant> &) { return Variant(f.def().definedSize); },
                    [](F &f, QList<Variant> &, const Variant &v) {
                        // The closed-table and negative-size rules are enforced in
                        // setFieldDefinedSize(), so callers from C++ and through dispatch meet the
                        // same errors.
                        f.m_rs->setFieldDefinedSize(f.checked(), v.toInt32());
                    }},
                {{QStringLiteral("Attributes"), 4, MemberKind::Property, VarType::Int32},
                    [](F &f, QList<Variant> &) { return Variant(f.def().attributes); },
                    [](F &f, QList<Variant> &, const Variant &v) {
                        f.m_rs->setFieldAttributes(f.checked(), v.toInt32());
                    }},
            });
        return table;
    }

private:
    // A field object outlives nothing it describes: the definitions only grow while the table is closed.
    qsizetype checked() const
    {
        // Only the upper bound needs a test: item(), which creates these objects, passes no
        // negative position. With 3 fields, position 2 passes and 3 fails.
        if (m_index >= m_rs->fieldCount())
            itemNotFound();
        return m_index;
    }
    // The reference points into the table's own list; do not hold it across an appendField(),
    // which may move the elements.
    const FieldDef &def() const { return m_rs->field(checked()); }

    ComPtr<Recordset> m_rs;
    qsizetype m_index;
};

class FieldsObject final : public AutomationObject<FieldsObject>
{
public:
    explicit FieldsObject(ComPtr<Recordset> rs) : m_rs(std::move(rs)) { }

    static QString errorSource() { return Recordset::progId(); }

    Variant item(const Variant &index) const
    {
        // -1 stands for not found, as in fieldIndex(). An index that is neither text nor numeric
        // leaves it unchanged and so fails below.
        qsizetype i = -1;
        if (index.type() == VarType::String) {
            i = m_rs->fieldIndex(index.toString());
        } else if (index.isNumeric()) {
            const double d = index.toDouble();
            // The range is tested before the cast, since converting a double that does not fit an
            // integer is undefined; NaN fails the first test. With 3 fields, 2.0 gives position 2,
            // 2.5 fails because it differs from 2, and 3 is out of range.
            if (d >= 0 && d < double(m_rs->fieldCount()) && d == double(qsizetype(d)))
                i = qsizetype(d);
        }
        if (i < 0)
            itemNotFound();
        return Variant(makeObject<FieldObject>(m_rs, i)->asDispatch());
    }

    static const DispatchTable<FieldsObject> &dispatchTable()
    {
        using F = FieldsObject;
        // Item has the dispatch id of the default member, as Value has in the field's own table;
        // this is the chain that fieldsOf() follows.
        static const DispatchTable<F> table(QStringLiteral("Fields"), IID_Fields,
            {
                {{QStringLiteral("Item"), DispIdConst::Value, MemberKind::Method, VarType::Object,
                     {{QStringLiteral("Index"), VarType::Variant}}, QStringLiteral("Field")},
                    [](F &f, QList<Variant> &a) { return f.item(a[0]); }},
                {{QStringLiteral("Count"), 1, MemberKind::ReadOnly, VarType::Int32},
                    [](F &f, QList<Variant> &) { return Variant(qint32(f.m_rs->fieldCount())); }},
                {{QStringLiteral("Append"), 2, MemberKind::Method, VarType::Empty,
                     {{QStringLiteral("Name"), VarType::String}, {QStringLiteral("Type"), VarType::Int32},
                         {QStringLiteral("DefinedSize"), VarType::Int32, true, false, Variant(qint32(0))},
                         {QStringLiteral("Attrib"), VarType::Int32, true, false, Variant(FieldAttr::Unspecified)}}},
                    [](F &f, QList<Variant> &a) {
                        // All four arguments are read by position without looking at the list's
                        // length, so the optional two must arrive filled with their declared
                        // defaults, 0 and Unspecified.
                        f.m_rs->appendField({a[0].toString(), a[1].toInt32(), a[2].toInt32(), a[3].toInt32()});
                        return Variant();
                    }},
            });
        return table;
    }

private:
    ComPtr<Recordset> m_rs;
};

} // namespace

Variant RecordsetDetail::fieldsOf(Recordset &table, const Variant &index)
{
    // A new collection object is made for each call; it holds nothing but the table, so two of
    // them are interchangeable.
    auto fields = makeObject<FieldsObject>(ComPtr<Recordset>(&table));
    return index.isEmpty() ? Variant(fields->asDispatch()) : fields->item(index);
}

using namespace RecordsetDetail;

// Every check comes before the first change, so a refused field leaves the definitions and both
// caches as they were.
void Recordset::appendField(const FieldDef &def)
{
    d->requireClosed(QStringLiteral("Appending a field"));
    const QString name = def.name;
    if (name.trimmed().isEmpty())
        fail(QStringLiteral("Fields.Append: a field needs a name."));
    // Names are compared case-folded: with a field "Name" present, "NAME" is refused.
    if (d->byName.contains(name.toCaseFolded()))
        fail(QStringLiteral("Fields.Append: the recordset already has a field named %1.").arg(name));
    FieldClass cls;
    if (!FilterLang::fieldClassOf(def.type, &cls))
        fail(QStringLiteral("Fields.Append: the type %1 of the field %2 is not supported.").arg(def.type).arg(name));
    if (def.definedSize < 0)
        fail(QStringLiteral("Fields.Append: the size %1 of the field %2 is negative.").arg(def.definedSize).arg(name));
    // The size is read before the append and is thus the new field's position: the third field
    // gets 2. fields and classes must grow together, because one position serves both.
    d->byName.insert(name.toCaseFolded(), d->fields.size());
    d->fields.append(def);
    d->classes.append(cls);
    d->boundCache = std::make_shared<Data::BoundCache>(); // other tables that shared it keep theirs
    // Replaced rather than cleared for the same reason as the bound filters: a clone may still be
    // using the old map.
    d->spellings = std::make_shared<QHash<QString, qsizetype>>();
}

qsizetype Recordset::fieldCount() const
{
    return d->fields.size();
}

const FieldDef &Recordset::field(qsizetype i) const
{
    // Callers must pass a valid position; the assertion is compiled out when QT_NO_DEBUG is
    // defined. The setters below raise an error instead.
    Q_ASSERT_X(i >= 0 && i < d->fields.size(), "Recordset::field", "field position out of range");
    return d->fields.at(i);
}

qsizetype Recordset::fieldIndex(const QString &name) const
{
    // An unknown name gives -1 here, where Data::resolveField() raises an error.
    return d->byName.value(name.toCaseFolded(), -1);
}

void Recordset::setFieldDefinedSize(qsizetype i, qint32 size)
{
    // The position is tested before the state, so a bad position is reported as such even while
    // the table is open.
    if (i < 0 || i >= d->fields.size())
        itemNotFound();
    d->requireClosed(QStringLiteral("Changing DefinedSize"));
    if (size < 0)
        fail(QStringLiteral("DefinedSize: the size %1 of the field %2 is negative.").arg(size).arg(d->fields[i].name));
    // The bound filters can stay: binding reads a field's name and type, not its size or
    // attributes.
    d->fields[i].definedSize = size;
}

void Recordset::setFieldAttributes(qsizetype i, qint32 attributes)
{
    if (i < 0 || i >= d->fields.size())
        itemNotFound();
    d->requireClosed(QStringLiteral("Changing Attributes"));
    d->fields[i].attributes = attributes;
}

} // namespace Ordwen
