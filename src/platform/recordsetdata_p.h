#pragma once

// The state of one table of the table model. Only the table model's own sources include this header.

#include "recordset.h"
#include "recordsetrows_p.h"

#include <array>
#include <optional>

namespace Ordwen {

namespace RecordsetDetail {

constexpr qint32 ItemNotFound = 3265;
constexpr qint32 NoCurrentRecord = 3021;
constexpr qint32 StateClosed = 0;
constexpr qint32 StateOpen = 1;
constexpr qint32 UseServer = 2;

// Below this many rows a scan costs less than building and keeping an index.
constexpr qsizetype IndexThreshold = 48;

[[noreturn]] void fail(const QString &description);
[[noreturn]] void noCurrentRecord();
[[noreturn]] void itemNotFound();

inline bool isLimitedText(qint32 type)
{
    return type == DataType::Char || type == DataType::WChar || type == DataType::VarChar || type == DataType::VarWChar;
}

/// The value as the field keeps it; Null and Empty stay Null.
Variant coerceTo(const FieldDef &f, const Variant &v);

/// The table's Fields collection; with an index, the field it names (rs("Name") reaches the field, as the
/// chain of default members does).
Variant fieldsOf(Recordset &table, const Variant &index);

} // namespace RecordsetDetail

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
    using Row = RecordsetDetail::Row;
    using ChunkedRows = RecordsetDetail::ChunkedRows;
    using Place = RecordsetDetail::Place;
    using FieldClass = RecordsetDetail::FieldClass;
    using IndexKey = RecordsetDetail::IndexKey;
    using FieldIndex = RecordsetDetail::FieldIndex;
    using FieldIndexState = RecordsetDetail::FieldIndexState;
    QList<FieldDef> fields;
    QList<FieldClass> classes;
    QHash<QString, qsizetype> byName; // folded name
    // Field positions by the spellings callers used; like the bound filters, shared by clones, since the
    // fields of an open table do not change.
    std::shared_ptr<QHash<QString, qsizetype>> spellings = std::make_shared<QHash<QString, qsizetype>>();
    qint32 cursorLocation = RecordsetDetail::UseServer;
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
            RecordsetDetail::fail(QStringLiteral("Operation is not allowed when the recordset is closed."));
    }
    void requireClosed(const QString &what) const
    {
        if (open)
            RecordsetDetail::fail(QStringLiteral("%1 is not allowed while the recordset is open.").arg(what));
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
                RecordsetDetail::itemNotFound();
            if (spellings->size() < 1024)
                spellings->insert(name, i);
            return i;
        }
        if (!index.isNumeric())
            RecordsetDetail::itemNotFound();
        const double pos = index.toDouble();
        if (!(pos >= 0 && pos < double(fields.size())) || pos != double(qsizetype(pos)))
            RecordsetDetail::itemNotFound();
        return qsizetype(pos);
    }

    static void indexInsert(IndexKey key, FieldIndexState &idx, int slot);

    static void indexErase(IndexKey key, FieldIndexState &idx, int slot);

    static void noteIndexEdit(FieldIndexState &idx);

    /// Makes the changes part of a new base. The lists of keys that did not change stay shared.
    static void foldIndex(FieldIndexState &idx);

    /// The slots the index holds under `key`, in slot order; `scratch` holds them when the table changed
    /// that key since it took the base.
    static const QList<int> &indexLookup(const FieldIndexState &idx, IndexKey key, QList<int> &scratch);

    /// How many slots indexLookup() gives, without making the list.
    static qsizetype indexCount(const FieldIndexState &idx, IndexKey key);

    void indexRow(int slot);

    void reindexValue(int slot, qsizetype field, const Variant &before, const Variant &after);

    const FieldIndexState &indexOf(qsizetype field);

    void takeInPending();

    /// Drops dead rows; only where the position is about to be reset. Indexes and the view are renumbered,
    /// not rebuilt.
    void compact();

    void computeView();
};

} // namespace Ordwen
