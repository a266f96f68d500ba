#pragma once

#include "hostoptions.h"

#include "render/voucherrenderer.h"
#include "render/vouchersource.h"

#include <functional>

namespace OrdwenHost {

/// Says one line on standard error (the host's "ordwen-host: " before it) or on standard output.
using Say = std::function<void(const QString &)>;

/// --render and --print of a batch (a single voucher is a batch of one): every voucher into one PDF, one
/// PNG a sheet, or one print job, in order, on sheets of --per-sheet vouchers. Refused vouchers are said
/// with their file, line and field; without --skip-bad any refusal leaves nothing written or printed.
/// Output is written beside its name and renamed into place only when whole, so that an interrupted or
/// failed run (SIGINT, SIGTERM, SIGHUP, a full disk) leaves no partial file. The exit status: 0, 1 when
/// nothing could be printed or written, 2 when a voucher that could not be read stopped the batch.
int runBatch(const Options &options, const Ordwen::Render::VoucherRenderer &renderer,
    const Ordwen::Render::VoucherSource &source, const Say &note, const Say &out);

} // namespace OrdwenHost
