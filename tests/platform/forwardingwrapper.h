#pragma once

// A host's wrapper around one of our objects: it forwards the type information and every call by name
// or dispatch id to the object it wraps. In its plain form it answers QueryInterface as itself, as a
// wrapper written by a host would; with `forwardQueries` it hands out the wrapped object for every
// interface but IUnknown.

#include "platform/typeinfo.h"
#include "platform/unknown.h"
#include "platform/variant.h"

#include <atomic>

namespace Ordwen::TestObjects {

class ForwardingWrapper final : public IDispatch
{
public:
    static ComPtr<IDispatch> wrap(ComPtr<IDispatch> inner, bool forwardQueries = false)
    {
        return ComPtr<IDispatch>(new ForwardingWrapper(std::move(inner), forwardQueries));
    }

    HResult QueryInterface(const QUuid &iid, void **out) override
    {
        if (!out)
            return Status::Pointer;
        *out = nullptr;
        if (iid == IID_IUnknown || (!m_forwardQueries && iid == IID_IDispatch)) {
            *out = static_cast<IDispatch *>(this);
            AddRef();
            return Status::Ok;
        }
        if (m_forwardQueries)
            return m_inner->QueryInterface(iid, out);
        return Status::NoInterface;
    }
    quint32 AddRef() override { return ++m_refs; }
    quint32 Release() override
    {
        const quint32 left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    const TypeInfo *GetTypeInfo() const override { return m_inner->GetTypeInfo(); }
    HResult GetIDsOfNames(const QString &name, DispId *id) override { return m_inner->GetIDsOfNames(name, id); }
    HResult Invoke(DispId id, quint16 flags, QList<Variant> &args, Variant *result) override
    {
        return m_inner->Invoke(id, flags, args, result);
    }

private:
    ForwardingWrapper(ComPtr<IDispatch> inner, bool forwardQueries)
        : m_inner(std::move(inner)), m_forwardQueries(forwardQueries)
    {
    }
    ~ForwardingWrapper() = default;

    ComPtr<IDispatch> m_inner;
    bool m_forwardQueries;
    std::atomic<quint32> m_refs {0};
};

} // namespace Ordwen::TestObjects
