#pragma once

#include "errorinfo.h"
#include "typeinfo.h"
#include "unknown.h"
#include "variant.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

namespace Ordwen {

/// One member of a class: its description and its binding to code. `get` serves property gets and method
/// calls (with the index or call arguments, already coerced to the declared types); `put` serves put and
/// putref (index arguments, then the value coerced to the member's type).
template<class T> struct Member
{
    MemberInfo info;
    std::function<Variant(T &, QList<Variant> &)> get;
    std::function<void(T &, QList<Variant> &, const Variant &)> put;
};

namespace detail {
ORDWEN_PLATFORM_EXPORT void coerceArguments(const MemberInfo &m, QList<Variant> &args, bool forPut);
ORDWEN_PLATFORM_EXPORT void checkInvokeKind(const MemberInfo &m, quint16 flags);
ORDWEN_PLATFORM_EXPORT Variant coerceValue(const MemberInfo &m, const Variant &value);
ORDWEN_PLATFORM_EXPORT QString foldName(const QString &name);
ORDWEN_PLATFORM_EXPORT void writeBack(const MemberInfo &m, const QList<Variant> &work, QList<Variant> &args);

/// The working copy of a call's arguments: the first `count` of the caller's. The lists are kept per
/// thread and used again, so that a call allocates nothing for its arguments once the thread has made
/// a call of that many; a call made from inside a member gets a list of its own.
class ORDWEN_PLATFORM_EXPORT ArgumentBuffer
{
public:
    ArgumentBuffer(const QList<Variant> &args, qsizetype count);
    ~ArgumentBuffer();
    ArgumentBuffer(const ArgumentBuffer &) = delete;
    ArgumentBuffer &operator=(const ArgumentBuffer &) = delete;
    QList<Variant> &list() { return *m_list; }

private:
    QList<Variant> *m_list;
};

/// Finds the members of a table by name (without regard to letter case) and by dispatch id. Built once
/// per table; a look-up allocates nothing for names in ASCII, which is what callers pass.
class ORDWEN_PLATFORM_EXPORT MemberIndex
{
public:
    /// Adds member number `position`; a later member of the same folded name replaces an earlier one.
    void add(const QString &name, DispId id, int position);
    /// Position of the member called `name`, or -1.
    int positionOfName(QStringView name) const;
    /// Position of the member with dispatch id `id`, or -1.
    int positionOfId(DispId id) const
    {
        const auto it = std::lower_bound(
            m_ids.cbegin(), m_ids.cend(), id, [](const IdSlot &s, DispId key) { return s.id < key; });
        return it != m_ids.cend() && it->id == id ? it->position : -1;
    }

private:
    struct IdSlot
    {
        DispId id;
        int position;
    };
    struct NameSlot
    {
        quint32 hash = 0;
        int position = -1; // -1: free
    };
    void growNames();
    int findAscii(QStringView name, quint32 hash) const;

