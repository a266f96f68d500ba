#pragma once

#include "automation_global.h"

#include <QString>

#include <exception>

namespace Ordwen {

/// One error as automation describes it.
struct ORDWEN_PLATFORM_EXPORT ErrorRecord
{
    qint32 number = 0;
    QString description;
    QString source;
    QString helpFile;
    qint32 helpContext = 0;

    bool isSet() const { return number != 0; }
    friend bool operator==(const ErrorRecord &, const ErrorRecord &) = default;
};

/// The standard automation errors the component and its stand-ins raise.
namespace StdError {
inline constexpr qint32 InvalidCall = 5; ///< invalid procedure call or argument
inline constexpr qint32 Overflow = 6;
inline constexpr qint32 OutOfMemory = 7;
inline constexpr qint32 SubscriptOutOfRange = 9;
inline constexpr qint32 DivisionByZero = 11;
inline constexpr qint32 TypeMismatch = 13;
inline constexpr qint32 ObjectNotSet = 91; ///< object variable not set
inline constexpr qint32 InvalidUseOfNull = 94;
inline constexpr qint32 ObjectRequired = 424;
inline constexpr qint32 CannotCreateObject = 429;
inline constexpr qint32 MemberNotSupported = 438; ///< object doesn't support this property or method
inline constexpr qint32 ArgumentNotOptional = 449;
inline constexpr qint32 WrongArgumentCount = 450; ///< wrong number of arguments or invalid property assignment
inline constexpr qint32 Automation = 440; ///< a failure without a number of its own
} // namespace StdError

/// English description of a standard error number; empty for numbers that have none.
ORDWEN_PLATFORM_EXPORT QString standardErrorDescription(qint32 number);

/// The failure type inside our code: it carries the error record. The automation boundary turns it into
/// a status code and the thread's current error record.
class ORDWEN_PLATFORM_EXPORT AutomationError : public std::exception
{
public:
    explicit AutomationError(ErrorRecord record);
    /// A standard error with its standard description.
    explicit AutomationError(qint32 number, const QString &source = {});
    AutomationError(qint32 number, const QString &description, const QString &source);

    const ErrorRecord &record() const { return m_record; }
    qint32 number() const { return m_record.number; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    ErrorRecord m_record;
    QByteArray m_what;
};

/// Throws a standard error.
[[noreturn]] ORDWEN_PLATFORM_EXPORT void raiseError(qint32 number, const QString &source = {});
[[noreturn]] ORDWEN_PLATFORM_EXPORT void raiseError(qint32 number, const QString &description, const QString &source);

/// The current error record of the calling thread.
class ORDWEN_PLATFORM_EXPORT ErrorInfo
{
public:
    static ErrorRecord current();
    static bool pending();
    static void set(const ErrorRecord &record);
    static void clear();
    /// Status code for a failure whose record has just been made current.
    static HResult statusFor(const ErrorRecord &record);
};

/// Saves the thread's error record and puts it back on destruction.
class ORDWEN_PLATFORM_EXPORT ErrorRecordSaver
{
public:
    ErrorRecordSaver();
    ~ErrorRecordSaver();
    ErrorRecordSaver(const ErrorRecordSaver &) = delete;
    ErrorRecordSaver &operator=(const ErrorRecordSaver &) = delete;

private:
    ErrorRecord m_saved;
};

/// Runs `fn`, turning any escaping failure into a status code and the thread's error record; for the
/// automation boundary (Invoke and the function tables of dual interfaces).
template<class Fn> HResult callAtBoundary(const QString &defaultSource, Fn &&fn) noexcept;

/// Turns the current exception into an error record (for catch blocks at a boundary).
ORDWEN_PLATFORM_EXPORT ErrorRecord recordFromCurrentException(const QString &defaultSource);

template<class Fn> HResult callAtBoundary(const QString &defaultSource, Fn &&fn) noexcept
{
    try {
        fn();
        return Status::Ok;
    } catch (...) {
        const ErrorRecord rec = recordFromCurrentException(defaultSource);
        ErrorInfo::set(rec);
        return ErrorInfo::statusFor(rec);
    }
}

} // namespace Ordwen
