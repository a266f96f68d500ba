#pragma once

#include "platform/classregistry.h"
#include "platform/dispatchtable.h"

#include <QHash>

#include <functional>

namespace Ordwen::Testing {

/// A stand-in for any host component: every member the component calls is in its table, and each
/// object answers only the members given a handler (438 for the rest). Puts of the two loader
/// properties reach the handler named "<name>=" with the value as the last argument.
class FakeComponent final : public AutomationObject<FakeComponent>
{
public:
    using Handler = std::function<Variant(QList<Variant> &)>;
    explicit FakeComponent(QHash<QString, Handler> handlers) : m_handlers(std::move(handlers)) { }

    static ComPtr<IDispatch> make(QHash<QString, Handler> handlers)
    {
        return makeObject<FakeComponent>(std::move(handlers))->asDispatch();
    }

    Variant dispatch(const QString &name, QList<Variant> &args)
    {
        const Handler h = m_handlers.value(name);
        if (!h)
            raiseError(StdError::MemberNotSupported);
        return h(args);
    }

    static const DispatchTable<FakeComponent> &dispatchTable()
    {
        using F = FakeComponent;
        // Six optional parameters of any type, all by reference: each fake takes what its real
        // counterpart takes and may write back into any of them.
        QList<ParamInfo> anyArgs;
        for (int i = 0; i < 6; ++i)
            anyArgs.append(ParamInfo {QStringLiteral("A%1").arg(i), VarType::Variant, true, true});
        QList<Member<F>> members;
        DispId id = 1;
        for (const char *name : {"GetProperty", "CurrentLanguage", "LoadString", "SetFrmFont", "ShowHELP", "SystemData",
                 "CurrentUserID", "ReportError", "InputText", "ShowMessage"}) {
            const QString n = QString::fromLatin1(name);
            members.append({{n, id++, MemberKind::Method, VarType::Variant, anyArgs},
                [n](F &f, QList<Variant> &a) { return f.dispatch(n, a); }});
        }
        for (const char *name : {"ResFileBaseName", "LanguageID"}) {
            const QString n = QString::fromLatin1(name);
            members.append({{n, id++, MemberKind::Property, VarType::Variant},
                [n](F &f, QList<Variant> &a) { return f.dispatch(n, a); },
                [n](F &f, QList<Variant> &a, const Variant &v) {
                    a.append(v);
                    f.dispatch(n + QLatin1Char('='), a);
                }});
        }
        static const DispatchTable<F> table(QStringLiteral("IFake"),
            QUuid(0x3e0b4a11, 0x52d4, 0x4f0e, 0x9a, 0x61, 0x2c, 0x77, 0x10, 0x5b, 0x8e, 0x04), members);
        return table;
    }

private:
    QHash<QString, Handler> m_handlers;
};

/// Registers a ProgID for the test's lifetime, counting the objects made.
class FakeRegistration
{
public:
    FakeRegistration(QString progId, ClassRegistry::Factory factory) : m_progId(std::move(progId))
    {
        ClassRegistry::registerClass(m_progId, QUuid::createUuid(), [this, f = std::move(factory)] {
            ++m_created;
            return f();
        });
    }
    ~FakeRegistration() { ClassRegistry::unregisterClass(m_progId); }
    FakeRegistration(const FakeRegistration &) = delete;
    FakeRegistration &operator=(const FakeRegistration &) = delete;

    int created() const { return m_created; }

private:
    QString m_progId;
    int m_created = 0;
};

} // namespace Ordwen::Testing
