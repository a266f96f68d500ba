#pragma once

// The row storage of the table model and the indexes kept over it. Only the table model's own sources
// include this header.

#include "recordset_p.h"
#include "recordsetfilter_p.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <memory>

namespace Ordwen::RecordsetDetail {

using FilterLang::FieldClass;
using FilterLang::IndexKey;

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

inline bool insertSorted(QList<int> &list, int slot)
{
    const auto pos = std::lower_bound(list.begin(), list.end(), slot);
    if (pos != list.end() && *pos == slot)
        return false;
    list.insert(pos - list.begin(), slot);
    return true;
}

inline bool eraseSorted(FieldIndex &idx, IndexKey key, int slot)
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

} // namespace Ordwen::RecordsetDetail
