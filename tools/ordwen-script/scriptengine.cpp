/*
 * Runs JavaScript against automation objects by translating values and calls in both directions.
 * The start-up script gives each wrapper a hidden handle and methods that pass `this`, a member
 * name and an argument array to the native side. There invokeMember() finds the object, converts
 * the arguments with fromScript(), invokes the member and converts the result with toScript(). The
 * native members that reach automation objects run inside guarded(), which turns C++ exceptions
 * into script errors, and run() turns an uncaught one into a message. References are released when
 * the collector has dropped a wrapper and the posted deletions are then delivered.
 */
#include "scriptengine.h"

#include "consoleoutput.h"

#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "platform/typeinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace Ordwen::Script {

namespace {

QString errorSource()
{
    return QStringLiteral("ordwen-script");
}

// Arrays nest as deep as a script likes; a cycle must end in an error, not in a crash.
constexpr int MaxArrayDepth = 64;

// Defines the globals and the wrapper prototype. The native object stays in this closure, so scripts
// reach automation only through the wrappers.
const char16_t StartupScript[] = uR"JS(
(function (native, global) {
    "use strict";
    var slice = Array.prototype.slice;
    var members = {
        get: function (name) { return native.getMember(this, name, slice.call(arguments, 1)); },
        put: function (name) { return native.putMember(this, name, slice.call(arguments, 1)); },
        putref: function (name) { return native.putRefMember(this, name, slice.call(arguments, 1)); },
        call: function (name) { return native.callMember(this, name, slice.call(arguments, 1)); },
        dispid: function (name) { return native.dispIdOf(this, name); },
        toString: function () { return "[object " + native.typeNameOf(this) + "]"; }
    };
    Object.freeze(members);
    function wrap(handle) {
        return Object.freeze(Object.create(members, { __handle: { value: handle } }));
    }
    var nothing = Object.freeze(Object.create(null, { toString: { value: function () { return "Nothing"; } } }));
    function define(name, value) {
        Object.defineProperty(global, name, { value: value, enumerable: false, writable: false, configurable: false });
    }
    define("Nothing", nothing);
    define("CreateObject", function (progId) { return native.createObject(progId); });
    define("SameObject", function (a, b) { return native.sameObject(a, b); });
    define("print", function () { native.print(slice.call(arguments)); });
    define("load", function (path) { return native.load(path); });
    return { wrap: wrap, nothing: nothing };
})
)JS";

// fromScript() makes undefined an Empty value, so undefined counts as left out, while null arrives
// as Null and stays a real argument.
bool isArgumentLeftOut(const Variant &v)
{
    return v.isEmpty();
}

} // namespace

ScriptEngine::ScriptEngine(QString scriptFolder, QObject *parent)
    : QObject(parent), m_scriptFolder(std::move(scriptFolder))
{
    // newQObject() would otherwise give the collector ownership of this object, and a collection
    // could then delete the running engine. This must come before the object is handed to the
    // start-up script.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    const QJSValue setup = m_engine.evaluate(QString::fromUtf16(StartupScript), QStringLiteral("<startup>"));
    Q_ASSERT_X(setup.isCallable(), "ScriptEngine", "the start-up script must evaluate to a function");
    // The start-up function receives this object as `native` and defines the globals. Only the
    // wrapper factory and the Nothing object come back; toScript() needs both, so no value may be
    // converted before this point.
    const QJSValue parts = setup.call({m_engine.newQObject(this), m_engine.globalObject()});
    m_wrap = parts.property(QStringLiteral("wrap"));
    m_nothing = parts.property(QStringLiteral("nothing"));
    Q_ASSERT_X(
        m_wrap.isCallable() && m_nothing.isObject(), "ScriptEngine", "the start-up script must define its parts");
}

ScriptEngine::~ScriptEngine()
{
    // The wrappers' handles belong to the engine; letting it go first releases every object the script
    // still holds while the rest of the process is intact.
    m_wrap = QJSValue();
    m_nothing = QJSValue();
    // Dropping the two values above removes this class's own references into the engine. The
    // collection then posts deletions for unreachable handles and the next call delivers them.
    // Handles still reachable from script globals go with m_engine, which is destroyed after this
    // body.
    m_engine.collectGarbage();
    releaseCollected();
}

