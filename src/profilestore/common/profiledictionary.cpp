/*
 * Implements an insertion-ordered dictionary and its automation interface. Keys and items sit in
 * two parallel lists, and a hash maps each key to its zero-based place in both, so lookups by key
 * need no scan. The three containers must change together: adding appends to both lists and
 * indexes the new place, while removing closes the gap and renumbers the later entries. Automation
 * calls arrive through the dispatch table, whose handlers unpack the arguments and forward to the
 * ordinary methods.
 */
#include "profilestore/common/profiledictionary.h"

namespace Ordwen::HostEnv {

namespace {
const QUuid CLSID_ProfileDictionary {0x4d0f7c3e, 0x2b61, 0x4f0a, 0x8e, 0x53, 0x1c, 0x9a, 0x70, 0x2e, 0xb4, 0x16};
const QUuid IID_IProfileDictionary {0x91c5e2a8, 0x6d3f, 0x4b27, 0xa0, 0x4e, 0x58, 0x13, 0xcf, 0x97, 0x2d, 0x6b};
} // namespace

const QUuid &ProfileDictionary::classId()
{
    return CLSID_ProfileDictionary;
}

ProfileDictionary *ProfileDictionary::fromDispatch(IDispatch *object)
{
    return ourObject<ProfileDictionary>(object);
}

const DispatchTable<ProfileDictionary> &ProfileDictionary::dispatchTable()
{
    using D = ProfileDictionary;
    const auto key = [] { return ParamInfo {QStringLiteral("Key"), VarType::String}; };
    // Built once, on the first call, and shared by all dictionaries; the handlers therefore
    // capture nothing and get their object as d.
    static const DispatchTable<D> table(QStringLiteral("IProfileDictionary"), IID_IProfileDictionary,
        {
            {{QStringLiteral("Item"), DispIdConst::Value, MemberKind::Method, VarType::Variant, {key()}},
                [](D &d, QList<Variant> &a) { return d.item(a[0].toString()); }},
            {{QStringLiteral("Count"), 1, MemberKind::ReadOnly, VarType::Int32},
                [](D &d, QList<Variant> &) { return Variant(d.count()); }},
            {{QStringLiteral("KeyAt"), 2, MemberKind::Method, VarType::String,
                 {{QStringLiteral("Position"), VarType::Int32}}},
                [](D &d, QList<Variant> &a) { return Variant(d.keyAt(a[0].toInt32())); }},
            {{QStringLiteral("GetValue"), 3, MemberKind::Method, VarType::Variant,
                 {key(), {QStringLiteral("Default"), VarType::Variant, true}}},
                [](D &d, QList<Variant> &a) { return d.value(a[0].toString(), a[1]); }},
            {{QStringLiteral("SetItem"), 4, MemberKind::Method, VarType::Empty,
                 {key(), {QStringLiteral("Value"), VarType::Variant}}},
                [](D &d, QList<Variant> &a) {
                    d.setItem(a[0].toString(), a[1]);
                    // SetItem has no result, so the handler hands back an empty variant.
                    return Variant();
                }},
            {{QStringLiteral("Exists"), 5, MemberKind::Method, VarType::Bool,
                 {key(), {QStringLiteral("Reserved"), VarType::Variant, true}}},
                [](D &d, QList<Variant> &a) { return Variant(d.exists(a[0].toString())); }},
            {{QStringLiteral("Remove"), 6, MemberKind::Method, VarType::Empty, {key()}},
                [](D &d, QList<Variant> &a) {
                    d.remove(a[0].toString());
                    return Variant();
                }},
            {{QStringLiteral("RemoveAll"), 7, MemberKind::Method},
                [](D &d, QList<Variant> &) {
                    d.removeAll();
                    return Variant();
                }},
        });
    return table;
}

void ProfileDictionary::keyNotFound(const QString &key)
{
    raiseError(StdError::InvalidCall, QStringLiteral("No entry has the key \"%1\"").arg(key), progId());
}

QString ProfileDictionary::keyAt(qint32 position) const
{
    // Positions count from 1 while the list counts from 0: with three entries, 1 to 3 are valid
    // and 3 reads index 2. An empty dictionary refuses every position.
    if (position < 1 || position > m_keys.size())
        raiseError(StdError::SubscriptOutOfRange, progId());
    return m_keys[position - 1];
}

Variant ProfileDictionary::item(const QString &key) const
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        keyNotFound(key);
    return m_items[*it];
}

Variant ProfileDictionary::value(const QString &key, const Variant &fallback) const
{
    const auto it = m_index.constFind(key);
    // Unlike item(), an absent key is no error here. A key stored with Nothing is present, so it
    // yields Nothing and not the fallback.
    return it == m_index.constEnd() ? fallback : m_items[*it];
}

void ProfileDictionary::setItem(const QString &key, const Variant &value)
{
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        // Only the item changes; the key list and index stay as they are, which keeps the entry's
        // place.
        m_items[*it] = value;
        return;
    }
    // The size before the append is the index the new entry will get, so this must run before the
    // lists grow.
    m_index.insert(key, m_keys.size());
    m_keys.append(key);
    m_items.append(value);
}

void ProfileDictionary::remove(const QString &key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        keyNotFound(key);
    // Copied out first, because erasing the hash entry invalidates the iterator.
    const qsizetype at = *it;
    m_index.erase(it);
    m_keys.removeAt(at);
    m_items.removeAt(at);
    // Entries behind the gap moved down by one, so their indexes must follow. Removing B from A,
    // B, C gives at = 1: C goes from 2 to 1 and A stays 0. This visits the whole hash, so a
    // removal costs time in proportion to the number of entries.
    for (auto i = m_index.begin(); i != m_index.end(); ++i) {
        if (*i > at)
            --*i;
    }
}

void ProfileDictionary::removeAll()
{
    m_keys.clear();
    m_items.clear();
    m_index.clear();
}

} // namespace Ordwen::HostEnv
