#pragma once

#include "host/mmts.h"

#include <QString>

namespace OrdwenHost {

/// One of the host's own messages in the session language. The sources write them in Simplified
/// Chinese, marked with QT_TRANSLATE_NOOP("oru", ...), and the component's catalogs translate them.
inline QString hostText(const char *source)
{
    return Ordwen::TranslateText(QString::fromUtf8(source));
}

} // namespace OrdwenHost
