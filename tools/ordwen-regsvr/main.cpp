// Registers (or unregisters) the classes of a component library in the per-user class registry by
// calling the library's own DllRegisterServer (or DllUnregisterServer) export.

#include "platform/classregistry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <cstdio>

namespace {

using namespace Ordwen;

// Status 1 means that the library could not be loaded, lacks the entry point or reported a
// failure; 2 means that the command line was wrong.
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

void writeLine(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushing after each line keeps messages on the two streams in order when both go to the same
    // terminal.
    std::fflush(stream);
}

QString usageLine()
{
    return QStringLiteral("usage: ordwen-regsvr [/u] [/s] LIBRARY");
}

// Prints even after /s, which silences only what report() writes. Returning the status lets main()
// leave in one statement.
int badUsage(const QString &why)
{
    writeLine(stderr, QStringLiteral("ordwen-regsvr: ") + why);
    writeLine(stderr, usageLine());
    return ExitUsage;
}

QString statusText(HResult hr)
{
    // Made unsigned and padded to eight digits: 5 reads 0x00000005.
    return QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// Absolute paths also begin with "/", so only the exact switches count as options.
bool isSwitch(const QString &arg, QLatin1Char letter, QLatin1String longName)
{
    // The short forms ignore case and the long one does not: "/U" and "-u" match, "--UNREGISTER"
    // does not. A path such as "/usr/lib/x.so" equals none of them.
    return arg.compare(QStringLiteral("/") + letter, Qt::CaseInsensitive) == 0
        || arg.compare(QStringLiteral("-") + letter, Qt::CaseInsensitive) == 0 || arg == longName;
}

} // namespace

int main(int argc, char **argv)
{
    // arguments() needs the application object.
    QCoreApplication app(argc, argv);
    bool unregister = false;
    bool silent = false;
    QString library;
    const QStringList args = app.arguments().mid(1);
    // Switches may stand before or after the library. The arguments are taken in order, so an
    // unknown option ahead of a help switch is reported first.
    for (const QString &arg : args) {
        if (isSwitch(arg, QLatin1Char('u'), QLatin1String("--unregister"))) {
            unregister = true;
        } else if (isSwitch(arg, QLatin1Char('s'), QLatin1String("--silent"))) {
            silent = true;
        } else if (arg == QLatin1String("/?") || arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            writeLine(stdout, usageLine());
            return 0;
        } else if (arg.startsWith(QLatin1Char('-')) || (arg.startsWith(QLatin1Char('/')) && arg.size() == 2)) {
            // A slash with one character, such as "/x", is taken for a mistyped switch; a longer
            // one is left as a path.
            return badUsage(QStringLiteral("unknown option %1").arg(arg));
        } else if (!library.isEmpty()) {
            return badUsage(QStringLiteral("more than one library given (%1)").arg(arg));
        } else {
            library = arg;
        }
    }
    // An empty argument ends here too, as it leaves the name empty.
    if (library.isEmpty())
        return badUsage(QStringLiteral("no library given"));

    auto report = [&](std::FILE *stream, const QString &line) {
        if (!silent)
            writeLine(stream, line);
    };
    const char *entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const QString entry = QString::fromLatin1(entryName);

    const QFileInfo info(library);
    // An existing file is passed by its absolute path, so the loader takes that very file. Any
    // other name goes on as given, for QLibrary to try with the platform's prefixes and suffixes
    // and on the system's search path.
    QLibrary lib(info.exists() ? info.absoluteFilePath() : library);
    if (!lib.load()) {
        report(stderr, QStringLiteral("ordwen-regsvr: cannot load %1: %2").arg(library, lib.errorString()));
        return ExitFailed;
    }
    // One function type serves both entry points: each is called without arguments and returns a
    // status.
    const auto fn = reinterpret_cast<DllRegisterServerFn>(lib.resolve(entryName));
    if (!fn) {
        report(stderr,
            QStringLiteral("ordwen-regsvr: %1 has no entry point %2; it is not a component library")
                .arg(library, entry));
        return ExitFailed;
    }
    const HResult hr = fn();
    if (Status::failed(hr)) {
        // The call ran in this process, so the registry code can say whether it refused the
        // registry file; if so, the reason is added to the message.
        const QString problem = ClassRegistry::registryProblem();
        // All values go into one arg() call, so a percent sign in a path is not taken for a
        // placeholder.
        report(stderr,
            QStringLiteral("ordwen-regsvr: %1 in %2 failed with status %3 (registry %4)%5")
                .arg(entry, library, statusText(hr), ClassRegistry::registryFilePath(),
                    problem.isEmpty() ? QString() : QStringLiteral(": the registry is refused: ") + problem));
        return ExitFailed;
    }
    report(stdout,
        QStringLiteral("%1 in %2 succeeded (registry %3)").arg(entry, library, ClassRegistry::registryFilePath()));
    // The library stays loaded until exit: its objects may still be referenced by static state.
    return 0;
}
