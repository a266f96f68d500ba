#include "platform/widgets/application.h"

#include "platform/consoleapplication.h"

#include <QApplication>
#include <QThread>

namespace Ordwen {

bool ensureGuiApplication()
{
    QString name, version, organization, domain;
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (qobject_cast<QApplication *>(app))
            return true;
        // A console's core application makes way for a GUI one; any other belongs to the host. Only
        // outside any event loop of it, on its own thread: nothing of Qt may still be running in it.
        if (!isConsoleApplication() || QThread::currentThread() != app->thread()
            || QThread::currentThread()->loopLevel() > 0)
            return false;
        QCoreApplication *console = takeConsoleApplication();
        // Objects the console's collector let go of are deleted now; their pending deletions would go
        // with the application object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        name = QCoreApplication::applicationName();
        version = QCoreApplication::applicationVersion();
        organization = QCoreApplication::organizationName();
        domain = QCoreApplication::organizationDomain();
        delete console;
    }
    const bool haveDisplay = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!haveDisplay && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must outlive every widget; it lives until the process ends.
    static int argc = 1;
    static char argv0[] = "ordwen";
    static char *argv[] = {argv0, nullptr};
    new QApplication(argc, argv);
    if (!name.isEmpty()) {
        QCoreApplication::setApplicationName(name);
        QCoreApplication::setApplicationVersion(version);
        QCoreApplication::setOrganizationName(organization);
        QCoreApplication::setOrganizationDomain(domain);
    }
    return true;
}

} // namespace Ordwen
