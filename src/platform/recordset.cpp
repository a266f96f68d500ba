/*
 * Keeps a table in memory with a cursor, a pending new row and a filtered view, and maps
 * automation members onto the C++ methods. The state sits in Data: slotAt leads from a view entry
 * to its row slot, and the position is a Place together with the entry index cur. Cursor
 * operations need an open table. Moves, AddNew, Update and setting a filter first take in the
 * pending row; deleted rows are only marked dead, so moves look for the next live entry.
 */
#include "recordset.h"
#include "recordsetdata_p.h"

#include "classregistry.h"

#include <atomic>

namespace Ordwen {

using namespace RecordsetDetail;

namespace {

const QUuid CLSID_Recordset {0xafb76c66, 0x0a63, 0x4d4a, 0xbc, 0x16, 0x4f, 0x24, 0x6a, 0x72, 0x4f, 0xe1};
const QUuid IID_Recordset {0x57ff8869, 0xcd91, 0x44b5, 0xb1, 0xf1, 0x43, 0x01, 0xf4, 0x0c, 0xac, 0x27};

} // namespace

[[noreturn]] void RecordsetDetail::fail(const QString &description)
{
    raiseError(RecordsetError, description, Recordset::progId());
}

[[noreturn]] void RecordsetDetail::noCurrentRecord()
{
    raiseError(NoCurrentRecord,
        QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                       "requires a current record."),
        Recordset::progId());
}

[[noreturn]] void RecordsetDetail::itemNotFound()
{
    raiseError(ItemNotFound,
        QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."),
        Recordset::progId());
}

Variant RecordsetDetail::coerceTo(const FieldDef &f, const Variant &v)
{
    // Null and Empty are both stored as Null whatever the field's type, so readers of a numeric
    // field must expect Null too.
    if (v.isNull() || v.isEmpty())
        return Variant::null();
    // The range is checked on 32 bits before narrowing. 200 overflows as a TinyInt but fits an
    // UnsignedTinyInt; both types are held as 16-bit integers.
    const auto ranged = [&](qint32 lo, qint32 hi) {
        const qint32 i = v.toInt32();
        if (i < lo || i > hi)
            raiseError(StdError::Overflow);
        return Variant(qint16(i));
    };
    switch (f.type) {
    case DataType::SmallInt:
        return Variant(v.toInt16());
    case DataType::Integer:
        return Variant(v.toInt32());
    case DataType::TinyInt:
        return ranged(-128, 127);
    case DataType::UnsignedTinyInt:
        return ranged(0, 255);
    case DataType::BigInt:
        return Variant(v.toInt64());
    case DataType::Single:
        return Variant(v.toSingle());
    // Numeric and Date values are held as doubles, so a Numeric keeps only the precision of a
    // double.
    case DataType::Double:
    case DataType::Numeric:
    case DataType::Date:
        return Variant(v.toDouble());
    case DataType::Currency:
        return Variant(v.toCurrency());
    case DataType::Boolean:
        return Variant(v.toBool());
    default:
        break;
    }
    QString s = v.toString();
    // The length counts UTF-16 units, so a character outside the basic plane counts as two. A size
    // of 0 or less sets no limit; with size 5, "abcde" is accepted and "abcdef" fails.
    if (isLimitedText(f.type) && f.definedSize > 0 && s.size() > f.definedSize)
        fail(QStringLiteral("The value for the field %1 is %2 characters long; the field holds at most %3 characters.")
                 .arg(f.name)
                 .arg(s.size())
                 .arg(f.definedSize));
    return Variant(s);
}

// ---------------------------------------------------------------------------------------------------------
// Recordset

namespace {
std::atomic<quint64> lastToken {0};
}

// The atomic increment gives tables made on different threads different tokens. The first is 1, so
// 0 names no table.
Recordset::Recordset() : d(new Data), m_token(++lastToken) { }

Recordset::~Recordset()
{
    delete d;
}

ComPtr<Recordset> Recordset::create()
{
    return makeObject<Recordset>();
}

const QUuid &Recordset::classId()
{
    return CLSID_Recordset;
}

void Recordset::registerClass()
{
    ClassRegistry::registerClass(progId(), classId(), [] { return create()->asDispatch(); });
}

