/*
 * Keeps one table of values for the whole process, filed under a process id and a key whose case
 * does not matter. C++ code writes to it through setProperty, while automation clients can only
 * read, through GetProperty. Each access takes the store's mutex, so the functions may be called
 * from different threads.
 */
#include "hostenv/sharedpropertymanager.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>

namespace Ordwen::HostEnv {

namespace {

const QUuid CLSID_ShareProps {0x63398e5a, 0xe8a1, 0x4881, 0x8b, 0xc5, 0x31, 0x76, 0xa6, 0x00, 0x44, 0xa9};
const QUuid IID_IShareProps {0x005baf2b, 0x60a7, 0x47df, 0xad, 0x56, 0x50, 0x97, 0xb3, 0xad, 0x4d, 0x3e};

// The mutex guards the hash and must be held for every use of it.
struct Store
{
    QMutex mutex;
    QHash<QPair<qint32, QString>, Variant> values;
};

Store &store()
{
    // Never destroyed: values may hold objects of libraries that are gone at exit.
    static Store *s = new Store;
    return *s;
}

QPair<qint32, QString> keyOf(qint32 pid, const QString &key)
{
    // Reads and writes both build their key here, so "PropsString" and "PROPSSTRING" under process
    // id 42 are one entry, and the same name under 43 is another.
    return {pid, key.toCaseFolded()};
}

} // namespace

const QUuid &SharedPropertyManager::classId()
{
    return CLSID_ShareProps;
}

qint32 SharedPropertyManager::currentProcessId()
{
    return qint32(QCoreApplication::applicationPid());
}

void SharedPropertyManager::setProperty(qint32 pid, const QString &key, const Variant &value)
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    // Setting an Empty value deletes the entry, so the table keeps no Empty values.
    if (value.isEmpty())
        s.values.remove(keyOf(pid, key));
    else
        s.values.insert(keyOf(pid, key), value);
}

void SharedPropertyManager::setProperty(const QString &key, const Variant &value)
{
    setProperty(currentProcessId(), key, value);
}

Variant SharedPropertyManager::property(qint32 pid, const QString &key)
{
    Store &s = store();
    QMutexLocker lock(&s.mutex);
    // A missing key gives a default-constructed Variant and adds no entry. The result is a copy,
    // usable after the lock is released.
    return s.values.value(keyOf(pid, key));
}

void SharedPropertyManager::clear()
{
    QHash<QPair<qint32, QString>, Variant> old;
    {
        Store &s = store();
        QMutexLocker lock(&s.mutex);
        // The swap empties the table in one step, and `old` outlives the lock because it is
        // declared outside the block. QMutex is not recursive, so a destructor that called
        // setProperty under the lock would wait forever.
        old.swap(s.values);
    }
    // Objects are released outside the lock: their destructors may publish again.
}

const DispatchTable<SharedPropertyManager> &SharedPropertyManager::dispatchTable()
{
    using M = SharedPropertyManager;
    // The process id is taken as the client gives it, but only values set within this process can
    // be found, whatever id they were filed under.
    static const DispatchTable<M> table(QStringLiteral("IShareProps"), IID_IShareProps,
        {
            {{QStringLiteral("GetProperty"), 1, MemberKind::Method, VarType::Variant,
                 {{QStringLiteral("ProcessID"), VarType::Int32, false, true},
                     {QStringLiteral("Key"), VarType::String, false, true}}},
                [](M &, QList<Variant> &a) { return property(a[0].toInt32(), a[1].toString()); }},
        });
    return table;
}

} // namespace Ordwen::HostEnv
