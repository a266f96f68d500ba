#pragma once

#include "hostenv/hostenv_global.h"

#include "platform/dispatchtable.h"

#include <functional>

class QInputDialog;

namespace Ordwen::HostEnv {

/// The host utility that registerHostComponents() installs as the global object "HostUtility" when the
/// host sets none of its own.
///
/// Members: `ReportError(ErrObject, Args() by reference)` shows the error's number, description and
/// source in a message box; `InputText(Title, Prompt, Text by reference, MaxLength) As Boolean` asks
/// for a text of at most MaxLength characters (no limit when it is 0 or less) and answers True when the
/// user confirmed; `ShowMessage(Text)` shows a message box.
///
/// Without a display (the offscreen or minimal platform, or no GUI application) nothing blocks: errors
/// and messages go to standard error as one line each ("error <number>: <description> (<source>)"), and
/// InputText answers False. Hooks replace the boxes for hosts and tests that answer themselves.
class ORDWEN_HOSTENV_EXPORT DefaultHostUtility final : public AutomationObject<DefaultHostUtility>
{
public:
    static const DispatchTable<DefaultHostUtility> &dispatchTable();
    static QString errorSource() { return QStringLiteral("HostUtility"); }
    static ComPtr<IDispatch> create();

    using ReportHook = std::function<void(const ErrorRecord &)>;
    using InputHook = std::function<bool(const QString &title, const QString &prompt, QString &text, qint32 maxLength)>;
    using MessageHook = std::function<void(const QString &)>;
    /// Each hook, when set, takes the place of its box (and of the standard-error fallback).
    static void setReportHook(ReportHook hook);
    static void setInputHook(InputHook hook);
    static void setMessageHook(MessageHook hook);

    static void reportError(const ErrorRecord &error);
    static bool inputText(const QString &title, const QString &prompt, QString &text, qint32 maxLength);
    static void showMessage(const QString &message);

    /// The input box InputText shows; the caller owns it.
    static QInputDialog *createInputDialog(
        const QString &title, const QString &prompt, const QString &text, qint32 maxLength);
    /// True when boxes can be shown: a GUI application on a platform with a display.
    static bool canShowBoxes();
};

} // namespace Ordwen::HostEnv
