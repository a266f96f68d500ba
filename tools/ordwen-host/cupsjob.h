#pragma once

#include <QString>

namespace OrdwenHost {

/// What the print service made of a job.
struct Submitted
{
    int jobId = 0; ///< 0: the job was not taken
    QString error; ///< why not, when it was not
    /// Set when the printer is stopped: the job waits in the queue until the printer is started again.
    bool printerStopped = false;
    QString printerMessage; ///< the printer's own state message, if any
    bool ok() const { return jobId > 0; }
};

/// Hands the PDF file `path` to the print service (CUPS) for `printer` ("NAME" or "NAME/INSTANCE"),
/// with the paper named by `media` (none: the printer's default). A printer that is not accepting
/// jobs, and a job the service refuses, give an error naming the printer and the reason. `copies` above 1
/// asks for that many copies.
Submitted submitPdf(
    const QString &printer, const QString &path, const QString &title, const QString &media, int copies = 1);

} // namespace OrdwenHost