const DispatchTable<Recordset> &Recordset::dispatchTable()
{
    using R = Recordset;
    const auto optional = [](const char16_t *name) {
        return ParamInfo {QString::fromUtf16(name), VarType::Variant, true};
    };
    static const DispatchTable<R> table(QStringLiteral("_Recordset"), IID_Recordset,
        {
            {{QStringLiteral("Fields"), DispIdConst::Value, MemberKind::ReadOnly, VarType::Object, {optional(u"Index")},
                 QStringLiteral("Fields")},
                [](R &r, QList<Variant> &a) { return fieldsOf(r, a[0]); }},
            {{QStringLiteral("CursorLocation"), 1, MemberKind::Property, VarType::Int32},
                [](R &r, QList<Variant> &) { return Variant(r.cursorLocation()); },
                [](R &r, QList<Variant> &, const Variant &v) { r.setCursorLocation(v.toInt32()); }},
            {{QStringLiteral("Open"), 2, MemberKind::Method, VarType::Empty,
                 {optional(u"Source"), optional(u"ActiveConnection"), optional(u"CursorType"), optional(u"LockType"),
                     optional(u"Options")}},
                [](R &r, QList<Variant> &) {
                    // The declared arguments are accepted but not used: the table opens on the
                    // fields it already has.
                    r.open();
                    return Variant();
                }},
            {{QStringLiteral("Close"), 3, MemberKind::Method},
                [](R &r, QList<Variant> &) {
                    r.close();
                    return Variant();
                }},
            {{QStringLiteral("State"), 4, MemberKind::ReadOnly, VarType::Int32},
                [](R &r, QList<Variant> &) { return Variant(r.isOpen() ? StateOpen : StateClosed); }},
            {{QStringLiteral("AddNew"), 5, MemberKind::Method},
                [](R &r, QList<Variant> &) {
                    r.addNew();
                    return Variant();
                }},
            {{QStringLiteral("Update"), 6, MemberKind::Method},
                [](R &r, QList<Variant> &) {
                    r.update();
                    return Variant();
                }},
            {{QStringLiteral("Delete"), 7, MemberKind::Method},
                [](R &r, QList<Variant> &) {
                    r.deleteCurrent();
                    return Variant();
                }},
            {{QStringLiteral("MoveFirst"), 8, MemberKind::Method},
                [](R &r, QList<Variant> &) {
                    r.moveFirst();
                    return Variant();
                }},
            {{QStringLiteral("MoveNext"), 9, MemberKind::Method},
                [](R &r, QList<Variant> &) {
                    r.moveNext();
                    return Variant();
                }},
            {{QStringLiteral("EOF"), 10, MemberKind::ReadOnly, VarType::Bool},
                [](R &r, QList<Variant> &) { return Variant(r.eof()); }},
            {{QStringLiteral("BOF"), 11, MemberKind::ReadOnly, VarType::Bool},
                [](R &r, QList<Variant> &) { return Variant(r.bof()); }},
            {{QStringLiteral("RecordCount"), 12, MemberKind::ReadOnly, VarType::Int32},
                [](R &r, QList<Variant> &) { return Variant(r.recordCount()); }},
            {{QStringLiteral("Filter"), 13, MemberKind::Property, VarType::Variant},
                [](R &r, QList<Variant> &) { return Variant(r.filter()); },
                [](R &r, QList<Variant> &, const Variant &v) {
                    // The numeric form knows only "no filter" (0).
                    if (v.isNumeric()) {
                        // A numeric 0 clears the filter, while 1 or any other number fails and
                        // leaves the filter in force.
                        if (v.toDouble() != 0)
                            fail(QStringLiteral("Filter: only a filter text or 0 (no filter) can be set."));
                        r.setFilter(QString());
                    } else {
                        r.setFilter(v.toString());
                    }
                }},
            {{QStringLiteral("Collect"), 14, MemberKind::Property, VarType::Variant,
                 {{QStringLiteral("Index"), VarType::Variant}}, {}, {}, {}, true},
                [](R &r, QList<Variant> &a) { return r.value(a[0]); },
                [](R &r, QList<Variant> &a, const Variant &v) { r.setValue(a[0], v); }},
        });
    return table;
}

