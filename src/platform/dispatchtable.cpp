#include "dispatchtable.h"

namespace Ordwen::detail {

QString foldName(const QString &name)
{
    return name.toCaseFolded();
}

void checkInvokeKind(const MemberInfo &m, quint16 flags)
{
    const bool put = flags & InvokeFlag::PropertyPut;
    const bool putRef = flags & InvokeFlag::PropertyPutRef;
    if (put || putRef) {
        if ((put && !m.canPut()) || (putRef && !put && !m.canPutRef()))
            raiseError(StdError::WrongArgumentCount);
        return;
    }
    if (!(flags & (InvokeFlag::PropertyGet | InvokeFlag::Method)))
        raiseError(StdError::MemberNotSupported);
}

Variant coerceValue(const MemberInfo &m, const Variant &value)
{
    if (m.kind == MemberKind::ObjectProperty) {
        if (!value.isObject())
            raiseError(StdError::TypeMismatch);
        return value;
    }
    return value.convertTo(m.type);
}

void coerceArguments(const MemberInfo &m, QList<Variant> &args, bool forPut)
{
    const qsizetype declared = m.params.size();
    if (args.size() > declared)
        raiseError(StdError::WrongArgumentCount);
    for (qsizetype i = args.size(); i < declared; ++i) {
        const ParamInfo &p = m.params[i];
        if (!p.optional || forPut)
            raiseError(StdError::ArgumentNotOptional);
        args.append(p.defaultValue);
    }
    for (qsizetype i = 0; i < declared; ++i) {
        const ParamInfo &p = m.params[i];
        if (p.type == VarType::Object) {
            if (!args[i].isObject())
                raiseError(StdError::TypeMismatch);
            continue;
        }
        args[i] = args[i].convertTo(p.type);
    }
}

void writeBack(const MemberInfo &m, const QList<Variant> &work, QList<Variant> &args)
{
    const qsizetype n = qMin(args.size(), m.params.size());
    for (qsizetype i = 0; i < n; ++i)
        if (m.params[i].byRef)
            args[i] = work[i];
}

} // namespace Ordwen::detail
