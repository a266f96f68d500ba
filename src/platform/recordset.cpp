#include "recordset.h"
#include "recordset_p.h"

#include "classregistry.h"
#include "recordsetfilter_p.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

namespace Ordwen {

namespace {

using FilterLang::FieldClass;
using FilterLang::IndexKey;

const QUuid CLSID_Recordset {0xafb76c66, 0x0a63, 0x4d4a, 0xbc, 0x16, 0x4f, 0x24, 0x6a, 0x72, 0x4f, 0xe1};
const QUuid IID_Recordset {0x57ff8869, 0xcd91, 0x44b5, 0xb1, 0xf1, 0x43, 0x01, 0xf4, 0x0c, 0xac, 0x27};
const QUuid IID_Fields {0x4cda0307, 0xcf4f, 0x48aa, 0x87, 0xea, 0x35, 0xcb, 0xf7, 0x80, 0x6a, 0xce};
const QUuid IID_Field {0xc38af34d, 0x8cdf, 0x490c, 0x9c, 0x40, 0x3a, 0x44, 0xc7, 0x7b, 0x1b, 0x0f};

constexpr qint32 ItemNotFound = 3265;
constexpr qint32 NoCurrentRecord = 3021;
constexpr qint32 StateClosed = 0;
constexpr qint32 StateOpen = 1;
constexpr qint32 UseServer = 2;

// Below this many rows a scan costs less than building and keeping an index.
constexpr qsizetype IndexThreshold = 48;

[[noreturn]] void fail(const QString &description)
{
    raiseError(RecordsetError, description, Recordset::progId());
}

[[noreturn]] void noCurrentRecord()
{
    raiseError(NoCurrentRecord,
        QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                       "requires a current record."),
        Recordset::progId());
}

[[noreturn]] void itemNotFound()
{
    raiseError(ItemNotFound,
        QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."),
        Recordset::progId());
}

bool isLimitedText(qint32 type)
{
    return type == DataType::Char || type == DataType::WChar || type == DataType::VarChar || type == DataType::VarWChar;
}

/// The value as the field keeps it; Null and Empty stay Null.
Variant coerceTo(const FieldDef &f, const Variant &v)
{
    if (v.isNull() || v.isEmpty())
        return Variant::null();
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
    if (isLimitedText(f.type) && f.definedSize > 0 && s.size() > f.definedSize)
        fail(QStringLiteral("The value for the field %1 is %2 characters long; the field holds at most %3 characters.")
                 .arg(f.name)
                 .arg(s.size())
                 .arg(f.definedSize));
    return Variant(std::move(s));
}

using Row = RecordsetStorage::StoredRow;

/// The rows of a table in a shallow tree of implicitly shared lists, 16 entries wide: leaves of 16 rows,
/// then lists of 16 leaves, of 16 of those and of 16 of those again (65,536 rows), and the list of those.
/// A clone shares it all; changing a row of a clone copies the one path to it, some 16 entries a level,
/// so its cost hardly depends on the size of the table. Each leaf also marks which of its rows are
/// deleted, so that deleting a row of a clone copies no rows either.
class ChunkedRows
{
public:
    qsizetype size() const { return m_size; }
    const Row &at(qsizetype i) const { return leaf(i).rows.at(i & Mask); }
    Row &operator[](qsizetype i) { return leaf(i).rows[i & Mask]; }
    bool isDead(qsizetype i) const { return (leaf(i).dead >> (i & Mask)) & 1; }
    void markDead(qsizetype i) { leaf(i).dead |= quint16(1u << (i & Mask)); }
    void append(Row r)
    {
        const qsizetype i = m_size;
        if ((i & ((qsizetype(1) << (4 * Bits)) - 1)) == 0)
            m_top.append(Level3());
        Level3 &l3 = m_top.last();
        if ((i & ((qsizetype(1) << (3 * Bits)) - 1)) == 0)
            l3.append(Level2());
        Level2 &l2 = l3.last();
        if ((i & ((qsizetype(1) << (2 * Bits)) - 1)) == 0)
            l2.append(Level1());
        Level1 &l1 = l2.last();
        if ((i & Mask) == 0) {
            l1.append(Leaf());
            l1.last().rows.reserve(Width);
        }
        l1.last().rows.append(std::move(r));
        ++m_size;
    }
    /// Every row, dead ones included.
    QList<Row> toList() const
    {
        QList<Row> out;
        out.reserve(m_size);
        for (const Level3 &l3 : m_top) {
            for (const Level2 &l2 : l3) {
                for (const Level1 &l1 : l2) {
                    for (const Leaf &l : l1)
                        out.append(l.rows);
                }
            }
        }
        return out;
    }

private:
    static constexpr int Bits = 4;
    static constexpr qsizetype Width = qsizetype(1) << Bits;
    static constexpr qsizetype Mask = Width - 1;

