#include "platformtest.h"

#include "platform/classregistry.h"
#include "platform/collection.h"
#include "platform/dispatchcall.h"
#include "platform/stdfont.h"

#include <QFile>
#include <QLibrary>
#include <QSettings>
#include <QTemporaryDir>

using namespace Ordwen;

namespace {

const QUuid CLSID_Thing {0x5d1e0f2a, 0x3b4c, 0x4d5e, 0x8f, 0x60, 0x71, 0x82, 0x93, 0xa4, 0xb5, 0xc6};
const QUuid CLSID_PluginThing {0x0a1b2c3d, 0x4e5f, 0x4a6b, 0x8c, 0x7d, 0x8e, 0x9f, 0xa0, 0xb1, 0xc2, 0xd3};
const QString PluginProgId = QStringLiteral("OrdwenTest.PluginThing");

/// Points the registry at a file of its own for the length of a test.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hadPrevious = qEnvironmentVariableIsSet("ORDWEN_REGISTRY");
        previous = qgetenv("ORDWEN_REGISTRY");
        qputenv("ORDWEN_REGISTRY", registryPath().toLocal8Bit());
    }
    void TearDown() override
    {
        ClassRegistry::unregisterClass(QStringLiteral("OrdwenTest.Thing"));
        if (hadPrevious)
            qputenv("ORDWEN_REGISTRY", previous);
        else
            qunsetenv("ORDWEN_REGISTRY");
    }
    QString registryPath() const { return dir.filePath(QStringLiteral("sub/registry.ini")); }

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

QString tagOf(const ComPtr<IDispatch> &obj)
{
    return AutoObject(obj).call(QStringLiteral("Item"), {Variant(qint32(1))}).toString();
}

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
    EXPECT_TRUE(ClassRegistry::isRegisteredInProcess(QStringLiteral("ordwentest.thing")));
    EXPECT_EQ(tagOf(CreateObject(progId)), QStringLiteral("first"));
    EXPECT_EQ(tagOf(CreateObject(QStringLiteral(" ORDWENTEST.THING "))), QStringLiteral("first"));
    EXPECT_EQ(tagOf(ClassRegistry::createInstance(CLSID_Thing)), QStringLiteral("first"));

    ClassRegistry::registerClass(progId, CLSID_Thing, [] { return tagged(u"second"); });
    EXPECT_EQ(tagOf(CreateObject(progId)), QStringLiteral("second"));

    // A factory that makes nothing is a creation failure.
    ClassRegistry::registerClass(progId, CLSID_Thing, [] { return ComPtr<IDispatch>(); });
    EXPECT_EQ(errorOf([&] { CreateObject(progId); }), StdError::CannotCreateObject);
    EXPECT_EQ(errorOf([&] { ClassRegistry::createInstance(CLSID_Thing); }), StdError::CannotCreateObject);

    ClassRegistry::unregisterClass(progId);
    EXPECT_FALSE(ClassRegistry::isRegisteredInProcess(progId));
    EXPECT_EQ(errorOf([&] { CreateObject(progId); }), StdError::CannotCreateObject);
    EXPECT_EQ(errorOf([&] { ClassRegistry::createInstance(CLSID_Thing); }), StdError::CannotCreateObject);
}

TEST_F(RegistryTest, StdFontIsBuiltInAndCanBeReplaced)
{
    ComPtr<IDispatch> font = CreateObject(QStringLiteral("stdfont"));
    ASSERT_TRUE(asStdFont(font.get()));

    ClassRegistry::registerClass(QStringLiteral("StdFont"), StdFont::classId(), [] { return tagged(u"stand-in"); });
    EXPECT_EQ(tagOf(CreateObject(QStringLiteral("StdFont"))), QStringLiteral("stand-in"));
    ClassRegistry::unregisterClass(QStringLiteral("StdFont"));
    EXPECT_TRUE(asStdFont(CreateObject(QStringLiteral("StdFont")).get()));

    StdFont::registerClass();
    EXPECT_TRUE(asStdFont(ClassRegistry::createInstance(StdFont::classId()).get()));
    ClassRegistry::unregisterClass(QStringLiteral("StdFont"));
}

TEST_F(RegistryTest, UnknownProgIdNamesItself)
{
    const ErrorRecord rec = recordOf([] { CreateObject(QStringLiteral("Nobody.Home")); });
    EXPECT_EQ(rec.number, StdError::CannotCreateObject);
    EXPECT_TRUE(rec.description.contains(QStringLiteral("Nobody.Home"))) << rec.description.toStdString();
    EXPECT_EQ(errorOf([] { AutoObject::create(QStringLiteral("Nobody.Home")); }), StdError::CannotCreateObject);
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
    reg.libraryPath = dir.filePath(QStringLiteral("libstored.so"));
    reg.iid = QUuid::createUuid();
    reg.interfaceName = QStringLiteral("_Stored");
    reg.aliasIids = {QUuid::createUuid(), QUuid::createUuid()};
    reg.typeLibId = QUuid::createUuid();
    reg.typeLibName = QStringLiteral("StoredLib");
    reg.typeLibVersion = QStringLiteral("1.2");
    ASSERT_TRUE(ClassRegistry::addRegistration(reg));
    ASSERT_TRUE(QFile::exists(registryPath()));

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

    ASSERT_TRUE(ClassRegistry::removeRegistration(reg));
    EXPECT_FALSE(ClassRegistry::lookupProgId(reg.progId));
    EXPECT_FALSE(ClassRegistry::lookupClass(reg.clsid));
    QSettings ini(registryPath(), QSettings::IniFormat);
    EXPECT_TRUE(ini.allKeys().isEmpty()) << ini.allKeys().join(u' ').toStdString();
}

