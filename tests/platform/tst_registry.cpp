/*
 * Checks how classes are registered, looked up and created by ProgID or CLSID, both from factories
 * held in the process and from libraries listed in a registry file. The fixture points
 * ORDWEN_REGISTRY at a path in a temporary folder, so a test starts without a file and the first
 * successful addRegistration creates it. In-process factories and global objects live in
 * process-wide state instead, so tests must take out what they put in. Later tests spoil the file,
 * its folder or the library path and expect the same creation error with a telling description.
 */
#include "platformtest.h"

#include "platform/classregistry.h"
#include "platform/collection.h"
#include "platform/dispatchcall.h"
#include "platform/stdfont.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Ordwen;

namespace {

// Stands for the in-process class, for a second entry beside the library's class, and for a class
// the library does not offer.
const QUuid CLSID_Thing {0x5d1e0f2a, 0x3b4c, 0x4d5e, 0x8f, 0x60, 0x71, 0x82, 0x93, 0xa4, 0xb5, 0xc6};
// Has to equal the class id the test library answers to, since DllGetClassObject is asked for it
// directly.
const QUuid CLSID_PluginThing {0x0a1b2c3d, 0x4e5f, 0x4a6b, 0x8c, 0x7d, 0x8e, 0x9f, 0xa0, 0xb1, 0xc2, 0xd3};
const QString PluginProgId = QStringLiteral("OrdwenTest.PluginThing");

/// Points the registry at a file of its own for the length of a test.
class RegistryTest : public ::testing::Test
{
protected:
    // Keeps the old value and whether there was one, because qgetenv alone gives an empty array
    // both for an unset and for an empty variable.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hadPrevious = qEnvironmentVariableIsSet("ORDWEN_REGISTRY");
        previous = qgetenv("ORDWEN_REGISTRY");
        qputenv("ORDWEN_REGISTRY", registryPath().toLocal8Bit());
    }
    // The factory table outlasts the temporary folder, so OrdwenTest.Thing is dropped here even
    // when a failed assertion ended the test early. Tests that register other names in the process
    // remove them themselves.
    void TearDown() override
    {
        ClassRegistry::unregisterClass(QStringLiteral("OrdwenTest.Thing"));
        if (hadPrevious)
            qputenv("ORDWEN_REGISTRY", previous);
        else
            qunsetenv("ORDWEN_REGISTRY");
    }
    // The "sub" folder is deliberately not created by SetUp: tests rely on its absence to see that
    // writing makes it, that lookups do not, and to put a plain file in its place.
    QString registryPath() const { return dir.filePath(QStringLiteral("sub/registry.ini")); }

    // Deleted with its contents when the fixture is destroyed, which is after TearDown.
    QTemporaryDir dir;
    bool hadPrevious = false;
    QByteArray previous;
};

/// A collection tagged with a text, so that tests can tell which factory made it.
ComPtr<IDispatch> tagged(const char16_t *tag)
{
    ComPtr<Collection> c = Collection::create();
    c->add(Variant(tag));
    return c->asDispatch();
}

// Reads back what tagged() stored; the collection counts from 1, so the tag is Item(1).
QString tagOf(const ComPtr<IDispatch> &obj)
{
    return AutoObject(obj).call(QStringLiteral("Item"), {Variant(qint32(1))}).toString();
}

// Gives a null pointer when the library has no such symbol, so callers must test the result before
// calling it. Fn has to match the export's real signature, as the cast checks nothing.
template<class Fn> Fn resolve(QLibrary &lib, const char *name)
{
    return reinterpret_cast<Fn>(lib.resolve(name));
}

} // namespace

