#pragma once

#include <QString>

#include <optional>

namespace Ordwen::Tools {

/// Makes this process a host of the component, as the client is: the host's utility object and its
/// components registered, then the component's classes; and the profile store that --store names, a
/// file path made absolute (so that changing the working folder later does not move it) or a server's
/// keyword string as given. Without a store the default store is used.
void setUpHost(const std::optional<QString> &store);

} // namespace Ordwen::Tools
