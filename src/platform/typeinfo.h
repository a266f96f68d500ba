#pragma once

#include "automation_global.h"
#include "variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace Ordwen {

/// How a member is reached.
enum class MemberKind : quint8 {
    Property, ///< get and put
    ObjectProperty, ///< get and putref
    ReadOnly, ///< get only
    Method,
};

/// One parameter of a member: the indexes of a property, or the arguments of a method.
struct ORDWEN_PLATFORM_EXPORT ParamInfo
{
    QString name;
    VarType type = VarType::Variant;
    bool optional = false;
    bool byRef = false; ///< the member's value of this argument goes back to the caller after the call
    Variant defaultValue; ///< used when an optional parameter is left out
    /// Object parameters: the interface name the description shows ("_VoucherPage", "IFontDisp").
    QString typeName = {};
};

/// One row of a class's member table, without the binding to code.
struct ORDWEN_PLATFORM_EXPORT MemberInfo
{
    QString name;
    DispId dispId = 0;
    MemberKind kind = MemberKind::Property;
    /// Property value type, or method result type (Empty: none).
    VarType type = VarType::Empty;
    QList<ParamInfo> params;
    /// Object values: the interface name the description shows.
    QString typeName = {};
    /// Name of the value parameter of a put, when it has one ("NewVal").
    QString valueName = {};
    QString doc = {};
    bool hidden = false;
    /// A put or putref that takes its value by reference (`[in, out] IFontDisp** NewFont`).
    bool valueByRef = false;
    /// An object variable: the function table holds one more entry between its get and its putref, which
    /// the type information does not describe. The description lists it as a local entry so that a header
    /// generated from it keeps the table's layout.
    bool reservedEntry = false;

    bool canGet() const { return kind != MemberKind::Method; }
    bool canPut() const { return kind == MemberKind::Property; }
    bool canPutRef() const { return kind == MemberKind::ObjectProperty; }
};

/// Run-time type information of one dual interface, derived from the class's member table.
class ORDWEN_PLATFORM_EXPORT TypeInfo
{
public:
    TypeInfo() = default;
    TypeInfo(QString interfaceName, QUuid iid, QList<MemberInfo> members);

    const QString &interfaceName() const { return m_name; }
    const QUuid &iid() const { return m_iid; }
    /// Earlier identifiers of the same interface that the object answers too; oldest first.
    const QList<QUuid> &aliasIids() const { return m_aliases; }
    void setAliasIids(QList<QUuid> aliases) { m_aliases = std::move(aliases); }

    const QList<MemberInfo> &members() const { return m_members; }
    /// Finds a member by name without regard to letter case; null when absent.
    const MemberInfo *findByName(const QString &name) const;
    const MemberInfo *findById(DispId id) const;
    /// Position of the member in the table (its interface order), or -1.
    int indexOf(DispId id) const;

    /// The interface description in IDL, generated from the member table: the library with
    /// `definitions` (the types the interface refers to, as describeInterface() gives them), this dual
    /// interface, its earlier identifiers as hidden aliases and the creatable class. It imports the base
    /// types and the standard type library, so an IDL compiler such as widl makes a header and a type
    /// library of it.
    QString describe(const QString &libraryName, const QUuid &libraryId, const QString &version,
        const QString &className, const QUuid &clsid, const QString &definitions = {}) const;

    /// How describeInterface() presents the interface.
    enum class Style : quint8 {
        Dual, ///< a dual interface: its entries are a function table
        DispatchOnly, ///< reached through late binding only (a dispinterface)
    };
    /// This interface alone, as a part of a library's description.
    QString describeInterface(Style style) const;

private:
    QString m_name;
    QUuid m_iid;
    QList<QUuid> m_aliases;
    QList<MemberInfo> m_members;
};

} // namespace Ordwen