TEST_F(RegistryTest, UnwritableFileIsReported)
{
    // The registry's folder is taken by a plain file, so the registry cannot be written.
    QFile blocker(dir.filePath(QStringLiteral("sub")));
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
    early.clsid = CLSID_PluginThing;
    early.progId = PluginProgId;
    early.libraryPath = QStringLiteral(ORDWEN_TEST_PLUGIN);
    ASSERT_TRUE(ClassRegistry::addRegistration(early));
    EXPECT_EQ(AutoObject::create(PluginProgId).call(QStringLiteral("Twice"), {Variant(qint32(3))}), Variant(qint32(6)));
    EXPECT_TRUE(ClassRegistry::isRegisteredInProcess(QStringLiteral("OrdwenTest.PluginHelper")));
    ASSERT_TRUE(ClassRegistry::removeRegistration(early));

    QLibrary lib(QStringLiteral(ORDWEN_TEST_PLUGIN));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    const auto registerServer = resolve<DllRegisterServerFn>(lib, "DllRegisterServer");
    const auto unregisterServer = resolve<DllUnregisterServerFn>(lib, "DllUnregisterServer");
    const auto canUnloadNow = resolve<DllCanUnloadNowFn>(lib, "DllCanUnloadNow");
    const auto getClassObject = resolve<DllGetClassObjectFn>(lib, "DllGetClassObject");
    ASSERT_TRUE(registerServer && unregisterServer && canUnloadNow && getClassObject);

    EXPECT_EQ(errorOf([] { CreateObject(PluginProgId); }), StdError::CannotCreateObject);
    ASSERT_EQ(registerServer(), Status::Ok);
    const auto reg = ClassRegistry::lookupProgId(PluginProgId);
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->libraryPath, QFileInfo(QStringLiteral(ORDWEN_TEST_PLUGIN)).absoluteFilePath());

    EXPECT_EQ(canUnloadNow(), Status::Ok);
    {
        const AutoObject thing = AutoObject::create(QStringLiteral("ordwentest.pluginthing"));
        EXPECT_EQ(thing.get(QStringLiteral("Greeting")), Variant(u"hello from the library"));
        EXPECT_EQ(thing.call(QStringLiteral("Twice"), {Variant(u"21")}), Variant(qint32(42)));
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
    EXPECT_EQ(getClassObject(&CLSID_PluginThing, &IID_IDispatch, &out), Status::NoInterface);
    ASSERT_EQ(getClassObject(&CLSID_PluginThing, &IID_IClassFactory, &out), Status::Ok);
    auto factory = ComPtr<IClassFactory>::adopt(static_cast<IClassFactory *>(out));
    out = nullptr;
    ComPtr<Collection> outer = Collection::create();
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IDispatch, &out), Status::NoAggregation);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IFont, &out), Status::NoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), Status::Pointer);

    // A server lock keeps the library in use without any object.
    EXPECT_EQ(factory->LockServer(true), Status::Ok);
    EXPECT_EQ(canUnloadNow(), Status::False);
    EXPECT_EQ(factory->LockServer(false), Status::Ok);
    EXPECT_EQ(canUnloadNow(), Status::Ok);
    factory.reset();

    ASSERT_EQ(unregisterServer(), Status::Ok);
    EXPECT_FALSE(ClassRegistry::lookupProgId(PluginProgId));
    EXPECT_EQ(errorOf([] { CreateObject(PluginProgId); }), StdError::CannotCreateObject);
    EXPECT_EQ(errorOf([] { ClassRegistry::createInstance(CLSID_PluginThing); }), StdError::CannotCreateObject);
}

TEST(GlobalObjectTest, SetReplaceAndRemove)
{
    const QString name = QStringLiteral("OrdwenTest.Global");
    EXPECT_FALSE(ClassRegistry::globalObject(name));
    ComPtr<IDispatch> a = tagged(u"a");
    ClassRegistry::setGlobalObject(name, a);
    EXPECT_TRUE(sameObject(ClassRegistry::globalObject(QStringLiteral("ordwentest.global")).get(), a.get()));
    ClassRegistry::setGlobalObject(name, tagged(u"b"));
    EXPECT_EQ(tagOf(ClassRegistry::globalObject(name)), QStringLiteral("b"));
    ClassRegistry::setGlobalObject(name, nullptr);
    EXPECT_FALSE(ClassRegistry::globalObject(name));
}
