/*
 * Sends one PDF to CUPS as a print job and turns the outcome into a job number or an error text
 * that carries the printer's own reason. submitPdf splits the printer name, looks up the
 * destination and asks the scheduler over IPP whether it accepts jobs; then it gathers the options
 * and sends the file. The state is asked a second time once the job is in or refused, because it
 * may have changed and its message explains what happened.
 */
#include "cupsjob.h"

#include "hosttexts.h"

#include <cups/cups.h>

#include <memory>

namespace OrdwenHost {

namespace {

// cupsGetNamedDest returns a single destination that the caller must free, hence the count of 1.
struct DestDeleter
{
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestDeleter>;

Dest findDest(const QByteArray &name, const QByteArray &instance)
{
    // CUPS tells a missing instance from a named one by a null pointer, so an empty instance must
    // not go in as an empty string.
    return Dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData()));
}

struct PrinterState
{
    // Stays false when the scheduler gave no usable answer. submitPdf refuses a job only on a
    // known state, so a failed query does not block printing.
    bool known = false;
    bool accepting = true;
    bool stopped = false;
    QString message; ///< the printer's state message, as lpstat -p shows it
};

// The printer's state as the scheduler has it now (the list of destinations leaves its message out).
PrinterState printerState(const char *name)
{
    PrinterState out;
    char uri[HTTP_MAX_URI];
    // The coding flag percent-encodes the name, so a space in it becomes %20. A name too long for
    // the buffer ends here with the state unknown.
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", name)
        != HTTP_URI_STATUS_OK)
        return out;
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
    // The count 3 must match the entries of wanted.
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"); // takes the request
    if (!response)
        return out;
    // Status codes up to this one are the IPP successes. An attribute missing from the answer
    // keeps its default, so a silent printer counts as accepting and not stopped.
    if (ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        out.known = true;
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            out.accepting = ippGetBoolean(a, 0);
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            out.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            out.message = QString::fromUtf8(ippGetString(a, 0, nullptr));
    }
    ippDelete(response);
    return out;
}

// " (the reason)" when the printer gives one.
QString reasonOf(const PrinterState &state)
{
    return state.message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(state.message);
}

} // namespace

Submitted submitPdf(const QString &printer, const QString &path, const QString &title, const QString &media, int copies)
{
    Submitted out;
    const qsizetype slash = printer.indexOf(QLatin1Char('/'));
    const QByteArray name = (slash < 0 ? printer : printer.left(slash)).toUtf8();
    // Split at the first slash: "Laser/draft" gives the name "Laser" and the instance "draft",
    // while "Laser" alone leaves the instance empty.
    const QByteArray instance = slash < 0 ? QByteArray() : printer.mid(slash + 1).toUtf8();
    Dest dest = findDest(name, instance);
    if (!dest) {
        out.error = hostText(QT_TRANSLATE_NOOP("oru", "打印服务找不到打印机“%1”：%2"))
                        .arg(printer, QString::fromUtf8(cupsLastErrorString()));
        return out;
    }
    // A printer that rejects jobs would refuse this one too: say so with its reason.
    if (const PrinterState before = printerState(dest->name); before.known && !before.accepting) {
        out.error = hostText(QT_TRANSLATE_NOOP("oru", "打印机“%1”不接受打印作业%2；凭证没有打印"))
                        .arg(printer, reasonOf(before));
        return out;
    }

    int count = 0;
    cups_option_t *options = nullptr;
    for (int i = 0; i < dest->num_options; ++i) {
        // The printer's own defaults (as lpoptions shows them) go with the job, as lp sends them.
        count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
    }
    const QByteArray mediaBytes = media.toUtf8();
    if (!media.isEmpty()) {
        // PageSize is the other option name for the paper. Left among the defaults, it could
        // contradict the media asked for.
        count = cupsRemoveOption("PageSize", count, &options);
        count = cupsAddOption("media", mediaBytes.constData(), count, &options);
    }
    count = cupsAddOption("fit-to-page", "false", count, &options);
    const QByteArray copiesBytes = QByteArray::number(copies);
    if (copies > 1)
        count = cupsAddOption("copies", copiesBytes.constData(), count, &options);
    // The path is encoded as the file system expects it, whereas CUPS takes the title and names as
    // UTF-8.
    const QByteArray file = path.toLocal8Bit();
    const QByteArray jobTitle = title.toUtf8();
    const int job
        = cupsPrintFile2(CUPS_HTTP_DEFAULT, dest->name, file.constData(), jobTitle.constData(), count, options);
    // Freed before the result is looked at, so the refusal below needs no cleanup of its own.
    cupsFreeOptions(count, options);
    if (job <= 0) {
        // Read before printerState runs, since its request would replace the last error.
        const QString why = QString::fromUtf8(cupsLastErrorString());
        const PrinterState after = printerState(dest->name);
        out.error = hostText(QT_TRANSLATE_NOOP("oru", "打印机“%1”拒绝了打印作业：%2%3；凭证没有打印"))
                        .arg(printer, why, reasonOf(after));
        return out;
    }
    out.jobId = job;
    // Asked after the job is in: a stopped printer keeps it waiting.
    const PrinterState after = printerState(dest->name);
    out.printerStopped = after.stopped;
    out.printerMessage = after.message;
    return out;
}

} // namespace OrdwenHost
