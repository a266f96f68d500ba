#pragma once

// What both backends need to keep a cell exactly: the code units of a text SQLite or the server
// would change, and the bits of a floating-point value a database's real type cannot keep.

#include "platform/variant.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace Ordwen::HostEnv {

/// Whether the text holds a UTF-16 surrogate without its partner: SQLite's text conversion would
/// change such a text, so it is kept as its UTF-16 code units instead.
bool hasLoneSurrogate(const QString &text);
/// The UTF-16 code units of a text, little-endian, as such a text is kept.
QByteArray utf16Bytes(const QString &text);
/// The text of little-endian UTF-16 code units (an odd last byte is ignored).
QString fromUtf16Bytes(const QByteArray &b);

/// Floating-point values that a database's real type cannot keep exactly (NaN, and -0, which may come
/// back as 0) are kept as their IEEE bits, little-endian, in bytes of the type's size.
template<typename F> bool needsBits(F v)
{
    return std::isnan(v) || (v == 0 && std::signbit(v));
}

template<typename F, typename U> QByteArray bitsOf(F v)
{
    static_assert(sizeof(F) == sizeof(U));
    U u;
    std::memcpy(&u, &v, sizeof u);
    u = qToLittleEndian(u);
    return QByteArray(reinterpret_cast<const char *>(&u), sizeof u);
}

template<typename F, typename U> F fromBits(const QByteArray &b)
{
    U u;
    std::memcpy(&u, b.constData(), sizeof u);
    u = qFromLittleEndian(u);
    F v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

/// The form a value takes in a cell, the same in both backends: its type code and one of an integer,
/// a real, a text or bytes (none for Empty and Null).
struct CellForm
{
    enum class Kind {
        None,
        Integer,
        Real,
        Text,
        Bytes,
    };
    Kind kind = Kind::None;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray bytes;
};

/// The cell form of `v`; false for a value the store cannot keep. A text for which `asCodeUnits` holds
/// is kept as its UTF-16 code units.
inline bool cellForm(const Variant &v, bool (*asCodeUnits)(const QString &), CellForm *out)
{
    using Kind = CellForm::Kind;
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        out->kind = Kind::None;
        return true;
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
        out->kind = Kind::Integer;
        out->integer = v.toInt64();
        return true;
    case VarType::Bool:
        out->kind = Kind::Integer;
        out->integer = v.toBool() ? 1 : 0;
        return true;
    case VarType::Currency:
        out->kind = Kind::Integer;
        out->integer = v.toCurrency().scaled;
        return true;
    case VarType::Single: {
        const float f = v.toSingle();
        if (needsBits(f)) {
            out->kind = Kind::Bytes;
            out->bytes = bitsOf<float, quint32>(f);
        } else {
            out->kind = Kind::Real;
            out->real = double(f);
        }
        return true;
    }
    case VarType::Double: {
        const double d = v.toDouble();
        if (needsBits(d)) {
            out->kind = Kind::Bytes;
            out->bytes = bitsOf<double, quint64>(d);
        } else {
            out->kind = Kind::Real;
            out->real = d;
        }
        return true;
    }
    case VarType::String:
        out->text = v.toString();
        if (asCodeUnits(out->text)) {
            out->kind = Kind::Bytes;
            out->bytes = utf16Bytes(out->text);
        } else {
            out->kind = Kind::Text;
        }
        return true;
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        break;
    }
    return false;
}

/// The values an integer type code (Int16, Int32, Int64) can hold.
inline std::pair<qint64, qint64> integerRange(VarType t)
{
    if (t == VarType::Int16)
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    if (t == VarType::Int32)
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
}

/// The value of an integer type code, within integerRange().
inline Variant integerValue(VarType t, qint64 v)
{
    if (t == VarType::Int16)
        return Variant(qint16(v));
    if (t == VarType::Int32)
        return Variant(qint32(v));
    return Variant(v);
}

/// Reads a cell of the type codes whose cell holds an integer or nothing (Empty, Null, the integers,
/// Currency, Boolean): `anyValue` says whether the cell holds a value, `integerIn(low, high)` reads its
/// integer within those bounds and `damaged()` refuses it. Nullopt for the other type codes.
template<class IntegerIn, class Damaged>
std::optional<Variant> integerOrNullCell(qint64 vt, bool anyValue, IntegerIn &&integerIn, Damaged &&damaged)
{
    switch (vt) {
    case qint64(VarType::Empty):
    case qint64(VarType::Null):
        if (anyValue)
            damaged();
        return vt == qint64(VarType::Empty) ? Variant() : Variant::null();
    case qint64(VarType::Int16):
    case qint64(VarType::Int32):
    case qint64(VarType::Int64): {
        const auto [low, high] = integerRange(VarType(vt));
        return integerValue(VarType(vt), integerIn(low, high));
    }
    case qint64(VarType::Currency):
        return Variant(Currency {integerIn(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())});
    case qint64(VarType::Bool):
        return Variant(integerIn(0, 1) != 0);
    default:
        return std::nullopt;
    }
}

/// Which cell, for error texts.
struct CellPlace
{
    QString table;
    QString field;
};

} // namespace Ordwen::HostEnv
