// The automation console: runs a JavaScript file against the component and the host components, as a
// host program would drive them. README.md describes its options, globals and exit status.

#include "consoleoutput.h"
#include "scriptengine.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/profilestorepglocation.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/collection.h"
#include "platform/consoleapplication.h"
#include "settings/voucherpage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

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

/// Parses the command line; an error text when it is not usable.
std::optional<QString> parseArguments(const QStringList &args, Options &out)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            out.help = true;
            return std::nullopt;
        }
        if (arg == QLatin1String("--console-host")) {
            out.consoleHost = true;
            continue;
        }
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            if (arg == QLatin1String("--")) {
                if (++i >= args.size())
                    return QStringLiteral("no script given");
                arg = args[i];
            }
            if (!out.script.isEmpty())
                return QStringLiteral("more than one script given (%1)").arg(arg);
            out.script = arg;
            continue;
        }
        QString name = arg;
        std::optional<QString> value;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
        }
        const bool known = name == QLatin1String("--store") || name == QLatin1String("--lang")
            || name == QLatin1String("--props") || name == QLatin1String("--user");
        if (!known)
            return QStringLiteral("unknown option %1").arg(name);
        if (!value) {
            if (++i >= args.size())
                return QStringLiteral("%1 needs a value").arg(name);
            value = args[i];
        }
        if (name == QLatin1String("--store")) {
            if (value->isEmpty())
                return QStringLiteral("--store needs a file name");
            out.store = *value;
        } else if (name == QLatin1String("--lang")) {
            if (value->isEmpty() || value->contains(QLatin1Char(';')) || value->contains(QLatin1Char('=')))
                return QStringLiteral("--lang needs a language code such as CHS, CHT or ENG");
            out.language = *value;
        } else if (name == QLatin1String("--props")) {
            out.props = *value;
        } else {
            bool ok = false;
            out.user = value->toInt(&ok);
            if (!ok)
                return QStringLiteral("--user needs a 32-bit integer, not \"%1\"").arg(*value);
        }
    }
    if (out.script.isEmpty())
        return QStringLiteral("no script given");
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

int main(int argc, char **argv)
{
    // A file-size limit must give the store's clear error, not kill the console: the script engine
    // sizes a file of its own of several megabytes as it starts, before any store is opened.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    Options options;
    if (const std::optional<QString> error = parseArguments(args, options))
        return badUsage(*error);
    if (options.help) {
        Script::writeOutput(usageLine());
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
    ClassRegistry::setGlobalObject(HostUtility::globalName(), HostEnv::DefaultHostUtility::create());
    HostEnv::registerHostComponents();
    registerComponentClasses();
    if (options.store)
        HostEnv::setProfileStorePath(
            HostEnv::isServerLocation(*options.store) ? *options.store : QFileInfo(*options.store).absoluteFilePath());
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
}
