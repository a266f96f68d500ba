#include "classregistry.h"

#include "collection.h"
#include "errorinfo.h"
#include "recordset.h"
#include "stdfont.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>
#include <memory>

namespace Ordwen {

namespace {

struct InProcessClass
{
    QUuid clsid;
    ClassRegistry::Factory factory;
};

struct State
{
    QMutex mutex;
    QHash<QString, InProcessClass> byProgId; // folded ProgID
    QHash<QString, ComPtr<IDispatch>> globals;
};

State &state()
{
    static State s;
    return s;
}

// Loaded component libraries, guarded by the state's mutex. They stay loaded for the life of the
// process (objects and factories of theirs may be anywhere), so the table is never destroyed either.
QHash<QString, QLibrary *> &loadedLibraries()
{
    static auto *libraries = new QHash<QString, QLibrary *>;
    return *libraries;
}

QString fold(const QString &progId)
{
    return progId.trimmed().toCaseFolded();
}
QString key(const QUuid &u)
{
    return u.toString(QUuid::WithBraces).toUpper();
}

std::atomic<qint64> g_locks {0};

class Factory final : public RefCounted, public IClassFactory
{
public:
    explicit Factory(ClassRegistry::Factory f) : m_f(std::move(f)) { }
    HResult QueryInterface(const QUuid &iid, void **out) override
    {
        if (!out)
            return Status::Pointer;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return Status::NoInterface;
        *out = static_cast<IClassFactory *>(this);
        AddRef();
        return Status::Ok;
    }
    quint32 AddRef() override { return addRefImpl(); }
    quint32 Release() override { return releaseImpl(); }
    HResult CreateInstance(IUnknown *outer, const QUuid &iid, void **out) override
    {
        if (!out)
            return Status::Pointer;
        *out = nullptr;
        if (outer)
            return Status::NoAggregation;
        ComPtr<IDispatch> obj;
        const HResult hr = callAtBoundary(QString(), [&] {
            obj = m_f();
            if (!obj)
                raiseError(StdError::CannotCreateObject);
        });
        if (Status::failed(hr))
            return hr;
        // An interface the object lacks is answered as QueryInterface answers it.
        return obj->QueryInterface(iid, out);
    }
    HResult LockServer(bool lock) override
    {
        lock ? ++g_locks : --g_locks;
        return Status::Ok;
    }

private:
    ClassRegistry::Factory m_f;
};

// Classes of the platform layer itself, available without registration. A class registered in the
// process under the same ProgID takes precedence.
ClassRegistry::Factory builtinFactory(const QString &foldedProgId)
{
    if (foldedProgId == StdFont::progId().toCaseFolded())
        return [] { return StdFont::create()->asDispatch(); };
    if (foldedProgId == Recordset::progId().toCaseFolded())
        return [] { return Recordset::create()->asDispatch(); };
    if (foldedProgId == QStringLiteral("collection"))
        return [] { return Collection::create()->asDispatch(); };
    return {};
}

ComPtr<IDispatch> createFromLibrary(const ClassRegistration &reg)
{
    State &s = state();
    QLibrary *lib = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        lib = loadedLibraries().value(reg.libraryPath);
    }
    if (!lib) {
        // Loaded outside the lock: a library's start-up code may register classes of its own.
        auto loaded = std::make_unique<QLibrary>(reg.libraryPath);
        if (!loaded->load())
            raiseError(StdError::CannotCreateObject,
                QStringLiteral("Can't create object: library %1 cannot be loaded (%2)")
                    .arg(reg.libraryPath, loaded->errorString()),
                QString());
        QMutexLocker lock(&s.mutex);
        lib = loadedLibraries().value(reg.libraryPath);
        if (!lib) {
            lib = loaded.release();
            loadedLibraries().insert(reg.libraryPath, lib);
        }
        // A QLibrary that lost the race goes without unloading: the library stays loaded for the other.
    }
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(lib->resolve("DllGetClassObject"));
    if (!getClassObject)
        raiseError(StdError::CannotCreateObject,
            QStringLiteral("Can't create object: %1 exports no DllGetClassObject").arg(reg.libraryPath), QString());
    void *out = nullptr;
    HResult hr = getClassObject(&reg.clsid, &IID_IClassFactory, &out);
    if (Status::failed(hr) || !out)
        raiseError(StdError::CannotCreateObject,
            QStringLiteral("Can't create object: class %1 is not available").arg(key(reg.clsid)), QString());
    auto factory = ComPtr<IClassFactory>::adopt(static_cast<IClassFactory *>(out));
    out = nullptr;
    hr = factory->CreateInstance(nullptr, IID_IDispatch, &out);
    if (Status::failed(hr) || !out)
        raiseError(StdError::CannotCreateObject);
    return ComPtr<IDispatch>::adopt(static_cast<IDispatch *>(out));
}

std::optional<ClassRegistration> readClass(QSettings &ini, const QUuid &clsid)
{
    const QString group = QStringLiteral("CLSID/") + key(clsid);
    if (!ini.contains(group + QStringLiteral("/InprocServer")))
        return std::nullopt;
    ClassRegistration r;
    r.clsid = clsid;
    r.libraryPath = ini.value(group + QStringLiteral("/InprocServer")).toString();
    r.progId = ini.value(group + QStringLiteral("/ProgID")).toString();
    r.className = ini.value(group + QStringLiteral("/Name")).toString();
    r.typeLibId = QUuid::fromString(ini.value(group + QStringLiteral("/TypeLib")).toString());
    r.iid = QUuid::fromString(ini.value(group + QStringLiteral("/Interface")).toString());
    const QString ig = QStringLiteral("Interface/") + key(r.iid);
    r.interfaceName = ini.value(ig + QStringLiteral("/Name")).toString();
    const QString tg = QStringLiteral("TypeLib/") + key(r.typeLibId);
    r.typeLibName = ini.value(tg + QStringLiteral("/Name")).toString();
    r.typeLibVersion = ini.value(tg + QStringLiteral("/Version")).toString();
    for (const QString &a : ini.value(group + QStringLiteral("/AliasInterfaces")).toStringList())
        r.aliasIids << QUuid::fromString(a);
    return r;
}

} // namespace

