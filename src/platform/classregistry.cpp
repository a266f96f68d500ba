/*
 * Turns a ProgID or class identifier into a live object, trying three sources in order: factories
 * registered in this process, classes built into the platform layer (by ProgID), and component
 * libraries named in a per-user INI file. One mutex guards the factory table, the named global
 * objects and the table of loaded libraries. It is held for table access and released before
 * factories or library code run, because these may call back into the registry. Reading or writing
 * the INI file first checks the owner, permissions and content of what already exists. A lookup
 * raises an error on a refused file, while the functions that write return false.
 */
#include "classregistry.h"

#include "collection.h"
#include "errorinfo.h"
#include "recordset.h"
#include "stdfont.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ordwen {

namespace {

// The table is keyed by ProgID, so the class identifier is kept beside the factory for
// createInstance, which finds its class by scanning the values.
struct InProcessClass
{
    QUuid clsid;
    ClassRegistry::Factory factory;
};

// The mutex is not recursive. Code that holds it must not call a factory, load a library or drop
// the last reference to an object, since each of these can re-enter the registry and would then
// block on its own lock.
struct State
{
    QMutex mutex;
    QHash<QString, InProcessClass> byProgId; // folded ProgID
    QHash<QString, ComPtr<IDispatch>> globals;
};

// A function-local static is built on first use, so registration from another file's static
// initialiser or from a library's start-up code finds it ready.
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

// Every access to the two name tables goes through this, so " Collection " and "COLLECTION" both
// reach the entry "collection". The original spelling is not kept.
QString fold(const QString &progId)
{
    return progId.trimmed().toCaseFolded();
}
// Group names in the registry file are built from this form, for example
// {8E1AC082-C6FC-435F-8362-C7D1A946BB29}. Writing, reading and removing must share it, or entries
// written earlier would no longer be found.
QString key(const QUuid &u)
{
    return u.toString(QUuid::WithBraces).toUpper();
}

// One balance for all factories in the process: two LockServer(true) calls and one
// LockServer(false) leave 1, whichever factory objects received them.
std::atomic<qint64> g_locks {0};

// Wraps a plain creation function as a class factory. Each CreateInstance call runs the function
// again, so whether callers get a new or a shared object depends on that function.
class Factory final : public RefCounted, public IClassFactory
{
public:
    explicit Factory(ClassRegistry::Factory f) : m_f(std::move(f)) { }
    HResult QueryInterface(const QUuid &iid, void **out) override
    {
        // `out` is cleared before the interface is compared, so a caller that gets NoInterface
        // holds null and not a stale pointer.
        if (!out)
            return Status::Pointer;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return Status::NoInterface;
        *out = static_cast<IClassFactory *>(this);
        // The pointer handed out counts as a reference of the caller, who must release it.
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
        // An error raised by the creation function, or by the null check after it, must not travel
        // through this interface as a C++ exception, because the caller may be in another library.
        // It leaves as a failed status instead.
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
    // The argument must already be folded, since it is compared with folded names. An unknown name
    // gives an empty function, which createObject takes as the signal to go on to the registry
    // file.
    if (foldedProgId == StdFont::progId().toCaseFolded())
        return [] { return StdFont::create()->asDispatch(); };
    if (foldedProgId == Recordset::progId().toCaseFolded())
        return [] { return Recordset::create()->asDispatch(); };
    if (foldedProgId == QStringLiteral("collection"))
        return [] { return Collection::create()->asDispatch(); };
    return {};
}

// The registry file names libraries that are loaded into the process, so only a file and folder that
// no other user can change are read, and only a file of registry text. A missing file is no problem.
constexpr qint64 MaxRegistrySize = qint64(4) * 1024 * 1024;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Describes why a path is refused, or returns an empty string when it is acceptable. Callers test
// for emptiness, so a new check has to return a non-empty text to have effect.
QString ownershipProblem(const QString &path, bool folder)
{
    struct stat st
    {
    };
    // A path that does not exist passes, because the registry is optional. Other failures of stat,
    // such as a parent folder that may not be searched, count as a problem.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QString() : QStringLiteral("%1 cannot be examined (%2)").arg(path, systemError());
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return QStringLiteral("%1 is not a %2").arg(path, folder ? QStringLiteral("folder") : QStringLiteral("file"));
    // Root is accepted as owner besides the effective user, so a registry installed by an
    // administrator can be read.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("%1 belongs to another user").arg(path);
    // Either write bit is enough to refuse: mode 0664 leaves 0020 after the mask and is refused,
    // while 0644 leaves 0 and passes.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("%1 is writable by other users (chmod go-w removes their write permission)").arg(path);
    return {};
}

// What QSettings writes: blank lines, comments, [sections] and key=value lines of UTF-8 text.
QString contentProblem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read (%2)").arg(path, file.errorString());
    if (file.size() > MaxRegistrySize)
        return QStringLiteral("%1 is too large for a registry file").arg(path);
    const QByteArray bytes = file.read(MaxRegistrySize + 1);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // A zero character is valid UTF-8, so the decoder does not report it. The separate test
    // catches binary files that happen to decode.
    if (decoder.hasError() || text.contains(QChar(0)))
        return QStringLiteral("%1 is not a registry file (it is not text)").arg(path);
    qsizetype lineNumber = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNumber;
        line = line.trimmed();
        // The '=' must follow at least one character: "Name=x" passes with index 4, "=x" has index
        // 0 and is refused. A section needs a name between its brackets, so "[]" with its size of
        // 2 is refused as well. An empty file passes.
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#') || line.indexOf(u'=') > 0
            || (line.size() > 2 && line.startsWith(u'[') && line.endsWith(u']')))
            continue;
        return QStringLiteral("%1 is not a registry file (line %2)").arg(path).arg(lineNumber);
    }
    return {};
}

