#pragma once

#include "render/render_global.h"

namespace Ordwen {
class VoucherPage;
}

namespace Ordwen::Render {

/// Writes the sample layout into `page`: captions and titles in the session language, an A5-landscape
/// sized voucher of six entry lines, the colours and fonts of a printed voucher. Hosts seed an empty
/// profile store with it.
ORDWEN_RENDER_EXPORT void applySampleLayout(VoucherPage &page);

} // namespace Ordwen::Render