void ClassRegistry::registerClass(const QString &progId, const QUuid &clsid, Factory factory)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.byProgId.insert(fold(progId), InProcessClass {clsid, std::move(factory)});
}

void ClassRegistry::unregisterClass(const QString &progId)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.byProgId.remove(fold(progId));
}

bool ClassRegistry::isRegisteredInProcess(const QString &progId)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.byProgId.contains(fold(progId));
}

ComPtr<IDispatch> ClassRegistry::createObject(const QString &progId)
{
    Factory factory;
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        const auto it = s.byProgId.constFind(fold(progId));
        if (it != s.byProgId.constEnd())
            factory = it->factory;
    }
    if (!factory)
        factory = builtinFactory(fold(progId));
    ComPtr<IDispatch> obj;
    if (factory) {
        obj = factory();
    } else {
        const auto reg = lookupProgId(progId);
        if (!reg)
            raiseError(StdError::CannotCreateObject,
                QStringLiteral("Can't create object: the class \"%1\" is not registered").arg(progId), QString());
        obj = createFromLibrary(*reg);
    }
    if (!obj)
        raiseError(StdError::CannotCreateObject);
    return obj;
}

ComPtr<IDispatch> ClassRegistry::createInstance(const QUuid &clsid)
{
    Factory factory;
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        for (const InProcessClass &c : std::as_const(s.byProgId))
            if (c.clsid == clsid) {
                factory = c.factory;
                break;
            }
    }
    if (factory) {
        if (ComPtr<IDispatch> obj = factory())
            return obj;
        raiseError(StdError::CannotCreateObject);
    }
    const auto reg = lookupClass(clsid);
    if (!reg)
        raiseError(StdError::CannotCreateObject,
            QStringLiteral("Can't create object: class %1 is not registered").arg(key(clsid)), QString());
    return createFromLibrary(*reg);
}

QString ClassRegistry::registryFilePath()
{
    const QString env = qEnvironmentVariable("ORDWEN_REGISTRY");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/ordwen/registry.ini");
}

