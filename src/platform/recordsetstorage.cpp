// What the profile store sees of a table: its rows with the store's keys, and what changed since loading.

#include "recordsetdata_p.h"

namespace Ordwen {

using namespace RecordsetDetail;

// Gives the store access to a table's private data: the free functions at the end forward to these
// static ones, which work directly on `Recordset::Data`. A row appended with a nonzero key counts
// as loaded, one with key 0 as added and unsaved. Slots of changed rows and keys of deleted ones
// gather until `acceptChanges` hands out keys and clears both lists. A summary of the stored keys
// (count, checksum, order) is kept up along the way instead of being computed from the rows.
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

// The pending row is not among `rows` yet, so `live` does not count it.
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
    // With no deleted and no pending row, the stored rows are the answer as they stand and need no
    // cache.
    if (d->live == d->rows.size() && !d->pending)
        return d->rows.toList();
    if (!d->allRowsCache) {
        QList<RecordsetStorage::StoredRow> out;
        out.reserve(rs.rowCountAll());
        for (qsizetype s = 0; s < d->rows.size(); ++s) {
            if (!d->isDead(s))
                out.append(d->rows.at(s));
        }
        // The pending row comes last with key 0, the place it gets when `takeInPending` appends
        // it.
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
    // All values are converted before the table is touched, so a value that cannot be converted
    // leaves no half-added row.
    QList<Variant> coerced;
    coerced.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        coerced.append(coerceTo(d->fields.at(i), values.at(i)));
    // Must be read before the append, which makes the table non-empty.
    const bool wasEmpty = !d->pending && !d->hasLive();
    const int slot = int(d->rows.size());
    d->rows.append(Row {storeKey, storeKey == 0, std::move(coerced)});
    if (storeKey == 0) {
        d->changedSlots.append(slot);
        d->addedSinceLoad = true;
    } else {
        // `ordered` says that keys rise with the slots. Loading 5, 9, 7 breaks it at 7. So can a
        // key loaded behind an added row: that row gets its key later, in `acceptChanges`, and
        // this may well be the larger one.
        if (d->addedSinceLoad || storeKey <= d->lastLoadedKey)
            d->keys.ordered = false;
        d->lastLoadedKey = storeKey;
        ++d->keys.count;
        d->keys.checksum += RecordsetStorage::mixStoreKey(storeKey);
    }
    ++d->live;
    d->changed();
    // Reads the row back from `rows`, so it has to follow the append.
    d->indexRow(slot);
    bool inView = d->viewAll;
    if (!d->viewAll && d->filter->matches(d->rows.at(slot).values)) {
        // The new slot is the highest, so appending keeps `viewSlots` ascending.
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

// Keys go to the added rows in ascending slot order, the pending row last, which is the order
// `changedRows` lists them in. With slot 4 edited under key 12 and slots 7 and 9 added, the keys
// {31, 32} leave 12 alone and give 31 to slot 7 and 32 to slot 9.
void RecordsetStorageAccess::acceptChanges(Recordset &rs, const QList<qint64> &newKeys)
{
    Recordset::Data *d = rs.d;
    // A slot can be noted more than once and out of order; a repeat would be counted as a further
    // added row.
    QList<int> slots = d->changedSlots;
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    qsizetype added = d->pending ? 1 : 0;
    for (int s : std::as_const(slots))
        added += (!d->isDead(s) && d->rows.at(s).storeKey == 0) ? 1 : 0;
    if (newKeys.size() != added)
        fail(QStringLiteral("acceptChanges: %1 keys given for %2 added rows.").arg(newKeys.size()).arg(added));
    // 0 marks a row without a key, so accepting it would leave the row looking unsaved. Both
    // checks come before the first change to the table.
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
    // Deleted keys leave the summary here and not at deletion, so until now it still describes
    // what the store holds.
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
        // Deleted rows are left out here; the store learns of them from `deletedStoreKeys`.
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

// Runs the same conversion as `appendRow`, so the result is what the table would hold for this
// value.
Variant RecordsetStorage::coercedValue(const FieldDef &def, const Variant &value)
{
    return coerceTo(def, value);
}

// An unknown type code gives false, although `cls` starts out as Text.
bool RecordsetStorage::isTextField(const FieldDef &def)
{
    FilterLang::FieldClass cls = FilterLang::FieldClass::Text;
    return FilterLang::fieldClassOf(def.type, &cls) && cls == FilterLang::FieldClass::Text;
}

// The checksum is a sum modulo 2^64, so it does not depend on row order and a key can be
// subtracted again. Unmixed, the keys {1, 4} and {2, 3} would both sum to 5. Each step here can be
// reversed, so different keys give different values.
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

// Copies the whole of `Data`, so unsaved changes, deleted keys and the view come along, while the
// row tree stays shared until one side changes a row. `m_token` lies outside `Data` and is not
// copied here.
ComPtr<Recordset> Recordset::cloneTable() const
{
    ComPtr<Recordset> c = create();
    *c->d = *d;
    return c;
}

} // namespace Ordwen
