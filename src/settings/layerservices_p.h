#pragma once

// The registered services of the higher layers as the settings object calls them.

namespace Ordwen {

class SchemeOperations;
class SetupWindow;

/// The store layer's scheme operations; error 5 when no store layer is registered.
SchemeOperations &schemeOperations();
/// The dialog layer's setup window, loading the dialog library on first use; error 5 without it.
SetupWindow &setupWindow();

} // namespace Ordwen
