/*
 * Wraps QCommandLineParser so that command-line tools share their common options, error wording
 * and exit codes. A tool first registers its options, which also sorts their long names by whether
 * they take a value, and then calls parse. That call checks the long options itself, lets Qt parse
 * the rest and stores the common values. Its result is an error text or nothing, and nothing also
 * stands for a request for help, so a caller has to look at both. The two printing methods return
 * the exit status to end with.
 */
#include "commandline.h"

#include <cstdio>

namespace Ordwen::Tools {

namespace {

// Writes the line as UTF-8 whatever the locale and flushes it at once, so the text is out before
// anything else the process does.
void writeLine(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The long name of an argument that looks like an option ("--store=x" gives "store"), else empty.
QString longName(const QString &argument)
{
    // A bare "--" and arguments with a single dash give an empty name. The check in parse passes
    // over those and leaves them to Qt.
    if (!argument.startsWith(QLatin1String("--")) || argument.size() == 2)
        return {};
    return argument.mid(2).section(QLatin1Char('='), 0, 0);
}

} // namespace

// Leaves out argv[0]. Qt's parser expects a program name in front, and parse puts m_program there.
QStringList CommandLine::arguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

CommandLine::CommandLine(QString program, QString usage, const QString &description)
    : m_program(std::move(program)), m_usage(std::move(usage))
{
    // Compacted short options make "-ab" mean "-a -b". Options are also recognised after
    // positional arguments. The help option goes through addOption like the rest, or the check in
    // parse would refuse "--help" as unknown.
    m_parser.setApplicationDescription(description);
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    m_parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("prints this help")));
}

void CommandLine::addStore()
{
    // parse asks for this option only when the flag is set, because QCommandLineParser warns when
    // it is asked about an option that was not defined.
    m_hasStore = true;
    addOption(QCommandLineOption(QStringLiteral("store"),
        QStringLiteral("the profile store: a file, or a PostgreSQL connection URI or keyword string; default "
                       "$ORDWEN_PROFILE_STORE, else ordwen/profile.db in the user's data folder"),
        QStringLiteral("FILE")));
}

void CommandLine::addLanguage()
{
    m_hasLanguage = true;
    addOption(QCommandLineOption(QStringLiteral("lang"),
        QStringLiteral("the session language: CHS, CHT, ENG, ... (the session properties become Language=CODE;)"),
        QStringLiteral("CODE")));
}

void CommandLine::addUser()
{
    m_hasUser = true;
    addOption(QCommandLineOption(QStringLiteral("user"),
        QStringLiteral("the current user id (a 32-bit integer, default 0); schemes are kept per user"),
        QStringLiteral("ID")));
}

// Besides registering the option with Qt, this files its long names for the first check in parse.
// An empty value name marks a flag. For h and help only "help" is filed, as that check looks at
// double-dash names alone.
void CommandLine::addOption(const QCommandLineOption &option)
{
    m_parser.addOption(option);
    for (const QString &name : option.names()) {
        if (name.size() > 1)
            (option.valueName().isEmpty() ? m_flags : m_withValue) << name;
    }
}

void CommandLine::addPositional(const QString &name, const QString &description, const QString &syntax)
{
    m_parser.addPositionalArgument(name, description, syntax);
}

// Returns the message for the first mistake found, or nothing when the line is good or asks for
// help. Values from an earlier call are cleared first, so the object can parse again.
std::optional<QString> CommandLine::parse(const QStringList &arguments)
{
    m_help = false;
    m_common = {};
    // Our own words for the usual mistakes, each naming the option as it was written.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // What follows a bare "--" is positional, even when it starts with dashes.
        if (arg == QLatin1String("--"))
            break;
        const QString name = longName(arg);
        if (name.isEmpty())
            continue;
        // "--store=" counts as having a value here; the empty text is refused further down, once
        // it has been parsed.
        const bool hasValue = arg.indexOf(QLatin1Char('=')) > 0;
        // Without "=" the value is the next argument, and ++i steps over it so that it is not
        // checked as an option. "--store --lang" therefore takes "--lang" as the store, and a
        // "--store" at the end runs past the list and is reported.
        if (m_withValue.contains(name)) {
            if (!hasValue && ++i >= arguments.size())
                return QStringLiteral("--%1 needs a value").arg(name);
        } else if (m_flags.contains(name)) {
            if (hasValue)
                return QStringLiteral("--%1 takes no value").arg(name);
        } else {
            return QStringLiteral("unknown option --%1").arg(name);
        }
    }
    if (!m_parser.parse(QStringList {m_program} + arguments)) {
        // What still fails here is mostly short options, as unknown long names were reported
        // above. Qt gives the name without dashes, so its length decides which prefix to put back.
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return QStringLiteral("unknown option %1%2")
                .arg(unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), unknown.first());
        return m_parser.errorText();
    }
    // Help comes before the checks of positionals and values, so "--help --user=abc" shows the
    // help instead of an error.
    if (m_parser.isSet(QStringLiteral("help"))) {
        m_help = true;
        return std::nullopt;
    }
    if (!m_allowPositional && !m_parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument \"%1\"").arg(m_parser.positionalArguments().first());

    if (m_hasStore && m_parser.isSet(QStringLiteral("store"))) {
        const QString store = m_parser.value(QStringLiteral("store"));
        if (store.isEmpty())
            return QStringLiteral("--store needs a file name");
        m_common.store = store;
    }
    if (m_hasLanguage && m_parser.isSet(QStringLiteral("lang"))) {
        const QString language = m_parser.value(QStringLiteral("lang"));
        // The code becomes part of "Language=CODE;", where a semicolon or an equals sign would
        // start another property or value.
        if (language.isEmpty() || language.contains(QLatin1Char(';')) || language.contains(QLatin1Char('=')))
            return QStringLiteral("--lang needs a language code such as CHS, CHT or ENG");
        m_common.language = language;
    }
    if (m_hasUser && m_parser.isSet(QStringLiteral("user"))) {
        const QString user = m_parser.value(QStringLiteral("user"));
        bool ok = false;
        // toInt refuses text that is no decimal number as well as values outside 32 bits, such as
        // 2147483648.
        m_common.user = user.toInt(&ok);
        if (!ok)
            return QStringLiteral("--user needs a 32-bit integer, not \"%1\"").arg(user);
    }
    return std::nullopt;
}

QString CommandLine::helpText() const
{
    // Qt's text starts with a usage line of its own, named after the application object: ours instead.
    QString text = m_parser.helpText();
    // Drops everything up to the first line break and puts m_usage there; a text without a line
    // break is dropped whole.
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    text = firstBreak < 0 ? QString() : text.mid(firstBreak + 1);
    return m_usage + QLatin1Char('\n') + text;
}

// Prints the reason and the usage line to the error stream and returns the status, so a tool can
// write "return badUsage(...)".
int CommandLine::badUsage(const QString &why) const
{
    writeLine(stderr, m_program + QStringLiteral(": ") + why);
    writeLine(stderr, m_usage);
    return ExitUsage;
}

int CommandLine::showHelp() const
{
    // The temporary byte array lives until the end of the statement, so the pointer stays valid
    // while fputs reads it.
    std::fputs(helpText().toUtf8().constData(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace Ordwen::Tools