TEST_F(RegistryTest, InProcessClassesRegisterReplaceAndUnregister)
{
    const QString progId = QStringLiteral("OrdwenTest.Thing");
    EXPECT_FALSE(ClassRegistry::isRegisteredInProcess(progId));
    ClassRegistry::registerClass(progId, CLSID_Thing, [] { return tagged(u"first"); });
    // ProgIDs compare without regard to case, and the creation two lines on shows that blanks
    // around the name are dropped too.
    EXPECT_TRUE(ClassRegistry::isRegisteredInProcess(QStringLiteral("ordwentest.thing")));
    EXPECT_EQ(tagOf(CreateObject(progId)), QStringLiteral("first"));
    EXPECT_EQ(tagOf(CreateObject(QStringLiteral(" ORDWENTEST.THING "))), QStringLiteral("first"));
    EXPECT_EQ(tagOf(ClassRegistry::createInstance(CLSID_Thing)), QStringLiteral("first"));

    // Registering the same name and class again needs no unregistering first; the newer factory
    // wins.
    ClassRegistry::registerClass(progId, CLSID_Thing, [] { return tagged(u"second"); });
    EXPECT_EQ(tagOf(CreateObject(progId)), QStringLiteral("second"));

    // A factory that makes nothing is a creation failure.
    ClassRegistry::registerClass(progId, CLSID_Thing, [] { return ComPtr<IDispatch>(); });
    // Both routes, by name and by class id, must turn the null object into an error rather than
    // hand it to the caller.
    EXPECT_EQ(errorOf([&] { CreateObject(progId); }), StdError::CannotCreateObject);
    EXPECT_EQ(errorOf([&] { ClassRegistry::createInstance(CLSID_Thing); }), StdError::CannotCreateObject);

    // Given only the name, this must also drop the class id entry; otherwise createInstance below
    // would still find the factory.
    ClassRegistry::unregisterClass(progId);
    EXPECT_FALSE(ClassRegistry::isRegisteredInProcess(progId));
    EXPECT_EQ(errorOf([&] { CreateObject(progId); }), StdError::CannotCreateObject);
    EXPECT_EQ(errorOf([&] { ClassRegistry::createInstance(CLSID_Thing); }), StdError::CannotCreateObject);
}

TEST_F(RegistryTest, StdFontIsBuiltInAndCanBeReplaced)
{
    // Nothing in this test has registered StdFont yet, so this creation rests on the built-in
    // class.
    ComPtr<IDispatch> font = CreateObject(QStringLiteral("stdfont"));
    ASSERT_TRUE(asStdFont(font.get()));

    // Uses the font's own class id, so the replacement takes over the built-in class and not just
    // its name.
    ClassRegistry::registerClass(QStringLiteral("StdFont"), StdFont::classId(), [] { return tagged(u"stand-in"); });
    EXPECT_EQ(tagOf(CreateObject(QStringLiteral("StdFont"))), QStringLiteral("stand-in"));
    // Removing the replacement uncovers the built-in class again instead of leaving the name
    // unknown.
    ClassRegistry::unregisterClass(QStringLiteral("StdFont"));
    EXPECT_TRUE(asStdFont(CreateObject(QStringLiteral("StdFont")).get()));

    StdFont::registerClass();
    EXPECT_TRUE(asStdFont(ClassRegistry::createInstance(StdFont::classId()).get()));
    // TearDown removes only OrdwenTest.Thing, so this registration has to be undone here to keep
    // it from later tests.
    ClassRegistry::unregisterClass(QStringLiteral("StdFont"));
}

TEST_F(RegistryTest, UnknownProgIdNamesItself)
{
    const ErrorRecord rec = recordOf([] { CreateObject(QStringLiteral("Nobody.Home")); });
    EXPECT_EQ(rec.number, StdError::CannotCreateObject);
    EXPECT_TRUE(rec.description.contains(QStringLiteral("Nobody.Home"))) << rec.description.toStdString();
    EXPECT_EQ(errorOf([] { AutoObject::create(QStringLiteral("Nobody.Home")); }), StdError::CannotCreateObject);
    // An unknown name is an empty result for a lookup and an error only for a creation. A refused
    // registry differs: there the lookup itself raises the error.
    EXPECT_FALSE(ClassRegistry::lookupProgId(QStringLiteral("Nobody.Home")));
    EXPECT_FALSE(QFile::exists(registryPath())); // looking does not create the file
}

