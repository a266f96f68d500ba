#pragma once

#include "profilestore/common/profilestore_global.h"

#include "platform/dispatchtable.h"

#include <QHash>

namespace Ordwen::HostEnv {

/// The host's keyed collection of profile tables, "TavBase.ProfileDictionary".
///
/// Keys are texts compared exactly, letter case included ("ORU_x" and "oru_x" are two keys). Entries
/// keep the order in which their keys were first added; replacing an item keeps its place. Items are
/// variants, normally a table (an "ADODB.Recordset") or Nothing.
///
/// Automation members:
/// - `Count` — number of entries.
/// - `KeyAt(Position)` — key at a position from 1 to `Count`; error 9 outside.
/// - `Item(Key)` — the default member: the item under a key; error 5 naming the key when it is absent.
/// - `GetValue(Key, [Default])` — the item, or `Default` (Empty when left out) when the key is absent.
/// - `SetItem(Key, Value)` — stores the value, replacing an item or adding the key at the end.
/// - `Exists(Key, [Reserved])` — whether the key is present; the second argument is accepted and ignored.
/// - `Remove(Key)` — removes the entry; error 5 naming the key when it is absent.
/// - `RemoveAll` — removes every entry.
class ORDWEN_PROFILESTORE_EXPORT ProfileDictionary final : public AutomationObject<ProfileDictionary>
{
public:
    static const DispatchTable<ProfileDictionary> &dispatchTable();
    static ComPtr<ProfileDictionary> create() { return makeObject<ProfileDictionary>(); }
    static QString progId() { return QStringLiteral("TavBase.ProfileDictionary"); }
    static const QUuid &classId();
    static QString errorSource() { return progId(); }
    /// Our own dictionary behind an object reference, or null for anything else.
    static ProfileDictionary *fromDispatch(IDispatch *object);

    qint32 count() const { return qint32(m_keys.size()); }
    QString keyAt(qint32 position) const;
    Variant item(const QString &key) const;
    Variant value(const QString &key, const Variant &fallback = {}) const;
    void setItem(const QString &key, const Variant &value);
    bool exists(const QString &key) const { return m_index.contains(key); }
    void remove(const QString &key);
    void removeAll();

    /// Keys in order.
    const QList<QString> &keys() const { return m_keys; }
    /// Items in the order of keys().
    const QList<Variant> &items() const { return m_items; }

private:
    [[noreturn]] static void keyNotFound(const QString &key);

    QList<QString> m_keys;
    QList<Variant> m_items;
    QHash<QString, qsizetype> m_index;
};

} // namespace Ordwen::HostEnv