QString registryFolder(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Empty when the registry may be read (or written): its folder and, when it exists, the file.
QString trustProblem(const QString &path)
{
    // The folder is examined first, because whoever can write to it can replace the file whatever
    // the file's own mode is. The content is read only after the file's ownership has passed.
    QString problem = ownershipProblem(registryFolder(path), true);
    if (problem.isEmpty() && QFileInfo::exists(path)) {
        problem = ownershipProblem(path, false);
        if (problem.isEmpty())
            problem = contentProblem(path);
    }
    return problem;
}

[[noreturn]] void refuseRegistry(const QString &problem)
{
    raiseError(
        StdError::CannotCreateObject, QStringLiteral("The class registry is refused: %1").arg(problem), QString());
}

// The registry file for reading, or null when there is none; error 429 when it is refused.
std::unique_ptr<QSettings> openForReading(const QString &path)
{
    // Existence is tested before the checks, so a missing file means "nothing registered" even
    // when its folder would be refused.
    if (!QFileInfo::exists(path))
        return nullptr;
    const QString problem = trustProblem(path);
    if (!problem.isEmpty())
        refuseRegistry(problem);
    auto ini = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (ini->status() != QSettings::NoError)
        refuseRegistry(QStringLiteral("%1 is not a registry file").arg(path));
    return ini;
}

// Makes the folder (0700) and the file (0600) when they are missing, whatever the umask, and checks
// what is already there. False when the registry must not be written.
bool prepareForWriting(const QString &path)
{
    const QString folder = registryFolder(path);
    if (!QFileInfo::exists(folder)) {
        // Missing parents are made with default permissions; only the last folder gets the private
        // mode.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        // The umask can only take bits away from the mode given to mkdir, so chmod sets 0700
        // afterwards. EEXIST means another process made the folder in the meantime, and the check
        // that follows judges it like any older folder.
        const QByteArray native = QFile::encodeName(folder);
        if (::mkdir(native.constData(), 0700) == 0)
            ::chmod(native.constData(), 0700);
        else if (errno != EEXIST)
            return false;
    }
    if (!ownershipProblem(folder, true).isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the test for existence and the creation one step. A new file is left empty for
    // QSettings to fill, and an existing one is not opened here but goes on to the full check
    // below.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool restricted = ::fchmod(fd, 0600) == 0;
        ::close(fd);
        return restricted;
    }
    if (errno != EEXIST)
        return false;
    return trustProblem(path).isEmpty();
}

// Finds or loads the library, asks it for the class factory, and has the factory make one object.
// Each stage that fails raises error 429, so the result is not null.
ComPtr<IDispatch> createFromLibrary(const ClassRegistration &reg)
{
    // A relative path would resolve against whatever folder the process runs in.
    if (!QDir::isAbsolutePath(reg.libraryPath))
        raiseError(StdError::CannotCreateObject,
            QStringLiteral("Can't create object: the registry names the library of class %1 by a relative path "
                           "(%2); only absolute paths are loaded")
                .arg(key(reg.clsid), reg.libraryPath),
            QString());
    if (!QFileInfo(reg.libraryPath).isFile())
        raiseError(StdError::CannotCreateObject,
            QStringLiteral("Can't create object: library %1 does not exist").arg(reg.libraryPath), QString());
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
        // Looked up again because another thread may have loaded the same path while the lock was
        // free. The first entry stays, so all callers share one QLibrary for each path.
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
    // The pointer is tested besides the status, because positive codes count as success:
    // Status::False is 1 and passes failed() without promising an object.
    if (Status::failed(hr) || !out)
        raiseError(StdError::CannotCreateObject,
            QStringLiteral("Can't create object: class %1 is not available").arg(key(reg.clsid)), QString());
    // The call returned a reference that already belongs to this function, so it is adopted and
    // not counted again.
    auto factory = ComPtr<IClassFactory>::adopt(static_cast<IClassFactory *>(out));
    // Cleared so that the next null check judges what CreateInstance delivers and not the factory
    // pointer left from the call before.
    out = nullptr;
    hr = factory->CreateInstance(nullptr, IID_IDispatch, &out);
    if (Status::failed(hr) || !out)
        raiseError(StdError::CannotCreateObject);
    return ComPtr<IDispatch>::adopt(static_cast<IDispatch *>(out));
}

// InprocServer decides whether a class counts as registered. Other missing values do not fail the
// lookup; they come back as empty strings or null identifiers.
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
    // The interface and type library names live in groups of their own, so their identifiers have
    // to be read before these group names can be built.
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

// Affects only the in-process table, and an unknown name is ignored. Removing a class that had
// replaced a built-in one makes the built-in available again.
void ClassRegistry::unregisterClass(const QString &progId)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.byProgId.remove(fold(progId));
}

