#include "platform/widgets/application.h"

#include <QApplication>

namespace Ordwen {

bool ensureGuiApplication()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return qobject_cast<QApplication *>(app) != nullptr;
    const bool haveDisplay = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!haveDisplay && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must outlive every widget; it lives until the process ends.
    static int argc = 1;
    static char name[] = "ordwen";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    return true;
}

} // namespace Ordwen
