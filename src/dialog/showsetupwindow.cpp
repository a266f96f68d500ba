#include "host/mmts.h"
#include "platform/errorinfo.h"
#include "settings/voucherpage.h"

namespace Ordwen {

bool VoucherPage::showSetupWindow(bool isAdjustVoucher, bool isVoucherList)
{
    Q_UNUSED(isAdjustVoucher);
    Q_UNUSED(isVoucherList);
    setReturnOK(false);
    // The interactive page-setup dialog is not part of this build yet; say so rather than open an
    // empty window that a host could not close.
    raiseError(StdError::InvalidCall,
        TranslateText(QString::fromUtf8(QT_TRANSLATE_NOOP("oru", "本版本中没有页面设置对话框"))),
        QStringLiteral("Ordwen"));
}

} // namespace Ordwen
