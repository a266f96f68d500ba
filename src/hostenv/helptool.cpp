/*
 * Turns a topic number into an HTML page on disk and opens it. ShowHELP reaches showHelp() through
 * the dispatch table; showHelp() takes the session language, lets topicPath() find the page and
 * passes the request to the function set with setWindowOpener(), or to the help window of
 * hostWidgets() when none is set. A missing page raises an error before anything opens.
 */
#include "hostenv/helptool.h"

#include "hostenv/hostenvironment.h"
#include "hostenv/hostwidgets_p.h"

#include <QDir>
#include <QFileInfo>

namespace Ordwen::HostEnv {

namespace {

const QUuid CLSID_CHMHelp {0x6c12f87d, 0xa516, 0x4142, 0xa9, 0x05, 0x37, 0x7a, 0x28, 0x40, 0x9c, 0x8f};
const QUuid IID_ICHMHelp {0x0a6e57d8, 0xb341, 0x45c6, 0xa3, 0x20, 0x85, 0x05, 0xb6, 0xe2, 0xcd, 0x63};
constexpr qint32 FileNotFound = 53;

HelpTool::WindowOpener &opener()
{
    // Allocated once and not deleted, so the function stays usable while other static objects are
    // destroyed at exit. It starts empty, which showHelp() reads as no replacement.
    static HelpTool::WindowOpener *o = new HelpTool::WindowOpener;
    return *o;
}

} // namespace

const QUuid &HelpTool::classId()
{
    return CLSID_CHMHelp;
}

void HelpTool::setWindowOpener(WindowOpener o)
{
    opener() = std::move(o);
}

QString HelpTool::topicPath(qint32 contextId, const QString &language)
{
    const QDir dir(helpDirectory());
    const QString page = QString::number(contextId) + QStringLiteral(".html");
    const QString code = language.trimmed().toUpper();
    // The language names a folder. A code that is not a plain name gets no page at all, not even the
    // English one: it is no language, and nothing of it may reach a path.
    if (!code.isEmpty() && !isPlainName(code))
        return {};
    // Topic 12 in " chs " tries CHS/12.html and then ENG/12.html below the help folder. An empty
    // code goes straight to the English page.
    for (const QString &lang : {code, QStringLiteral("ENG")}) {
        if (lang.isEmpty())
            continue;
        QString path = dir.filePath(lang + QLatin1Char('/') + page);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

void HelpTool::showHelp(qint32 contextId)
{
    HelpRequest request;
    request.contextId = contextId;
    // The request keeps the session's language even when the path found is the English page, so
    // the two can differ.
    request.language = sessionLanguage().trimmed().toUpper();
    request.path = topicPath(contextId, request.language);
    if (request.path.isEmpty())
        raiseError(FileNotFound, QStringLiteral("No help page for topic %1").arg(contextId), progId());
    if (opener())
        opener()(request);
    else
        hostWidgets().openHelpWindow(request);
}

const DispatchTable<HelpTool> &HelpTool::dispatchTable()
{
    using H = HelpTool;
    static const DispatchTable<H> table(QStringLiteral("IClsCHMHelp"), IID_ICHMHelp,
        {
            {{QStringLiteral("ShowHELP"), 1, MemberKind::Method, VarType::Empty,
                 {{QStringLiteral("ContextID"), VarType::Int32, false, true}, {QStringLiteral("Flag"), VarType::Int16},
                     {QStringLiteral("Text1"), VarType::String, false, true},
                     {QStringLiteral("Number1"), VarType::Int32, false, true},
                     {QStringLiteral("Text2"), VarType::String, false, true},
                     {QStringLiteral("Number2"), VarType::Int32, false, true}}},
                [](H &, QList<Variant> &a) {
                    showHelp(a[0].toInt32());
                    return Variant();
                }},
        });
    return table;
}

} // namespace Ordwen::HostEnv
