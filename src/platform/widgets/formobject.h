#pragma once

#include "platform/automation_global.h"
#include "platform/unknown.h"

class QWidget;

namespace Ordwen {

/// A widget as an automation object, the way a form is handed to host components.
///
/// Members: `Name` (read-only: the object name), `Caption` (the window title of a window; the text of
/// a label or button; the title of a group box) and `Font` (get: a new standard font object describing
/// the widget's font; putref: gives the widget that font, which its children without a font of their
/// own follow). The wrapper holds the widget weakly: once the widget is destroyed every member fails
/// with error 424 instead of touching freed memory.
///
/// Returns null for a null widget.
ORDWEN_PLATFORM_EXPORT ComPtr<IDispatch> wrapWidget(QWidget *widget);

/// The widget behind a wrapper made by wrapWidget; null for any other object or a destroyed widget.
ORDWEN_PLATFORM_EXPORT QWidget *widgetOf(IDispatch *object);

} // namespace Ordwen