// False for built-in classes and for those known only from the registry file, although
// createObject can make them.
bool ClassRegistry::isRegisteredInProcess(const QString &progId)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.byProgId.contains(fold(progId));
}

ComPtr<IDispatch> ClassRegistry::createObject(const QString &progId)
{
    // The factory is copied out under the lock and called after it is released. The copy also
    // stays valid if another thread unregisters the class meanwhile.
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
    // Reached with null when a registered factory returns nothing, so callers need no null check
    // of their own.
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
        // The table is keyed by ProgID, so this is a linear scan. When several ProgIDs share one
        // class identifier, the unspecified order of the hash decides which factory is used.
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

// The environment is read on each call, so a change of the variable takes effect with the next
// lookup. A variable set to an empty value counts as not set.
QString ClassRegistry::registryFilePath()
{
    QString env = qEnvironmentVariable("ORDWEN_REGISTRY");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/ordwen/registry.ini");
}

// Runs the same check as a lookup but returns the reason without raising an error, so a host can
// show it.
QString ClassRegistry::registryProblem()
{
    return trustProblem(registryFilePath());
}

// Writes one class as linked groups under CLSID, ProgID, Interface and TypeLib. The key names must
// match those in readClass and lookupProgId. Existing values for the same identifiers are
// overwritten.
bool ClassRegistry::addRegistration(const ClassRegistration &reg)
{
    if (!QDir::isAbsolutePath(reg.libraryPath))
        return false;
    const QString path = registryFilePath();
    if (!prepareForWriting(path))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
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
    // This entry leads from the ProgID to the class identifier; without it lookupProgId could not
    // find the class. The name is stored as spelled.
    ini.setValue(QStringLiteral("ProgID/") + reg.progId + QStringLiteral("/CLSID"), key(reg.clsid));
    auto writeInterface = [&](const QUuid &iid) {
        const QString ig = QStringLiteral("Interface/") + key(iid);
        ini.setValue(ig + QStringLiteral("/Name"), reg.interfaceName);
        ini.setValue(ig + QStringLiteral("/TypeLib"), key(reg.typeLibId));
        ini.setValue(ig + QStringLiteral("/Version"), reg.typeLibVersion);
    };
    // Earlier interface identifiers get full groups too, with the same name, type library and
    // version as the current one.
    writeInterface(reg.iid);
    for (const QUuid &a : reg.aliasIids)
        writeInterface(a);
    const QString tg = QStringLiteral("TypeLib/") + key(reg.typeLibId);
    ini.setValue(tg + QStringLiteral("/Name"), reg.typeLibName);
    ini.setValue(tg + QStringLiteral("/Version"), reg.typeLibVersion);
    ini.setValue(tg + QStringLiteral("/Locale"), 1033);
    ini.setValue(tg + QStringLiteral("/Path"), reg.libraryPath);
    // Forces the write now, so that the status tested next covers it and not just the values held
    // in memory.
    ini.sync();
    // An existing file with mode 0644 passes the check before writing; this narrows it to 0600.
    return ini.status() == QSettings::NoError && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Group names are rebuilt from `reg`, so it must carry the same identifiers and ProgID spelling
// that were registered. A missing file counts as success, and neither file nor folder is created.
bool ClassRegistry::removeRegistration(const ClassRegistration &reg)
{
    const QString path = registryFilePath();
    if (!QFileInfo::exists(path))
        return true;
    if (!trustProblem(path).isEmpty())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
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
    const auto file = openForReading(registryFilePath());
    if (!file)
        return std::nullopt;
    QSettings &ini = *file;
    // ProgIDs match without regard to letter case, as the class registry's keys do.
    ini.beginGroup(QStringLiteral("ProgID"));
    const QStringList ids = ini.childGroups();
    // The group is closed before readClass runs, because its paths start at the root and would
    // otherwise be looked up below ProgID.
    ini.endGroup();
    for (const QString &id : ids) {
        if (id.compare(progId.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        // The path uses the stored spelling `id`, not the one asked for, since the match above
        // ignored letter case.
        const QUuid clsid
            = QUuid::fromString(ini.value(QStringLiteral("ProgID/") + id + QStringLiteral("/CLSID")).toString());
        return readClass(ini, clsid);
    }
    return std::nullopt;
}

std::optional<ClassRegistration> ClassRegistry::lookupClass(const QUuid &clsid)
{
    const auto file = openForReading(registryFilePath());
    if (!file)
        return std::nullopt;
    return readClass(*file, clsid);
}

void ClassRegistry::setGlobalObject(const QString &name, const ComPtr<IDispatch> &object)
{
    ComPtr<IDispatch> previous;
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        // Taking the old entry first serves both cases: a null object leaves the name removed, any
        // other is inserted in its place.
        previous = s.globals.take(fold(name));
        if (object)
            s.globals.insert(fold(name), object);
    }
    // The previous object is released outside the lock: its destructor may call back in.
}

ComPtr<IDispatch> ClassRegistry::globalObject(const QString &name)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // The reference is copied while the lock is held, so the caller's object stays alive even if
    // the name is set anew right afterwards.
    return s.globals.value(fold(name));
}

ComPtr<IDispatch> CreateObject(const QString &progId)
{
    return ClassRegistry::createObject(progId);
}

// The result can be returned from a library's DllGetClassObject after a QueryInterface for the
// interface asked for.
ComPtr<IClassFactory> makeClassFactory(ClassRegistry::Factory factory)
{
    return ComPtr<IClassFactory>(new Factory(std::move(factory)));
}

qint64 serverLockCount()
{
    return g_locks.load();
}

} // namespace Ordwen
