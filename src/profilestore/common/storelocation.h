#pragma once

// Which store locations name a PostgreSQL server, and how such a location is shown.

#include "profilestore/common/profilestore_global.h"

#include <QString>
#include <QStringView>

namespace Ordwen::HostEnv {

/// Whether a store location names a server: a connection URI (`postgresql://`, `postgres://`) or a
/// keyword string (`host=... dbname=...`) of keywords libpq knows. Anything else is a file path.
ORDWEN_PROFILESTORE_EXPORT bool isServerLocation(const QString &location);

/// Whether the text starts as a keyword string does: blanks, a keyword of ASCII letters and
/// underscores, blanks, and an equals sign. Only libpq can tell whether it knows every keyword in it.
inline bool startsLikeKeywordString(QStringView text)
{
    const auto blank
        = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; };
    const auto keywordChar = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && blank(text[i]))
        ++i;
    const qsizetype keyword = i;
    while (i < n && keywordChar(text[i]))
        ++i;
    if (i == keyword)
        return false;
    while (i < n && blank(text[i]))
        ++i;
    return i < n && text[i] == u'=';
}

/// The location as error texts and reports show it: its host, port, database, user, TLS mode and
/// service, never the password.
ORDWEN_PROFILESTORE_EXPORT QString serverDisplayName(const QString &location);

} // namespace Ordwen::HostEnv
