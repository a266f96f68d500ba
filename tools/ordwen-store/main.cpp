// ordwen-store: administration of profile stores, files and PostgreSQL servers alike.

#include "profilestore/admin/storeadmin.h"
#include "profilestore/pg/pgconnection_p.h"

#include "platform/errorinfo.h"

#include "commandline.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

using namespace Ordwen;
using namespace Ordwen::HostEnv;

namespace {

// Returned when a store operation raises an error or when check finds problems.
constexpr int kFailed = 1;
// Returned when the command line cannot be used; help that was asked for returns 0.
constexpr int kUsage = 2;

// The general help, printed for a bare, unknown or help command. The commands listed here must
// match those main() dispatches; their detailed help comes from the three functions below.
const char *const kUsageText
    = "usage: ordwen-store COMMAND [ARGS]\n"
      "\n"
      "Commands:\n"
      "  init URI [--map ROLE=USERID]...   create or migrate a server store, map roles to users\n"
      "  copy FROM TO [--user USERID]      copy sections between stores (files or servers)\n"
      "  check URI                         versions, counts, and every section read back\n"
      "\n"
      "A store is a file path, or a server: postgresql://..., postgres://... or a keyword\n"
      "string such as \"host=/run/postgresql dbname=ledger\". Passwords come from libpq's\n"
      ".pgpass (PGPASSFILE) rather than the command line. 'ordwen-store COMMAND --help'\n"
      "tells more.\n";

// Each command's line: its usage, what it does, and its options with a line of explanation each.
std::unique_ptr<Tools::CommandLine> initLine()
{
    auto line = std::make_unique<Tools::CommandLine>(QStringLiteral("ordwen-store"),
        QStringLiteral("usage: ordwen-store init URI [--map ROLE=USERID]..."),
        QStringLiteral("Creates the profile store's schema in the server database URI, or brings an older schema up "
                       "to this\nversion, with the group roles ordwen_user and ordwen_admin and the row-level "
                       "security policies.\nRun it as the database's owner or a superuser."));
    line->addOption(QCommandLineOption(QStringLiteral("map"),
        QStringLiteral("makes ROLE (created as a login role when it does not exist) a member of ordwen_user that "
                       "reads and changes only the sections of USERID; may be given more than once"),
        QStringLiteral("ROLE=USERID")));
    // The number of stores given is checked in runInit(), which has its own messages for none and
    // for too many.
    line->addPositional(QStringLiteral("URI"), QStringLiteral("the server store"));
    line->allowPositional(true);
    return line;
}

std::unique_ptr<Tools::CommandLine> copyLine()
{
    auto line = std::make_unique<Tools::CommandLine>(QStringLiteral("ordwen-store"),
        QStringLiteral("usage: ordwen-store copy FROM TO [--user USERID]"),
        QStringLiteral("Copies every section of the store FROM, or those of USERID, to the store TO; each\n"
                       "replaces the section of the same user, application key and name in TO. Either\n"
                       "store may be a file or a server, so this also exports and imports layouts."));
    line->addOption(QCommandLineOption(
        QStringLiteral("user"), QStringLiteral("copies only the sections of this user id"), QStringLiteral("USERID")));
    line->addPositional(QStringLiteral("FROM"), QStringLiteral("the store to copy from; a missing file is an error"));
    line->addPositional(
        QStringLiteral("TO"), QStringLiteral("the store to copy to; a missing file becomes a new store"));
    line->allowPositional(true);
    return line;
}

std::unique_ptr<Tools::CommandLine> checkLine()
{
    auto line = std::make_unique<Tools::CommandLine>(QStringLiteral("ordwen-store"),
        QStringLiteral("usage: ordwen-store check URI"),
        QStringLiteral("Prints the store's kind, schema version and counts, reads every section back as\n"
                       "the component reads it, and lists what it found wrong. Exits 1 when anything is."));
    line->addPositional(QStringLiteral("URI"), QStringLiteral("the store: a file or a server"));
    line->allowPositional(true);
    return line;
}

// Without a problem this is help that was asked for: the text goes to standard output and the
// status is 0. With one, the problem and the text go to standard error and the status is kUsage,
// so standard output stays free for results.
int usage(const char *text, const char *problem = nullptr)
{
    if (problem)
        std::fprintf(stderr, "ordwen-store: %s\n\n", problem);
    std::fputs(text, problem ? stderr : stdout);
    return problem ? kUsage : 0;
}

// The temporary byte arrays behind both qPrintable() calls live until the full expression ends,
// which covers the inner call; the pointers must not be kept beyond it.
int usage(const Tools::CommandLine &line, const QString &problem)
{
    return usage(qPrintable(line.helpText()), qPrintable(problem));
}

// The whole text must be a number: "12x" and an empty text fail, "-3" passes. On failure *out is
// set to 0, so callers must go by the result and not by the value.
bool parseUser(const QString &text, qint64 *out)
{
    bool ok = false;
    *out = text.toLongLong(&ok);
    return ok;
}

// Checks every argument before the server is contacted, so a mistake in a later --map leaves the
// store and its roles untouched.
int runInit(const QStringList &args)
{
    const std::unique_ptr<Tools::CommandLine> line = initLine();
    if (const std::optional<QString> problem = line->parse(args))
        return usage(*line, *problem);
    // Help comes before the checks below, so `init --help` works without a store.
    if (line->helpWanted())
        return usage(qPrintable(line->helpText()));
    QList<StoreAdmin::RoleMapping> roles;
    for (const QString &m : line->parser().values(QStringLiteral("map"))) {
        // Splits at the last "=", since the user id cannot hold one: "clerk=7" gives role "clerk"
        // and user 7, "a=b=7" gives role "a=b". The test below refuses both a missing "=" (-1) and
        // an empty role (0).
        const qsizetype eq = m.lastIndexOf(QLatin1Char('='));
        StoreAdmin::RoleMapping r;
        if (eq <= 0 || !parseUser(m.mid(eq + 1), &r.userId))
            return usage(*line, QStringLiteral("--map needs ROLE=USERID, USERID an integer"));
        r.role = m.left(eq);
        roles.append(r);
    }
    const QStringList stores = line->positionalArguments();
    if (stores.size() > 1)
        return usage(*line, QStringLiteral("init takes one store"));
    // value(0) gives an empty string when the list is empty, so a missing store and an empty one
    // get the same message.
    const QString location = stores.value(0);
    if (location.isEmpty())
        return usage(*line, QStringLiteral("init needs the server store's URI"));
    if (!isServerLocation(location))
        return usage(*line, QStringLiteral("init is for server stores (a file becomes a store when first used)"));
    // The result is the schema version found before the call did its work: 0 means there was no
    // schema yet, the current version means nothing had to be migrated, and any other value is
    // reported as the version migrated from.
    const int found = StoreAdmin::initServer(location, roles);
    const QString shown = serverDisplayName(location);
    if (found == kServerSchemaVersion)
        std::printf("%s: schema version %d, up to date\n", qPrintable(shown), found);
    else if (found == 0)
        std::printf("%s: schema version %d created\n", qPrintable(shown), kServerSchemaVersion);
    else
        std::printf("%s: schema version %d migrated to %d\n", qPrintable(shown), found, kServerSchemaVersion);
    // as_const keeps the loop on the const iterators, so the list is not detached for a mere read.
    for (const StoreAdmin::RoleMapping &r : std::as_const(roles))
        std::printf("role %s: user %lld\n", qPrintable(r.role), static_cast<long long>(r.userId));
    return 0;
}

int runCopy(const QStringList &args)
{
    const std::unique_ptr<Tools::CommandLine> line = copyLine();
    if (const std::optional<QString> problem = line->parse(args))
        return usage(*line, *problem);
    if (line->helpWanted())
        return usage(qPrintable(line->helpText()));
    // Left unset, every section is copied. An optional is used because 0 is an accepted id:
    // `--user 0` limits the copy to user 0 and does not mean all users.
    std::optional<qint64> user;
    if (line->isSet(QStringLiteral("user"))) {
        qint64 id = 0;
        if (!parseUser(line->value(QStringLiteral("user")), &id))
            return usage(*line, QStringLiteral("--user needs an integer user id"));
        user = id;
    }
    const QStringList stores = line->positionalArguments();
    // Exactly two are needed and their order decides the direction: the first is read, the second
    // is written.
    if (stores.size() != 2)
        return usage(*line, QStringLiteral("copy needs FROM and TO"));
    // Failures arrive as an AutomationError that main() reports, so the count is printed only
    // after the copy has returned normally.
    const int copied = StoreAdmin::copySections(stores[0], stores[1], user);
    std::printf("%d sections copied\n", copied);
    return 0;
}

// The report goes to standard output whether or not problems were found; a caller tells the two
// apart by the exit status, 0 or kFailed.
int runCheck(const QStringList &args)
{
    const std::unique_ptr<Tools::CommandLine> line = checkLine();
    if (const std::optional<QString> problem = line->parse(args))
        return usage(*line, *problem);
    if (line->helpWanted())
        return usage(qPrintable(line->helpText()));
    if (line->positionalArguments().size() != 1)
        return usage(*line, QStringLiteral("check needs one store"));
    // A store that check() cannot handle and that raises an error ends in main() with the same
    // status 1, but with its message on standard error and no report.
    const StoreAdmin::CheckReport r = StoreAdmin::check(line->positionalArguments().first());
    std::printf("kind: %s\nschema version: %d\nsections: %lld\ntables: %lld\nrows: %lld\ncells: %lld\n",
        qPrintable(r.kind), r.schemaVersion, static_cast<long long>(r.sections), static_cast<long long>(r.tables),
        static_cast<long long>(r.rows), static_cast<long long>(r.cells));
    if (r.problems.isEmpty()) {
        std::printf("problems: none\n");
        return 0;
    }
    std::printf("problems: %lld\n", static_cast<long long>(r.problems.size()));
    // Each problem takes an indented line below the count, so the "key: value" lines above keep
    // their form.
    for (const QString &p : r.problems)
        std::printf("  %s\n", qPrintable(p));
    return kFailed;
}

} // namespace

// Takes the first argument as the command and hands the rest to that command's function, whose
// result is the exit status.
int main(int argc, char **argv)
{
    // The application object must exist before arguments() is read; mid(1) then drops the program
    // name.
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage(kUsageText, "a command is needed");
    const QString command = args.takeFirst();
    try {
        // Only the first argument is compared here, so `copy --help` goes on to runCopy() and
        // prints that command's own help.
        if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help"))
            return usage(kUsageText);
        if (command == QLatin1String("init"))
            return runInit(args);
        if (command == QLatin1String("copy"))
            return runCopy(args);
        if (command == QLatin1String("check"))
            return runCheck(args);
    } catch (const AutomationError &e) {
        // The commands do not catch store errors themselves; this one handler gives them a common
        // form, with the error number last.
        std::fprintf(stderr, "ordwen-store: %s (error %d)\n", qPrintable(e.record().description), e.record().number);
        return kFailed;
    }
    // Reached only when no command matched, since each branch above returns.
    return usage(kUsageText, qPrintable(QStringLiteral("unknown command \"%1\"").arg(command)));
}
