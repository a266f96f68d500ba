/*
 * Implements the utility object that receives error reports, text questions and messages for the
 * host. Calls arrive through the dispatch table, whose handlers unpack the arguments and pass them
 * to static functions. Those try an installed hook first, then fall back to standard error when no
 * box can be shown, and otherwise use the host widgets. The hooks are shared by the whole process,
 * so they apply to every instance.
 */
#include "hostenv/defaulthostutility.h"

#include "hostenv/hostwidgets_p.h"

#include "platform/consoleapplication.h"
#include "platform/errorobject.h"

#include <cstdio>

namespace Ordwen::HostEnv {

namespace {

const QUuid IID_IHostUtility {0x5fb86e59, 0x824f, 0x4aaa, 0x8c, 0x15, 0x3c, 0x87, 0xfa, 0xd2, 0x7d, 0x3e};

struct Hooks
{
    DefaultHostUtility::ReportHook report;
    DefaultHostUtility::InputHook input;
    DefaultHostUtility::MessageHook message;
};

// Allocated once and never deleted, so the hooks can still be called while static objects are
// being destroyed at exit.
Hooks &hooks()
{
    static Hooks *h = new Hooks;
    return *h;
}

void writeStderr(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString errorLine(const ErrorRecord &e)
{
    return QStringLiteral("error %1: %2 (%3)").arg(e.number).arg(e.description, e.source);
}

} // namespace

ComPtr<IDispatch> DefaultHostUtility::create()
{
    return makeObject<DefaultHostUtility>()->asDispatch();
}

// Replaces the earlier hook. Setting an empty one brings back the default handling, because
// reportError() tests the hook before calling it.
void DefaultHostUtility::setReportHook(ReportHook hook)
{
    hooks().report = std::move(hook);
}
void DefaultHostUtility::setInputHook(InputHook hook)
{
    hooks().input = std::move(hook);
}
void DefaultHostUtility::setMessageHook(MessageHook hook)
{
    hooks().message = std::move(hook);
}

bool DefaultHostUtility::canShowBoxes()
{
    // Answered without making the GUI application: a console asks before it knows whether its script
    // shows anything at all.
    const QString platform = guiPlatformName();
    // Qt's offscreen and minimal platforms put nothing on a display, so a modal box there would
    // wait for an answer that nobody can give. An empty platform name counts as no display too.
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void DefaultHostUtility::reportError(const ErrorRecord &error)
{
    // The hook is tested before the display, so a host or test that installs one gets the error
    // even where no box could appear.
    if (hooks().report) {
        hooks().report(error);
        return;
    }
    if (!canShowBoxes()) {
        writeStderr(errorLine(error));
        return;
    }
    hostWidgets().showErrorBox(error);
}

// Goes straight to the host widgets: neither the input hook nor canShowBoxes() is consulted here,
// unlike in inputText().
QInputDialog *DefaultHostUtility::createInputDialog(
    const QString &title, const QString &prompt, const QString &text, qint32 maxLength)
{
    return hostWidgets().createInputDialog(title, prompt, text, maxLength);
}

bool DefaultHostUtility::inputText(const QString &title, const QString &prompt, QString &text, qint32 maxLength)
{
    if (hooks().input)
        return hooks().input(title, prompt, text, maxLength);
    // Without a display the question ends like a cancelled one: false is returned and `text` keeps
    // the value the caller passed in.
    if (!canShowBoxes()) {
        writeStderr(QStringLiteral("%1: %2 (no display to ask on; cancelled)").arg(title, prompt));
        return false;
    }
    return hostWidgets().askText(title, prompt, text, maxLength);
}

void DefaultHostUtility::showMessage(const QString &message)
{
    if (hooks().message) {
        hooks().message(message);
        return;
    }
    if (!canShowBoxes()) {
        writeStderr(message);
        return;
    }
    hostWidgets().showMessageBox(message);
}

const DispatchTable<DefaultHostUtility> &DefaultHostUtility::dispatchTable()
{
    using U = DefaultHostUtility;
    static const DispatchTable<U> table(QStringLiteral("IHostUtility"), IID_IHostUtility,
        {
            {{QStringLiteral("ReportError"), 1, MemberKind::Method, VarType::Empty,
                 {{QStringLiteral("ErrObject"), VarType::Object, false, false, {}, QStringLiteral("ErrObject")},
                     {QStringLiteral("Args"), VarType::Variant, false, true}}},
                [](U &, QList<Variant> &a) {
                    // The error object is turned back into a plain record, the form that both the
                    // hook and the error box take. The Args array is accepted but not read.
                    reportError(recordOfErrorObject(a[0].toObject().get()));
                    return Variant();
                }},
            {{QStringLiteral("InputText"), 2, MemberKind::Method, VarType::Bool,
                 {{QStringLiteral("Title"), VarType::String}, {QStringLiteral("Prompt"), VarType::String},
                     {QStringLiteral("Text"), VarType::String, false, true},
                     {QStringLiteral("MaxLength"), VarType::Int32}}},
                [](U &, QList<Variant> &a) {
                    // inputText() works on a local copy, which is then stored in the argument
                    // list, since Text is declared by reference. This happens after a cancel as
                    // well, so the caller then gets back whatever inputText() left in the copy.
                    QString text = a[2].toString();
                    const bool confirmed = inputText(a[0].toString(), a[1].toString(), text, a[3].toInt32());
                    a[2] = Variant(text);
                    return Variant(confirmed);
                }},
            {{QStringLiteral("ShowMessage"), 3, MemberKind::Method, VarType::Empty,
                 {{QStringLiteral("Text"), VarType::String}}},
                [](U &, QList<Variant> &a) {
                    showMessage(a[0].toString());
                    return Variant();
                }},
        });
    return table;
}

} // namespace Ordwen::HostEnv
