/*
 * Carries errors, questions and messages from the component to the host's utility object, which is
 * looked up afresh for each call, and logs the failures that callers choose to drop. ReportError()
 * swallows whatever goes wrong on the way, while InputText() and ShowMessage() let a failing host
 * call reach their caller.
 */
#include "host/hostutility.h"

#include "host/failure.h"

#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "platform/errorobject.h"

#include <cstdio>

namespace Ordwen {

const QLoggingCategory &ignoredFailures()
{
    // The QtInfoMsg threshold keeps debug messages disabled until a logging rule enables them.
    static const QLoggingCategory category("ordwen.ignored", QtInfoMsg);
    return category;
}

void logIgnoredFailure(const AutomationError &error) noexcept
{
    // Building the message can throw, and an exception leaving a noexcept function would terminate
    // the process.
    try {
        const ErrorRecord &r = error.record();
        qCDebug(ignoredFailures).noquote() << "dropped error" << r.number << r.description << r.source;
    } catch (...) {
        // Logging is best effort; the step's failure stays dropped either way.
    }
}

} // namespace Ordwen

namespace Ordwen::HostUtility {

namespace {

AutoObject hostUtility()
{
    return AutoObject(ClassRegistry::globalObject(globalName()));
}

void writeStderr(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void reportToStderr(const ErrorRecord &error)
{
    // The two texts go into one arg() call, so a "%3" inside the description is not mistaken for
    // the place of the source.
    writeStderr(QStringLiteral("error %1: %2 (%3)").arg(error.number).arg(error.description, error.source));
}

} // namespace

void ReportError(const ErrorRecord &error)
{
    try {
        const AutoObject utility = hostUtility();
        if (!utility) {
            reportToStderr(error);
            return;
        }
        QList<Variant> args {Variant(ErrorObject::create(error)->asDispatch()), Variant(QList<Variant> {})};
        utility.callRef(QStringLiteral("ReportError"), args);
    } catch (...) {
        // The report is the end of an error path: if the host cannot take it, it must not be lost.
        try {
            reportToStderr(error);
        } catch (...) {
        }
    }
}

bool InputText(const QString &title, const QString &prompt, QString &text, qint32 maxLength)
{
    const AutoObject utility = hostUtility();
    if (!utility)
        return false;
    QList<Variant> args {Variant(title), Variant(prompt), Variant(text), Variant(maxLength)};
    const bool confirmed = utility.callRef(QStringLiteral("InputText"), args).toBool();
    // The third argument is passed by reference, so the host's text comes back in the list. It is
    // copied whether or not the user confirmed.
    if (args.size() > 2)
        text = args[2].toString();
    return confirmed;
}

void ShowMessage(const QString &message)
{
    const AutoObject utility = hostUtility();
    if (!utility) {
        writeStderr(message);
        return;
    }
    utility.call(QStringLiteral("ShowMessage"), {Variant(message)});
}

} // namespace Ordwen::HostUtility