    std::vector<IdSlot> m_ids; // sorted by id
    std::vector<NameSlot> m_nameSlots; // open addressing, a power of two in size
    QList<QString> m_foldedNames; // by position
    QHash<QString, int> m_byFoldedName; // every member, for names outside ASCII
    int m_asciiNames = 0;
};
} // namespace detail

/// The member table of a class: the one description that drives name lookup, Invoke and type information.
template<class T> class DispatchTable
{
public:
    DispatchTable(QString interfaceName, QUuid iid, QList<Member<T>> members, QList<QUuid> aliasIids = {})
        : m_members(std::move(members))
    {
        QList<MemberInfo> infos;
        infos.reserve(m_members.size());
        for (int i = 0; i < m_members.size(); ++i) {
            const MemberInfo &mi = m_members[i].info;
            Q_ASSERT_X(m_index.positionOfId(mi.dispId) < 0, "DispatchTable", "dispatch ids must be unique");
            m_index.add(mi.name, mi.dispId, i);
            infos.append(mi);
        }
        m_typeInfo = TypeInfo(std::move(interfaceName), iid, std::move(infos));
        m_typeInfo.setAliasIids(std::move(aliasIids));
    }

    const TypeInfo &typeInfo() const { return m_typeInfo; }

    HResult idOfName(const QString &name, DispId *id) const
    {
        if (!id)
            return Status::Pointer;
        const int position = m_index.positionOfName(name);
        if (position < 0) {
            *id = DispIdConst::Unknown;
            return Status::UnknownName;
        }
        *id = m_members[position].info.dispId;
        return Status::Ok;
    }

    /// Calls the member; throws AutomationError on failure. The member works on coerced copies of the
    /// arguments; afterwards only those of by-reference parameters are written back into `args`, so a
    /// caller's list keeps its size and its by-value arguments.
    void invoke(T &self, DispId id, quint16 flags, QList<Variant> &args, Variant *result) const
    {
        const int position = m_index.positionOfId(id);
        if (position < 0)
            raiseError(StdError::MemberNotSupported);
        const Member<T> &m = m_members[position];
        detail::checkInvokeKind(m.info, flags);
        if (flags & (InvokeFlag::PropertyPut | InvokeFlag::PropertyPutRef)) {
            if (args.isEmpty())
                raiseError(StdError::ArgumentNotOptional);
            const Variant value = detail::coerceValue(m.info, args.constLast());
            if (args.size() == 1 && m.info.params.isEmpty()) {
                QList<Variant> none;
                m.put(self, none, value);
                return;
            }
            detail::ArgumentBuffer work(args, args.size() - 1);
            detail::coerceArguments(m.info, work.list(), true);
            m.put(self, work.list(), value);
            return;
        }
        if (args.isEmpty() && m.info.params.isEmpty()) {
            QList<Variant> none;
            Variant r = m.get(self, none);
            if (result)
                *result = std::move(r);
            return;
        }
        detail::ArgumentBuffer work(args, args.size());
        detail::coerceArguments(m.info, work.list(), false);
        Variant r = m.get(self, work.list());
        detail::writeBack(m.info, work.list(), args);
        if (result)
            *result = std::move(r);
    }

private:
    QList<Member<T>> m_members;
    detail::MemberIndex m_index;
    TypeInfo m_typeInfo;
};

/// Base of our automation classes: reference counting, interface negotiation and IDispatch through the
/// class's member table (`static const DispatchTable<Derived> &dispatchTable()`).
///
/// `Interface` is the dual interface the class implements (IDispatch or one derived from it). A class
/// that answers further interfaces overrides queryExtra().
// The reference count comes first, so that the object it deletes starts at its own address.
template<class Derived, class Interface = IDispatch> class AutomationObject : public RefCounted, public Interface
{
public:
    HResult QueryInterface(const QUuid &iid, void **out) override
    {
        if (!out)
            return Status::Pointer;
        *out = nullptr;
        const TypeInfo &ti = Derived::dispatchTable().typeInfo();
        if (iid == ourClassIid<Derived>()) {
            // Only for ourObject(), which takes the pointer as the class itself.
            *out = static_cast<Derived *>(this);
        } else if (iid == IID_IUnknown || iid == IID_IDispatch || iid == ti.iid() || ti.aliasIids().contains(iid)) {
            *out = static_cast<Interface *>(this);
        } else if (!static_cast<Derived *>(this)->queryExtra(iid, out)) {
            return Status::NoInterface;
        }
        AddRef();
        return Status::Ok;
    }
    quint32 AddRef() override { return addRefImpl(); }
    quint32 Release() override { return releaseImpl(); }

    const TypeInfo *GetTypeInfo() const override { return &Derived::dispatchTable().typeInfo(); }
    HResult GetIDsOfNames(const QString &name, DispId *id) override
    {
        return Derived::dispatchTable().idOfName(name, id);
    }
    HResult Invoke(DispId id, quint16 flags, QList<Variant> &args, Variant *result) override
    {
        return callAtBoundary(Derived::errorSource(),
            [&] { Derived::dispatchTable().invoke(*static_cast<Derived *>(this), id, flags, args, result); });
    }

    /// The source that errors raised inside the class carry when they name none.
    static QString errorSource() { return QStringLiteral("Ordwen"); }

    /// This object as an IDispatch reference.
    ComPtr<IDispatch> asDispatch() { return ComPtr<IDispatch>(static_cast<Interface *>(this)); }

protected:
    bool queryExtra(const QUuid &, void **) { return false; }
};

/// Creates an object of one of our classes and hands it out as a reference.
template<class T, class... Args> ComPtr<T> makeObject(Args &&...args)
{
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace Ordwen
