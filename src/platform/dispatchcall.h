#pragma once

#include "automation_global.h"
#include "errorinfo.h"
#include "unknown.h"
#include "variant.h"

#include <QList>
#include <QString>

namespace Ordwen {

/// Late-bound calls by member name on any automation object, as a host's own code makes them.
/// Every failure throws AutomationError with the callee's error record.
class ORDWEN_PLATFORM_EXPORT AutoObject
{
public:
    AutoObject() = default;
    AutoObject(ComPtr<IDispatch> object) : m_obj(std::move(object)) { }
    /// Creates an object by ProgID through the class registry (error 429 when that fails).
    static AutoObject create(const QString &progId);

    Variant get(const QString &name, QList<Variant> index = {}) const;
    void put(const QString &name, const Variant &value) const;
    void put(const QString &name, QList<Variant> index, const Variant &value) const;
    void putRef(const QString &name, const Variant &value) const;
    void putRef(const QString &name, QList<Variant> index, const Variant &value) const;
    /// A method call with arguments by value.
    Variant call(const QString &name, QList<Variant> args = {}) const;
    /// A method call whose arguments the callee may write back (by reference).
    Variant callRef(const QString &name, QList<Variant> &args) const;
    /// A call with explicit invoke flags.
    Variant invoke(DispId id, quint16 flags, QList<Variant> &args) const;

    /// The dispatch id of a member (error 438 when the object has none of that name).
    DispId dispId(const QString &name) const;

    IDispatch *get() const { return m_obj.get(); }
    const ComPtr<IDispatch> &ptr() const { return m_obj; }
    explicit operator bool() const { return bool(m_obj); }
    Variant toVariant() const { return Variant(m_obj); }

private:
    IDispatch *require() const;
    ComPtr<IDispatch> m_obj;
};

/// Throws the error that a failed call left: the thread's record when it matches the status, or a record
/// made from the status itself.
[[noreturn]] ORDWEN_PLATFORM_EXPORT void throwForStatus(HResult hr);

} // namespace Ordwen
