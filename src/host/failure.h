#pragma once

#include "host/hostutility.h"
#include "platform/errorinfo.h"

namespace Ordwen {

// The three failure styles of the component, one helper each.

/// A step of a step-by-step routine: a failure is swallowed and the next step runs.
template<class Fn> void ignoringFailure(Fn &&step) noexcept
{
    try {
        step();
    } catch (...) {
        // Step-by-step routines show nothing; the failure is deliberately dropped.
    }
}

/// A command routine: any failure ends it, is reported through the host's ReportError (as the current
/// error record, with an empty argument array), and `failureResult` is returned.
template<class R, class Fn> R runCommand(R failureResult, Fn &&body) noexcept
{
    try {
        return body();
    } catch (...) {
        const ErrorRecord rec = recordFromCurrentException(QStringLiteral("Ordwen"));
        ErrorInfo::set(rec);
        HostUtility::ReportError(rec);
        return failureResult;
    }
}

// Accessors pass errors on: they simply let AutomationError propagate to the automation boundary.

} // namespace Ordwen
