// The library entry points of the component: class objects, registration and unloading. Loading the
// module also connects its layers: the store registers the services that the settings object, which
// sits below it, reaches through interfaces. The dialog library registers its own when it loads.

#include "platform/classregistry.h"
#include "schemes/storelayer.h"
#include "settings/ivoucherpage.h"
#include "settings/voucherpage.h"
#include "settings/voucherpage_p.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace Ordwen {
namespace {

// Only pointers are stored here; nothing is created before first use.
[[maybe_unused]] const bool g_layersConnected = [] {
    registerStoreLayer();
    return true;
}();

QString modulePath()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&modulePath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
    return {};
}

ClassRegistration voucherPageRegistration()
{
    ClassRegistration r;
    r.clsid = CLSID_VoucherPage;
    r.progId = VoucherPage::progId();
    r.className = QStringLiteral("VoucherPage");
    r.libraryPath = modulePath();
    r.iid = IID__VoucherPage;
    r.interfaceName = QStringLiteral("_VoucherPage");
    r.aliasIids = {IID__VoucherPage_1_0, IID__VoucherPage_1_1};
    r.typeLibId = LIBID_Ordwen;
    r.typeLibName = QStringLiteral("Ordwen");
    r.typeLibVersion = QStringLiteral("1.2");
    return r;
}

} // namespace
} // namespace Ordwen

using namespace Ordwen;

/// The module's list of the three identifiers of _VoucherPage, oldest first, one per line in braces.
extern "C" Q_DECL_EXPORT const char ordwen_iid_voucherpage[] __asm__("_IID_VOUCHERPAGE")
    = "{B5234172-E38E-45B5-9436-94FEE6C5C7E8}\n"
      "{8CA80D14-49D0-47A0-82BB-50045CA2E5BA}\n"
      "{D99E0020-7C9F-4965-BA7C-4E5C63C05045}\n";

extern "C" Q_DECL_EXPORT HResult DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **out)
{
    if (!out)
        return Status::Pointer;
    *out = nullptr;
    if (!clsid || !iid)
        return Status::InvalidArg;
    if (*clsid != CLSID_VoucherPage)
        return Status::ClassNotAvailable;
    ComPtr<IClassFactory> factory = makeClassFactory([] { return VoucherPage::create()->asDispatch(); });
    return factory->QueryInterface(*iid, out);
}

extern "C" Q_DECL_EXPORT HResult DllCanUnloadNow()
{
    return livePageCount() == 0 && serverLockCount() == 0 ? Status::Ok : Status::False;
}

extern "C" Q_DECL_EXPORT HResult DllRegisterServer()
{
    const ClassRegistration reg = voucherPageRegistration();
    if (reg.libraryPath.isEmpty())
        return Status::Fail;
    return ClassRegistry::addRegistration(reg) ? Status::Ok : Status::Fail;
}

extern "C" Q_DECL_EXPORT HResult DllUnregisterServer()
{
    return ClassRegistry::removeRegistration(voucherPageRegistration()) ? Status::Ok : Status::Fail;
}
