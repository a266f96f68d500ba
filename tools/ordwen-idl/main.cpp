// Writes the interface description of the component (to a file, or to standard output).

#include "platform/collection.h"
#include "platform/stdfont.h"
#include "settings/voucherpage.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace Ordwen;

// The unit enumeration that ScaleMode takes, with the values of the scale modes.
QString scaleModeEnumeration()
{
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
    return QStringLiteral("  typedef enum ScaleModeConstants {\n%1\n  } ScaleModeConstants;\n")
        .arg(items.join(QStringLiteral(",\n")));
}

// The types the interface refers to: the unit enumeration, the font object and the collection that
// LoadSettings returns. Both objects are reached by late binding only.
QString definitions()
{
    QString out = scaleModeEnumeration();
    out += QLatin1Char('\n') + StdFont::dispatchTable().typeInfo().describeInterface(TypeInfo::Style::DispatchOnly);
    const TypeInfo &collection = Collection::dispatchTable().typeInfo();
    out += QLatin1Char('\n') + collection.describeInterface(TypeInfo::Style::DispatchOnly);
    out += QStringLiteral("  typedef %1 Collection;\n").arg(collection.interfaceName());
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const QString text = VoucherPage::dispatchTable().typeInfo().describe(QStringLiteral("Ordwen"), LIBID_Ordwen,
        QStringLiteral("1.2"), QStringLiteral("VoucherPage"), CLSID_VoucherPage, definitions());
    if (argc < 2) {
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "ordwen-idl: cannot write %s\n", argv[1]);
        return 1;
    }
    out.write(text.toUtf8());
    return out.flush() ? 0 : 1;
}
