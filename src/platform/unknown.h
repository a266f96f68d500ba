#pragma once

#include "automation_global.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <atomic>
#include <utility>

namespace Ordwen {

class Variant;
class TypeInfo;

/// Identifier of the base interface that every object answers; the pointer it yields is the object's identity.
inline const QUuid IID_IUnknown {0xf7b1a50e, 0x37b8, 0x4712, 0xa2, 0x08, 0x6f, 0xb4, 0x61, 0x8f, 0x1e, 0x57};
/// Identifier of the late-binding interface.
inline const QUuid IID_IDispatch {0xbaa749bc, 0x842e, 0x4574, 0x91, 0x42, 0x7c, 0xe1, 0x3c, 0x49, 0xf8, 0xf4};

/// Reference-counted object with interface negotiation.
class IUnknown
{
public:
    /// Stores in `out` a pointer to the interface `iid` (with a reference added), or null and NoInterface.
    virtual HResult QueryInterface(const QUuid &iid, void **out) = 0;
    virtual quint32 AddRef() = 0;
    virtual quint32 Release() = 0;

protected:
    ~IUnknown() = default;
};

/// Late binding: names to dispatch ids, calls by dispatch id, and run-time type information.
///
/// Arguments travel in positional order (first argument first). An argument that a member takes by
/// reference may be written back into `args`. On failure the thread's current error record
/// (ErrorInfo) describes the error and the status code carries its number.
class IDispatch : public IUnknown
{
public:
    /// Type information of the object's default interface; never null for our own objects.
    virtual const TypeInfo *GetTypeInfo() const = 0;
    virtual HResult GetIDsOfNames(const QString &name, DispId *id) = 0;
    virtual HResult Invoke(DispId id, quint16 flags, QList<Variant> &args, Variant *result) = 0;

protected:
    ~IDispatch() = default;
};

/// Owning smart pointer for reference-counted interfaces.
template<class T> class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) { }
    /// Takes a new reference to `p`.
    ComPtr(T *p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr &o) : ComPtr(o.m_p) { }
    ComPtr(ComPtr &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) { }
    template<class U, class = std::enable_if_t<std::is_convertible_v<U *, T *>>>
    ComPtr(const ComPtr<U> &o) : ComPtr(static_cast<T *>(o.get()))
    {
    }
    ~ComPtr() { reset(); }

    ComPtr &operator=(ComPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }

    /// Adopts a pointer that already carries a reference (as QueryInterface returns it).
    static ComPtr adopt(T *p)
    {
        ComPtr r;
        r.m_p = p;
        return r;
    }

    void reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            p->Release();
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    T &operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    /// Gives up ownership without releasing.
    T *detach() { return std::exchange(m_p, nullptr); }

    /// Asks the object for another interface; null when it does not support it.
    template<class U> ComPtr<U> query(const QUuid &iid) const
    {
        void *out = nullptr;
        if (m_p && Status::succeeded(m_p->QueryInterface(iid, &out)) && out)
            return ComPtr<U>::adopt(static_cast<U *>(out));
        return {};
    }

    friend bool operator==(const ComPtr &a, const ComPtr &b) { return a.m_p == b.m_p; }

private:
    T *m_p = nullptr;
};

/// The identity of an object: its IUnknown pointer, or null.
ORDWEN_PLATFORM_EXPORT IUnknown *identityOf(IUnknown *object);
/// True when both are null or both are the same object.
ORDWEN_PLATFORM_EXPORT bool sameObject(IUnknown *a, IUnknown *b);

/// The identifier under which an object of our class T hands out a pointer to T itself. It names no
/// interface and is asked for by ourObject() alone.
template<class T> const QUuid &ourClassIid()
{
    static const QUuid id = QUuid::createUuidV5(T::dispatchTable().typeInfo().iid(), QByteArrayLiteral("our class"));
    return id;
}

/// The object behind `object` as our class T, or null when it is not one.
///
/// Only an object of the class itself answers (through ourClassIid<T>()), so that a wrapper that
/// forwards the type information or the calls of one of our objects is never taken for it, and the
/// object found must be `object` itself by identity. The pointer is borrowed: it stays valid as long as
/// the caller's reference to `object` does. This is the one way to get our own class back from an
/// interface pointer; never compare type information and cast.
template<class T> T *ourObject(IUnknown *object)
{
    if (!object)
        return nullptr;
    void *out = nullptr;
    if (!Status::succeeded(object->QueryInterface(ourClassIid<T>(), &out)) || !out)
        return nullptr;
    T *self = static_cast<T *>(out);
    const bool same = sameObject(object, self->asDispatch().get());
    self->Release(); // the query's reference; the caller's keeps the object when it is the same one
    return same ? self : nullptr;
}

/// Counts living objects of all our classes, for DllCanUnloadNow.
class ORDWEN_PLATFORM_EXPORT ObjectCounter
{
public:
    static void increment();
    static void decrement();
    static qint64 count();
};

/// Reference counting shared by every object of our own classes. Objects are created with a count of
/// zero and are deleted when the count returns to zero; wrap them in ComPtr right away.
class ORDWEN_PLATFORM_EXPORT RefCounted
{
public:
    RefCounted() { ObjectCounter::increment(); }
    RefCounted(const RefCounted &) = delete;
    RefCounted &operator=(const RefCounted &) = delete;
    virtual ~RefCounted() { ObjectCounter::decrement(); }

protected:
    quint32 addRefImpl() { return ++m_refs; }
    quint32 releaseImpl()
    {
        const quint32 left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<quint32> m_refs {0};
};

} // namespace Ordwen
