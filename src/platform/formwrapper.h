#pragma once

#include "platform/automation_global.h"
#include "platform/unknown.h"

class QWidget;

namespace Ordwen {

/// A widget as a form object, as wrapWidget() of the platform's widget part makes it, for code that
/// does not link that part: it is loaded on the first call (a caller that holds a widget has Qt Widgets
/// loaded already). Null for a null widget.
ORDWEN_PLATFORM_EXPORT ComPtr<IDispatch> wrapForm(QWidget *widget);

} // namespace Ordwen
