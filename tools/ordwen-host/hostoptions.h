#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace OrdwenHost {

struct Options
{
    std::optional<QString> store;
    std::optional<QString> language;
    qint32 user = 0;
    std::optional<QString> scheme;
    std::optional<QString> voucherFile;
    std::optional<QString> renderTo;
    int dpi = 150;
    bool print = false;
    QString printer; ///< empty: the default printer
    std::optional<QString> paper; ///< --paper as given: A4, A5, Letter or WxHmm
    std::optional<QString> outDir;
    bool help = false;
};

QString usageLine();
/// The usage line and every option with a line of explanation.
QString helpText();
/// Parses the command line; an error text when it is not usable.
std::optional<QString> parseArguments(const QStringList &args, Options &out);

} // namespace OrdwenHost
