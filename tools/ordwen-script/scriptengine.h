#pragma once

#include "platform/errorinfo.h"
#include "platform/unknown.h"
#include "platform/variant.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QStringList>

namespace Ordwen::Script {

/// Holds one automation reference for as long as the script can reach its wrapper.
class ObjectHandle final : public QObject
{
    Q_OBJECT
public:
    explicit ObjectHandle(ComPtr<IDispatch> object) : m_object(std::move(object)) { }
    const ComPtr<IDispatch> &object() const { return m_object; }

private:
    ComPtr<IDispatch> m_object;
};

/// What running a script came to.
struct RunOutcome
{
    bool ok = true;
    /// For a failed run: the line for standard error ("error 9: Subscript out of range", or the
    /// message of a script error with its place).
    QString message;
};

/// A JavaScript engine with the globals of the automation console:
///
/// - `CreateObject(progId)` — a new object through the class registry, as a wrapper.
/// - `print(...)` — the values as text, joined by one space, as one line on standard output.
/// - `SameObject(a, b)` — true when both are the same automation object (or both Nothing).
/// - `Nothing` — the null object reference; distinct from `null`, which is the Null value.
/// - `load(path)` — runs another script file in the global scope and returns its last value; a
///   relative path is taken from the folder of the file that load() is running at that moment, or of
///   the main script.
///
/// Every automation object is a wrapper with `get(name, ...index)`, `put(name, ...index, value)`,
/// `putref(name, ...index, value)`, `call(name, ...args)` and `dispid(name)`; `name` may also be a
/// dispatch id. A failing call throws an Error whose `number`, `description` and `source` are those
/// of the automation error and whose message is "error <number>: <description>".
class ScriptEngine final : public QObject
{
    Q_OBJECT
public:
    /// `scriptFolder` is where load() looks for relative paths given by the main script.
    explicit ScriptEngine(QString scriptFolder, QObject *parent = nullptr);
    ~ScriptEngine() override;

    /// Runs a program in the global scope.
    RunOutcome run(const QString &program, const QString &fileName);

    /// Script value to automation value; throws AutomationError (13) for values automation cannot carry.
    Variant fromScript(const QJSValue &value, int depth = 0) const;
    /// Automation value to script value.
    QJSValue toScript(const Variant &value);

    QJSEngine &engine() { return m_engine; }

    // Called by the wrappers and globals that the start-up script defines.
    Q_INVOKABLE QJSValue getMember(const QJSValue &self, const QJSValue &name, const QJSValue &args);
    Q_INVOKABLE QJSValue putMember(const QJSValue &self, const QJSValue &name, const QJSValue &args);
    Q_INVOKABLE QJSValue putRefMember(const QJSValue &self, const QJSValue &name, const QJSValue &args);
    Q_INVOKABLE QJSValue callMember(const QJSValue &self, const QJSValue &name, const QJSValue &args);
    Q_INVOKABLE QJSValue dispIdOf(const QJSValue &self, const QJSValue &name);
    Q_INVOKABLE QJSValue typeNameOf(const QJSValue &self);
    Q_INVOKABLE QJSValue createObject(const QJSValue &progId);
    Q_INVOKABLE QJSValue sameObject(const QJSValue &a, const QJSValue &b);
    Q_INVOKABLE void print(const QJSValue &args);
    Q_INVOKABLE QJSValue load(const QJSValue &path);

private:
    enum class CallKind : quint8 { Get, Put, PutRef, Call };
    QJSValue invokeMember(CallKind kind, const QJSValue &self, const QJSValue &name, const QJSValue &args);
    /// The object behind a wrapper, or null when `value` is not one.
    ComPtr<IDispatch> objectOf(const QJSValue &value) const;
    ComPtr<IDispatch> requireObject(const QJSValue &self) const;
    QJSValue throwAutomationError(const ErrorRecord &record);
    template<class Fn> QJSValue guarded(Fn &&fn);
    static void releaseCollected();

    QJSEngine m_engine;
    QString m_scriptFolder;
    QStringList m_loading; // folders of the files load() is running, innermost last
    QJSValue m_wrap;
    QJSValue m_nothing;
};

} // namespace Ordwen::Script