    struct Leaf
    {
        QList<Row> rows;
        quint16 dead = 0; // bit i: row i of the leaf is deleted
    };
    static_assert(Width <= 16, "one bit of Leaf::dead per row");
    using Level1 = QList<Leaf>;
    using Level2 = QList<Level1>;
    using Level3 = QList<Level2>;

    const Leaf &leaf(qsizetype i) const
    {
        return m_top.at(i >> (4 * Bits))
            .at((i >> (3 * Bits)) & Mask)
            .at((i >> (2 * Bits)) & Mask)
            .at((i >> Bits) & Mask);
    }
    Leaf &leaf(qsizetype i)
    {
        return m_top[i >> (4 * Bits)][(i >> (3 * Bits)) & Mask][(i >> (2 * Bits)) & Mask][(i >> Bits) & Mask];
    }

    QList<Level3> m_top;
    qsizetype m_size = 0;
};

enum class Place : quint8 { BeforeFirst, On, AfterLast };

using FieldIndex = QHash<IndexKey, QList<int>>;

/// The index of one field: a base built once and shared by a table and its clones, and what this table
/// changed since it took the base: slots added under their new keys and slots taken out under their old
/// ones (always a subset of the base's). A change costs what it touches, never a copy of the base; the
/// changes are folded into a new base once they are many.
struct FieldIndexState
{
    std::shared_ptr<const FieldIndex> base;
    FieldIndex added;
    FieldIndex removed;
    qsizetype edits = 0;
};

bool insertSorted(QList<int> &list, int slot)
{
    const auto pos = std::lower_bound(list.begin(), list.end(), slot);
    if (pos != list.end() && *pos == slot)
        return false;
    list.insert(pos - list.begin(), slot);
    return true;
}

bool eraseSorted(FieldIndex &idx, IndexKey key, int slot)
{
    const auto l = idx.find(key);
    if (l == idx.end())
        return false;
    const auto pos = std::lower_bound(l->begin(), l->end(), slot);
    if (pos == l->end() || *pos != slot)
        return false;
    l->erase(pos);
    if (l->isEmpty())
        idx.erase(l);
    return true;
}

/// Changes folded into a new base beyond this many; each costs a copy of the base's key table.
constexpr qsizetype IndexEditsBeforeFolding = 256;

} // namespace

// The caches of the table model, and when each is dropped:
// - parsed filter texts (recordsetfilter.cpp), one table for the process: cleared whole when it reaches
//   4096 texts; a parse depends on the text alone, so nothing else invalidates it.
// - bound filters (boundCache), per text and text comparison, shared by a table and its clones: replaced
//   by an empty one when a field is appended, when the table closes, and cleared at 256 texts.
// - field spellings (spellings), the positions of field names as callers spelled them, shared like the
//   bound filters and dropped at the same moments; it stops growing at 1024 spellings.
// - hash indexes per field (sharedIndexes), built by the first filter on a field with an equality term
//   over at least IndexThreshold rows; shared by clones until one of them changes its rows (it then
//   takes its own copy of the small per-field state, detachIndexes(), while the built key tables stay
//   shared), kept up to date by the table's own edits (FieldIndexState), dropped when it closes.
// - the row list without dead rows (allRowsCache), made by allRows() while rows are dead or a new row is
//   pending; dropped by every change of rows (changed()).
// - the filter's view (viewSlots), the rows the filter admitted when it was set plus rows added since;
//   made afresh by every setFilter() and dropped when the table closes.
struct Recordset::Data
{
    QList<FieldDef> fields;
    QList<FieldClass> classes;
    QHash<QString, qsizetype> byName; // folded name
    // Field positions by the spellings callers used; like the bound filters, shared by clones, since the
    // fields of an open table do not change.
    std::shared_ptr<QHash<QString, qsizetype>> spellings = std::make_shared<QHash<QString, qsizetype>>();
    qint32 cursorLocation = UseServer;
    bool open = false;

    // Deleted rows stay in place, marked dead, so that row slots, the view and the indexes stay valid;
    // once they are many they are dropped where the position is reset anyway (compact()). Marking copies
    // no rows, so deleting from a clone costs little.
    ChunkedRows rows;
    qsizetype live = 0;
    std::optional<QList<Variant>> pending;
    QList<qint64> deletedKeys;
    // Slots marked dirty since loading or the last acceptChanges(), in the order they were marked, so
    // that a save looks at what changed only.
    QList<int> changedSlots;
    RecordsetStorage::StoreKeySummary keys;
    qint64 lastLoadedKey = 0;
    bool addedSinceLoad = false;
    mutable std::optional<QList<Row>> allRowsCache; // while the table has dead rows or a pending row

