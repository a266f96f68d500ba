#pragma once

// The texts of the profile store's errors: Simplified Chinese source texts, rendered in the session
// language through the resource loader when an error is raised.

#include <QString>
#include <QtGlobal>

namespace Ordwen::HostEnv {

/// `source` (a text marked with QT_TRANSLATE_NOOP in the context "oru", as every text of the product)
/// in the session language: the language the host publishes in its session properties
/// ("Language=" of the process's "PropsString"), else that of the process locale. The source text
/// itself when there is no translation.
QString storeText(const char *source);

} // namespace Ordwen::HostEnv