// The stack list, not the result, tells whether the program threw: a script may throw any value,
// and it may also end with an Error object it merely returns. An empty list gives the default
// outcome, which is success.
RunOutcome ScriptEngine::run(const QString &program, const QString &fileName)
{
    QStringList stack;
    const QJSValue result = m_engine.evaluate(program, fileName, 1, &stack);
    if (stack.isEmpty())
        return {};
    RunOutcome outcome;
    outcome.ok = false;
    // Errors made by throwAutomationError() carry these two properties and are reported without a
    // place. A script's own thrown object that has both is reported the same way.
    const QJSValue number = result.property(QStringLiteral("number"));
    if (result.isObject() && number.isNumber() && result.hasProperty(QStringLiteral("description"))) {
        outcome.message = QStringLiteral("error %1: %2")
                              .arg(number.toInt())
                              .arg(result.property(QStringLiteral("description")).toString());
        return outcome;
    }
    // Stack entries read "function:line:column:file:path"; the first is where the error was thrown.
    QString place;
    // An entry "f:12:5:file:/tmp/a.js" splits into five parts and gives the place "a.js:12: ".
    // Parts from the fifth on are joined again, so a path holding colons stays whole. Any other
    // form leaves the place empty.
    const QStringList first = stack.first().split(QLatin1Char(':'));
    if (first.size() >= 5 && first[3] == QLatin1String("file"))
        place = QStringLiteral("%1:%2: ").arg(QFileInfo(first.mid(4).join(QLatin1Char(':'))).fileName(), first[1]);
    // An Error supplies its own text, such as "TypeError: ...", while `throw 5` becomes "uncaught
    // exception: 5".
    outcome.message
        = place + (result.isError() ? result.toString() : QStringLiteral("uncaught exception: ") + result.toString());
    return outcome;
}

// Tests the simple types first, then Nothing, wrappers and arrays; what is left, such as a
// function or a plain object, ends in the type mismatch. `depth` is 0 for the outermost value and
// grows by one for each array level.
Variant ScriptEngine::fromScript(const QJSValue &value, int depth) const
{
    if (value.isUndefined())
        return Variant();
    if (value.isNull())
        return Variant::null();
    if (value.isBool())
        return Variant(value.toBool());
    if (value.isNumber()) {
        // Integral numbers that fit travel as Long, so that index and integer parameters take them as
        // such; everything else is a Double.
        const double d = value.toNumber();
        // The range test must come before the cast, because converting a double outside the range
        // of qint32 is undefined. So 3 and 3.0 give Long 3, while 2.5, 2147483648 and NaN stay
        // Double.
        if (std::isfinite(d) && d == std::trunc(d) && d >= double(std::numeric_limits<qint32>::min())
            && d <= double(std::numeric_limits<qint32>::max()))
            return Variant(qint32(d));
        return Variant(d);
    }
    if (value.isString())
        return Variant(value.toString());
    // Nothing has no handle, so it is recognised by identity; without this test it would fall
    // through to the type mismatch.
    if (value.strictlyEquals(m_nothing))
        return Variant::nothing();
    if (ComPtr<IDispatch> object = objectOf(value))
        return Variant(object);
    if (value.isArray()) {
        // Levels 0 to 63 are accepted and an array at level 64 raises the error, so `a = []; a[0]
        // = a` stops there. Member arguments arrive in an array that is itself level 0, which
        // leaves 63 levels for an array passed as an argument.
        if (depth >= MaxArrayDepth)
            raiseError(StdError::TypeMismatch, QStringLiteral("Arrays nested too deeply (or holding themselves)"),
                errorSource());
        // A hole in the array reads as undefined and so becomes an Empty item; the positions of
        // the others do not shift.
        const qint32 length = value.property(QStringLiteral("length")).toInt();
        QList<Variant> items;
        items.reserve(length);
        for (qint32 i = 0; i < length; ++i)
            items.append(fromScript(value.property(quint32(i)), depth + 1));
        return Variant(items);
    }
    raiseError(StdError::TypeMismatch,
        QStringLiteral("Type mismatch: an automation object takes numbers, texts, Booleans, null, undefined, "
                       "objects, Nothing and arrays of these"),
        errorSource());
}

// Scripts have one number type, so the exact automation type is lost on the way: a Currency of 2
// becomes the number 2 and would go back through fromScript() as a Long, and 1.5 as a Double.
QJSValue ScriptEngine::toScript(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Variant:
        return QJSValue(QJSValue::UndefinedValue);
    case VarType::Null:
        return QJSValue(QJSValue::NullValue);
    case VarType::Int16:
    case VarType::Int32:
        return QJSValue(int(value.toInt32()));
    case VarType::Int64:
        // A double holds integers exactly only up to 2^53; larger Int64 values may be rounded.
        return QJSValue(double(value.toInt64()));
    case VarType::Single:
        return QJSValue(double(value.toSingle()));
    case VarType::Double:
        return QJSValue(value.toDouble());
    case VarType::Currency:
        return QJSValue(value.toCurrency().toDouble());
    case VarType::String:
        return QJSValue(value.toString());
    case VarType::Bool:
        return QJSValue(value.toBool());
    case VarType::Object: {
        ComPtr<IDispatch> object = value.toObject();
        // A null reference becomes the one shared Nothing object, so a script can test for it with
        // `===`.
        if (!object)
            return m_nothing;
        // Each conversion makes a new handle and wrapper, even for an object the script already
        // has. Two wrappers of one object are therefore not `===`, which is why SameObject exists.
        // With script ownership the handle, and the reference in it, lives until the collector
        // drops the wrapper.
        auto *handle = new ObjectHandle(std::move(object));
        QJSEngine::setObjectOwnership(handle, QJSEngine::JavaScriptOwnership);
        return m_wrap.call({m_engine.newQObject(handle)});
    }
    case VarType::Array: {
        const QList<Variant> items = value.toArray();
        QJSValue array = m_engine.newArray(uint(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i)
            array.setProperty(quint32(i), toScript(items[i]));
        return array;
    }
    }
    return QJSValue(QJSValue::UndefinedValue);
}

