#pragma once

// The parts of the host components that show windows or read the system's fonts. They live in the
// library ordwen_hostenv_widgets (Qt Widgets), which hostWidgets() loads on first use, so that a host
// that shows nothing never loads Qt Gui or the display libraries.

#include "hostenv/helptool.h"
#include "hostenv/hostenv_global.h"

#include "platform/errorinfo.h"
#include "platform/unknown.h"

#include <QString>

class QInputDialog;

namespace Ordwen::HostEnv {

class HostWidgets
{
public:
    virtual ~HostWidgets() = default;
    /// Makes the GUI application (in place of a console's core application); false when the host's own
    /// application object cannot show widgets.
    virtual bool ensureGuiApplication() = 0;
    virtual void showErrorBox(const ErrorRecord &error) = 0;
    virtual bool askText(const QString &title, const QString &prompt, QString &text, qint32 maxLength) = 0;
    virtual void showMessageBox(const QString &message) = 0;
    virtual QInputDialog *createInputDialog(
        const QString &title, const QString &prompt, const QString &text, qint32 maxLength)
        = 0;
    virtual void openHelpWindow(const HelpRequest &request) = 0;
    /// FrmRes.FrmResLoader's font family of a language and its work on a form.
    virtual QString familyForLanguage(const QString &language) = 0;
    virtual void applyFormFont(IDispatch *form, const QString &family, const QString &language) = 0;
};

/// The library's implementation, loading the library on the first call.
HostWidgets &hostWidgets();

} // namespace Ordwen::HostEnv

/// The entry point of ordwen_hostenv_widgets.
using OrdwenHostWidgetsEntry = Ordwen::HostEnv::HostWidgets *();
