#pragma once

#include "dispatchtable.h"

#include <QHash>

namespace Ordwen {

/// Identifier of the collection's interface.
inline const QUuid IID_ICollection {0xdfeb0eaf, 0x30a3, 0x44fe, 0xa9, 0xe4, 0x94, 0x53, 0xc9, 0x39, 0xbf, 0x9e};

/// The ordered collection of automation: items counted from 1, optionally keyed (keys match without
/// regard to letter case), created as "Collection" or from code.
///
/// Built into the class registry as "Collection". Members: `Count`, `Item(Index)` (the default member: a position from
/// 1 or a key), `Add(Item, [Key], [Before], [After])`, `Remove(Index)`, and `_NewEnum`, an enumerator with `Next`,
/// `Skip`, `Reset` and `Clone` for callers that walk the items.
class ORDWEN_PLATFORM_EXPORT Collection final : public AutomationObject<Collection>
{
public:
    static const DispatchTable<Collection> &dispatchTable();
    static ComPtr<Collection> create() { return makeObject<Collection>(); }
    /// A collection of `items` in order, none of them keyed.
    static ComPtr<Collection> create(QList<Variant> items);

    qint32 count() const { return qint32(m_items.size()); }
    /// Position from 1 or key; error 5 for an absent key, 9 for a position out of range.
    Variant item(const Variant &index) const;
    void add(const Variant &item, const Variant &key = {}, const Variant &before = {}, const Variant &after = {});
    void remove(const Variant &index);
    const QList<Variant> &items() const { return m_items; }

private:
    qsizetype positionOf(const Variant &index) const;

    QList<Variant> m_items;
    QList<QString> m_keys; // folded key per item, empty when the item has none
};

} // namespace Ordwen
