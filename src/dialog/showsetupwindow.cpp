// The dialog layer's services to the settings object: ShowSetupWindow and the measuring surface.

#include "dialog/dialoglayer.h"
#include "dialog/frmvchpgsetup.h"

#include "platform/errorinfo.h"
#include "platform/widgets/application.h"
#include "settings/layerservices.h"
#include "settings/measuringsurface.h"
#include "settings/voucherpage.h"

#include <memory>

namespace Ordwen {

namespace {

class PageSetupWindow final : public SetupWindow
{
public:
    bool show(VoucherPage &target, bool isAdjustVoucher, bool isVoucherList) override
    {
        if (!ensureGuiApplication())
            raiseError(StdError::Automation,
                QStringLiteral("The page-setup dialog needs an application object that can show widgets"),
                QStringLiteral("Ordwen"));
        // A new instance for every call: nothing of an earlier dialog survives. The flags come first,
        // because loading reads them.
        auto dialog = std::make_unique<frmVchPgSetup>();
        dialog->setAdjustVoucher(isAdjustVoucher);
        dialog->setVoucherList(isVoucherList);
        dialog->setVoucherPage(&target);
        dialog->showModal();
        return target.returnOK();
    }
};

class SetupFormSurfaceProvider final : public MeasuringSurfaceProvider
{
public:
    MeasuringSurface &load() override { return setupFormSurface(); }
    bool loaded() const override { return setupFormSurfaceLoaded(); }
    void unload() override { unloadSetupFormSurface(); }
};

} // namespace

void registerDialogLayer()
{
    // Never destroyed: pages destroyed after the module's static objects at the end of the process still
    // unload the surface through the provider.
    static auto *const window = new PageSetupWindow;
    static auto *const surface = new SetupFormSurfaceProvider;
    registerSetupWindow(window);
    registerMeasuringSurfaceProvider(surface);
}

namespace {
// The library registers its services as it loads, whether the component loaded it on first use or a
// program linked it. Only pointers are stored; nothing is created before first use.
[[maybe_unused]] const bool g_registered = [] {
    registerDialogLayer();
    return true;
}();
} // namespace

} // namespace Ordwen
