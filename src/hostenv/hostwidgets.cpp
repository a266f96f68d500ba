#include "hostenv/hostwidgets_p.h"

#include "platform/moduleloader.h"

namespace Ordwen::HostEnv {

HostWidgets &hostWidgets()
{
    static HostWidgets *const widgets = [] {
        constexpr const char *file = "libordwen_hostenv_widgets.so";
        auto *entry = reinterpret_cast<OrdwenHostWidgetsEntry *>(
            moduleSymbol(loadModule(file), file, "ordwen_hostenv_widgets"));
        return entry();
    }();
    return *widgets;
}

} // namespace Ordwen::HostEnv