TEST_F(RegistryTest, RegistrationsAreKeptInTheFile)
{
    EXPECT_EQ(ClassRegistry::registryFilePath(), registryPath());
    ClassRegistration reg;
    reg.clsid = CLSID_Thing;
    reg.progId = QStringLiteral("OrdwenTest.Stored");
    reg.className = QStringLiteral("Stored");
    // No file is ever made at this path, so the registration can be stored and found while
    // creation must fail.
    reg.libraryPath = dir.filePath(QStringLiteral("libstored.so"));
    reg.iid = QUuid::createUuid();
    reg.interfaceName = QStringLiteral("_Stored");
    // Two aliases show that the list comes back whole and in order; the second one is looked up by
    // itself in the file below.
    reg.aliasIids = {QUuid::createUuid(), QUuid::createUuid()};
    reg.typeLibId = QUuid::createUuid();
    reg.typeLibName = QStringLiteral("StoredLib");
    reg.typeLibVersion = QStringLiteral("1.2");
    ASSERT_TRUE(ClassRegistry::addRegistration(reg));
    ASSERT_TRUE(QFile::exists(registryPath()));

    // The second spelling differs in case, yet the entry found must carry the ProgID as it was
    // registered.
    for (const QString &progId : {reg.progId, QStringLiteral("ordwentest.stored")}) {
        const auto found = ClassRegistry::lookupProgId(progId);
        ASSERT_TRUE(found) << progId.toStdString();
        EXPECT_EQ(found->clsid, reg.clsid);
        EXPECT_EQ(found->progId, reg.progId);
        EXPECT_EQ(found->className, reg.className);
        EXPECT_EQ(found->libraryPath, reg.libraryPath);
        EXPECT_EQ(found->iid, reg.iid);
        EXPECT_EQ(found->interfaceName, reg.interfaceName);
        EXPECT_EQ(found->aliasIids, reg.aliasIids);
        EXPECT_EQ(found->typeLibId, reg.typeLibId);
        EXPECT_EQ(found->typeLibName, reg.typeLibName);
        EXPECT_EQ(found->typeLibVersion, reg.typeLibVersion);
    }
    EXPECT_TRUE(ClassRegistry::lookupClass(reg.clsid));

    // Another program reading the file sees the class, its ProgID, interfaces and type library.
    {
        QSettings ini(registryPath(), QSettings::IniFormat);
        // Ids are written in braces and upper case. QUuid prints lower case, so without toUpper
        // the keys and the CLSID value would not match.
        const auto k = [](const QUuid &u) { return u.toString(QUuid::WithBraces).toUpper(); };
        EXPECT_EQ(ini.value(QStringLiteral("ProgID/OrdwenTest.Stored/CLSID")).toString(), k(reg.clsid));
        EXPECT_EQ(ini.value(QStringLiteral("CLSID/%1/InprocServer").arg(k(reg.clsid))).toString(), reg.libraryPath);
        EXPECT_EQ(
            ini.value(QStringLiteral("Interface/%1/Name").arg(k(reg.aliasIids[1]))).toString(), reg.interfaceName);
        EXPECT_EQ(ini.value(QStringLiteral("TypeLib/%1/Version").arg(k(reg.typeLibId))).toString(), reg.typeLibVersion);
    }

    // The library is not there: creation fails with the reason.
    const ErrorRecord rec = recordOf([&] { CreateObject(reg.progId); });
    EXPECT_EQ(rec.number, StdError::CannotCreateObject);
    EXPECT_TRUE(rec.description.contains(reg.libraryPath)) << rec.description.toStdString();

    // Takes the whole registration, not just a name, because the interface, alias and type library
    // entries have to go as well.
    ASSERT_TRUE(ClassRegistry::removeRegistration(reg));
    EXPECT_FALSE(ClassRegistry::lookupProgId(reg.progId));
    EXPECT_FALSE(ClassRegistry::lookupClass(reg.clsid));
    QSettings ini(registryPath(), QSettings::IniFormat);
    // An empty key list proves that no Interface or TypeLib entry was left behind, which the two
    // lookups above could not show.
    EXPECT_TRUE(ini.allKeys().isEmpty()) << ini.allKeys().join(u' ').toStdString();
}

TEST_F(RegistryTest, UnwritableFileIsReported)
{
    // The registry's folder is taken by a plain file, so the registry cannot be written.
    QFile blocker(dir.filePath(QStringLiteral("sub")));
    // Opening for writing creates the file named "sub", so the folder of that name can no longer
    // be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ClassRegistration reg;
    reg.clsid = CLSID_Thing;
    reg.progId = QStringLiteral("OrdwenTest.Nowhere");
    EXPECT_FALSE(ClassRegistry::addRegistration(reg));
}

