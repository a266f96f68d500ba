#pragma once

#include "sheetsource.h"

#include <QString>

class QPrinter;
class QWidget;

namespace OrdwenHost {

/// How printing the sheets ended.
struct PrintOutcome
{
    enum class Result { Printed, Cancelled, Failed };
    Result result = Result::Printed;
    QString error; ///< why, when it failed
    QString job; ///< the print service's job (PRINTER-NUMBER), when it went to a printer
};

/// Prints every sheet of `source` on the printer as its dialog left it (full-page: the painter's origin
/// is the paper's corner), with a progress dialog over `parent` whose Cancel stops the job cleanly: the
/// sheets are drawn into a PDF first, which replaces the printer's output file only once it is whole
/// (a cancelled or failed job leaves no file and no partial file), or which goes to the print service
/// only once it is whole (a cancelled job sends nothing). A sheet the source refuses fails the job before
/// anything goes out.
/// `placement` moves what is drawn of each sheet (the printer's calibration).
PrintOutcome printSheets(
    const SheetSource &source, QPrinter &printer, QWidget *parent, const SheetPlacement &placement = {});

} // namespace OrdwenHost
