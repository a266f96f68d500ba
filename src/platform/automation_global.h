#pragma once

#include <QtGlobal>

/// Export marker of the platform stand-in library.
#if defined(ORDWEN_BUILD_PLATFORM)
#define ORDWEN_PLATFORM_EXPORT Q_DECL_EXPORT
#else
#define ORDWEN_PLATFORM_EXPORT Q_DECL_IMPORT
#endif

namespace Ordwen {

/// Status code of an automation call: 0 or positive is success, negative is failure.
using HResult = qint32;
/// Dispatch identifier of a member.
using DispId = qint32;

namespace Status {
inline constexpr HResult Ok = 0;
inline constexpr HResult False = 1;
inline constexpr HResult NotImplemented = qint32(0x80004001u);
inline constexpr HResult NoInterface = qint32(0x80004002u);
inline constexpr HResult Pointer = qint32(0x80004003u);
inline constexpr HResult Fail = qint32(0x80004005u);
inline constexpr HResult OutOfMemory = qint32(0x8007000Eu);
inline constexpr HResult InvalidArg = qint32(0x80070057u);
inline constexpr HResult MemberNotFound = qint32(0x80020003u);
inline constexpr HResult UnknownName = qint32(0x80020006u);
inline constexpr HResult Exception = qint32(0x80020009u);
inline constexpr HResult ClassNotAvailable = qint32(0x80040111u);
inline constexpr HResult ClassNotRegistered = qint32(0x80040154u);
inline constexpr HResult NoAggregation = qint32(0x80040110u);

/// Status code that carries an automation error number (facility "control").
constexpr HResult fromErrorNumber(qint32 number)
{
    return qint32(0x800A0000u | (quint32(number) & 0xFFFFu));
}
constexpr bool failed(HResult hr)
{
    return hr < 0;
}
constexpr bool succeeded(HResult hr)
{
    return hr >= 0;
}
} // namespace Status

/// Invoke kinds; a property get may be combined with Method for callers that do not know which it is.
namespace InvokeFlag {
inline constexpr quint16 Method = 1;
inline constexpr quint16 PropertyGet = 2;
inline constexpr quint16 PropertyPut = 4;
inline constexpr quint16 PropertyPutRef = 8;
} // namespace InvokeFlag

namespace DispIdConst {
inline constexpr DispId Value = 0;
inline constexpr DispId Unknown = -1;
inline constexpr DispId NewEnum = -4;
} // namespace DispIdConst

} // namespace Ordwen