// The cast gives null when `__handle` is absent or holds something else, so any script value may
// be passed in.
ComPtr<IDispatch> ScriptEngine::objectOf(const QJSValue &value) const
{
    if (!value.isObject())
        return {};
    const auto *handle = qobject_cast<ObjectHandle *>(value.property(QStringLiteral("__handle")).toQObject());
    return handle ? handle->object() : ComPtr<IDispatch>();
}

// Covers a wrapper method called without its object: after `var g = obj.get`, the strict-mode call
// `g("Name")` passes undefined as `this` and ends in this error.
ComPtr<IDispatch> ScriptEngine::requireObject(const QJSValue &self) const
{
    ComPtr<IDispatch> object = objectOf(self);
    if (!object)
        raiseError(StdError::ObjectRequired, errorSource());
    return object;
}

// Marks the error as pending in the engine, which raises it in the script once the native call
// returns; the undefined returned here only satisfies the signature. run() later looks for
// `number` and `description`, so both must stay set.
QJSValue ScriptEngine::throwAutomationError(const ErrorRecord &record)
{
    QJSValue error = m_engine.newErrorObject(
        QJSValue::GenericError, QStringLiteral("error %1: %2").arg(record.number).arg(record.description));
    error.setProperty(QStringLiteral("number"), record.number);
    error.setProperty(QStringLiteral("description"), record.description);
    error.setProperty(QStringLiteral("source"), record.source);
    error.setProperty(QStringLiteral("helpFile"), record.helpFile);
    error.setProperty(QStringLiteral("helpContext"), record.helpContext);
    m_engine.throwError(error);
    return QJSValue(QJSValue::UndefinedValue);
}

// C++ exceptions must not unwind through the JavaScript engine's frames, so they are caught here.
// An AutomationError keeps its own record; any other exception is turned into a record with this
// program's source name.
template<class Fn> QJSValue ScriptEngine::guarded(Fn &&fn)
{
    releaseCollected();
    try {
        return fn();
    } catch (const AutomationError &e) {
        return throwAutomationError(e.record());
    } catch (...) {
        return throwAutomationError(recordFromCurrentException(errorSource()));
    }
}

