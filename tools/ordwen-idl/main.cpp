// Writes the interface description of the component (to a file, or to standard output).

#include "platform/collection.h"
#include "platform/stdfont.h"
#include "settings/voucherpage.h"

#include "commandline.h"

#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

using namespace Ordwen;

// The unit enumeration that ScaleMode takes, with the values of the scale modes.
QString scaleModeEnumeration()
{
    // The values come from the ScaleModes constants, so the description follows them; the order
    // here is the order in the output.
    const struct
    {
        const char *name;
        qint32 value;
    } modes[] = {
        {"ScaleModeUser", ScaleModes::User},
        {"ScaleModeTwips", ScaleModes::Twips},
        {"ScaleModePoints", ScaleModes::Points},
        {"ScaleModePixels", ScaleModes::Pixels},
        {"ScaleModeCharacters", ScaleModes::Characters},
        {"ScaleModeInches", ScaleModes::Inches},
        {"ScaleModeMillimeters", ScaleModes::Millimeters},
        {"ScaleModeCentimeters", ScaleModes::Centimeters},
        {"ScaleModeHimetric", ScaleModes::Himetric},
    };
    QStringList items;
    for (const auto &m : modes)
        items << QStringLiteral("    %1 = %2").arg(QLatin1String(m.name)).arg(m.value);
    // Joining puts a comma between the items and none after the last.
    return QStringLiteral("  typedef enum ScaleModeConstants {\n%1\n  } ScaleModeConstants;\n")
        .arg(items.join(QStringLiteral(",\n")));
}

// The types the interface refers to: the unit enumeration, the font object and the collection that
// LoadSettings returns. Both objects are reached by late binding only.
QString definitions()
{
    // The enumeration comes first, then the two interfaces, each set off by a blank line.
    QString out = scaleModeEnumeration();
    out += QLatin1Char('\n') + StdFont::dispatchTable().typeInfo().describeInterface(TypeInfo::Style::DispatchOnly);
    const TypeInfo &collection = Collection::dispatchTable().typeInfo();
    out += QLatin1Char('\n') + collection.describeInterface(TypeInfo::Style::DispatchOnly);
    // The alias must follow the description of the interface it names, whose name is taken from
    // the type information and not written out here.
    out += QStringLiteral("  typedef %1 Collection;\n").arg(collection.interfaceName());
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = Tools::CommandLine::arguments(argc, argv);
    Tools::CommandLine line(QStringLiteral("ordwen-idl"), QStringLiteral("usage: ordwen-idl [FILE]"),
        QStringLiteral("Writes the interface description of the component, generated from its member table."));
    line.addPositional(QStringLiteral("FILE"), QStringLiteral("the file to write (default: standard output)"));
    line.allowPositional(true);
    // A parse error is handled before the help request, so a faulty command line that also asks
    // for help ends as bad usage.
    if (const std::optional<QString> error = line.parse(args))
        return line.badUsage(*error);
    if (line.helpWanted())
        return line.showHelp();
    const QStringList files = line.positionalArguments();
    // The count is checked here: two names give "one file at most, not 2".
    if (files.size() > 1)
        return line.badUsage(QStringLiteral("one file at most, not %1").arg(files.size()));

    // The whole text is built before any output is touched. The definitions go in as the last
    // argument, to supply the types that the interface refers to.
    const QString text = VoucherPage::dispatchTable().typeInfo().describe(QStringLiteral("Ordwen"), LIBID_Ordwen,
        QStringLiteral("1.2"), QStringLiteral("VoucherPage"), CLSID_VoucherPage, definitions());
    if (files.isEmpty()) {
        std::fputs(text.toUtf8().constData(), stdout);
        // Buffered text may fail only when it is really written, for example on a full disk, so
        // the exit status comes from the flush.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QSaveFile out(files.first());
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure at
    // any of the three steps leaves an existing file as it was. The order matters: each step runs
    // only if the one before succeeded.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit()) {
        std::fprintf(
            stderr, "ordwen-idl: cannot write %s: %s\n", qPrintable(files.first()), qPrintable(out.errorString()));
        // Scripts can tell from the status that no new description was written.
        return 1;
    }
    return 0;
}
