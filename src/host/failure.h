#pragma once

#include "host/hostutility.h"
#include "ordwen_global.h"
#include "platform/errorinfo.h"

#include <QLoggingCategory>

namespace Ordwen {

// The three failure styles of the component, one helper each.

/// The failures that step-by-step routines drop, logged as debug messages so that they can be seen
/// when someone looks for them (QT_LOGGING_RULES="ordwen.ignored.debug=true"); off by default.
ORDWEN_EXPORT const QLoggingCategory &ignoredFailures();
/// Logs a dropped failure under ignoredFailures().
ORDWEN_EXPORT void logIgnoredFailure(const AutomationError &error) noexcept;

/// A step of a step-by-step routine: an automation error is dropped (and logged) and the next step
/// runs. Any other exception is no failure of a step but a fault, and is not hidden.
template<class Fn> void ignoringFailure(Fn &&step) noexcept
{
    try {
        step();
    } catch (const AutomationError &e) {
        logIgnoredFailure(e);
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
