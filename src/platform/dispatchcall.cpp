/*
 * Calls members of an automation object by name: dispId() turns the name into an id, then invoke()
 * makes the call with flags that tell a read or method call from a put or putref. A failed status
 * from the call leaves as an AutomationError through throwForStatus(), which reads the thread's
 * error record. That is why invoke() clears the record first and puts the earlier one back only on
 * success.
 */
#include "dispatchcall.h"

#include "classregistry.h"

namespace Ordwen {

void throwForStatus(HResult hr)
{
    ErrorRecord rec = ErrorInfo::current();
    const bool controlFacility = (quint32(hr) & 0xFFFF0000u) == 0x800A0000u;
    // A record whose number disagrees with a control-facility status is ignored: with record 13
    // and status 0x800A0005, error 5 is thrown below.
    if (rec.isSet() && (hr == Status::Exception || !controlFacility || Status::fromErrorNumber(rec.number) == hr))
        throw AutomationError(rec);
    // The low 16 bits are the error number: 0x800A01B6 gives 438.
    if (controlFacility)
        throw AutomationError(qint32(quint32(hr) & 0xFFFFu));
    switch (hr) {
    case Status::UnknownName:
    case Status::MemberNotFound:
        throw AutomationError(StdError::MemberNotSupported);
    case Status::NoInterface:
        throw AutomationError(StdError::TypeMismatch);
    case Status::OutOfMemory:
        throw AutomationError(StdError::OutOfMemory);
    default:
        throw AutomationError(StdError::Automation,
            QStringLiteral("Automation error 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0')), {});
    }
}

AutoObject AutoObject::create(const QString &progId)
{
    return AutoObject(ClassRegistry::createObject(progId));
}

IDispatch *AutoObject::require() const
{
    if (!m_obj)
        raiseError(StdError::ObjectNotSet);
    return m_obj.get();
}

DispId AutoObject::dispId(const QString &name) const
{
    DispId id = DispIdConst::Unknown;
    // An empty reference throws 91 from require() before any look-up; a failed look-up gives 438
    // whatever its status.
    if (Status::failed(require()->GetIDsOfNames(name, &id)))
        raiseError(StdError::MemberNotSupported);
    return id;
}

Variant AutoObject::invoke(DispId id, quint16 flags, QList<Variant> &args) const
{
    IDispatch *obj = require();
    // The record of an earlier failure must not be taken for this call's: a callee that fails without
    // a record of its own gets one made from its status. A call that succeeds leaves the record as it was.
    const ErrorRecord earlier = ErrorInfo::current();
    ErrorInfo::clear();
    Variant result;
    const HResult hr = obj->Invoke(id, flags, args, &result);
    if (Status::failed(hr))
        throwForStatus(hr);
    ErrorInfo::set(earlier);
    return result;
}

Variant AutoObject::get(const QString &name, QList<Variant> index) const
{
    return invoke(dispId(name), InvokeFlag::PropertyGet | InvokeFlag::Method, index);
}

void AutoObject::put(const QString &name, const Variant &value) const
{
    put(name, {}, value);
}

void AutoObject::put(const QString &name, QList<Variant> index, const Variant &value) const
{
    // The new value goes last, after the index arguments, because DispatchTable::invoke() takes it
    // from the end of the list.
    index.append(value);
    invoke(dispId(name), InvokeFlag::PropertyPut, index);
}

void AutoObject::putRef(const QString &name, const Variant &value) const
{
    putRef(name, {}, value);
}

void AutoObject::putRef(const QString &name, QList<Variant> index, const Variant &value) const
{
    index.append(value);
    invoke(dispId(name), InvokeFlag::PropertyPutRef, index);
}

Variant AutoObject::call(const QString &name, QList<Variant> args) const
{
    return invoke(dispId(name), InvokeFlag::Method | InvokeFlag::PropertyGet, args);
}

Variant AutoObject::callRef(const QString &name, QList<Variant> &args) const
{
    // The caller's own list goes through, so by-reference results reach it; call() passes its
    // private copy and loses them.
    return invoke(dispId(name), InvokeFlag::Method | InvokeFlag::PropertyGet, args);
}

} // namespace Ordwen
