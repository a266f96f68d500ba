#pragma once

// The texts of the profile store's errors: Simplified Chinese source texts, rendered in the session
// language when an error is raised. The store knows no catalogs; the host environment, which does,
// installs the translation when its library loads.

#include <QString>
#include <QtGlobal>

namespace Ordwen::HostEnv {

/// `source` (a text marked with QT_TRANSLATE_NOOP in the context "oru", as every text of the product)
/// through the installed translation: in the host environment, the session language (the language the
/// host publishes in its session properties, "Language=" of the process's "PropsString", else that of
/// the process locale). The source text itself when there is no translation.
QString storeText(const char *source);

/// What failed, as error texts say it in the session language: `english` is the past participle that
/// the backends pass along with a statement ("read", "written", "opened", "created", "prepared",
/// "locked for writing"); another text is shown as it is.
QString storeVerb(const QString &english);

/// The translation of the store's texts; it never throws.
using StoreTextTranslation = QString (*)(const char *source);
/// Installs the translation storeText() uses (null: none).
void setStoreTextTranslation(StoreTextTranslation translation);

} // namespace Ordwen::HostEnv
