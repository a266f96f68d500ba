#include "hostoptions.h"

namespace OrdwenHost {

QString usageLine()
{
    return QStringLiteral("usage: ordwen-host [--store FILE] [--lang CODE] [--user ID] [--scheme NAME] "
                          "[--voucher FILE.json] [--render OUT.png|OUT.pdf [--dpi N]] [--print [PRINTER]] [--out DIR]");
}

std::optional<QString> parseArguments(const QStringList &args, Options &out)
{
    bool dpiGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString arg = args[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            out.help = true;
            return std::nullopt;
        }
        if (!arg.startsWith(QLatin1String("--")))
            return QStringLiteral("unexpected argument \"%1\"").arg(arg);
        QString name = arg;
        std::optional<QString> value;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
        }
        if (name == QLatin1String("--print")) {
            // The printer's name is optional: the next argument, unless it is an option of its own.
            if (!value && i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                value = args[++i];
            out.print = true;
            out.printer = value.value_or(QString());
            continue;
        }
        static const QStringList withValue = {QStringLiteral("--store"), QStringLiteral("--lang"),
            QStringLiteral("--user"), QStringLiteral("--scheme"), QStringLiteral("--voucher"),
            QStringLiteral("--render"), QStringLiteral("--dpi"), QStringLiteral("--out")};
        if (!withValue.contains(name))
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
        } else if (name == QLatin1String("--user")) {
            bool ok = false;
            out.user = value->toInt(&ok);
            if (!ok)
                return QStringLiteral("--user needs a 32-bit integer, not \"%1\"").arg(*value);
        } else if (name == QLatin1String("--scheme")) {
            if (value->size() > 30)
                return QStringLiteral("--scheme: a scheme name has at most 30 characters");
            out.scheme = *value;
        } else if (name == QLatin1String("--voucher")) {
            out.voucherFile = *value;
        } else if (name == QLatin1String("--render")) {
            const QString lower = value->toLower();
            if (!lower.endsWith(QLatin1String(".png")) && !lower.endsWith(QLatin1String(".pdf")))
                return QStringLiteral("--render writes PNG or PDF: give a file name ending in .png or .pdf");
            out.renderTo = *value;
        } else if (name == QLatin1String("--dpi")) {
            bool ok = false;
            out.dpi = value->toInt(&ok);
            if (!ok || out.dpi < 24 || out.dpi > 2400)
                return QStringLiteral("--dpi needs a whole number from 24 to 2400");
            dpiGiven = true;
        } else {
            out.outDir = *value;
        }
    }
    if (out.renderTo && out.print)
        return QStringLiteral("--render and --print do not go together");
    if (dpiGiven && !(out.renderTo && out.renderTo->toLower().endsWith(QLatin1String(".png"))))
        return QStringLiteral("--dpi applies to PNG output (--render OUT.png) only");
    return std::nullopt;
}

} // namespace OrdwenHost
