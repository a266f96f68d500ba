#pragma once

#include "automation_global.h"
#include "unknown.h"

#include <QList>
#include <QString>

#include <memory>
#include <variant>

namespace Ordwen {

/// Type tags of a Variant; the numbers are the automation type codes.
enum class VarType : quint16 {
    Empty = 0,
    Null = 1,
    Int16 = 2,
    Int32 = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    String = 8,
    Object = 9,
    Bool = 11,
    Variant = 12, ///< only as a declared parameter type: any value, passed unchanged
    Int64 = 20,
    Array = 0x200C, ///< array of variants
};

/// The automation type name of a tag ("Long", "Single", ...), as the interface description shows it.
ORDWEN_PLATFORM_EXPORT QString varTypeName(VarType t);

/// 64-bit fixed point with four decimals.
struct ORDWEN_PLATFORM_EXPORT Currency
{
    qint64 scaled = 0; ///< value × 10000

    /// Rounds half to even at the fourth decimal; error 6 outside the range.
    static Currency fromDouble(double v);
    double toDouble() const { return double(scaled) / 10000.0; }
    /// Up to four decimals, trailing zeros dropped: "10.5", "9".
    QString toString() const;
    friend bool operator==(Currency, Currency) = default;
};

/// A value as automation passes it.
///
/// The coercions follow what automation callers rely on: numbers convert between each other, rounding
/// half to even when an integer is wanted (error 6 when it does not fit); texts convert to numbers and
/// back; Null where a value is wanted fails with error 94; impossible conversions fail with error 13.
/// Texts read as numbers are decimal (with an optional exponent, in the C or the current locale's
/// spelling), "&H" hexadecimal or "&O" octal (16 bits give an Integer and 32 bits a Long, so the high
/// bit makes them negative: "&H8002" is -32766, "&H80000005" is -2147483643), or an amount in
/// parentheses, which is negative ("(5)" is -5).
class ORDWEN_PLATFORM_EXPORT Variant
{
public:
    Variant() = default; ///< Empty
    Variant(bool v) : m_v(v) { }
    Variant(qint16 v) : m_v(v) { }
    Variant(qint32 v) : m_v(v) { }
    Variant(qint64 v) : m_v(v) { }
    Variant(float v) : m_v(v) { }
    Variant(double v) : m_v(v) { }
    Variant(Currency v) : m_v(v) { }
    Variant(const QString &v) : m_v(v) { }
    Variant(const char16_t *v) : m_v(QString::fromUtf16(v)) { }
    Variant(const char *) = delete; // would silently become a Boolean
    /// An object reference; a null pointer is the null reference (Nothing).
    Variant(const ComPtr<IDispatch> &v) : m_v(v) { }
    Variant(IDispatch *v) : m_v(ComPtr<IDispatch>(v)) { }
    Variant(const QList<Variant> &items);

    static Variant null()
    {
        Variant v;
        v.m_v = NullTag {};
        return v;
    }
    static Variant nothing() { return Variant(ComPtr<IDispatch>()); }

    VarType type() const;
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    bool isObject() const { return type() == VarType::Object; }
    bool isNumeric() const;

    bool toBool() const;
    qint16 toInt16() const;
    qint32 toInt32() const;
    qint64 toInt64() const;
    float toSingle() const;
    double toDouble() const;
    Currency toCurrency() const;
    QString toString() const;
    /// The object reference (possibly Nothing); error 13 for a value that is not an object.
    ComPtr<IDispatch> toObject() const;
    /// The items of an array; error 13 for anything else.
    QList<Variant> toArray() const;

    /// The value coerced to `t` (Variant returns it unchanged).
    Variant convertTo(VarType t) const;

    /// Same type and same value (object references by identity).
    bool operator==(const Variant &o) const;
    /// For diagnostics: "Long 5", "String \"x\"".
    QString debugText() const;

private:
    struct NullTag
    {
        bool operator==(const NullTag &) const = default;
    };
    struct EmptyTag
    {
        bool operator==(const EmptyTag &) const = default;
    };
    using Array = std::shared_ptr<const QList<Variant>>;
    std::variant<EmptyTag, NullTag, bool, qint16, qint32, qint64, float, double, Currency, QString, ComPtr<IDispatch>,
        Array>
        m_v;
};

/// Rounds half to even, as conversions to integers do.
ORDWEN_PLATFORM_EXPORT double roundHalfEven(double v);
/// The text of a single-precision number as the standard conversion gives it: at most seven
/// significant digits, trailing zeros dropped, no grouping ("2.5", "0.3937008", "1E+10").
ORDWEN_PLATFORM_EXPORT QString formatSingle(float v);
/// The same for doubles, with at most fifteen significant digits; below 1 in fixed notation while that
/// needs at most fifteen decimal places ("0.000000000056789"), else in E-notation ("5.6789E-12").
ORDWEN_PLATFORM_EXPORT QString formatDouble(double v);

} // namespace Ordwen
