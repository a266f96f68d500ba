#pragma once

#include <QString>

namespace Ordwen::Script {

/// Writes one line (UTF-8, newline added) to standard output and flushes, so that output and error
/// lines keep their order when both go to one place.
void writeOutput(const QString &line);
/// The same for standard error.
void writeError(const QString &line);

} // namespace Ordwen::Script
