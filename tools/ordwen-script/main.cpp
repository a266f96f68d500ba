// The automation console: runs a JavaScript file against the component and the host components, as a
// host program would drive them. README.md describes its options, globals and exit status.

#include "commandline.h"
#include "consoleoutput.h"
#include "hostsetup.h"
#include "scriptengine.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/collection.h"
#include "platform/consoleapplication.h"
#include "platform/errorinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <optional>

#include <csignal>

namespace {

using namespace Ordwen;

constexpr int ExitScriptFailed = 1;
constexpr int ExitUsage = 2;

QString usageLine()
{
    return QStringLiteral(
        "usage: ordwen-script [--store FILE] [--lang CODE] [--props TEXT] [--user ID] [--console-host] SCRIPT.js");
}

struct Options
{
    std::optional<QString> store;
    std::optional<QString> language;
    std::optional<QString> props;
    qint32 user = 0;
    QString script;
    bool help = false;
    bool consoleHost = false;
};

std::unique_ptr<Tools::CommandLine> makeCommandLine()
{
    auto line = std::make_unique<Tools::CommandLine>(QStringLiteral("ordwen-script"), usageLine(),
        QStringLiteral("Runs a JavaScript file against the component and the host components."));
    Tools::CommandLine &l = *line;
    l.addStore();
    l.addLanguage();
    l.addOption(QCommandLineOption(QStringLiteral("props"),
        QStringLiteral("the whole session properties string (Key=Value;...); wins over --lang"),
        QStringLiteral("TEXT")));
    l.addUser();
    l.addOption(QCommandLineOption(
        QStringLiteral("console-host"), QStringLiteral("the host utility answers on the console even on a display")));
    l.addPositional(QStringLiteral("SCRIPT.js"), QStringLiteral("the script to run"));
    l.allowPositional(true);
    return line;
}

Tools::CommandLine &commandLine()
{
    static const std::unique_ptr<Tools::CommandLine> line = makeCommandLine();
    return *line;
}

/// Parses the command line; an error text when it is not usable.
std::optional<QString> parseArguments(const QStringList &args, Options &out)
{
    Tools::CommandLine &line = commandLine();
    if (std::optional<QString> error = line.parse(args))
        return error;
    if (line.helpWanted()) {
        out.help = true;
        return std::nullopt;
    }
    out.store = line.common().store;
    out.language = line.common().language;
    out.user = line.common().user;
    if (line.isSet(QStringLiteral("props")))
        out.props = line.value(QStringLiteral("props"));
    out.consoleHost = line.isSet(QStringLiteral("console-host"));
    const QStringList scripts = line.positionalArguments();
    if (scripts.size() > 1)
        return QStringLiteral("more than one script given (%1)").arg(scripts[1]);
    if (scripts.isEmpty())
        return QStringLiteral("no script given");
    out.script = scripts.first();
    return std::nullopt;
}

// Offscreen runs without a session folder are normal for a console; that notice would only clutter the
// error stream that scripts and their callers read.
QtMessageHandler g_defaultHandler = nullptr;
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    g_defaultHandler(type, context, message);
}

int badUsage(const QString &why)
{
    Script::writeError(QStringLiteral("ordwen-script: ") + why);
    Script::writeError(usageLine());
    return ExitUsage;
}

} // namespace

// An error no step handled (a server store whose module cannot be loaded, say) ends the program with its
// message and status 1, never with an abort.
int main(int argc, char **argv)
try {
    // A file-size limit must give the store's clear error, not kill the console: the script engine
    // sizes a file of its own of several megabytes as it starts, before any store is opened.
    std::signal(SIGXFSZ, SIG_IGN);
    const QStringList args = Tools::CommandLine::arguments(argc, argv);

    Options options;
    if (const std::optional<QString> error = parseArguments(args, options))
        return badUsage(*error);
    if (options.help) {
        Script::writeOutput(commandLine().helpText().trimmed());
        return 0;
    }

    QFile file(options.script);
    if (!file.open(QIODevice::ReadOnly))
        return badUsage(QStringLiteral("cannot read %1: %2").arg(options.script, file.errorString()));
    QString program = QString::fromUtf8(file.readAll());
    // A first line "#!..." lets a script be run directly; keep the line so line numbers stay right.
    if (program.startsWith(QLatin1String("#!"))) {
        const qsizetype end = program.indexOf(QLatin1Char('\n'));
        program = end < 0 ? QString() : program.mid(end);
    }

    g_defaultHandler = qInstallMessageHandler(messageHandler);
    // A core application until the script needs a window, a screen or a font: a script that shows
    // nothing never loads Qt Gui or the display libraries.
    createConsoleApplication();
    QCoreApplication::setApplicationName(QStringLiteral("ordwen-script"));

    // Our own utility first: registerHostComponents() keeps a global object that is already set.
    // On a display the host utility shows its boxes, so a person can use the page-setup dialog fully.
    // Offscreen, or when asked, it answers on the console, so that nothing waits for a user: a report
    // is one line on standard error, a question is cancelled, a message goes to standard output.
    if (options.consoleHost || !HostEnv::DefaultHostUtility::canShowBoxes()) {
        HostEnv::DefaultHostUtility::setReportHook([](const ErrorRecord &e) {
            Script::writeError(QStringLiteral("ReportError: %1 %2 (%3)").arg(e.number).arg(e.description, e.source));
        });
        HostEnv::DefaultHostUtility::setInputHook(
            [](const QString &, const QString &, QString &, qint32) { return false; });
        HostEnv::DefaultHostUtility::setMessageHook([](const QString &message) { Script::writeOutput(message); });
    }
    Tools::setUpHost(options.store);
    if (options.props)
        HostEnv::setSessionProperties(*options.props);
    else if (options.language)
        HostEnv::setSessionProperties(QStringLiteral("Language=%1;").arg(*options.language));
    HostEnv::setCurrentUserId(options.user);

    Script::RunOutcome outcome;
    {
        Script::ScriptEngine engine(QFileInfo(options.script).absolutePath());
        outcome = engine.run(program, QFileInfo(options.script).absoluteFilePath());
    }
    // Objects the script still held go now, while the host components they may call are in place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);

    if (!outcome.ok) {
        Script::writeError(outcome.message);
        return ExitScriptFailed;
    }
    return 0;
} catch (const AutomationError &e) {
    ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);
    Script::writeError(QStringLiteral("ordwen-script: error %1: %2").arg(e.number()).arg(e.record().description));
    return ExitScriptFailed;
} catch (const std::exception &e) {
    ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);
    Script::writeError(QStringLiteral("ordwen-script: ") + QString::fromLocal8Bit(e.what()));
    return ExitScriptFailed;
}
