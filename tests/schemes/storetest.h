#pragma once

#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "platform/dispatchtable.h"
#include "platform/errorobject.h"
#include "platform/platformtest.h"
#include "platform/recordset.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ordwen::StoreTest {

/// Stands in for the host's utility object and keeps every report it receives.
class RecordingHostUtility final : public AutomationObject<RecordingHostUtility>
{
public:
    static const DispatchTable<RecordingHostUtility> &dispatchTable()
    {
        using H = RecordingHostUtility;
        static const DispatchTable<H> table(QStringLiteral("IRecordingHostUtility"),
            QUuid(0x3f0c2a51, 0x6b1e, 0x4c77, 0x9e, 0x21, 0x54, 0x0d, 0x8a, 0x7b, 0x12, 0x9c),
            {
                {{QStringLiteral("ReportError"), 1, MemberKind::Method, VarType::Empty,
                     {{QStringLiteral("ErrObject"), VarType::Object},
                         {QStringLiteral("Args"), VarType::Variant, false, true}}},
                    [](H &h, QList<Variant> &a) {
                        h.reports.append(recordOfErrorObject(a[0].toObject().get()));
                        h.argumentCounts.append(qint32(a[1].toArray().size()));
                        return Variant();
                    }},
                {{QStringLiteral("InputText"), 2, MemberKind::Method, VarType::Bool,
                     {{QStringLiteral("Title"), VarType::String}, {QStringLiteral("Prompt"), VarType::String},
                         {QStringLiteral("Text"), VarType::String, false, true},
                         {QStringLiteral("MaxLength"), VarType::Int32}}},
                    [](H &, QList<Variant> &) { return Variant(false); }},
                {{QStringLiteral("ShowMessage"), 3, MemberKind::Method, VarType::Empty,
                     {{QStringLiteral("Text"), VarType::String}}},
                    [](H &, QList<Variant> &) { return Variant(); }},
            });
        return table;
    }

    QList<ErrorRecord> reports;
    QList<qint32> argumentCounts;
};

/// Wraps a host object and lets a test make chosen calls on it fail, as a store that breaks
/// part-way would. Every other call goes to the wrapped object unchanged.
class FaultyObject final : public RefCounted, public IDispatch
{
public:
    /// Decides, per call, whether it fails: the member name as the caller spelt it and the arguments.
    using Rule = std::function<bool(const QString &member, const QList<Variant> &args)>;

    /// The failure a call the rule picks gives, unless the test names another.
    static ErrorRecord defaultFailure()
    {
        return {3051, QStringLiteral("The profile store failed on purpose"), QStringLiteral("FaultyObject"), {}, 0};
    }

    /// `hidden` names members the wrapper pretends not to have.
    FaultyObject(ComPtr<IDispatch> inner, Rule rule, QStringList hidden = {}, ErrorRecord failure = defaultFailure())
        : m_inner(std::move(inner)), m_rule(std::move(rule)), m_hidden(std::move(hidden)), m_failure(std::move(failure))
    {
    }

    HResult QueryInterface(const QUuid &iid, void **out) override
    {
        if (!out)
            return Status::Pointer;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch)
            return Status::NoInterface;
        *out = static_cast<IDispatch *>(this);
        AddRef();
        return Status::Ok;
    }
    quint32 AddRef() override { return addRefImpl(); }
    quint32 Release() override { return releaseImpl(); }
    const TypeInfo *GetTypeInfo() const override { return m_inner->GetTypeInfo(); }
    HResult GetIDsOfNames(const QString &name, DispId *id) override
    {
        if (m_hidden.contains(name, Qt::CaseInsensitive)) {
            *id = DispIdConst::Unknown;
            return Status::UnknownName;
        }
        const HResult hr = m_inner->GetIDsOfNames(name, id);
        if (Status::succeeded(hr))
            m_names.insert(*id, name);
        return hr;
    }
    HResult Invoke(DispId id, quint16 flags, QList<Variant> &args, Variant *result) override
    {
        if (m_rule && m_rule(m_names.value(id), args)) {
            ErrorInfo::set(m_failure);
            return ErrorInfo::statusFor(m_failure);
        }
        return m_inner->Invoke(id, flags, args, result);
    }

private:
    ComPtr<IDispatch> m_inner;
    Rule m_rule;
    QStringList m_hidden;
    ErrorRecord m_failure;
    QHash<DispId, QString> m_names;
};

/// Fields of a table: name, type, size.
struct Column
{
    QString name;
    qint32 type;
    qint32 size = 0;
};

/// A new open table of our own model with the given columns and rows (values in column order).
inline ComPtr<Recordset> makeTable(const QList<Column> &columns, const QList<QList<Variant>> &rows = {})
{
    ComPtr<Recordset> t = Recordset::create();
    for (const Column &c : columns)
        t->appendField(FieldDef {c.name, c.type, c.size, FieldAttr::Unspecified});
    t->open();
    for (const QList<Variant> &row : rows) {
        t->addNew();
        for (qsizetype i = 0; i < row.size(); ++i)
            t->setValue(qint32(i), row[i]);
        t->update();
    }
    return t;
}

/// Every value of one column, in table order, regardless of filter.
inline QList<Variant> columnValues(IDispatch *table, const QString &column)
{
    QList<Variant> values;
    AutoObject t {ComPtr<IDispatch>(table)};
    t.put(QStringLiteral("Filter"), QString());
    if (t.get(QStringLiteral("RecordCount")).toInt32() == 0)
        return values;
    t.call(QStringLiteral("MoveFirst"));
    while (!t.get(QStringLiteral("EOF")).toBool()) {
        values.append(t.get(QStringLiteral("Collect"), {column}));
        t.call(QStringLiteral("MoveNext"));
    }
    return values;
}

} // namespace Ordwen::StoreTest
