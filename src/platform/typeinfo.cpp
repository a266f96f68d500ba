/*
 * Looks up members in a class's member table and writes that table out as IDL text. describe()
 * wraps the library, the caller's definitions and the creatable class around describeInterface(),
 * which turns each member into one or more entries in table order. The small helpers below supply
 * type names, identifiers and parameter texts. The order of the table matters: for a dual
 * interface the order of the entries is the layout of the function table.
 */
#include "typeinfo.h"

namespace Ordwen {

TypeInfo::TypeInfo(QString interfaceName, QUuid iid, QList<MemberInfo> members)
    : m_name(std::move(interfaceName)), m_iid(iid), m_members(std::move(members))
{
}

// A linear search in which the first match wins. The pointer refers into this object's own list,
// so it lasts no longer than the TypeInfo.
const MemberInfo *TypeInfo::findByName(const QString &name) const
{
    for (const MemberInfo &m : m_members)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

const MemberInfo *TypeInfo::findById(DispId id) const
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : &m_members[i];
}

int TypeInfo::indexOf(DispId id) const
{
    for (int i = 0; i < m_members.size(); ++i)
        if (m_members[i].dispId == id)
            return i;
    return -1;
}

namespace {
// typeName counts only for Int32 and Object: an Int32 takes it as it stands, as for an
// enumeration, and an Object adds a star, so "IFontDisp" becomes "IFontDisp*". For other types it
// is ignored.
QString idlType(VarType t, const QString &typeName)
{
    switch (t) {
    case VarType::Empty:
        return QStringLiteral("void");
    case VarType::Null:
        return QStringLiteral("VARIANT");
    case VarType::Int16:
        return QStringLiteral("short");
    case VarType::Int32:
        return typeName.isEmpty() ? QStringLiteral("long") : typeName;
    case VarType::Single:
        return QStringLiteral("float");
    case VarType::Double:
        return QStringLiteral("double");
    case VarType::Currency:
        return QStringLiteral("CURRENCY");
    case VarType::String:
        return QStringLiteral("BSTR");
    case VarType::Object:
        return (typeName.isEmpty() ? QStringLiteral("IDispatch") : typeName) + QLatin1Char('*');
    case VarType::Bool:
        return QStringLiteral("VARIANT_BOOL");
    case VarType::Variant:
        return QStringLiteral("VARIANT");
    case VarType::Int64:
        return QStringLiteral("__int64");
    case VarType::Array:
        return QStringLiteral("SAFEARRAY(VARIANT)");
    }
    return QStringLiteral("VARIANT");
}

QString uuidText(const QUuid &u)
{
    return u.toString(QUuid::WithoutBraces).toUpper();
}

// A parameter passed by reference, or a result, gets one more star than its type: a by-reference
// object "IFontDisp" named "NewFont" gives "[in, out] IFontDisp** NewFont". When out is set it
// decides the attributes, whatever byRef says.
QString paramText(const ParamInfo &p, bool out = false)
{
    QStringList attrs;
    attrs << (out ? QStringLiteral("out, retval") : p.byRef ? QStringLiteral("in, out") : QStringLiteral("in"));
    if (p.optional) {
        attrs << QStringLiteral("optional");
        // Booleans are written as numbers because a VARIANT_BOOL is -1 for true, while toString()
        // would give the words True and False.
        if (!p.defaultValue.isEmpty())
            attrs << QStringLiteral("defaultvalue(%1)")
                         .arg(p.defaultValue.type() == VarType::Bool
                                 ? QString(p.defaultValue.toBool() ? QStringLiteral("-1") : QStringLiteral("0"))
                                 : p.defaultValue.toString());
    }
    QString type = idlType(p.type, p.typeName);
    if (p.byRef || out)
        type += QLatin1Char('*');
    return QStringLiteral("[%1] %2 %3").arg(attrs.join(QStringLiteral(", ")), type, p.name);
}
} // namespace

QString TypeInfo::describeInterface(Style style) const
{
    QString out;
    if (style == Style::Dual)
        out += QStringLiteral(
            "  [\n    odl,\n    uuid(%1),\n    hidden,\n    dual,\n    nonextensible,\n    oleautomation\n  ]\n"
            "  interface %2 : IDispatch {\n")
                   .arg(uuidText(m_iid), m_name);
    else
        out += QStringLiteral("  [\n    uuid(%1)\n  ]\n  dispinterface %2 {\n    properties:\n    methods:\n")
                   .arg(uuidText(m_iid), m_name);
    for (const MemberInfo &m : m_members) {
        // The unsigned cast prints a negative id as its 32-bit pattern: 9 gives 0x00000009 and -4
        // gives 0xfffffffc.
        const QString id = QStringLiteral("0x%1").arg(quint32(m.dispId), 8, 16, QLatin1Char('0'));
        QStringList ins;
        for (const ParamInfo &p : m.params)
            ins << paramText(p);
        auto line = [&](const QString &attr, const QStringList &params) {
            QStringList attrs;
            if (!attr.isEmpty())
                attrs << attr;
            if (m.hidden)
                attrs << QStringLiteral("hidden");
            // One arg() call with all four texts replaces the markers in a single pass, so a
            // percent sign inside a name or default value is not taken for a marker. A Weight
            // getter with id 7 reads "[id(0x00000007), propget] HRESULT Weight([out, retval]
            // short* result);".
            out += QStringLiteral("    [id(%1)%2] HRESULT %3(%4);\n")
                       .arg(id, attrs.isEmpty() ? QString() : QStringLiteral(", ") + attrs.join(QStringLiteral(", ")),
                           m.name, params.join(QStringLiteral(", ")));
        };
        const QString valueName = m.valueName.isEmpty() ? QStringLiteral("rhs") : m.valueName;
        switch (m.kind) {
        case MemberKind::Method: {
            QStringList ps = ins;
            // The nameless ParamInfo leaves a space at the end of its text, and "result" is
            // appended there as the name. A method of type Empty gets no result parameter.
            if (m.type != VarType::Empty)
                ps << paramText(ParamInfo {QString(), m.type, false, false, {}, m.typeName}, true)
                        + QStringLiteral("result");
            line(QString(), ps);
            break;
        }
        case MemberKind::ReadOnly:
        case MemberKind::Property:
        case MemberKind::ObjectProperty: {
            // Index parameters come first in both accessors; the result of the get, or the value
            // of the put, follows them as the last parameter.
            QStringList g = ins;
            g << paramText(ParamInfo {QString(), m.type, false, false, {}, m.typeName}, true)
                    + QStringLiteral("result");
            line(QStringLiteral("propget"), g);
            if (m.kind == MemberKind::ReadOnly)
                break;
            // The entry between get and putref exists only in the function table: local keeps it out of
            // the type library and in a generated header.
            if (m.reservedEntry && style == Style::Dual)
                out += QStringLiteral("    [local, hidden, restricted] HRESULT unused_%1(void);\n").arg(m.name);
            QStringList p = ins;
            QString valueType = idlType(m.type, m.typeName);
            if (m.valueByRef)
                valueType += QLatin1Char('*');
            p << QStringLiteral("[%1] %2 %3")
                     .arg(m.valueByRef ? QStringLiteral("in, out") : QStringLiteral("in"), valueType, valueName);
            line(m.kind == MemberKind::Property ? QStringLiteral("propput") : QStringLiteral("propputref"), p);
            break;
        }
        }
    }
    out += QStringLiteral("  };\n");
    // The suffix is the alias's position counted from 1, so the oldest identifier gets _1.
    // indexOf() finds the first equal entry, so the aliases have to differ for the names to
    // differ.
    for (const QUuid &a : m_aliases)
        out += QStringLiteral("  [uuid(%1), hidden] typedef %2 %2_%3;\n")
                   .arg(uuidText(a), m_name, QString::number(m_aliases.indexOf(a) + 1));
    return out;
}

QString TypeInfo::describe(const QString &libraryName, const QUuid &libraryId, const QString &version,
    const QString &className, const QUuid &clsid, const QString &definitions) const
{
    QString out = QStringLiteral("import \"oaidl.idl\";\n\n");
    out += QStringLiteral("[\n  uuid(%1),\n  version(%2),\n  lcid(1033)\n]\nlibrary %3\n{\n")
               .arg(uuidText(libraryId), version, libraryName);
    out += QStringLiteral("  importlib(\"stdole2.tlb\");\n\n");
    // Definitions go ahead of the interface because IDL needs a type declared before it is used.
    if (!definitions.isEmpty())
        out += definitions + QLatin1Char('\n');
    out += describeInterface(Style::Dual);
    // The last closing brace in this text ends the library block opened above, so nothing can be
    // added to the library after it.
    out += QStringLiteral("\n  [\n    uuid(%1)\n  ]\n  coclass %2 {\n    [default] interface %3;\n  };\n};\n")
               .arg(uuidText(clsid), className, m_name);
    return out;
}

} // namespace Ordwen