TEST_F(RegistryTest, LibraryClassThroughItsExports)
{
    // First creation loads the library; its start-up code may use the registry meanwhile.
    ClassRegistration early;
    // Entered by hand because the library's own DllRegisterServer can be reached only once the
    // library is loaded, and the point here is that CreateObject does the loading.
    early.clsid = CLSID_PluginThing;
    early.progId = PluginProgId;
    early.libraryPath = QStringLiteral(ORDWEN_TEST_PLUGIN);
    ASSERT_TRUE(ClassRegistry::addRegistration(early));
    EXPECT_EQ(AutoObject::create(PluginProgId).call(QStringLiteral("Twice"), {Variant(qint32(3))}), Variant(qint32(6)));
    // The helper's name is registered nowhere in this file, so finding it shows that the library's
    // start-up code ran and reached this same factory table.
    EXPECT_TRUE(ClassRegistry::isRegisteredInProcess(QStringLiteral("OrdwenTest.PluginHelper")));
    // Clears the entry so that the class can come back only through DllRegisterServer below.
    ASSERT_TRUE(ClassRegistry::removeRegistration(early));

    QLibrary lib(QStringLiteral(ORDWEN_TEST_PLUGIN));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    const auto registerServer = resolve<DllRegisterServerFn>(lib, "DllRegisterServer");
    const auto unregisterServer = resolve<DllUnregisterServerFn>(lib, "DllUnregisterServer");
    const auto canUnloadNow = resolve<DllCanUnloadNowFn>(lib, "DllCanUnloadNow");
    const auto getClassObject = resolve<DllGetClassObjectFn>(lib, "DllGetClassObject");
    // A missing export would be a null pointer, and calling it would crash the test run instead of
    // failing this test.
    ASSERT_TRUE(registerServer && unregisterServer && canUnloadNow && getClassObject);

    // The library is loaded by now, but that alone does not make its class creatable; an entry in
    // the registry is needed.
    EXPECT_EQ(errorOf([] { CreateObject(PluginProgId); }), StdError::CannotCreateObject);
    ASSERT_EQ(registerServer(), Status::Ok);
    const auto reg = ClassRegistry::lookupProgId(PluginProgId);
    ASSERT_TRUE(reg);
    // The library enters its own location as an absolute path, which addRegistration insists on.
    EXPECT_EQ(reg->libraryPath, QFileInfo(QStringLiteral(ORDWEN_TEST_PLUGIN)).absoluteFilePath());

    EXPECT_EQ(canUnloadNow(), Status::Ok);
    {
        // The inner scope matters: both objects must be released at its end before DllCanUnloadNow
        // can answer Ok again.
        const AutoObject thing = AutoObject::create(QStringLiteral("ordwentest.pluginthing"));
        EXPECT_EQ(thing.get(QStringLiteral("Greeting")), Variant(u"hello from the library"));
        // The argument is the text "21", which the method converts to a number before doubling it
        // to 42.
        EXPECT_EQ(thing.call(QStringLiteral("Twice"), {Variant(u"21")}), Variant(qint32(42)));
        // Calling without the argument fails inside the library, and the error record must keep
        // the library's name as its source.
        EXPECT_EQ(recordOf([&] { thing.call(QStringLiteral("Twice")); }).source, QStringLiteral("PluginLib"));
        EXPECT_EQ(canUnloadNow(), Status::False); // an object is alive
        const AutoObject byClass(ClassRegistry::createInstance(CLSID_PluginThing));
        EXPECT_EQ(byClass.call(QStringLiteral("Twice"), {Variant(qint32(2))}), Variant(qint32(4)));
    }
    EXPECT_EQ(canUnloadNow(), Status::Ok);

    // The class factory: standard answers for the wrong class, interface and aggregation.
    void *out = nullptr;
    EXPECT_EQ(getClassObject(&CLSID_Thing, &IID_IClassFactory, &out), Status::ClassNotAvailable);
    EXPECT_EQ(out, nullptr);
    // The class is known here, but its class object is a factory and does not offer IDispatch, so
    // the answer is NoInterface rather than ClassNotAvailable.
    EXPECT_EQ(getClassObject(&CLSID_PluginThing, &IID_IDispatch, &out), Status::NoInterface);
    ASSERT_EQ(getClassObject(&CLSID_PluginThing, &IID_IClassFactory, &out), Status::Ok);
    // DllGetClassObject hands out a reference the caller owns. Adopting it adds no second one,
    // which would keep the factory alive after reset().
    auto factory = ComPtr<IClassFactory>::adopt(static_cast<IClassFactory *>(out));
    out = nullptr;
    // Serves merely as a non-null outer object; a non-null first argument is what asks for
    // aggregation.
    ComPtr<Collection> outer = Collection::create();
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IDispatch, &out), Status::NoAggregation);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IFont, &out), Status::NoInterface);
    EXPECT_EQ(out, nullptr);
    // With no place to put the result the call must report Pointer before writing through the null
    // address.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), Status::Pointer);

    // A server lock keeps the library in use without any object.
    EXPECT_EQ(factory->LockServer(true), Status::Ok);
    EXPECT_EQ(canUnloadNow(), Status::False);
    EXPECT_EQ(factory->LockServer(false), Status::Ok);
    EXPECT_EQ(canUnloadNow(), Status::Ok);
    // The factory's code lives in the library, so it is let go before the server is unregistered.
    factory.reset();

    ASSERT_EQ(unregisterServer(), Status::Ok);
    EXPECT_FALSE(ClassRegistry::lookupProgId(PluginProgId));
    EXPECT_EQ(errorOf([] { CreateObject(PluginProgId); }), StdError::CannotCreateObject);
    EXPECT_EQ(errorOf([] { ClassRegistry::createInstance(CLSID_PluginThing); }), StdError::CannotCreateObject);
}

