// A component library as the registry sees one: a class served through the four standard exports.

#include "platform/classregistry.h"
#include "platform/dispatchtable.h"

#include <QFileInfo>

#include <dlfcn.h>

using namespace Ordwen;

namespace {

const QUuid CLSID_PluginThing {0x0a1b2c3d, 0x4e5f, 0x4a6b, 0x8c, 0x7d, 0x8e, 0x9f, 0xa0, 0xb1, 0xc2, 0xd3};
const QUuid IID_IPluginThing {0x1a2b3c4d, 0x5e6f, 0x4b7c, 0x9d, 0x8e, 0x9f, 0xa0, 0xb1, 0xc2, 0xd3, 0xe4};
const QUuid LIBID_PluginLib {0x2a3b4c5d, 0x6e7f, 0x4c8d, 0xae, 0x9f, 0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5};

// Number of PluginThing objects alive, kept by the constructor and destructor. It is atomic
// because objects may come and go on different threads, and DllCanUnloadNow reads it.
std::atomic<int> g_live {0};

class PluginThing final : public AutomationObject<PluginThing>
{
public:
    PluginThing() { ++g_live; }
    ~PluginThing() override { --g_live; }

    static QString errorSource() { return QStringLiteral("PluginLib"); }
    static const DispatchTable<PluginThing> &dispatchTable()
    {
        using T = PluginThing;
        // Built on the first call and shared by all instances afterwards; the language makes that
        // first construction safe between threads. The argument of Twice is converted to a 32-bit
        // integer, so 21 and the text "21" both give 42.
        static const DispatchTable<T> table(QStringLiteral("IPluginThing"), IID_IPluginThing,
            {
                {{QStringLiteral("Greeting"), 1, MemberKind::ReadOnly, VarType::String},
                    [](T &, QList<Variant> &) { return Variant(u"hello from the library"); }},
                {{QStringLiteral("Twice"), 2, MemberKind::Method, VarType::Int32,
                     {{QStringLiteral("N"), VarType::Int32}}},
                    [](T &, QList<Variant> &a) { return Variant(a[0].toInt32() * 2); }},
            });
        return table;
    }
};

QString modulePath()
{
    // dladdr looks up which loaded module contains this very function, so the result is the
    // library's own file and not the host program. The name found may be relative, hence the
    // absolute path. An empty string means the lookup failed.
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&modulePath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return {};
}

// Registering and unregistering both use this record, so what is removed is described exactly as
// it was added.
ClassRegistration registration()
{
    ClassRegistration r;
    r.clsid = CLSID_PluginThing;
    r.progId = QStringLiteral("OrdwenTest.PluginThing");
    r.className = QStringLiteral("PluginThing");
    r.libraryPath = modulePath();
    r.iid = IID_IPluginThing;
    r.interfaceName = QStringLiteral("IPluginThing");
    r.typeLibId = LIBID_PluginLib;
    r.typeLibName = QStringLiteral("PluginLib");
    r.typeLibVersion = QStringLiteral("1.0");
    return r;
}

// Some libraries make their helper classes known as soon as they are loaded.
const bool g_helperRegistered = [] {
    ClassRegistry::registerClass(
        QStringLiteral("OrdwenTest.PluginHelper"), QUuid(), [] { return makeObject<PluginThing>()->asDispatch(); });
    return true;
}();

} // namespace

// The output is cleared before the other checks, so each later failure leaves the caller with
// null. The factory is a temporary: a successful query gives the caller a reference of its own,
// which keeps the factory alive after this statement.
extern "C" Q_DECL_EXPORT HResult DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **out)
{
    if (!out)
        return Status::Pointer;
    *out = nullptr;
    if (!clsid || !iid)
        return Status::InvalidArg;
    if (*clsid != CLSID_PluginThing)
        return Status::ClassNotAvailable;
    return makeClassFactory([] { return makeObject<PluginThing>()->asDispatch(); })->QueryInterface(*iid, out);
}

// Unloading is allowed when no object lives and no server lock is held. Either one alone is enough
// to keep the library's code in memory.
extern "C" Q_DECL_EXPORT HResult DllCanUnloadNow()
{
    return g_live == 0 && serverLockCount() == 0 ? Status::Ok : Status::False;
}

extern "C" Q_DECL_EXPORT HResult DllRegisterServer()
{
    return ClassRegistry::addRegistration(registration()) ? Status::Ok : Status::Fail;
}

extern "C" Q_DECL_EXPORT HResult DllUnregisterServer()
{
    return ClassRegistry::removeRegistration(registration()) ? Status::Ok : Status::Fail;
}
