/*
 * Wraps a widget through a function looked up once, on the first non-null widget, and adopts the
 * returned reference.
 */
#include "platform/formwrapper.h"

#include "platform/moduleloader.h"

namespace Ordwen {

ComPtr<IDispatch> wrapForm(QWidget *widget)
{
    if (!widget)
        return {};
    using Wrap = IDispatch *(*)(QWidget *);
    static const Wrap wrap = moduleFunction<Wrap>("libordwen_platform_widgets.so.1", "ordwen_wrap_widget");
    return ComPtr<IDispatch>::adopt(wrap(widget));
}

} // namespace Ordwen
