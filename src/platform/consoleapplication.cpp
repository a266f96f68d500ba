#include "platform/consoleapplication.h"

#include <QCoreApplication>
#include <QVariant>

#include <utility>

namespace Ordwen {

namespace {
// Only the main thread creates and replaces the application object.
QCoreApplication *g_console = nullptr;
} // namespace

QCoreApplication *createConsoleApplication()
{
    Q_ASSERT_X(!QCoreApplication::instance(), "createConsoleApplication", "the process has an application object");
    // The same arguments as the GUI application that may take its place.
    static int argc = 1;
    static char name[] = "ordwen";
    static char *argv[] = {name, nullptr};
    g_console = new QCoreApplication(argc, argv);
    return g_console;
}

bool isConsoleApplication()
{
    return g_console && QCoreApplication::instance() == g_console;
}

QCoreApplication *takeConsoleApplication()
{
    if (!isConsoleApplication())
        return nullptr;
    return std::exchange(g_console, nullptr);
}

QString guiPlatformName()
{
    if (const QCoreApplication *app = QCoreApplication::instance()) {
        if (app->inherits("QGuiApplication"))
            return app->property("platformName").toString();
        if (!isConsoleApplication())
            return {};
    }
    // As Qt reads the variable: a list of candidates separated by ";", each with ":options".
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!chosen.isEmpty())
        return chosen.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0);
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return QStringLiteral("wayland");
    if (qEnvironmentVariableIsSet("DISPLAY"))
        return QStringLiteral("xcb");
    return QStringLiteral("offscreen");
}

} // namespace Ordwen
