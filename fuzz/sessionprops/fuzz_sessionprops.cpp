// The session properties string ("Key=Value;...") as the host publishes it and the component reads it:
// any string, with any key asked for, gives a value or nothing, never crashes; the language it names
// reaches the resource loader, which must stay inside its catalog folder whatever the code says.
//
// Input: the properties string; when it holds a line break, the text before the first one is the key
// asked for and the rest is the properties string.

#include "fuzzsupport.h"

#include "host/mmts.h"
#include "host/mmts_p.h"
#include "hostenv/hostenvironment.h"

#include <QCoreApplication>

using namespace Ordwen;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    HostEnv::registerHostComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = OrdwenFuzz::inputText(data, size);
    const qsizetype nl = input.indexOf(QLatin1Char('\n'));
    const QString key = nl < 0 ? QStringLiteral("Language") : input.left(nl);
    const QString props = nl < 0 ? input : input.mid(nl + 1);

    HostEnv::setSessionProperties(props);
    // Each input starts from a fresh session, so that its language reaches a new resource loader.
    detail::resetHostSessionState();
    ErrorInfo::clear();

    const QString language = GetSessionProperty(QStringLiteral("Language"));
    if (language.contains(QLatin1Char(';')))
        OrdwenFuzz::fail("a property value runs past its ';'", language);
    (void)GetSessionProperty(key);
    (void)HostEnv::sessionLanguage();

    // Through the resource loader in the session language; a text comes back whatever happens.
    static const QString source = QStringLiteral("缺省设置");
    if (TranslateText(source).isEmpty())
        OrdwenFuzz::fail("a translation came back empty");
    const QString padded = QStringLiteral("  '取消' ");
    const QString translated = TranslateText(padded);
    if (!translated.startsWith(QStringLiteral("  '")) || !translated.endsWith(QStringLiteral("' ")))
        OrdwenFuzz::fail("the blanks and quotes around a text were not kept", translated);
    if (ErrorInfo::pending())
        OrdwenFuzz::fail("the session readers left an error record behind");
    return 0;
}
