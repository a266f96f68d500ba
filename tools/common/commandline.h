#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace Ordwen::Tools {

/// The session options that the programs share.
struct CommonOptions
{
    std::optional<QString> store;
    std::optional<QString> language;
    qint32 user = 0;
};

/// One program's command line: the usage line, the options with a line of explanation each (the help
/// text), and the values of the shared options --store, --lang and --user, checked as every program
/// checks them. Options take the forms `--name VALUE` and `--name=VALUE`; `-h` and `--help` ask for
/// the help text.
class CommandLine
{
public:
    /// A program's arguments after its name, decoded as the locale encodes them.
    static QStringList arguments(int argc, char **argv);

    /// `usage` is the synopsis ("usage: PROGRAM ..."), `description` a sentence or two under it.
    CommandLine(QString program, QString usage, const QString &description = {});

    /// --store FILE: the profile store file or server.
    void addStore();
    /// --lang CODE: the session language.
    void addLanguage();
    /// --user ID: the current user id, a 32-bit integer.
    void addUser();
    /// Any further option; its value, when it takes one, is read through parser().
    void addOption(const QCommandLineOption &option);
    /// A positional argument, for the help text.
    void addPositional(const QString &name, const QString &description, const QString &syntax = {});

    /// Parses the arguments (without the program's name); an error text when they are not usable.
    /// Unknown options, options without their value, flags given a value and, unless allowed,
    /// arguments that are no option are errors, as are bad values of the shared options.
    std::optional<QString> parse(const QStringList &arguments);
    /// Accepts arguments that are no option (positionalArguments() has them).
    void allowPositional(bool allow) { m_allowPositional = allow; }

    bool helpWanted() const { return m_help; }
    const CommonOptions &common() const { return m_common; }
    const QCommandLineParser &parser() const { return m_parser; }
    QStringList positionalArguments() const { return m_parser.positionalArguments(); }
    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    QString value(const QString &name) const { return m_parser.value(name); }

    const QString &program() const { return m_program; }
    const QString &usageLine() const { return m_usage; }
    /// The usage line, the description, and every option with its explanation.
    QString helpText() const;

    /// Writes "PROGRAM: why" and the usage line on standard error; returns ExitUsage.
    int badUsage(const QString &why) const;
    /// Writes the help text on standard output; returns 0.
    int showHelp() const;

    static constexpr int ExitUsage = 2;

private:
    QString m_program;
    QString m_usage;
    QCommandLineParser m_parser;
    QStringList m_withValue; ///< long names of the options that take a value
    QStringList m_flags; ///< long names of the options that take none
    CommonOptions m_common;
    bool m_hasStore = false;
    bool m_hasLanguage = false;
    bool m_hasUser = false;
    bool m_allowPositional = false;
    bool m_help = false;
};

} // namespace Ordwen::Tools