void ScriptEngine::releaseCollected()
{
    // The collector hands unreachable handles to deleteLater(); a console has no event loop to run
    // them, so the references they hold are released here, between two calls of the script.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The common path of get, put, putref and call, which differ only in their flags and in how
// trailing arguments are trimmed. The object is checked before the name is resolved and the
// arguments are converted.
QJSValue ScriptEngine::invokeMember(CallKind kind, const QJSValue &self, const QJSValue &name, const QJSValue &args)
{
    return guarded([&] {
        const AutoObject object(requireObject(self));
        // A number is taken as the dispatch id itself and skips the name lookup; the text "3" is
        // still looked up as a name.
        const DispId id = name.isNumber() ? DispId(name.toInt()) : object.dispId(name.toString());
        QList<Variant> list = fromScript(args).toArray();
        quint16 flags = 0;
        switch (kind) {
        case CallKind::Get:
        case CallKind::Call:
            // Call also allows a property read, so `call("Name")` can reach a member that is a
            // property and not a method.
            flags = kind == CallKind::Get ? InvokeFlag::PropertyGet
                                          : quint16(InvokeFlag::Method | InvokeFlag::PropertyGet);
            // Only trailing gaps go: (1, undefined) becomes (1), but (undefined, 2) keeps its
            // Empty first item so that 2 stays in second place.
            while (!list.isEmpty() && isArgumentLeftOut(list.last()))
                list.removeLast();
            break;
        case CallKind::Put:
        case CallKind::PutRef:
            flags = kind == CallKind::Put ? InvokeFlag::PropertyPut : InvokeFlag::PropertyPutRef;
            // The value is always the last argument; only the indexes before it can be left out.
            if (!list.isEmpty()) {
                // For `put("Cell", 1, undefined, 5)` the value 5 is set aside, the Empty index is
                // dropped and the list becomes (1, 5). An undefined value is kept, so `put("X",
                // undefined)` still passes one Empty argument.
                const Variant value = list.takeLast();
                while (!list.isEmpty() && isArgumentLeftOut(list.last()))
                    list.removeLast();
                list.append(value);
            }
            break;
        }
        // A record left by an earlier call must not be mistaken for this call's.
        ErrorInfo::clear();
        // The list is local, so changes a member makes to its arguments do not reach the script;
        // it gets only the return value.
        return toScript(object.invoke(id, flags, list));
    });
}

QJSValue ScriptEngine::getMember(const QJSValue &self, const QJSValue &name, const QJSValue &args)
{
    return invokeMember(CallKind::Get, self, name, args);
}

QJSValue ScriptEngine::putMember(const QJSValue &self, const QJSValue &name, const QJSValue &args)
{
    return invokeMember(CallKind::Put, self, name, args);
}

QJSValue ScriptEngine::putRefMember(const QJSValue &self, const QJSValue &name, const QJSValue &args)
{
    return invokeMember(CallKind::PutRef, self, name, args);
}

QJSValue ScriptEngine::callMember(const QJSValue &self, const QJSValue &name, const QJSValue &args)
{
    return invokeMember(CallKind::Call, self, name, args);
}

// A numeric name comes back unchanged, without a check that such a member exists, but the wrapper
// itself must still be valid.
QJSValue ScriptEngine::dispIdOf(const QJSValue &self, const QJSValue &name)
{
    return guarded([&] {
        const AutoObject object(requireObject(self));
        if (name.isNumber())
            return QJSValue(name.toInt());
        return QJSValue(int(object.dispId(name.toString())));
    });
}

// Serves the wrappers' toString(), and so print(). It falls back to "Object" when there is no
// object, type information or interface name, instead of raising an error.
QJSValue ScriptEngine::typeNameOf(const QJSValue &self)
{
    const ComPtr<IDispatch> object = objectOf(self);
    if (!object)
        return QJSValue(QStringLiteral("Object"));
    const TypeInfo *info = object->GetTypeInfo();
    return QJSValue(info && !info->interfaceName().isEmpty() ? info->interfaceName() : QStringLiteral("Object"));
}

QJSValue ScriptEngine::createObject(const QJSValue &progId)
{
    return guarded([&] {
        ErrorInfo::clear();
        return toScript(Variant(ClassRegistry::createObject(progId.toString())));
    });
}

QJSValue ScriptEngine::sameObject(const QJSValue &a, const QJSValue &b)
{
    return guarded([&] {
        const ComPtr<IDispatch> first = fromScript(a).toObject();
        const ComPtr<IDispatch> second = fromScript(b).toObject();
        // The qualified name is needed, since inside the class the plain name would find this
        // method and not the free function.
        return QJSValue(Ordwen::sameObject(first.get(), second.get()));
    });
}

// Uses the script's own text conversion, so `print(1, "a", Nothing)` writes "1 a Nothing". Without
// arguments it writes an empty line.
void ScriptEngine::print(const QJSValue &args)
{
    QStringList parts;
    const qint32 length = args.property(QStringLiteral("length")).toInt();
    for (qint32 i = 0; i < length; ++i)
        parts << args.property(quint32(i)).toString();
    writeOutput(parts.join(QLatin1Char(' ')));
}

QJSValue ScriptEngine::load(const QJSValue &path)
{
    const QString given = path.toString();
    // With the main script in /s, `load("lib/a.js")` puts /s/lib on the list, so a `load("b.js")`
    // inside it reads /s/lib/b.js. An absolute path ignores the base.
    const QString base = m_loading.isEmpty() ? m_scriptFolder : m_loading.last();
    const QString resolved = QDir::cleanPath(QDir(base).absoluteFilePath(given));
    QFile file(resolved);
    if (!file.open(QIODevice::ReadOnly)) {
        m_engine.throwError(
            QJSValue::URIError, QStringLiteral("load: cannot read %1: %2").arg(resolved, file.errorString()));
        return QJSValue(QJSValue::UndefinedValue);
    }
    QStringList stack;
    m_loading.append(QFileInfo(resolved).absolutePath());
    QJSValue result = m_engine.evaluate(QString::fromUtf8(file.readAll()), resolved, 1, &stack);
    // The folder is removed before the outcome is looked at, so a script that catches a failed
    // load() goes on with the right base folder.
    m_loading.removeLast();
    if (!stack.isEmpty()) {
        // Throws the same value again, so an automation error keeps its number and description on
        // its way through nested files.
        m_engine.throwError(result);
        return QJSValue(QJSValue::UndefinedValue);
    }
    return result;
}

} // namespace Ordwen::Script
