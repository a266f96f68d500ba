#pragma once

#include "platform/automation_global.h"

#include <QString>

namespace Ordwen {

/// Loads one of our own libraries on first use, so that a process pays for Qt Widgets, the display
/// libraries or the database client only when it needs them.
///
/// `fileName` (such as "libordwen_dialog.so.1", a public library's name with its ABI version, or
/// "libordwen_hostenv_pg.so") is looked for first in the private folder `ordwen/` below the folder of
/// the platform library (the modules that nothing links), then in that folder itself (the public
/// libraries), which the build tree and an installed prefix lay out alike, then through the dynamic
/// loader's own search path. A library the process already has (a program may link it) is
/// found as it is. Its static objects come into being as it loads. Raises error 440 with the loader's
/// reason when the library cannot be loaded. Modules stay loaded until the process ends.
ORDWEN_PLATFORM_EXPORT void *loadModule(const char *fileName);

/// A symbol of a module that loadModule returned; error 440 when the module lacks it.
ORDWEN_PLATFORM_EXPORT void *moduleSymbol(void *module, const char *fileName, const char *symbol);

/// The function `symbol` of the module `fileName`, loaded on first use (loadModule()), as a pointer of
/// type `Function`; error 440 when the module cannot be loaded or lacks it.
template<typename Function> Function moduleFunction(const char *fileName, const char *symbol)
{
    return reinterpret_cast<Function>(moduleSymbol(loadModule(fileName), fileName, symbol));
}

/// As moduleFunction(), but answers nullptr and sets `why` to the loader's reason (such as "libpq.so.5:
/// cannot open shared object file: No such file or directory") instead of raising, for a caller that
/// words its own error.
ORDWEN_PLATFORM_EXPORT void *findModuleSymbol(const char *fileName, const char *symbol, QString *why);

/// The folder of the platform library: where loadModule looks first.
ORDWEN_PLATFORM_EXPORT QString moduleFolder();

} // namespace Ordwen
