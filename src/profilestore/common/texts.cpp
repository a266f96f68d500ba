/*
 * Passes the store's fixed texts through a translation function kept in one atomic pointer, which
 * setStoreTextTranslation() replaces and storeText() reads afresh on each call; storeVerb() finds
 * the source text of an English participle and sends it the same way.
 */
#include "profilestore/common/texts_p.h"

#include <atomic>

namespace Ordwen::HostEnv {

namespace {

constinit std::atomic<StoreTextTranslation> g_translation {nullptr};

} // namespace

QString storeText(const char *source)
{
    // The pointer is loaded once into a local, so a change to null on another thread cannot fall
    // between the test and the call.
    if (const StoreTextTranslation translate = g_translation.load(std::memory_order_acquire))
        return translate(source);
    return QString::fromUtf8(source);
}

QString storeVerb(const QString &english)
{
    // One table for both backends, so that the catalogs carry each word once.
    static const struct
    {
        const char *english;
        const char *source;
    } words[] = {
        {"read", QT_TRANSLATE_NOOP("oru", "读取")},
        {"written", QT_TRANSLATE_NOOP("oru", "写入")},
        {"opened", QT_TRANSLATE_NOOP("oru", "打开")},
        {"created", QT_TRANSLATE_NOOP("oru", "创建")},
        {"prepared", QT_TRANSLATE_NOOP("oru", "准备")},
        {"locked for writing", QT_TRANSLATE_NOOP("oru", "锁定以写入")},
    };
    for (const auto &w : words) {
        if (english == QLatin1String(w.english))
            return storeText(w.source);
    }
    return english;
}

void setStoreTextTranslation(StoreTextTranslation translation)
{
    g_translation.store(translation, std::memory_order_release);
}

} // namespace Ordwen::HostEnv