    QString filterText;
    std::shared_ptr<const FilterLang::Bound> filter;
    // Filter texts bound to the fields, one set per text comparison. Binding depends on the field
    // definitions alone, which are fixed while a table is open, so clones share the cache and a filter
    // is bound once per table lineage.
    using BoundCache = std::array<QHash<QString, std::shared_ptr<const FilterLang::Bound>>, 2>;
    std::shared_ptr<BoundCache> boundCache = std::make_shared<BoundCache>();

    // The rows the filter admitted when it was set, plus rows added since; all rows without a filter.
    bool viewAll = true;
    QList<int> viewSlots;
    qsizetype viewLive = 0;

    Place place = Place::BeforeFirst;
    qsizetype cur = 0; // entry of the view when place is On

    // Indexes per field, built on first use. Clones of a table share them while their rows are the same,
    // so that an index built through one clone (a load of a large section hands out a clone each time)
    // serves them all; a table detaches before it changes its rows.
    using Indexes = QHash<qsizetype, FieldIndexState>;
    std::shared_ptr<Indexes> sharedIndexes = std::make_shared<Indexes>();
    void detachIndexes()
    {
        if (sharedIndexes.use_count() > 1)
            sharedIndexes = std::make_shared<Indexes>(*sharedIndexes);
    }

    void requireOpen() const
    {
        if (!open)
            fail(QStringLiteral("Operation is not allowed when the recordset is closed."));
    }
    void requireClosed(const QString &what) const
    {
        if (open)
            fail(QStringLiteral("%1 is not allowed while the recordset is open.").arg(what));
    }

    qsizetype entries() const { return viewAll ? rows.size() : viewSlots.size(); }
    int slotAt(qsizetype e) const { return viewAll ? int(e) : viewSlots[e]; }
    bool isDead(qsizetype slot) const { return live != rows.size() && rows.isDead(slot); }
    bool liveEntry(qsizetype e) const { return !isDead(slotAt(e)); }
    void changed()
    {
        allRowsCache.reset();
        detachIndexes();
    }
    qsizetype nextLive(qsizetype from) const
    {
        const qsizetype n = entries();
        while (from < n && !liveEntry(from))
            ++from;
        return from;
    }
    bool hasLive() const { return (viewAll ? live : viewLive) > 0; }
    bool onLiveRow() const { return place == Place::On && cur < entries() && liveEntry(cur); }

    void placeAt(qsizetype e)
    {
        if (e < entries()) {
            place = Place::On;
            cur = e;
        } else {
            place = Place::AfterLast;
            cur = 0;
        }
    }

    qsizetype resolveField(const Variant &index) const
    {
        if (index.type() == VarType::String) {
            // Callers name fields the same way each time: the exact spelling skips the case folding.
            const QString name = index.toString();
            if (const auto it = spellings->constFind(name); it != spellings->constEnd())
                return *it;
            const qsizetype i = byName.value(name.toCaseFolded(), -1);
            if (i < 0)
                itemNotFound();
            if (spellings->size() < 1024)
                spellings->insert(name, i);
            return i;
        }
        if (!index.isNumeric())
            itemNotFound();
        const double pos = index.toDouble();
        if (!(pos >= 0 && pos < double(fields.size())) || pos != double(qsizetype(pos)))
            itemNotFound();
        return qsizetype(pos);
    }

    static void indexInsert(IndexKey key, FieldIndexState &idx, int slot)
    {
        if (!eraseSorted(idx.removed, key, slot))
            insertSorted(idx.added[key], slot);
        noteIndexEdit(idx);
    }

    static void indexErase(IndexKey key, FieldIndexState &idx, int slot)
    {
        if (!eraseSorted(idx.added, key, slot)) {
            const auto l = idx.base->constFind(key);
            if (l != idx.base->constEnd() && std::binary_search(l->cbegin(), l->cend(), slot))
                insertSorted(idx.removed[key], slot);
        }
        noteIndexEdit(idx);
    }

    static void noteIndexEdit(FieldIndexState &idx)
    {
        if (++idx.edits >= IndexEditsBeforeFolding)
            foldIndex(idx);
    }

    /// Makes the changes part of a new base. The lists of keys that did not change stay shared.
    static void foldIndex(FieldIndexState &idx)
    {
        if (idx.added.isEmpty() && idx.removed.isEmpty()) {
            idx.edits = 0;
            return;
        }
        auto base = std::make_shared<FieldIndex>(*idx.base);
        for (auto it = idx.removed.cbegin(); it != idx.removed.cend(); ++it) {
            for (int slot : it.value())
                eraseSorted(*base, it.key(), slot);
        }
        for (auto it = idx.added.cbegin(); it != idx.added.cend(); ++it) {
            QList<int> &list = (*base)[it.key()];
            for (int slot : it.value())
                insertSorted(list, slot);
        }
        idx.base = std::move(base);
        idx.added.clear();
        idx.removed.clear();
        idx.edits = 0;
    }

