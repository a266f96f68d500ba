/*
 * Keeps an ordered, 1-based list of values with optional text keys and exposes it, together with
 * an enumerator, through dispatch tables that map member names to lambdas. Items and keys sit in
 * two parallel lists that must keep the same length and order, so each insertion or removal
 * touches both. Item, Remove and the Before and After arguments of Add all resolve their index
 * through positionOf. An enumerator holds its own copy of the item list, so later changes to the
 * collection do not disturb a running loop.
 */
#include "collection.h"

namespace Ordwen {

namespace {

const QUuid IID_IEnumVariant {0xa09b14a4, 0x71ff, 0x42c2, 0xbb, 0xdc, 0x76, 0x0a, 0x8d, 0xf5, 0x57, 0x1c};

/// Walks a snapshot of a collection's items.
class Enumerator final : public AutomationObject<Enumerator>
{
public:
    // The start position lets Clone produce a second enumerator that continues from the same place
    // and then moves independently.
    explicit Enumerator(QList<Variant> items, qsizetype pos = 0) : m_items(std::move(items)), m_pos(pos) { }

    static const DispatchTable<Enumerator> &dispatchTable()
    {
        using E = Enumerator;
        static const DispatchTable<E> table(QStringLiteral("IEnumVARIANT"), IID_IEnumVariant,
            {
                {{QStringLiteral("Next"), 1, MemberKind::Method, VarType::Variant, {}, {}, {},
                     QStringLiteral("The next item, or Empty after the last")},
                    [](E &e, QList<Variant> &) {
                        return e.m_pos < e.m_items.size() ? e.m_items[e.m_pos++] : Variant();
                    }},
                {{QStringLiteral("HasMore"), 2, MemberKind::ReadOnly, VarType::Bool},
                    [](E &e, QList<Variant> &) { return Variant(e.m_pos < e.m_items.size()); }},
                {{QStringLiteral("Skip"), 3, MemberKind::Method, VarType::Bool,
                     {{QStringLiteral("Count"), VarType::Int32}}},
                    [](E &e, QList<Variant> &a) {
                        const qint32 n = a[0].toInt32();
                        if (n < 0)
                            raiseError(StdError::InvalidCall);
                        // The position is capped at the end: with 5 items and position 3, skipping
                        // 4 gives min(5, 7) = 5, and the result is False because nothing is left.
                        e.m_pos = qMin<qsizetype>(e.m_items.size(), e.m_pos + n);
                        return Variant(e.m_pos < e.m_items.size());
                    }},
                {{QStringLiteral("Reset"), 4, MemberKind::Method},
                    [](E &e, QList<Variant> &) {
                        e.m_pos = 0;
                        return Variant();
                    }},
                {{QStringLiteral("Clone"), 5, MemberKind::Method, VarType::Object},
                    [](E &e, QList<Variant> &) { return Variant(makeObject<E>(e.m_items, e.m_pos)->asDispatch()); }},
            });
        return table;
    }

private:
    QList<Variant> m_items;
    qsizetype m_pos;
};

} // namespace

const DispatchTable<Collection> &Collection::dispatchTable()
{
    using C = Collection;
    static const DispatchTable<C> table(QStringLiteral("_Collection"), IID_ICollection,
        {
            {{QStringLiteral("Item"), DispIdConst::Value, MemberKind::Method, VarType::Variant,
                 {{QStringLiteral("Index"), VarType::Variant}}},
                [](C &c, QList<Variant> &a) { return c.item(a[0]); }},
            {{QStringLiteral("Add"), 1, MemberKind::Method, VarType::Empty,
                 {{QStringLiteral("Item"), VarType::Variant}, {QStringLiteral("Key"), VarType::Variant, true},
                     {QStringLiteral("Before"), VarType::Variant, true},
                     {QStringLiteral("After"), VarType::Variant, true}}},
                [](C &c, QList<Variant> &a) {
                    // Reading a[1] to a[3] needs an argument list filled up to its declared
                    // length, with Empty standing for an omitted argument, as add expects.
                    c.add(a[0], a[1], a[2], a[3]);
                    return Variant();
                }},
            {{QStringLiteral("Count"), 2, MemberKind::ReadOnly, VarType::Int32},
                [](C &c, QList<Variant> &) { return Variant(c.count()); }},
            {{QStringLiteral("Remove"), 3, MemberKind::Method, VarType::Empty,
                 {{QStringLiteral("Index"), VarType::Variant}}},
                [](C &c, QList<Variant> &a) {
                    c.remove(a[0]);
                    return Variant();
                }},
            {{QStringLiteral("_NewEnum"), DispIdConst::NewEnum, MemberKind::Method, VarType::Object, {}, {}, {}, {},
                 true},
                [](C &c, QList<Variant> &) { return Variant(makeObject<Enumerator>(c.m_items)->asDispatch()); }},
        });
    return table;
}

// Turns a caller's index into a 0-based position or raises an error, so callers can use the result
// unchecked. A string is taken as a key even when it holds digits: "2" looks for the key 2, not
// for the second item.
qsizetype Collection::positionOf(const Variant &index) const
{
    if (index.type() == VarType::String) {
        const QString k = index.toString().toCaseFolded();
        const qsizetype i = m_keys.indexOf(k);
        // Items without a key store an empty string, so an empty index would otherwise match the
        // first of them.
        if (k.isEmpty() || i < 0)
            raiseError(StdError::InvalidCall);
        return i;
    }
    if (index.isObject() || index.isEmpty())
        raiseError(StdError::TypeMismatch);
    const qint64 pos = index.toInt64();
    // With 3 items, 1 to 3 become 0 to 2, while 0 and 4 raise an error.
    if (pos < 1 || pos > m_items.size())
        raiseError(StdError::SubscriptOutOfRange);
    return qsizetype(pos - 1);
}

Variant Collection::item(const Variant &index) const
{
    return m_items[positionOf(index)];
}

ComPtr<Collection> Collection::create(QList<Variant> items)
{
    ComPtr<Collection> c = create();
    // One empty key is made for each item. The size has to be read before the next line moves the
    // list away.
    c->m_keys = QList<QString>(items.size());
    c->m_items = std::move(items);
    return c;
}

// The checks and the position lookup come before the first insertion, so an error leaves the
// collection unchanged.
void Collection::add(const Variant &item, const Variant &key, const Variant &before, const Variant &after)
{
    QString k;
    if (!key.isEmpty()) {
        k = key.toString().toCaseFolded();
        if (k.isEmpty() || m_keys.contains(k))
            raiseError(
                457, QStringLiteral("This key is already associated with an element of this collection"), QString());
    }
    if (!before.isEmpty() && !after.isEmpty())
        raiseError(StdError::InvalidCall);
    // With 3 items, Before 2 inserts at position 1 and After 2 at position 2; with neither, the
    // item goes to the end at 3.
    qsizetype at = m_items.size();
    if (!before.isEmpty())
        at = positionOf(before);
    else if (!after.isEmpty())
        at = positionOf(after) + 1;
    m_items.insert(at, item);
    m_keys.insert(at, k);
}

void Collection::remove(const Variant &index)
{
    // Resolved once, before either list changes, so both removals hit the same entry. Later items
    // move down by one.
    const qsizetype i = positionOf(index);
    m_items.removeAt(i);
    m_keys.removeAt(i);
}

} // namespace Ordwen
