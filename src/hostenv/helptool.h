#pragma once

#include "hostenv/hostenv_global.h"

#include "platform/dispatchtable.h"

#include <functional>

namespace Ordwen::HostEnv {

/// One help topic to open.
struct HelpRequest
{
    qint32 contextId = 0;
    QString language; ///< the session language code in upper case
    QString path; ///< the HTML page of the topic
};

/// The host's help tool, "ZelCHMResTool.ClsCHMHelp": opens help topics from the HTML pages shipped in
/// helpDirectory(), one page per topic: `<LANG>/<contextId>.html`.
///
/// Member: `ShowHELP(ContextID by reference, Flag As Integer, Text1, Number1, Text2, Number2)` (the
/// last four by reference) opens the topic in the session language, or in English when that language
/// has no page of it, in a help window that stays open beside the caller's windows (it is not modal;
/// every topic reuses the same window). Error 53 when no page of the topic exists, and when the session
/// language is not a plain name (letters, digits, "-" and "_"): such a code opens no page at all.
class ORDWEN_HOSTENV_EXPORT HelpTool final : public AutomationObject<HelpTool>
{
public:
    static const DispatchTable<HelpTool> &dispatchTable();
    static QString progId() { return QStringLiteral("ZelCHMResTool.ClsCHMHelp"); }
    static const QUuid &classId();
    static QString errorSource() { return progId(); }

    using WindowOpener = std::function<void(const HelpRequest &)>;
    /// Replaces what opens the page (an empty function puts the help window back); for hosts with their
    /// own help viewer and for tests.
    static void setWindowOpener(WindowOpener opener);

    /// The page of a topic in a language, falling back to English; empty when neither exists or when
    /// `language` is not a plain name.
    static QString topicPath(qint32 contextId, const QString &language);
    static void showHelp(qint32 contextId);
};

} // namespace Ordwen::HostEnv
