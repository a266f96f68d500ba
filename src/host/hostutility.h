#pragma once

#include "ordwen_global.h"
#include "platform/errorinfo.h"
#include "platform/variant.h"

namespace Ordwen {

/// Calls on the host's utility object: the process-wide automation object that the host sets as the
/// global object "HostUtility" (ClassRegistry::setGlobalObject). Its members are
/// `ReportError(ErrObject, Args() by reference)`, `InputText(Title, Prompt, Text by reference,
/// MaxLength) As Boolean` and `ShowMessage(Text)`.
///
/// When no host utility is set, a report is written to standard error as one line, InputText answers
/// False and a message is written to standard error, so that nothing blocks.
namespace HostUtility {
/// Passes the error (as an error object) and an empty argument array to ReportError. Never throws.
ORDWEN_EXPORT void ReportError(const ErrorRecord &error);
/// Asks the user for a text of at most `maxLength` characters; true when the user confirmed, with the
/// entered text in `text`.
ORDWEN_EXPORT bool InputText(const QString &title, const QString &prompt, QString &text, qint32 maxLength);
ORDWEN_EXPORT void ShowMessage(const QString &message);
/// The name under which the host sets its utility object.
inline QString globalName()
{
    return QStringLiteral("HostUtility");
}
} // namespace HostUtility

} // namespace Ordwen
