/*
 * Publishes an error record to automation callers through a static member table, and reads such a
 * record back from a dispatch object. The property handlers work directly on m_record, Clear
 * resets it, and Raise throws an edited copy of it as an AutomationError. recordOfErrorObject
 * copies the record straight out of an ErrorObject and asks other objects for their members by
 * name.
 */
#include "errorobject.h"

#include "dispatchcall.h"

namespace Ordwen {

namespace {
const QUuid IID_IErrorObject {0xf88f5b0e, 0xeab5, 0x4327, 0x8d, 0xac, 0x18, 0x70, 0x5e, 0x27, 0x99, 0xce};
}

const DispatchTable<ErrorObject> &ErrorObject::dispatchTable()
{
    using E = ErrorObject;
    auto prop = [](const char16_t *name, DispId id, VarType t) {
        return MemberInfo {QString::fromUtf16(name), id, MemberKind::Property, t};
    };
    // Built once, on the first call, and shared by all error objects, so the handlers capture
    // nothing and get their object as an argument.
    static const DispatchTable<E> table(QStringLiteral("ErrObject"), IID_IErrorObject,
        {
            {prop(u"Number", 0, VarType::Int32), [](E &e, QList<Variant> &) { return Variant(e.m_record.number); },
                [](E &e, QList<Variant> &, const Variant &v) { e.m_record.number = v.toInt32(); }},
            {prop(u"Description", 1, VarType::String),
                [](E &e, QList<Variant> &) { return Variant(e.m_record.description); },
                [](E &e, QList<Variant> &, const Variant &v) { e.m_record.description = v.toString(); }},
            {prop(u"Source", 2, VarType::String), [](E &e, QList<Variant> &) { return Variant(e.m_record.source); },
                [](E &e, QList<Variant> &, const Variant &v) { e.m_record.source = v.toString(); }},
            {prop(u"HelpFile", 3, VarType::String), [](E &e, QList<Variant> &) { return Variant(e.m_record.helpFile); },
                [](E &e, QList<Variant> &, const Variant &v) { e.m_record.helpFile = v.toString(); }},
            {prop(u"HelpContext", 4, VarType::Int32),
                [](E &e, QList<Variant> &) { return Variant(e.m_record.helpContext); },
                [](E &e, QList<Variant> &, const Variant &v) { e.m_record.helpContext = v.toInt32(); }},
            {{QStringLiteral("Clear"), 5, MemberKind::Method},
                [](E &e, QList<Variant> &) {
                    // Assigning a whole default record resets all five properties in one step.
                    e.m_record = {};
                    return Variant();
                }},
            {{QStringLiteral("Raise"), 6, MemberKind::Method, VarType::Empty,
                 {{QStringLiteral("Number"), VarType::Int32}, {QStringLiteral("Source"), VarType::Variant, true},
                     {QStringLiteral("Description"), VarType::Variant, true}}},
                [](E &e, QList<Variant> &a) {
                    // Raise works on a copy, so the object's own record stays as it was whatever
                    // happens here. The help file and help context have no parameter and carry
                    // over from it.
                    ErrorRecord r = e.m_record;
                    r.number = a[0].toInt32();
                    if (r.number == 0) // 0 means "no error" and cannot be raised
                        raiseError(StdError::InvalidCall);
                    // An Empty argument keeps what the record has. The list must hold all three
                    // declared parameters, since a[1] and a[2] are read without a size check.
                    if (!a[1].isEmpty())
                        r.source = a[1].toString();
                    // The description comes from the argument, else from the record, else from the
                    // standard text for the number. Raising 5 on a record that says "Disk full"
                    // keeps "Disk full"; with no description it gets the standard text for 5.
                    if (!a[2].isEmpty())
                        r.description = a[2].toString();
                    else if (r.description.isEmpty())
                        r.description = standardErrorDescription(r.number);
                    // The throw ends the call. The return after it gives the lambda its Variant
                    // return type, which would otherwise be deduced as void.
                    throw AutomationError(r);
                    return Variant();
                }},
        });
    return table;
}

ErrorRecord recordOfErrorObject(IDispatch *object)
{
    ComPtr<IDispatch> p(object);
    if (!p)
        return {};
    if (const ErrorObject *e = ourObject<ErrorObject>(p.get()))
        return e->record();
    // Any other object is read through five separate member calls, its values converted to the
    // record's types.
    AutoObject o(p);
    ErrorRecord r;
    r.number = o.get(QStringLiteral("Number")).toInt32();
    r.description = o.get(QStringLiteral("Description")).toString();
    r.source = o.get(QStringLiteral("Source")).toString();
    r.helpFile = o.get(QStringLiteral("HelpFile")).toString();
    r.helpContext = o.get(QStringLiteral("HelpContext")).toInt32();
    return r;
}

} // namespace Ordwen
