#include "profilestore/common/texts_p.h"

#include <atomic>

namespace Ordwen::HostEnv {

namespace {

constinit std::atomic<StoreTextTranslation> g_translation {nullptr};

} // namespace

QString storeText(const char *source)
{
    if (const StoreTextTranslation translate = g_translation.load(std::memory_order_acquire))
        return translate(source);
    return QString::fromUtf8(source);
}

void setStoreTextTranslation(StoreTextTranslation translation)
{
    g_translation.store(translation, std::memory_order_release);
}

} // namespace Ordwen::HostEnv