    /// The slots the index holds under `key`, in slot order; `scratch` holds them when the table changed
    /// that key since it took the base.
    static const QList<int> &indexLookup(const FieldIndexState &idx, IndexKey key, QList<int> &scratch)
    {
        static const QList<int> none;
        const auto b = idx.base->constFind(key);
        const QList<int> &base = b == idx.base->constEnd() ? none : *b;
        const auto a = idx.added.constFind(key);
        const auto r = idx.removed.constFind(key);
        if (a == idx.added.constEnd() && r == idx.removed.constEnd())
            return base;
        static const QList<int> empty;
        const QList<int> &added = a == idx.added.constEnd() ? empty : *a;
        const QList<int> &removed = r == idx.removed.constEnd() ? empty : *r;
        scratch.clear();
        scratch.reserve(base.size() + added.size());
        auto ri = removed.cbegin();
        auto ai = added.cbegin();
        for (int slot : base) {
            while (ri != removed.cend() && *ri < slot)
                ++ri;
            if (ri != removed.cend() && *ri == slot)
                continue;
            while (ai != added.cend() && *ai < slot)
                scratch.append(*ai++);
            scratch.append(slot);
        }
        while (ai != added.cend())
            scratch.append(*ai++);
        return scratch;
    }

    /// How many slots indexLookup() gives, without making the list.
    static qsizetype indexCount(const FieldIndexState &idx, IndexKey key)
    {
        const auto b = idx.base->constFind(key);
        const auto a = idx.added.constFind(key);
        const auto r = idx.removed.constFind(key);
        return (b == idx.base->constEnd() ? 0 : b->size()) + (a == idx.added.constEnd() ? 0 : a->size())
            - (r == idx.removed.constEnd() ? 0 : r->size());
    }

    void indexRow(int slot)
    {
        for (auto it = (*sharedIndexes).begin(); it != (*sharedIndexes).end(); ++it) {
            IndexKey key = 0;
            if (FilterLang::indexKeyOf(classes[it.key()], rows.at(slot).values.at(it.key()), &key))
                indexInsert(key, it.value(), slot);
        }
    }

    void reindexValue(int slot, qsizetype field, const Variant &before, const Variant &after)
    {
        if (!std::as_const(*sharedIndexes).contains(field))
            return;
        IndexKey key = 0;
        IndexKey nkey = 0;
        const bool had = FilterLang::indexKeyOf(classes[field], before, &key);
        const bool has = FilterLang::indexKeyOf(classes[field], after, &nkey);
        if (had && has && key == nkey)
            return;
        FieldIndexState &idx = (*sharedIndexes)[field];
        if (had)
            indexErase(key, idx, slot);
        if (has)
            indexInsert(nkey, idx, slot);
    }

    const FieldIndexState &indexOf(qsizetype field)
    {
        const auto it = std::as_const(*sharedIndexes).constFind(field);
        if (it != std::as_const(*sharedIndexes).constEnd())
            return *it;
        auto idx = std::make_shared<FieldIndex>();
        const FieldClass cls = classes[field];
        for (int s = 0; s < rows.size(); ++s) {
            const Row &r = rows.at(s);
            IndexKey key = 0;
            if (!isDead(s) && FilterLang::indexKeyOf(cls, r.values.at(field), &key))
                (*idx)[key].append(s);
        }
        FieldIndexState state;
        state.base = std::move(idx);
        return *(*sharedIndexes).insert(field, std::move(state));
    }

    void takeInPending()
    {
        if (!pending)
            return;
        const int slot = int(rows.size());
        rows.append(Row {0, true, std::move(*pending)});
        pending.reset();
        changedSlots.append(slot);
        addedSinceLoad = true;
        changed();
        ++live;
        indexRow(slot);
        if (viewAll) {
            placeAt(slot);
        } else {
            viewSlots.append(slot);
            ++viewLive;
            placeAt(viewSlots.size() - 1);
        }
    }

