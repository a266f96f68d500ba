#include "platform/formwrapper.h"

#include "platform/moduleloader.h"

namespace Ordwen {

ComPtr<IDispatch> wrapForm(QWidget *widget)
{
    if (!widget)
        return {};
    using Wrap = IDispatch *(*)(QWidget *);
    static const Wrap wrap = [] {
        constexpr const char *file = "libordwen_platform_widgets.so";
        return reinterpret_cast<Wrap>(moduleSymbol(loadModule(file), file, "ordwen_wrap_widget"));
    }();
    return ComPtr<IDispatch>::adopt(wrap(widget));
}

} // namespace Ordwen