bool ClassRegistry::addRegistration(const ClassRegistration &reg)
{
    const QString path = registryFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    const QString cg = QStringLiteral("CLSID/") + key(reg.clsid);
    ini.setValue(cg + QStringLiteral("/Name"), reg.className);
    ini.setValue(cg + QStringLiteral("/ProgID"), reg.progId);
    ini.setValue(cg + QStringLiteral("/InprocServer"), reg.libraryPath);
    ini.setValue(cg + QStringLiteral("/ThreadingModel"), QStringLiteral("Apartment"));
    ini.setValue(cg + QStringLiteral("/TypeLib"), key(reg.typeLibId));
    ini.setValue(cg + QStringLiteral("/Interface"), key(reg.iid));
    QStringList aliases;
    for (const QUuid &a : reg.aliasIids)
        aliases << key(a);
    ini.setValue(cg + QStringLiteral("/AliasInterfaces"), aliases);
    ini.setValue(QStringLiteral("ProgID/") + reg.progId + QStringLiteral("/CLSID"), key(reg.clsid));
    auto writeInterface = [&](const QUuid &iid) {
        const QString ig = QStringLiteral("Interface/") + key(iid);
        ini.setValue(ig + QStringLiteral("/Name"), reg.interfaceName);
        ini.setValue(ig + QStringLiteral("/TypeLib"), key(reg.typeLibId));
        ini.setValue(ig + QStringLiteral("/Version"), reg.typeLibVersion);
    };
    writeInterface(reg.iid);
    for (const QUuid &a : reg.aliasIids)
        writeInterface(a);
    const QString tg = QStringLiteral("TypeLib/") + key(reg.typeLibId);
    ini.setValue(tg + QStringLiteral("/Name"), reg.typeLibName);
    ini.setValue(tg + QStringLiteral("/Version"), reg.typeLibVersion);
    ini.setValue(tg + QStringLiteral("/Locale"), 1033);
    ini.setValue(tg + QStringLiteral("/Path"), reg.libraryPath);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool ClassRegistry::removeRegistration(const ClassRegistration &reg)
{
    const QString path = registryFilePath();
    if (!QFileInfo::exists(path))
        return true;
    QSettings ini(path, QSettings::IniFormat);
    ini.remove(QStringLiteral("CLSID/") + key(reg.clsid));
    ini.remove(QStringLiteral("ProgID/") + reg.progId);
    ini.remove(QStringLiteral("Interface/") + key(reg.iid));
    for (const QUuid &a : reg.aliasIids)
        ini.remove(QStringLiteral("Interface/") + key(a));
    ini.remove(QStringLiteral("TypeLib/") + key(reg.typeLibId));
    ini.sync();
    return ini.status() == QSettings::NoError;
}

std::optional<ClassRegistration> ClassRegistry::lookupProgId(const QString &progId)
{
    const QString path = registryFilePath();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QSettings ini(path, QSettings::IniFormat);
    // ProgIDs match without regard to letter case, as the class registry's keys do.
    ini.beginGroup(QStringLiteral("ProgID"));
    const QStringList ids = ini.childGroups();
    ini.endGroup();
    for (const QString &id : ids) {
        if (id.compare(progId.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        const QUuid clsid
            = QUuid::fromString(ini.value(QStringLiteral("ProgID/") + id + QStringLiteral("/CLSID")).toString());
        return readClass(ini, clsid);
    }
    return std::nullopt;
}

std::optional<ClassRegistration> ClassRegistry::lookupClass(const QUuid &clsid)
{
    const QString path = registryFilePath();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QSettings ini(path, QSettings::IniFormat);
    return readClass(ini, clsid);
}

void ClassRegistry::setGlobalObject(const QString &name, ComPtr<IDispatch> object)
{
    ComPtr<IDispatch> previous;
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        previous = s.globals.take(fold(name));
        if (object)
            s.globals.insert(fold(name), std::move(object));
    }
    // The previous object is released outside the lock: its destructor may call back in.
}

ComPtr<IDispatch> ClassRegistry::globalObject(const QString &name)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.globals.value(fold(name));
}

ComPtr<IDispatch> CreateObject(const QString &progId)
{
    return ClassRegistry::createObject(progId);
}

ComPtr<IClassFactory> makeClassFactory(ClassRegistry::Factory factory)
{
    return ComPtr<IClassFactory>(new Factory(std::move(factory)));
}

qint64 serverLockCount()
{
    return g_locks.load();
}

} // namespace Ordwen
