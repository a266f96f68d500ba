#pragma once

// Field definitions of the table model, shared by the table and its filter language.

#include "automation_global.h"

#include <QString>

namespace Ordwen {

/// Data type codes of table fields (the table model's own numbering).
namespace DataType {
inline constexpr qint32 SmallInt = 2;
inline constexpr qint32 Integer = 3;
inline constexpr qint32 Single = 4;
inline constexpr qint32 Double = 5;
inline constexpr qint32 Currency = 6;
inline constexpr qint32 Date = 7;
inline constexpr qint32 Boolean = 11;
inline constexpr qint32 TinyInt = 16;
inline constexpr qint32 UnsignedTinyInt = 17;
inline constexpr qint32 BigInt = 20;
inline constexpr qint32 Char = 129;
inline constexpr qint32 WChar = 130;
inline constexpr qint32 Numeric = 131;
inline constexpr qint32 VarChar = 200;
inline constexpr qint32 LongVarChar = 201;
inline constexpr qint32 VarWChar = 202;
inline constexpr qint32 LongVarWChar = 203;
} // namespace DataType

/// Field attribute bits; -1 means unspecified.
namespace FieldAttr {
inline constexpr qint32 Unspecified = -1;
inline constexpr qint32 Fixed = 0x10;
inline constexpr qint32 IsNullable = 0x20;
inline constexpr qint32 MayBeNull = 0x40;
inline constexpr qint32 UnknownUpdatable = 0x08;
} // namespace FieldAttr

/// Error number of a table-model failure (bad filter, operation not allowed in the current state,
/// value that does not fit its field).
inline constexpr qint32 RecordsetError = 3001;

/// The name under which the table model registers, and the source its errors name.
inline constexpr char RecordsetProgId[] = "ADODB.Recordset";

/// Definition of one field.
struct ORDWEN_PLATFORM_EXPORT FieldDef
{
    QString name;
    qint32 type = DataType::VarWChar;
    qint32 definedSize = 0;
    qint32 attributes = FieldAttr::Unspecified;
};

/// How a filter compares texts.
///
/// The `Filter` property, and every caller that does not ask otherwise, compares texts without regard
/// to letter case. A caller that must select rows of exactly one name (the settings store selecting a
/// scheme) asks for Exact: texts are then equal only when they hold the same UTF-16 code units, so
/// names that differ in letter case, in trailing blanks or in Unicode forms that look alike (composed
/// and decomposed accents, full-width letters) are different names; `<`, `>` and LIKE compare code
/// units the same way.
enum class TextComparison : quint8 {
    IgnoreCase,
    Exact,
};

} // namespace Ordwen
