// The indexes over a table's rows and the view its filter admits.

#include "recordsetdata_p.h"

namespace Ordwen {

using namespace RecordsetDetail;

// Keeps hash indexes from field values to row slots and works out which rows the filter admits.
// Changes to rows reach an index as `added` and `removed` slots beside a base that clones may
// share; lookups and counts combine the three, and folding writes a new base. `computeView` takes
// the shortest slot list among the usable equality terms and tests the filter on what it proposes.
// Slot lists must stay ascending, because searching, merging and the order of the view depend on
// it. `compact` renumbers the slots and so has to rewrite the lists that hold them.
void Recordset::Data::indexInsert(IndexKey key, FieldIndexState &idx, int slot)
{
    // A slot marked as removed is still in the base, so dropping the mark brings it back. Putting
    // it in `added` as well would make `indexCount` count it twice.
    if (!eraseSorted(idx.removed, key, slot))
        insertSorted(idx.added[key], slot);
    noteIndexEdit(idx);
}

void Recordset::Data::indexErase(IndexKey key, FieldIndexState &idx, int slot)
{
    // A slot found in `added` just goes. Otherwise it is marked as removed, but not unless the
    // base holds it under this key: `indexCount` subtracts the size of `removed` and would come
    // out too low.
    if (!eraseSorted(idx.added, key, slot)) {
        const auto l = idx.base->constFind(key);
        if (l != idx.base->constEnd() && std::binary_search(l->cbegin(), l->cend(), slot))
            insertSorted(idx.removed[key], slot);
    }
    noteIndexEdit(idx);
}

void Recordset::Data::noteIndexEdit(FieldIndexState &idx)
{
    // Counts calls, even those that cancel each other, so the 256th triggers the fold.
    if (++idx.edits >= IndexEditsBeforeFolding)
        foldIndex(idx);
}

void Recordset::Data::foldIndex(FieldIndexState &idx)
{
    // The edits cancelled out, so the base can stay shared and the count starts again.
    if (idx.added.isEmpty() && idx.removed.isEmpty()) {
        idx.edits = 0;
        return;
    }
    // Works on a copy, since clones may still read the old base.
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

// Returns either the base's own list or `scratch`, so the result holds as long as neither the
// index nor `scratch` changes.
const QList<int> &Recordset::Data::indexLookup(const FieldIndexState &idx, IndexKey key, QList<int> &scratch)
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
    // Merges in one pass over ascending lists: base [1, 4, 6], added [2, 9] and removed [4] give
    // [1, 2, 6, 9], where 9 comes from the loop after the base has run out.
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

// Gets the size of a lookup without merging, 3 + 2 - 1 = 4 for a base of three slots with two
// added and one removed. Hash collisions are counted too.
qsizetype Recordset::Data::indexCount(const FieldIndexState &idx, IndexKey key)
{
    const auto b = idx.base->constFind(key);
    const auto a = idx.added.constFind(key);
    const auto r = idx.removed.constFind(key);
    return (b == idx.base->constEnd() ? 0 : b->size()) + (a == idx.added.constEnd() ? 0 : a->size())
        - (r == idx.removed.constEnd() ? 0 : r->size());
}

// Updates the indexes built so far; others pick the row up when `indexOf` builds them. A Null has
// no key and is not entered.
void Recordset::Data::indexRow(int slot)
{
    for (auto it = (*sharedIndexes).begin(); it != (*sharedIndexes).end(); ++it) {
        IndexKey key = 0;
        if (FilterLang::indexKeyOf(classes[it.key()], rows.at(slot).values.at(it.key()), &key))
            indexInsert(key, it.value(), slot);
    }
}

void Recordset::Data::reindexValue(int slot, qsizetype field, const Variant &before, const Variant &after)
{
    if (!std::as_const(*sharedIndexes).contains(field))
        return;
    IndexKey key = 0;
    IndexKey nkey = 0;
    const bool had = FilterLang::indexKeyOf(classes[field], before, &key);
    const bool has = FilterLang::indexKeyOf(classes[field], after, &nkey);
    // Values with the same key stay in the same list, so there is nothing to move.
    if (had && has && key == nkey)
        return;
    FieldIndexState &idx = (*sharedIndexes)[field];
    if (had)
        indexErase(key, idx, slot);
    if (has)
        indexInsert(nkey, idx, slot);
}

const FieldIndexState &Recordset::Data::indexOf(qsizetype field)
{
    const auto it = std::as_const(*sharedIndexes).constFind(field);
    if (it != std::as_const(*sharedIndexes).constEnd())
        return *it;
    auto idx = std::make_shared<FieldIndex>();
    const FieldClass cls = classes[field];
    // Slots are visited in ascending order, so a plain append keeps the lists sorted.
    for (int s = 0; s < rows.size(); ++s) {
        const Row &r = rows.at(s);
        IndexKey key = 0;
        if (!isDead(s) && FilterLang::indexKeyOf(cls, r.values.at(field), &key))
            (*idx)[key].append(s);
    }
    FieldIndexState state;
    state.base = std::move(idx);
    return *(*sharedIndexes).emplace(field, std::move(state));
}

void Recordset::Data::takeInPending()
{
    if (!pending)
        return;
    const int slot = int(rows.size());
    rows.append(Row {0, true, std::move(*pending)});
    // Moving the values out leaves the optional engaged, so it has to be reset or the row would
    // count twice.
    pending.reset();
    changedSlots.append(slot);
    addedSinceLoad = true;
    changed();
    ++live;
    indexRow(slot);
    if (viewAll) {
        placeAt(slot);
    } else {
        // The row enters the view without being tested against the filter, and the table is placed
        // on it.
        viewSlots.append(slot);
        ++viewLive;
        placeAt(viewSlots.size() - 1);
    }
}

void Recordset::Data::compact()
{
    // A few dead rows cost less to skip than renumbering a large table for each of them.
    const qsizetype deadRows = rows.size() - live;
    // Compacts once an eighth of the rows are dead: of 800 rows, 99 dead ones stay and 100 are
    // cleared out.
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
    // Rewrites a list in place, dropping dead slots. If 1 and 3 of five slots are dead, 0, 2 and 4
    // become 0, 1 and 2, and the list [1, 2, 4] turns into [1, 2]. The order is kept.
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
        // Folding first leaves the base as the one part to renumber. It is then copied, as clones
        // that share it keep their old slot numbers.
        foldIndex(*it);
        auto base = std::make_shared<FieldIndex>(*it->base);
        for (auto l = base->begin(); l != base->end();) {
            renumber(*l);
            l = l->isEmpty() ? base->erase(l) : std::next(l);
        }
        it->base = std::move(base);
    }
}

void Recordset::Data::computeView()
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
    // A matching row satisfies every equality term, so the list of any one term contains all
    // matches.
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
            // Either existing indexes are consulted or a single one is built, so no index is
            // inserted while `best` points at another.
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
            // The index covers one term and may propose rows by hash collision or deleted ones, so
            // the whole filter is tested.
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
} // namespace Ordwen
