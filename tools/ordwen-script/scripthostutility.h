#pragma once

#include "platform/dispatchtable.h"

namespace Ordwen::Script {

/// The host utility of the script console, installed as the global object "HostUtility".
///
/// Members as every host utility has them: `ReportError(ErrObject, Args() by reference)` writes one line
/// "ReportError: <number> <description> (<source>)" to standard error; `InputText(Title, Prompt, Text by
/// reference, MaxLength) As Boolean` answers False without asking; `ShowMessage(Text)` writes the text
/// to standard output. Nothing waits for a user, so scripts never block.
class ScriptHostUtility final : public AutomationObject<ScriptHostUtility>
{
public:
    static const DispatchTable<ScriptHostUtility> &dispatchTable();
    static QString errorSource() { return QStringLiteral("HostUtility"); }
    static ComPtr<IDispatch> create();

    /// The line ReportError writes, without its newline.
    static QString reportLine(const ErrorRecord &error);
};

} // namespace Ordwen::Script