    /// Drops dead rows; only where the position is about to be reset. Indexes and the view are renumbered,
    /// not rebuilt.
    void compact()
    {
        // A few dead rows cost less to skip than renumbering a large table for each of them.
        const qsizetype deadRows = rows.size() - live;
        if (deadRows == 0 || deadRows * 8 < rows.size())
            return;
        detachIndexes();
        QList<int> newSlot(rows.size(), -1);
        ChunkedRows kept;
        for (qsizetype s = 0; s < rows.size(); ++s) {
            if (!rows.isDead(s)) {
                newSlot[s] = int(kept.size());
                kept.append(rows.at(s));
            }
        }
        rows = std::move(kept);
        const auto renumber = [&](QList<int> &slots) {
            qsizetype out = 0;
            for (int s : std::as_const(slots)) {
                if (newSlot[s] >= 0)
                    slots[out++] = newSlot[s];
            }
            slots.resize(out);
        };
        renumber(viewSlots);
        renumber(changedSlots);
        for (auto it = (*sharedIndexes).begin(); it != (*sharedIndexes).end(); ++it) {
            foldIndex(*it);
            auto base = std::make_shared<FieldIndex>(*it->base);
            for (auto l = base->begin(); l != base->end();) {
                renumber(*l);
                l = l->isEmpty() ? base->erase(l) : std::next(l);
            }
            it->base = std::move(base);
        }
    }

    void computeView()
    {
        if (!filter) {
            viewAll = true;
            viewSlots.clear();
            viewLive = 0;
            return;
        }
        viewAll = false;
        viewSlots.clear();
        const FilterLang::Bound &f = *filter;
        const QList<FilterLang::Bound::EqualityTerm> &terms = f.equalityTerms();
        if (!terms.isEmpty() && rows.size() >= IndexThreshold) {
            const FieldIndexState *best = nullptr;
            IndexKey bestKey = 0;
            qsizetype bestCount = 0;
            // Indexes already built are free to consult; otherwise build one, on a text field where there is
            // one (names select far fewer rows than small numbers do).
            bool anyBuilt = false;
            qsizetype build = terms.first().field;
            for (const auto &t : terms) {
                anyBuilt = anyBuilt || (*sharedIndexes).contains(t.field);
                if (classes[t.field] == FieldClass::Text && classes[build] != FieldClass::Text)
                    build = t.field;
            }
            for (const auto &t : terms) {
                if (anyBuilt ? !(*sharedIndexes).contains(t.field) : t.field != build)
                    continue;
                const FieldIndexState &idx = indexOf(t.field);
                const qsizetype count = indexCount(idx, t.key);
                if (!best || count < bestCount) {
                    best = &idx;
                    bestKey = t.key;
                    bestCount = count;
                }
            }
            QList<int> scratch;
            for (int s : indexLookup(*best, bestKey, scratch)) {
                if (!isDead(s) && f.matches(rows.at(s).values))
                    viewSlots.append(s);
            }
        } else {
            for (int s = 0; s < rows.size(); ++s) {
                if (!isDead(s) && f.matches(rows.at(s).values))
                    viewSlots.append(s);
            }
        }
        viewLive = viewSlots.size();
    }
};

// ---------------------------------------------------------------------------------------------------------
// Field and Fields objects

namespace {

class FieldObject final : public AutomationObject<FieldObject>
{
public:
    FieldObject(ComPtr<Recordset> rs, qsizetype index) : m_rs(std::move(rs)), m_index(index) { }

    static QString errorSource() { return Recordset::progId(); }

