// The profile store's error texts in the session language, through the resource loader and its catalogs.

#include "profilestore/common/texts_p.h"

#include "hostenv/languageinfo.h"
#include "hostenv/resourceloader.h"
#include "hostenv/sharedpropertymanager.h"

#include <QMutex>

namespace Ordwen::HostEnv {

namespace {

QString sessionLanguage()
{
    // The same reading as the component's own: a plain search for "Language=" in the string.
    QString props
        = SharedPropertyManager::property(SharedPropertyManager::currentProcessId(), QStringLiteral("PropsString"))
              .toString();
    if (!props.isEmpty()) {
        if (!props.endsWith(QLatin1Char(';')))
            props.append(QLatin1Char(';'));
        const QString key = QStringLiteral("Language=");
        const qsizetype at = props.indexOf(key, 0, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        const qsizetype start = at + key.size();
        return props.mid(start, props.indexOf(QLatin1Char(';'), start) - start);
    }
    return LanguageInfo::currentLanguage();
}

QString sessionStoreText(const char *source)
{
    QString text = QString::fromUtf8(source);
    try {
        static QMutex mutex;
        // Kept for the language last asked for. Never destroyed at exit, when its catalog's library
        // state may be gone already.
        static auto *loader = new ComPtr<ResourceLoader>;
        const QString language = sessionLanguage();
        QMutexLocker lock(&mutex);
        if (!*loader || (*loader)->language() != language) {
            ComPtr<ResourceLoader> fresh = makeObject<ResourceLoader>();
            fresh->setBaseName(QStringLiteral("oru"));
            fresh->setLanguage(language);
            *loader = std::move(fresh);
        }
        return (*loader)->loadString(text);
    } catch (...) {
        // An error text that cannot be translated is shown as written, never lost.
        return text;
    }
}

// Installed as the library loads: storing one pointer, before any store is opened.
[[maybe_unused]] const bool g_installed = (setStoreTextTranslation(&sessionStoreText), true);

} // namespace

} // namespace Ordwen::HostEnv
