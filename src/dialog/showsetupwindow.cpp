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
    raiseError(StdError::InvalidCall, QStringLiteral("The page-setup dialog is not available in this build"),
        QStringLiteral("Ordwen"));
}

} // namespace Ordwen