qint32 Recordset::cursorLocation() const
{
    return d->cursorLocation;
}

void Recordset::setCursorLocation(qint32 location)
{
    if (location < 1 || location > 3)
        fail(QStringLiteral("CursorLocation: %1 is not a cursor location (1, 2 or 3).").arg(location));
    d->cursorLocation = location;
}

bool Recordset::isOpen() const
{
    return d->open;
}

void Recordset::open()
{
    d->requireClosed(QStringLiteral("Open"));
    // The position starts before the first row, so a table opened without rows reports both BOF
    // and EOF.
    d->open = true;
    d->place = Place::BeforeFirst;
    d->cur = 0;
}

void Recordset::close()
{
    d->requireOpen();
    // Only the field definitions and the cursor location survive. Rows, a pending row, the filter,
    // cached filters and deleted keys are dropped with the old state. A new member of Data is
    // reset by Close unless it is carried over here.
    Data fresh;
    fresh.fields = std::move(d->fields);
    fresh.classes = std::move(d->classes);
    fresh.byName = std::move(d->byName);
    fresh.cursorLocation = d->cursorLocation;
    *d = std::move(fresh);
}

void Recordset::addNew()
{
    d->requireOpen();
    // A second AddNew in a row must store the first new row before the next line replaces it.
    d->takeInPending();
    // The new row has one Null per field and lives outside the row list until it is taken in.
    d->pending = QList<Variant>(d->fields.size(), Variant::null());
    d->changed();
}

void Recordset::update()
{
    d->requireOpen();
    d->takeInPending();
}

void Recordset::deleteCurrent()
{
    d->requireOpen();
    if (d->pending) {
        // The new row was never part of the table; it goes, and the position is after the last row.
        d->pending.reset();
        d->changed();
        d->placeAt(d->entries());
        return;
    }
    if (!d->onLiveRow())
        noCurrentRecord();
    const int slot = d->slotAt(d->cur);
    // A nonzero key means the row came from a store, which must learn of the deletion at the next
    // save. A row added since loading has key 0 and leaves no trace.
    if (const qint64 key = d->rows.at(slot).storeKey)
        d->deletedKeys.append(key);
    // The row is marked rather than removed, so other slots and cur stay valid. Until the next
    // move the position is on a dead row, where reading, assigning or deleting raises the
    // no-current-record error.
    d->rows.markDead(slot);
    --d->live;
    d->changed();
    // viewLive counts the live rows of a filtered view; without a filter, recordCount() reads live
    // instead.
    if (!d->viewAll)
        --d->viewLive;
}

void Recordset::moveFirst()
{
    d->requireOpen();
    // The pending row goes in first, so that it can be the row found when the table has no other.
    d->takeInPending();
    d->compact();
    d->placeAt(d->nextLive(0));
}

void Recordset::moveNext()
{
    d->requireOpen();
    if (d->pending) {
        // The next place is worked out from cur and the entries as they stand once the row is in,
        // so this order matters.
        d->takeInPending();
        d->placeAt(d->nextLive(d->cur + 1));
        return;
    }
    // Stepping off the last row is allowed and sets EOF; one more step raises the error.
    if (eof())
        noCurrentRecord();
    switch (d->place) {
    case Place::BeforeFirst:
        d->placeAt(d->nextLive(0));
        break;
    case Place::On:
        // From a live row the search starts one entry further, or it would find the same row
        // again. With cur 1 and entry 2 deleted, it starts at 2 and lands on 3.
        d->placeAt(d->nextLive(d->liveEntry(d->cur) ? d->cur + 1 : d->cur));
        break;
    // Never reached, since eof() is true for this place and the check above has raised; it keeps
    // the switch complete.
    case Place::AfterLast:
        break;
    }
}

bool Recordset::eof() const
{
    d->requireOpen();
    // A pending row counts as the current record, so neither EOF nor BOF holds while there is one.
    if (d->pending)
        return false;
    switch (d->place) {
    case Place::BeforeFirst:
        return !d->hasLive();
    case Place::On:
        // A live current row finds itself, which gives false. On a deleted row the answer depends
        // on whether a live one follows.
        return d->nextLive(d->cur) >= d->entries();
    case Place::AfterLast:
        return true;
    }
    return true;
}