namespace {

// Returns the permission bits including set-id and sticky, so 01777 stays apart from 0777; the
// file type is masked off. It does not open the path, which lets it work on a folder or a FIFO
// too.
mode_t modeOf(const QString &path)
{
    // Zeroed so that a failed stat, recorded as a test failure below, yields mode 0 and not
    // leftover memory.
    struct stat st
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rewrites an existing file in place, so its permission bits stay as they were. The spoiling cases
// need this: the refusal must come from the content and not from the mode. A failed ASSERT leaves
// only this helper, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Fills in just the class, name and library, the least that creation needs; interface and type
// library fields stay at their defaults.
ClassRegistration pluginRegistration()
{
    ClassRegistration reg;
    reg.clsid = CLSID_PluginThing;
    reg.progId = PluginProgId;
    reg.libraryPath = QStringLiteral(ORDWEN_TEST_PLUGIN);
    return reg;
}

// Sets the process's umask for one scope.
struct UmaskScope
{
    // umask() returns the mask it replaces, so setting and saving are one call. The mask belongs
    // to the whole process, hence the restoring destructor, which also runs when an ASSERT leaves
    // the test.
    explicit UmaskScope(mode_t mask) : previous(::umask(mask)) { }
    ~UmaskScope() { ::umask(previous); }
    mode_t previous;
};

} // namespace

TEST_F(RegistryTest, FileAndFolderAreCreatedPrivateWhateverTheUmask)
{
    // The two ends matter most: under mask 0 nothing is taken away from the mode asked for, so
    // 0600 must be asked for explicitly, while 077 must not be what makes the test pass.
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(002), mode_t(077)}) {
        SCOPED_TRACE(mask);
        // The mask is printed in octal, so 022 gives "umask22/ordwen/registry.ini". Each round
        // thus has a new path whose folders do not exist yet.
        const QString path = dir.filePath(QStringLiteral("umask%1/ordwen/registry.ini").arg(mask, 0, 8));
        qputenv("ORDWEN_REGISTRY", path.toLocal8Bit());
        const UmaskScope scope(mask);
        ASSERT_TRUE(ClassRegistry::addRegistration(pluginRegistration()));
        EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), mode_t(0700));
        EXPECT_EQ(modeOf(path), mode_t(0600));
        // Rewriting the file keeps it private, and what was written is read back.
        ClassRegistration second = pluginRegistration();
        second.progId = QStringLiteral("OrdwenTest.Second");
        second.clsid = CLSID_Thing;
        ASSERT_TRUE(ClassRegistry::addRegistration(second));
        EXPECT_EQ(modeOf(path), mode_t(0600));
        EXPECT_TRUE(ClassRegistry::lookupProgId(PluginProgId));
        EXPECT_TRUE(ClassRegistry::lookupProgId(second.progId));
        EXPECT_TRUE(ClassRegistry::registryProblem().isEmpty()) << ClassRegistry::registryProblem().toStdString();
    }
}

