/*
 * Loads the widgets library on first use and hands every caller the one object its entry point
 * returned.
 */
#include "hostenv/hostwidgets_p.h"

#include "platform/moduleloader.h"

namespace Ordwen::HostEnv {

HostWidgets &hostWidgets()
{
    static HostWidgets *const widgets
        = moduleFunction<OrdwenHostWidgetsEntry *>("libordwen_hostenv_widgets.so", "ordwen_hostenv_widgets")();
    return *widgets;
}

} // namespace Ordwen::HostEnv