bool Recordset::bof() const
{
    d->requireOpen();
    if (d->pending)
        return false;
    switch (d->place) {
    case Place::BeforeFirst:
        return true;
    case Place::On:
    case Place::AfterLast:
        // With live rows left, BOF holds only before the first move, even after the last row was
        // passed.
        return !d->hasLive();
    }
    return true;
}

qint32 Recordset::recordCount() const
{
    d->requireOpen();
    // A pending row counts even if the filter would not pass it. With 10 live rows of which 3
    // pass, a pending row makes the count 4, or 11 without a filter.
    return qint32((d->viewAll ? d->live : d->viewLive) + (d->pending ? 1 : 0));
}

QString Recordset::filter() const
{
    return d->filterText;
}

TextComparison Recordset::filterTextComparison() const
{
    return d->filter ? d->filter->textComparison() : TextComparison::IgnoreCase;
}

void Recordset::setFilter(const QString &text, TextComparison comparison)
{
    d->requireOpen();
    // Parse and bind first: a malformed filter must leave the previous one in force.
    std::shared_ptr<const FilterLang::Bound> bound;
    // The same text binds differently for each comparison, so each has its own cache.
    auto &cache = (*d->boundCache)[comparison == TextComparison::Exact ? 1 : 0];
    if (auto it = cache.constFind(text); it != cache.constEnd()) {
        bound = *it;
    } else if (const auto parsed = FilterLang::parse(text)) {
        bound = std::make_shared<const FilterLang::Bound>(*parsed, d->fields, comparison);
        // The 257th distinct text empties the whole cache. The filter in force survives, as
        // d->filter holds its own reference.
        if (cache.size() >= 256)
            cache.clear();
        cache.insert(text, bound);
    }
    // The pending row must be in the table before the view is computed, so that the new filter is
    // applied to it as well.
    d->takeInPending();
    d->compact();
    d->filter = std::move(bound);
    // A text that parses to nothing leaves bound null, which means no filter.
    d->filterText = d->filter ? text : QString();
    d->computeView();
    d->placeAt(d->nextLive(0));
}

Variant Recordset::value(const Variant &field) const
{
    d->requireOpen();
    // The field is resolved before the position is checked, so an unknown name is reported even
    // without a current record.
    const qsizetype f = d->resolveField(field);
    if (d->pending)
        return d->pending->at(f);
    if (!d->onLiveRow())
        noCurrentRecord();
    return d->rows.at(d->slotAt(d->cur)).values.at(f);
}

void Recordset::setValue(const Variant &field, const Variant &value)
{
    d->requireOpen();
    const qsizetype f = d->resolveField(field);
    if (!d->pending && !d->onLiveRow())
        noCurrentRecord();
    // The value is converted before anything is touched, so a failed conversion leaves the row and
    // its change marks as they were.
    Variant v = coerceTo(d->fields.at(f), value);
    d->changed();
    if (d->pending) {
        (*d->pending)[f] = std::move(v);
        return;
    }
    const int slot = d->slotAt(d->cur);
    // Read through at(), which does not detach shared rows, unlike the operator[] used below for
    // writing.
    const Row &cr = d->rows.at(slot);
    const bool same = cr.values.at(f) == v;
    if (same && cr.dirty)
        return; // nothing to write: spares detaching rows shared with a clone
    Row &r = d->rows[slot];
    // The dirty flag lets a slot enter the list only once, however many of its fields are
    // assigned.
    if (!r.dirty)
        d->changedSlots.append(slot);
    r.dirty = true;
    // An equal value assigned to a clean row marks it dirty but sets no field bit.
    if (same)
        return;
    // Field 3 sets bit 3, value 8. From field 64 on every bit is set, because shifting a 64-bit
    // number by 64 or more is undefined.
    r.changedFields |= f < 64 ? quint64(1) << f : ~quint64(0);
    // The old value is kept because reindexValue needs both it and the new one.
    const Variant before = std::exchange(r.values[f], std::move(v));
    d->reindexValue(slot, f, before, r.values.at(f));
}

} // namespace Ordwen