// A registry that someone else could have changed, or that is no registry, is refused: nothing is read
// from it, it is not rewritten, and creation says why.
TEST_F(RegistryTest, RegistryThatCannotBeTrustedIsRefusedAndLeftAlone)
{
    const QString path = registryPath();
    const QString folder = QFileInfo(path).absolutePath();
    const struct
    {
        const char *name;
        // Captures path and folder by reference and runs later in the loop, after the good
        // registry has been written.
        std::function<void()> spoil;
        const char *reason; ///< part of the refusal's description
    } cases[] = {
        {"file writable by others", [&] { ::chmod(QFile::encodeName(path).constData(), 0606); }, "writable by other"},
        {"file writable by the group", [&] { ::chmod(QFile::encodeName(path).constData(), 0620); },
            "writable by other"},
        {"folder writable by others", [&] { ::chmod(QFile::encodeName(folder).constData(), 0707); },
            "writable by other"},
        {"folder writable by the group", [&] { ::chmod(QFile::encodeName(folder).constData(), 0770); },
            "writable by other"},
        {"folder writable by everyone, sticky", [&] { ::chmod(QFile::encodeName(folder).constData(), 01777); },
            "writable by other"},
        {"binary garbage",
            [&] {
                // The length is passed because the bytes contain zeros, where the constructor
                // would otherwise stop; 18 counts the literal's closing zero too. The literal is
                // split after \x7f because the E of ELF would be read as another hex digit.
                writeFile(path,
                    QByteArray("\x7f"
                               "ELF\x02\x01\x00\x00garbage\xff\xfe",
                        18));
            },
            "not a registry file"},
        {"text that is no registry", [&] { writeFile(path, "[CLSID]\nthis line is no entry\n"); }, "line 2"},
        {"not UTF-8", [&] { writeFile(path, "[ProgID]\nA\\CLSID=\xc3\x28\n"); }, "not text"},
        {"too large", [&] { writeFile(path, "; " + QByteArray(5 * 1024 * 1024, 'x') + "\n"); }, "too large"},
        {"a folder in its place",
            [&] {
                QFile::remove(path);
                QDir().mkpath(path);
            },
            "is not a file"},
        {"a FIFO in its place",
            [&] {
                // Opening a FIFO for reading normally waits for a writer, so the refusal has to
                // come without such an open or the test would hang.
                QFile::remove(path);
                ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            },
            "is not a file"},
        {"file of another user",
            [&] {
                // Changing a file's owner needs root, and the loop skips this case for other
                // users.
                if (::geteuid() == 0) {
                    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
                }
            },
            "another user"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (QString::fromLatin1(c.name) == QLatin1String("file of another user") && ::geteuid() != 0)
            continue; // only root can give a file away
        // A sound registry holding the test library, then spoilt.
        QDir(folder).removeRecursively();
        // Starts every case from a fresh folder and file; the lookup after it proves that they
        // were accepted, so a later refusal is due to spoil() alone.
        ASSERT_TRUE(ClassRegistry::addRegistration(pluginRegistration()));
        ASSERT_TRUE(ClassRegistry::lookupProgId(PluginProgId));
        c.spoil();
        // False for the folder and the FIFO, whose content must not be read here; for those only
        // the mode is compared afterwards.
        const bool isFile = QFileInfo(path).isFile();
        const QByteArray before = isFile ? contentOf(path) : QByteArray();
        // Taken after spoil(), so the comparison at the end shows that the refused calls did not
        // repair the mode either.
        const mode_t modeBefore = modeOf(path);

        EXPECT_TRUE(ClassRegistry::registryProblem().contains(QLatin1String(c.reason)))
            << ClassRegistry::registryProblem().toStdString();
        const ErrorRecord created = recordOf([] { CreateObject(PluginProgId); });
        EXPECT_EQ(created.number, StdError::CannotCreateObject);
        EXPECT_TRUE(created.description.contains(QLatin1String(c.reason))) << created.description.toStdString();
        EXPECT_EQ(errorOf([] { ClassRegistry::createInstance(CLSID_PluginThing); }), StdError::CannotCreateObject);
        // Here the lookup raises an error instead of returning nothing, so a refused registry
        // cannot be mistaken for one that lacks the class.
        EXPECT_EQ(errorOf([] { ClassRegistry::lookupProgId(PluginProgId); }), StdError::CannotCreateObject);
        ClassRegistration other = pluginRegistration();
        other.progId = QStringLiteral("OrdwenTest.Other");
        other.clsid = CLSID_Thing;
        EXPECT_FALSE(ClassRegistry::addRegistration(other));
        EXPECT_FALSE(ClassRegistry::removeRegistration(pluginRegistration()));

        // Left exactly as it was.
        if (isFile) {
            EXPECT_EQ(contentOf(path), before);
        }
        EXPECT_EQ(modeOf(path), modeBefore);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    QDir(folder).removeRecursively();
}

// Library paths are loaded only when absolute: a relative one would resolve against the current folder.
TEST_F(RegistryTest, OnlyAbsoluteLibraryPathsAreRegisteredAndLoaded)
{
    QTemporaryDir current;
    ASSERT_TRUE(current.isValid());
    // Puts a real, loadable library in the current folder, so "libplanted.so" would resolve. The
    // refusal then comes from the path being relative and not from a missing file.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORDWEN_TEST_PLUGIN), current.filePath(QStringLiteral("libplanted.so"))));
    const QString startFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    // Declared after the temporary folder and so destroyed before it: the process leaves that
    // folder before it is deleted, also when an ASSERT returns early.
    struct Restore
    {
        QString path;
        ~Restore() { QDir::setCurrent(path); }
    } restore {startFolder};

    const struct
    {
        const char *library;
        // Expected both of addRegistration and of a creation from the handwritten file.
        bool loads;
    } cases[] = {
        {"libplanted.so", false},
        {"./libplanted.so", false},
        {"../"
         "libplanted.so",
            false},
        {"", false},
        {ORDWEN_TEST_PLUGIN, true},
    };
    const QString path = registryPath();
    const QString key = CLSID_PluginThing.toString(QUuid::WithBraces).toUpper();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.library);
        ClassRegistration reg = pluginRegistration();
        reg.libraryPath = QString::fromUtf8(c.library);
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        // Relative and empty paths are turned away when registering; the file written next
        // bypasses this check to reach the one made when loading.
        EXPECT_EQ(ClassRegistry::addRegistration(reg), c.loads);

        // Written by hand, as another program might.
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0700);
        // Braces in a key are percent-encoded as QSettings writes them, while the CLSID value
        // keeps them plain. All four texts go into a single arg() call, because chained calls
        // would take the "%7" of an inserted "%7B" for a place marker.
        writeFile(path,
            QStringLiteral("[ProgID]\n%1\\CLSID=%2\n\n[CLSID]\n%3\\InprocServer=%4\n")
                .arg(PluginProgId, key,
                    QString(key).replace(u'{', QStringLiteral("%7B")).replace(u'}', QStringLiteral("%7D")),
                    reg.libraryPath)
                .toUtf8());
        ::chmod(QFile::encodeName(path).constData(), 0600);
        // Reading accepts the entry whatever its library path; the path is judged only on
        // creation.
        ASSERT_TRUE(ClassRegistry::lookupProgId(PluginProgId));
        if (c.loads) {
            EXPECT_EQ(AutoObject::create(PluginProgId).call(QStringLiteral("Twice"), {Variant(qint32(4))}),
                Variant(qint32(8)));
        } else {
            const ErrorRecord rec = recordOf([] { CreateObject(PluginProgId); });
            EXPECT_EQ(rec.number, StdError::CannotCreateObject);
            // The empty path is reported as relative as well.
            EXPECT_TRUE(rec.description.contains(QLatin1String("relative path"))) << rec.description.toStdString();
        }
    }
}

TEST(GlobalObjectTest, SetReplaceAndRemove)
{
    const QString name = QStringLiteral("OrdwenTest.Global");
    EXPECT_FALSE(ClassRegistry::globalObject(name));
    ComPtr<IDispatch> a = tagged(u"a");
    ClassRegistry::setGlobalObject(name, a);
    // Compares identity, not content: the object handed back under a differently cased name must
    // be the very one that was set.
    EXPECT_TRUE(sameObject(ClassRegistry::globalObject(QStringLiteral("ordwentest.global")).get(), a.get()));
    ClassRegistry::setGlobalObject(name, tagged(u"b"));
    EXPECT_EQ(tagOf(ClassRegistry::globalObject(name)), QStringLiteral("b"));
    // Setting null removes the entry, which also leaves the process-wide table as this test found
    // it.
    ClassRegistry::setGlobalObject(name, nullptr);
    EXPECT_FALSE(ClassRegistry::globalObject(name));
}
