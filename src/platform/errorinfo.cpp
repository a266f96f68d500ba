/*
 * Holds one current error record per thread and converts between records, exceptions and status
 * codes. When code run by callAtBoundary() throws, recordFromCurrentException() builds the record,
 * ErrorInfo::set() stores it and statusFor() picks the status to return. The record has to be
 * stored as well, since a status alone carries no description or source, and for some numbers not
 * even the number.
 */
#include "errorinfo.h"

#include <new>

namespace Ordwen {

QString standardErrorDescription(qint32 number)
{
    switch (number) {
    case 3:
        return QStringLiteral("Return without GoSub");
    case 5:
        return QStringLiteral("Invalid procedure call or argument");
    case 6:
        return QStringLiteral("Overflow");
    case 7:
        return QStringLiteral("Out of memory");
    case 9:
        return QStringLiteral("Subscript out of range");
    case 11:
        return QStringLiteral("Division by zero");
    case 13:
        return QStringLiteral("Type mismatch");
    case 91:
        return QStringLiteral("Object variable or With block variable not set");
    case 94:
        return QStringLiteral("Invalid use of Null");
    case 424:
        return QStringLiteral("Object required");
    case 429:
        return QStringLiteral("Can't create object");
    case 438:
        return QStringLiteral("Object doesn't support this property or method");
    case 440:
        return QStringLiteral("Automation error");
    case 449:
        return QStringLiteral("Argument not optional");
    case 450:
        return QStringLiteral("Wrong number of arguments or invalid property assignment");
    default:
        return {};
    }
}

namespace {
// Fills in the generic text for a number without a standard one, such as 1000, so the description
// is never empty.
ErrorRecord makeStandard(qint32 number, const QString &source)
{
    ErrorRecord r;
    r.number = number;
    r.description = standardErrorDescription(number);
    if (r.description.isEmpty())
        r.description = QStringLiteral("Application-defined or object-defined error");
    r.source = source;
    return r;
}

// Per thread, so a failure on one thread never shows up as the current error of another; number 0
// means no error.
thread_local ErrorRecord t_current;
} // namespace

AutomationError::AutomationError(ErrorRecord record) : m_record(std::move(record))
{
    // Built once here because what() is noexcept and returns a pointer into this buffer; error 13
    // reads "error 13: Type mismatch".
    m_what = QStringLiteral("error %1: %2").arg(m_record.number).arg(m_record.description).toUtf8();
}

AutomationError::AutomationError(qint32 number, const QString &source) : AutomationError(makeStandard(number, source))
{
}

// Keeps the description as given, even an empty one; no standard text is looked up.
AutomationError::AutomationError(qint32 number, const QString &description, const QString &source)
    : AutomationError(ErrorRecord {number, description, source, {}, 0})
{
}

void raiseError(qint32 number, const QString &source)
{
    throw AutomationError(number, source);
}

void raiseError(qint32 number, const QString &description, const QString &source)
{
    throw AutomationError(number, description, source);
}

ErrorRecord ErrorInfo::current()
{
    return t_current;
}
bool ErrorInfo::pending()
{
    return t_current.number != 0;
}
void ErrorInfo::set(const ErrorRecord &record)
{
    t_current = record;
}
void ErrorInfo::clear()
{
    t_current = ErrorRecord {};
}

HResult ErrorInfo::statusFor(const ErrorRecord &record)
{
    // Numbers that fit the control facility travel in the status code itself; the rest need the record.
    if (record.number > 0 && record.number <= 0xFFFF)
        return Status::fromErrorNumber(record.number);
    // Zero, negative numbers and those above 65535, such as 70000, end here; throwForStatus()
    // answers this status with the stored record.
    return Status::Exception;
}

ErrorRecordSaver::ErrorRecordSaver() : m_saved(ErrorInfo::current()) { }
ErrorRecordSaver::~ErrorRecordSaver()
{
    ErrorInfo::set(m_saved);
}

// Call it only while an exception is being handled: the bare throw below ends the process when
// there is none.
ErrorRecord recordFromCurrentException(const QString &defaultSource)
{
    ErrorRecord rec;
    try {
        throw;
    } catch (const AutomationError &e) {
        // AutomationError and std::bad_alloc derive from std::exception, so their handlers must
        // stay ahead of the general one or their numbers would turn into 440.
        rec = e.record();
    } catch (const std::bad_alloc &) {
        rec = makeStandard(StdError::OutOfMemory, {});
    } catch (const std::exception &e) {
        rec = makeStandard(StdError::Automation, {});
        rec.description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        rec = makeStandard(StdError::Automation, {});
    }
    // A source named by the error itself wins, so an error passing through several boundaries
    // keeps the first source it was given.
    if (rec.source.isEmpty())
        rec.source = defaultSource;
    return rec;
}

} // namespace Ordwen