    static const DispatchTable<FieldObject> &dispatchTable()
    {
        using F = FieldObject;
        static const DispatchTable<F> table(QStringLiteral("Field"), IID_Field,
            {
                {{QStringLiteral("Value"), DispIdConst::Value, MemberKind::Property, VarType::Variant},
                    [](F &f, QList<Variant> &) { return f.m_rs->value(Variant(qint32(f.checked()))); },
                    [](F &f, QList<Variant> &, const Variant &v) {
                        f.m_rs->setValue(Variant(qint32(f.checked())), v);
                    }},
                {{QStringLiteral("Name"), 1, MemberKind::ReadOnly, VarType::String},
                    [](F &f, QList<Variant> &) { return Variant(f.def().name); }},
                {{QStringLiteral("Type"), 2, MemberKind::ReadOnly, VarType::Int32},
                    [](F &f, QList<Variant> &) { return Variant(f.def().type); }},
                {{QStringLiteral("DefinedSize"), 3, MemberKind::Property, VarType::Int32},
                    [](F &f, QList<Variant> &) { return Variant(f.def().definedSize); },
                    [](F &f, QList<Variant> &, const Variant &v) {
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
        if (m_index >= m_rs->fieldCount())
            itemNotFound();
        return m_index;
    }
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
        qsizetype i = -1;
        if (index.type() == VarType::String) {
            i = m_rs->fieldIndex(index.toString());
        } else if (index.isNumeric()) {
            const double d = index.toDouble();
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

// ---------------------------------------------------------------------------------------------------------
// Recordset

namespace {
std::atomic<quint64> lastToken {0};
}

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
                [](R &r, QList<Variant> &a) {
                    auto fields = makeObject<FieldsObject>(ComPtr<Recordset>(&r));
                    // rs("Name") reaches the field, as the chain of default members does.
                    return a[0].isEmpty() ? Variant(fields->asDispatch()) : fields->item(a[0]);
                }},
            {{QStringLiteral("CursorLocation"), 1, MemberKind::Property, VarType::Int32},
                [](R &r, QList<Variant> &) { return Variant(r.cursorLocation()); },
                [](R &r, QList<Variant> &, const Variant &v) { r.setCursorLocation(v.toInt32()); }},
            {{QStringLiteral("Open"), 2, MemberKind::Method, VarType::Empty,
                 {optional(u"Source"), optional(u"ActiveConnection"), optional(u"CursorType"), optional(u"LockType"),
                     optional(u"Options")}},
                [](R &r, QList<Variant> &) {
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

void Recordset::appendField(const FieldDef &def)
{
    d->requireClosed(QStringLiteral("Appending a field"));
    const QString name = def.name;
    if (name.trimmed().isEmpty())
        fail(QStringLiteral("Fields.Append: a field needs a name."));
    if (d->byName.contains(name.toCaseFolded()))
        fail(QStringLiteral("Fields.Append: the recordset already has a field named %1.").arg(name));
    FieldClass cls;
    if (!FilterLang::fieldClassOf(def.type, &cls))
        fail(QStringLiteral("Fields.Append: the type %1 of the field %2 is not supported.").arg(def.type).arg(name));
    if (def.definedSize < 0)
        fail(QStringLiteral("Fields.Append: the size %1 of the field %2 is negative.").arg(def.definedSize).arg(name));
    d->byName.insert(name.toCaseFolded(), d->fields.size());
    d->fields.append(def);
    d->classes.append(cls);
    d->boundCache = std::make_shared<Data::BoundCache>(); // other tables that shared it keep theirs
    d->spellings = std::make_shared<QHash<QString, qsizetype>>();
}

qsizetype Recordset::fieldCount() const
{
    return d->fields.size();
}

const FieldDef &Recordset::field(qsizetype i) const
{
    Q_ASSERT_X(i >= 0 && i < d->fields.size(), "Recordset::field", "field position out of range");
    return d->fields.at(i);
}

qsizetype Recordset::fieldIndex(const QString &name) const
{
    return d->byName.value(name.toCaseFolded(), -1);
}

void Recordset::setFieldDefinedSize(qsizetype i, qint32 size)
{
    if (i < 0 || i >= d->fields.size())
        itemNotFound();
    d->requireClosed(QStringLiteral("Changing DefinedSize"));
    if (size < 0)
        fail(QStringLiteral("DefinedSize: the size %1 of the field %2 is negative.").arg(size).arg(d->fields[i].name));
    d->fields[i].definedSize = size;
}

void Recordset::setFieldAttributes(qsizetype i, qint32 attributes)
{
    if (i < 0 || i >= d->fields.size())
        itemNotFound();
    d->requireClosed(QStringLiteral("Changing Attributes"));
    d->fields[i].attributes = attributes;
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
    d->open = true;
    d->place = Place::BeforeFirst;
    d->cur = 0;
}

void Recordset::close()
{
    d->requireOpen();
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
    d->takeInPending();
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
    if (const qint64 key = d->rows.at(slot).storeKey)
        d->deletedKeys.append(key);
    d->rows.markDead(slot);
    --d->live;
    d->changed();
    if (!d->viewAll)
        --d->viewLive;
}

void Recordset::moveFirst()
{
    d->requireOpen();
    d->takeInPending();
    d->compact();
    d->placeAt(d->nextLive(0));
}

void Recordset::moveNext()
{
    d->requireOpen();
    if (d->pending) {
        d->takeInPending();
        d->placeAt(d->nextLive(d->cur + 1));
        return;
    }
    if (eof())
        noCurrentRecord();
    switch (d->place) {
    case Place::BeforeFirst:
        d->placeAt(d->nextLive(0));
        break;
    case Place::On:
        d->placeAt(d->nextLive(d->liveEntry(d->cur) ? d->cur + 1 : d->cur));
        break;
    case Place::AfterLast:
        break;
    }
}

bool Recordset::eof() const
{
    d->requireOpen();
    if (d->pending)
        return false;
    switch (d->place) {
    case Place::BeforeFirst:
        return !d->hasLive();
    case Place::On:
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
        return !d->hasLive();
    }
    return true;
}

qint32 Recordset::recordCount() const
{
    d->requireOpen();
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
    auto &cache = (*d->boundCache)[comparison == TextComparison::Exact ? 1 : 0];
    if (auto it = cache.constFind(text); it != cache.constEnd()) {
        bound = *it;
    } else if (const auto parsed = FilterLang::parse(text)) {
        bound = std::make_shared<const FilterLang::Bound>(*parsed, d->fields, comparison);
        if (cache.size() >= 256)
            cache.clear();
        cache.insert(text, bound);
    }
    d->takeInPending();
    d->compact();
    d->filter = std::move(bound);
    d->filterText = d->filter ? text : QString();
    d->computeView();
    d->placeAt(d->nextLive(0));
}

Variant Recordset::value(const Variant &field) const
{
    d->requireOpen();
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
    Variant v = coerceTo(d->fields.at(f), value);
    d->changed();
    if (d->pending) {
        (*d->pending)[f] = std::move(v);
        return;
    }
    const int slot = d->slotAt(d->cur);
    const Row &cr = d->rows.at(slot);
    const bool same = cr.values.at(f) == v;
    if (same && cr.dirty)
        return; // nothing to write: spares detaching rows shared with a clone
    Row &r = d->rows[slot];
    if (!r.dirty)
        d->changedSlots.append(slot);
    r.dirty = true;
    if (same)
        return;
    r.changedFields |= f < 64 ? quint64(1) << f : ~quint64(0);
    const Variant before = std::exchange(r.values[f], std::move(v));
    d->reindexValue(slot, f, before, r.values.at(f));
}

// ---------------------------------------------------------------------------------------------------------
// What the store sees

struct RecordsetStorageAccess
{
    static QList<RecordsetStorage::StoredRow> allRows(const Recordset &rs);
    static void appendRow(Recordset &rs, const QList<Variant> &values, qint64 storeKey);
    static QList<qint64> deletedStoreKeys(const Recordset &rs);
    static void acceptChanges(Recordset &rs, const QList<qint64> &newKeys);
    static QList<RecordsetStorage::StoredRow> changedRows(const Recordset &rs);
    static RecordsetStorage::StoreKeySummary storeKeySummary(const Recordset &rs);
    static quint64 token(const Recordset &rs) { return rs.m_token; }
};

qsizetype Recordset::rowCountAll() const
{
    return d->live + (d->pending ? 1 : 0);
}

QList<QList<Variant>> Recordset::rowValues() const
{
    QList<QList<Variant>> out;
    out.reserve(rowCountAll());
    for (const RecordsetStorage::StoredRow &r : RecordsetStorageAccess::allRows(*this))
        out.append(r.values);
    return out;
}

void Recordset::appendRow(const QList<Variant> &values)
{
    RecordsetStorageAccess::appendRow(*this, values, 0);
}

QList<RecordsetStorage::StoredRow> RecordsetStorageAccess::allRows(const Recordset &rs)
{
    Recordset::Data *d = rs.d;
    if (d->live == d->rows.size() && !d->pending)
        return d->rows.toList();
    if (!d->allRowsCache) {
        QList<RecordsetStorage::StoredRow> out;
        out.reserve(rs.rowCountAll());
        for (qsizetype s = 0; s < d->rows.size(); ++s) {
            if (!d->isDead(s))
                out.append(d->rows.at(s));
        }
        if (d->pending)
            out.append({0, true, *d->pending});
        d->allRowsCache = std::move(out);
    }
    return *d->allRowsCache;
}

void RecordsetStorageAccess::appendRow(Recordset &rs, const QList<Variant> &values, qint64 storeKey)
{
    Recordset::Data *d = rs.d;
    d->requireOpen();
    if (values.size() != d->fields.size())
        fail(QStringLiteral("A row of %1 values does not fit a table of %2 fields.")
                 .arg(values.size())
                 .arg(d->fields.size()));
    QList<Variant> coerced;
    coerced.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        coerced.append(coerceTo(d->fields.at(i), values.at(i)));
    const bool wasEmpty = !d->pending && !d->hasLive();
    const int slot = int(d->rows.size());
    d->rows.append(Row {storeKey, storeKey == 0, std::move(coerced)});
    if (storeKey == 0) {
        d->changedSlots.append(slot);
        d->addedSinceLoad = true;
    } else {
        if (d->addedSinceLoad || storeKey <= d->lastLoadedKey)
            d->keys.ordered = false;
        d->lastLoadedKey = storeKey;
        ++d->keys.count;
        d->keys.checksum += RecordsetStorage::mixStoreKey(storeKey);
    }
    ++d->live;
    d->changed();
    d->indexRow(slot);
    bool inView = d->viewAll;
    if (!d->viewAll && d->filter->matches(d->rows.at(slot).values)) {
        d->viewSlots.append(slot);
        ++d->viewLive;
        inView = true;
    }
    // A table loaded into an empty view stands on its first row, as a freshly read table does.
    if (wasEmpty && inView)
        d->placeAt(d->viewAll ? slot : d->viewSlots.size() - 1);
}

QList<qint64> RecordsetStorageAccess::deletedStoreKeys(const Recordset &rs)
{
    Recordset::Data *d = rs.d;
    return d->deletedKeys;
}

void RecordsetStorageAccess::acceptChanges(Recordset &rs, const QList<qint64> &newKeys)
{
    Recordset::Data *d = rs.d;
    QList<int> slots = d->changedSlots;
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    qsizetype added = d->pending ? 1 : 0;
    for (int s : std::as_const(slots))
        added += (!d->isDead(s) && d->rows.at(s).storeKey == 0) ? 1 : 0;
    if (newKeys.size() != added)
        fail(QStringLiteral("acceptChanges: %1 keys given for %2 added rows.").arg(newKeys.size()).arg(added));
    if (newKeys.contains(0))
        fail(QStringLiteral("acceptChanges: a store key cannot be 0."));
    if (d->open && d->pending) {
        d->takeInPending(); // marks its slot, the last one
        slots.append(d->changedSlots.last());
    }
    qsizetype k = 0;
    for (int s : std::as_const(slots)) {
        if (d->isDead(s))
            continue;
        Row &r = d->rows[s];
        if (r.storeKey == 0) {
            r.storeKey = newKeys[k++];
            if (r.storeKey <= d->lastLoadedKey)
                d->keys.ordered = false;
            d->lastLoadedKey = r.storeKey;
            ++d->keys.count;
            d->keys.checksum += RecordsetStorage::mixStoreKey(r.storeKey);
        }
        r.dirty = false;
        r.changedFields = 0;
    }
    for (qint64 key : std::as_const(d->deletedKeys)) {
        --d->keys.count;
        d->keys.checksum -= RecordsetStorage::mixStoreKey(key);
    }
    d->deletedKeys.clear();
    d->changedSlots.clear();
    d->addedSinceLoad = false;
    d->changed();
}

QList<RecordsetStorage::StoredRow> RecordsetStorageAccess::changedRows(const Recordset &rs)
{
    Recordset::Data *d = rs.d;
    QList<int> slots = d->changedSlots;
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    QList<RecordsetStorage::StoredRow> out;
    out.reserve(slots.size() + (d->pending ? 1 : 0));
    for (int s : std::as_const(slots)) {
        if (!d->isDead(s))
            out.append(d->rows.at(s));
    }
    if (d->pending)
        out.append(RecordsetStorage::StoredRow {0, true, *d->pending});
    return out;
}

RecordsetStorage::StoreKeySummary RecordsetStorageAccess::storeKeySummary(const Recordset &rs)
{
    Recordset::Data *d = rs.d;
    return d->keys;
}

Variant RecordsetStorage::coercedValue(const FieldDef &def, const Variant &value)
{
    return coerceTo(def, value);
}

bool RecordsetStorage::isTextField(const FieldDef &def)
{
    FilterLang::FieldClass cls = FilterLang::FieldClass::Text;
    return FilterLang::fieldClassOf(def.type, &cls) && cls == FilterLang::FieldClass::Text;
}

quint64 RecordsetStorage::mixStoreKey(qint64 key)
{
    // splitmix64: keys are small consecutive numbers, so they are mixed before they are summed.
    quint64 z = quint64(key) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace RecordsetStorage {

quint64 token(const Recordset &table)
{
    return RecordsetStorageAccess::token(table);
}
QList<StoredRow> allRows(const Recordset &table)
{
    return RecordsetStorageAccess::allRows(table);
}
void appendRow(Recordset &table, const QList<Variant> &values, qint64 storeKey)
{
    RecordsetStorageAccess::appendRow(table, values, storeKey);
}
QList<qint64> deletedStoreKeys(const Recordset &table)
{
    return RecordsetStorageAccess::deletedStoreKeys(table);
}
void acceptChanges(Recordset &table, const QList<qint64> &newKeys)
{
    RecordsetStorageAccess::acceptChanges(table, newKeys);
}
QList<StoredRow> changedRows(const Recordset &table)
{
    return RecordsetStorageAccess::changedRows(table);
}
StoreKeySummary storeKeySummary(const Recordset &table)
{
    return RecordsetStorageAccess::storeKeySummary(table);
}

} // namespace RecordsetStorage

ComPtr<Recordset> Recordset::cloneTable() const
{
    ComPtr<Recordset> c = create();
    *c->d = *d;
    return c;
}

} // namespace Ordwen
