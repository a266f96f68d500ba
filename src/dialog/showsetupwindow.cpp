// The dialog layer's services to the settings object: ShowSetupWindow and the measuring surface.

#include "dialog/dialoglayer.h"

#include "host/mmts.h"
#include "platform/errorinfo.h"
#include "settings/layerservices.h"
#include "settings/measuringsurface.h"
#include "settings/voucherpage.h"

namespace Ordwen {

namespace {

class PageSetupWindow final : public SetupWindow
{
public:
    bool show(VoucherPage &, bool, bool) override
    {
        // The interactive page-setup dialog is not part of this build yet; say so rather than open an
        // empty window that a host could not close.
        raiseError(StdError::InvalidCall,
            TranslateText(QString::fromUtf8(QT_TRANSLATE_NOOP("oru", "本版本中没有页面设置对话框"))),
            QStringLiteral("Ordwen"));
    }
};

} // namespace

void registerDialogLayer()
{
    static PageSetupWindow window;
    registerSetupWindow(&window);
    registerMeasuringSurfaceProvider({&setupFormSurface, &setupFormSurfaceLoaded, &unloadSetupFormSurface});
}

} // namespace Ordwen
