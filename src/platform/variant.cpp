#include "variant.h"

#include "errorinfo.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

namespace Ordwen {

QString varTypeName(VarType t)
{
    switch (t) {
    case VarType::Empty:
        return QStringLiteral("Empty");
    case VarType::Null:
        return QStringLiteral("Null");
    case VarType::Int16:
        return QStringLiteral("Integer");
    case VarType::Int32:
        return QStringLiteral("Long");
    case VarType::Single:
        return QStringLiteral("Single");
    case VarType::Double:
        return QStringLiteral("Double");
    case VarType::Currency:
        return QStringLiteral("Currency");
    case VarType::String:
        return QStringLiteral("String");
    case VarType::Object:
        return QStringLiteral("Object");
    case VarType::Bool:
        return QStringLiteral("Boolean");
    case VarType::Variant:
        return QStringLiteral("Variant");
    case VarType::Int64:
        return QStringLiteral("LongLong");
    case VarType::Array:
        return QStringLiteral("Variant()");
    }
    return QStringLiteral("?");
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Working from floor()
// leaves a fraction from 0 up to 1 for negative values too: -2.5 is -3 plus 0.5. NaN and
// infinities come back unchanged for the caller's range check.
double roundHalfEven(double v)
{
    if (!std::isfinite(v))
        return v;
    const double fl = std::floor(v);
    const double diff = v - fl;
    if (diff > 0.5)
        return fl + 1.0;
    if (diff < 0.5)
        return fl;
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

namespace {

QString formatGeneral(double v, int digits)
{
    // Negative zero also compares equal to 0.0, so it prints as "0" and not "-0".
    if (v == 0.0)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, v);
    QString s = QString::fromLatin1(buf);
    // "1.5E-05" keeps the two-digit exponent of the standard conversion; drop a '+' on nothing else.
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    QString mant = e < 0 ? s : s.left(e);
    const QString exp = e < 0 ? QString() : s.mid(e);
    if (mant.contains(QLatin1Char('.'))) {
        while (mant.endsWith(QLatin1Char('0')))
            mant.chop(1);
        if (mant.endsWith(QLatin1Char('.')))
            mant.chop(1);
    }
    return mant + exp;
}

/// "&H" (hexadecimal) and "&O" (octal) texts. As in a numeric literal, the value takes the narrowest
/// signed width that holds its bits: up to 16 bits it is an Integer ("&HFFFF" is -1), up to 32 bits a
/// Long ("&H80000005" is -2147483643); more bits overflow (error 6).
bool parseRadixText(QStringView t, double *out)
{
    // The prefix needs at least one digit after it, so "&H" alone is not a number.
    if (t.size() < 3 || t[0] != u'&')
        return false;
    const QChar tag = t[1].toUpper();
    const int radix = tag == u'H' ? 16 : tag == u'O' ? 8 : 0;
    if (radix == 0)
        return false;
    quint64 v = 0;
    bool overflow = false;
    for (QChar c : t.mid(2)) {
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - '0';
        else if (radix == 16 && c.toUpper() >= u'A' && c.toUpper() <= u'F')
            d = c.toUpper().unicode() - 'A' + 10;
        if (d < 0 || d >= radix)
            return false;
        // Testing before multiplying keeps v at or below 0xFFFFFFFF * 16 + 15, so 64 bits cannot
        // wrap. A value that first passes 32 bits on its last digit, such as &HFFFFFFFFF, is
        // caught by the test after the loop.
        if (v > 0xFFFFFFFFull)
            overflow = true; // keep reading: a later bad digit makes it no number at all
        else
            v = v * quint64(radix) + quint64(d);
    }
    if (overflow || v > 0xFFFFFFFFull)
        raiseError(StdError::Overflow);
    *out = v <= 0xFFFF ? double(qint16(quint16(v))) : double(qint32(quint32(v)));
    return true;
}

// The plain form with a decimal point is tried before the user's locale, so "1.234" is 1.234 even
// where a point groups thousands, and "1,5" is read only where the locale allows it. Text that is
// no number clears ok, but a radix text over 32 bits raises overflow.
double parseNumber(const QString &text, bool *ok)
{
    QStringView t = QStringView(text).trimmed();
    *ok = false;
    if (t.isEmpty())
        return 0;
    if (t.startsWith(u'&')) {
        double v = 0;
        *ok = parseRadixText(t, &v);
        return v;
    }
    // An amount in parentheses is negative, as accountants write it: "(5)" is -5.
    bool negate = false;
    if (t.size() >= 3 && t.front() == u'(' && t.back() == u')') {
        t = t.mid(1, t.size() - 2).trimmed();
        // A second sign, nested parentheses or a radix prefix inside the parentheses is refused,
        // so "(-5)" is no number and not 5.
        if (t.isEmpty() || t.front() == u'-' || t.front() == u'+' || t.front() == u'(' || t.front() == u'&')
            return 0;
        negate = true;
    }
    const QString plain = t.toString();
    double v = plain.toDouble(ok);
    if (!*ok)
        v = QLocale().toDouble(plain, ok);
    // Qt reads "nan" and "inf" as numbers; to an automation caller they are text.
    if (*ok && !std::isfinite(v))
        *ok = false;
    return negate ? -v : v;
}

// A plain decimal text ("-12.3456", "0.00005") as currency, digit by digit: a double holds only
// fifteen of the nineteen digits a currency amount can have. False for any other form of number.
bool parseCurrencyText(const QString &text, Currency *out)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        neg = t[i++] == QLatin1Char('-');
    // Magnitudes up to 2^63 are collected as unsigned, so the most negative amount fits too.
    constexpr quint64 limit = quint64(1) << 63;
    quint64 mag = 0;
    int decimals = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    bool overflow = false;
    int roundDigit = -1; // first digit after the fourth decimal
    bool stickyRest = false; // any nonzero digit after that one
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        seenDigit = true;
        const int d = c.unicode() - '0';
        // Digits past the fourth decimal do not enter mag; they only decide the rounding below.
        if (seenPoint && decimals == 4) {
            if (roundDigit < 0)
                roundDigit = d;
            else if (d != 0)
                stickyRest = true;
            continue;
        }
        if (seenPoint)
            ++decimals;
        // This is mag * 10 + d > limit, rearranged so that it cannot wrap. The loop goes on after
        // an overflow, because a later bad character makes the text no plain number instead of an
        // overflow.
        if (mag > (limit - quint64(d)) / 10)
            overflow = true;
        else
            mag = mag * 10 + quint64(d);
    }
    if (!seenDigit)
        return false;
    if (overflow)
        raiseError(StdError::Overflow);
    // Missing decimals are filled up to four: "12.3" was collected as 123 and becomes 123000.
    for (; decimals < 4; ++decimals) {
        if (mag > limit / 10)
            raiseError(StdError::Overflow);
        mag *= 10;
    }
    // An exact tie moves only an odd amount: "12.34565" stays 123456, "12.34575" goes from 123457
    // to 123458, and "12.345651" goes up because of the digit after the 5.
    if (roundDigit > 5 || (roundDigit == 5 && (stickyRest || (mag & 1))))
        ++mag;
    // A magnitude of 2^63 fits only as a negative amount; rounding up can reach it, so the test
    // follows the rounding.
    if (mag > limit || (!neg && mag == limit))
        raiseError(StdError::Overflow);
    out->scaled = neg ? qint64(quint64(0) - mag) : qint64(mag);
    return true;
}

[[noreturn]] void typeMismatch()
{
    raiseError(StdError::TypeMismatch);
}
[[noreturn]] void invalidNull()
{
    raiseError(StdError::InvalidUseOfNull);
}

// Rounds first and checks the range afterwards, so 32767.4 fits a qint16 and 32767.5 overflows.
// The negated test also catches NaN, for which both comparisons are false. Int must be narrow
// enough for its limits to be exact in a double; toInt64() therefore has its own check.
template<class Int> Int toIntegral(const Variant &v)
{
    const double d = roundHalfEven(v.toDouble());
    if (!(d >= double(std::numeric_limits<Int>::min()) && d <= double(std::numeric_limits<Int>::max())))
        raiseError(StdError::Overflow);
    return Int(d);
}

} // namespace

Currency Currency::fromDouble(double v)
{
    // Scaling comes before rounding, so the tie is judged at the fourth decimal. NaN fails the
    // comparisons below and raises overflow, as infinities do.
    const double scaled = roundHalfEven(v * 10000.0);
    // The largest double below 2^63 keeps the cast defined.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
        raiseError(StdError::Overflow);
    return Currency {qint64(scaled)};
}

QString Currency::toString() const
{
    const bool neg = scaled < 0;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose magnitude has no
    // signed form.
    const quint64 mag = neg ? quint64(0) - quint64(scaled) : quint64(scaled);
    QString s = QString::number(mag / 10000);
    quint64 frac = mag % 10000;
    if (frac) {
        // Padding to four digits keeps the leading zeros: a scaled value of 10500 has the fraction
        // 500, which becomes "0500" and then "05", giving "1.05".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return neg ? QLatin1Char('-') + s : s;
}

// Seven digits hide the error a float shows when widened, so 0.1f prints as "0.1".
QString formatSingle(float v)
{
    return formatGeneral(double(v), 7);
}
QString formatDouble(double v)
{
    // Fifteen significant digits. Below 1, fixed notation while it needs at most fifteen decimal places
    // ("0.000000000056789", "0.333333333333333"), else E-notation with the standard conversion's
    // two-digit exponent ("5.6789E-12", "3.33333333333333E-02"); from 1E+15 up, E-notation too.
    if (v != 0.0 && std::isfinite(v) && std::fabs(v) < 1.0) {
        char buf[64];
        // Fourteen decimals after the first digit make fifteen significant ones. The exponent is
        // read after this rounding, so a value just below 1 that rounds up has exponent 0 and
        // falls through to formatGeneral(), which prints "1".
        std::snprintf(buf, sizeof buf, "%.14E", std::fabs(v));
        const QString s = QString::fromLatin1(buf);
        const qsizetype e = s.indexOf(QLatin1Char('E'));
        const int exp = s.mid(e + 1).toInt();
        if (exp < 0) {
            QString digits = s.left(e).remove(QLatin1Char('.'));
            while (digits.endsWith(QLatin1Char('0')))
                digits.chop(1);
            const QString sign = v < 0 ? QStringLiteral("-") : QString();
            // Counts the decimal places of the fixed form: 0.05 is digit "5" with exponent -2, so
            // one zero and one digit make two places and the result is "0.05".
            if (-exp - 1 + digits.size() <= 15)
                return sign + QStringLiteral("0.") + QString(-exp - 1, QLatin1Char('0')) + digits;
            const QString mantissa = digits.size() > 1 ? digits.left(1) + QLatin1Char('.') + digits.mid(1) : digits;
            return sign + mantissa + s.mid(e);
        }
    }
    return formatGeneral(v, 15);
}

// Copies of the Variant share this list; it is const, so no copy can change another's items.
Variant::Variant(const QList<Variant> &items) : m_v(std::make_shared<const QList<Variant>>(items)) { }

// The numbers are the positions of the alternatives in m_v, not VarType values, so reordering the
// alternatives in the declaration requires the same change here.
VarType Variant::type() const
{
    switch (m_v.index()) {
    case 0:
        return VarType::Empty;
    case 1:
        return VarType::Null;
    case 2:
        return VarType::Bool;
    case 3:
        return VarType::Int16;
    case 4:
        return VarType::Int32;
    case 5:
        return VarType::Int64;
    case 6:
        return VarType::Single;
    case 7:
        return VarType::Double;
    case 8:
        return VarType::Currency;
    case 9:
        return VarType::String;
    case 10:
        return VarType::Object;
    default:
        return VarType::Array;
    }
}

bool Variant::isNumeric() const
{
    switch (type()) {
    case VarType::Bool:
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        return true;
    case VarType::Empty:
    case VarType::Null:
    case VarType::String:
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        return false;
    }
    return false;
}

// The common route behind the other numeric conversions. Empty is 0, and text is tried as a number
// before the words True and False, which give -1 and 0 in any letter case. An Int64 beyond 2^53
// may lose its last digits here.
double Variant::toDouble() const
{
    switch (type()) {
    case VarType::Empty:
        return 0;
    case VarType::Null:
        invalidNull();
    case VarType::Bool:
        return std::get<bool>(m_v) ? -1.0 : 0.0;
    case VarType::Int16:
        return std::get<qint16>(m_v);
    case VarType::Int32:
        return std::get<qint32>(m_v);
    case VarType::Int64:
        return double(std::get<qint64>(m_v));
    case VarType::Single:
        return std::get<float>(m_v);
    case VarType::Double:
        return std::get<double>(m_v);
    case VarType::Currency:
        return std::get<Currency>(m_v).toDouble();
    case VarType::String: {
        const QString &s = std::get<QString>(m_v);
        bool ok = false;
        const double d = parseNumber(s, &ok);
        if (!ok) {
            if (s.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return -1;
            if (s.trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return 0;
            typeMismatch();
        }
        return d;
    }
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        typeMismatch();
    }
    typeMismatch();
}

float Variant::toSingle() const
{
    if (type() == VarType::Single)
        return std::get<float>(m_v);
    const double d = toDouble();
    // Only a finite value that is too large raises an error; infinity and NaN pass on into the
    // float.
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
        raiseError(StdError::Overflow);
    return float(d);
}

qint16 Variant::toInt16() const
{
    if (type() == VarType::Int16)
        return std::get<qint16>(m_v);
    return toIntegral<qint16>(*this);
}

qint32 Variant::toInt32() const
{
    switch (type()) {
    case VarType::Int32:
        return std::get<qint32>(m_v);
    case VarType::Int16:
        return std::get<qint16>(m_v);
    case VarType::Bool:
        return std::get<bool>(m_v) ? -1 : 0;
    case VarType::Int64: {
        const qint64 v = std::get<qint64>(m_v);
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            raiseError(StdError::Overflow);
        return qint32(v);
    }
    // The remaining types go through a double, which rounds fractions and raises the errors for
    // Null, objects and arrays.
    case VarType::Empty:
    case VarType::Null:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::String:
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        break;
    }
    return toIntegral<qint32>(*this);
}

qint64 Variant::toInt64() const
{
    switch (type()) {
    case VarType::Int64:
        return std::get<qint64>(m_v);
    case VarType::Int32:
        return std::get<qint32>(m_v);
    case VarType::Int16:
        return std::get<qint16>(m_v);
    case VarType::Bool:
        return std::get<bool>(m_v) ? -1 : 0;
    case VarType::Currency: {
        // Exact integer arithmetic: a double would lose digits of large amounts.
        const qint64 s = std::get<Currency>(m_v).scaled;
        // Division truncates toward zero, so the remainder has the sign of the amount and the
        // correction moves away from zero. 2.5 gives q 2 with remainder 5000 and stays 2; -3.5
        // gives q -3, which is odd, and becomes -4.
        qint64 q = s / 10000;
        const qint64 r = s % 10000;
        const qint64 ar = r < 0 ? -r : r;
        if (ar > 5000 || (ar == 5000 && (q % 2 != 0)))
            q += r < 0 ? -1 : 1;
        return q;
    }
    case VarType::Empty:
    case VarType::Null:
    case VarType::Single:
    case VarType::Double:
    case VarType::String:
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        break;
    }
    const double d = roundHalfEven(toDouble());
    // The upper bound is exclusive because 2^63 is exact as a double but one more than the largest
    // qint64.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        raiseError(StdError::Overflow);
    return qint64(d);
}

Currency Variant::toCurrency() const
{
    switch (type()) {
    case VarType::Currency:
        return std::get<Currency>(m_v);
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Bool:
        // Widening to 64 bits before multiplying means no 32-bit value can overflow.
        return Currency {qint64(toInt32()) * 10000};
    case VarType::Int64: {
        const qint64 v = std::get<qint64>(m_v);
        // Checked by division before the multiplication: the largest whole amount is
        // 922337203685477.
        if (v > std::numeric_limits<qint64>::max() / 10000 || v < std::numeric_limits<qint64>::min() / 10000)
            raiseError(StdError::Overflow);
        return Currency {v * 10000};
    }
    case VarType::String: {
        Currency c;
        // Plain decimal text keeps all its digits this way. Forms it declines, such as "1.5E3" or
        // "(5)", go on to the double route and give 1500 and -5.
        if (parseCurrencyText(std::get<QString>(m_v), &c))
            return c;
        break;
    }
    case VarType::Empty:
    case VarType::Null:
    case VarType::Single:
    case VarType::Double:
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        break;
    }
    return Currency::fromDouble(toDouble());
}

// Any nonzero number is true. Text is compared with the words first and then read as a number, so
// "0" is false, "-1" is true and "abc" is a type mismatch.
bool Variant::toBool() const
{
    switch (type()) {
    case VarType::Bool:
        return std::get<bool>(m_v);
    case VarType::Empty:
        return false;
    case VarType::Null:
        invalidNull();
    case VarType::String: {
        const QString t = std::get<QString>(m_v).trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double d = parseNumber(t, &ok);
        if (!ok)
            typeMismatch();
        return d != 0;
    }
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        return toDouble() != 0;
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        typeMismatch();
    }
    typeMismatch();
}

// Numbers are written with a decimal point whatever the locale, and Booleans as the words toBool()
// reads back. Null raises an error while Empty gives empty text; an object is not asked for a
// default member.
QString Variant::toString() const
{
    switch (type()) {
    case VarType::Empty:
        return {};
    case VarType::Null:
        invalidNull();
    case VarType::Bool:
        return std::get<bool>(m_v) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Int16:
        return QString::number(std::get<qint16>(m_v));
    case VarType::Int32:
        return QString::number(std::get<qint32>(m_v));
    case VarType::Int64:
        return QString::number(std::get<qint64>(m_v));
    case VarType::Single:
        return formatSingle(std::get<float>(m_v));
    case VarType::Double:
        return formatDouble(std::get<double>(m_v));
    case VarType::Currency:
        return std::get<Currency>(m_v).toString();
    case VarType::String:
        return std::get<QString>(m_v);
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        typeMismatch();
    }
    typeMismatch();
}

// The stored pointer may be null, which debugText() shows as "Nothing", so success here does not
// promise an object.
ComPtr<IDispatch> Variant::toObject() const
{
    if (type() != VarType::Object)
        typeMismatch();
    return std::get<ComPtr<IDispatch>>(m_v);
}

QList<Variant> Variant::toArray() const
{
    if (type() != VarType::Array)
        typeMismatch();
    return *std::get<Array>(m_v);
}

Variant Variant::convertTo(VarType t) const
{
    // A Variant target accepts any content as it is, so even Null, an object or an array passes
    // without an error.
    if (t == type() || t == VarType::Variant)
        return *this;
    switch (t) {
    // Converting to Empty or Null drops the value and cannot fail.
    case VarType::Empty:
        return Variant();
    case VarType::Null:
        return Variant::null();
    case VarType::Bool:
        return Variant(toBool());
    case VarType::Int16:
        return Variant(toInt16());
    case VarType::Int32:
        return Variant(toInt32());
    case VarType::Int64:
        return Variant(toInt64());
    case VarType::Single:
        return Variant(toSingle());
    case VarType::Double:
        return Variant(toDouble());
    case VarType::Currency:
        return Variant(toCurrency());
    case VarType::String:
        return Variant(toString());
    case VarType::Object:
        return Variant(toObject());
    case VarType::Array:
        return Variant(toArray());
    case VarType::Variant:
        return *this;
    }
    typeMismatch();
}

// Values of different types are unequal even when the numbers match: an Int16 of 5 is not an Int32
// of 5. Objects compare by identity because one object may be held through different interface
// pointers.
bool Variant::operator==(const Variant &o) const
{
    if (type() != o.type())
        return false;
    if (type() == VarType::Object)
        return sameObject(std::get<ComPtr<IDispatch>>(m_v).get(), std::get<ComPtr<IDispatch>>(o.m_v).get());
    // Compares the items; comparing the shared pointers would make equal arrays built separately
    // unequal.
    if (type() == VarType::Array)
        return *std::get<Array>(m_v) == *std::get<Array>(o.m_v);
    return m_v == o.m_v;
}

// Null, objects and arrays are handled before toString(), which would raise an error for them. The
// other types get their name in front, as in "Integer 5".
QString Variant::debugText() const
{
    switch (type()) {
    case VarType::Empty:
        return QStringLiteral("Empty");
    case VarType::Null:
        return QStringLiteral("Null");
    case VarType::Object:
        return std::get<ComPtr<IDispatch>>(m_v) ? QStringLiteral("Object") : QStringLiteral("Nothing");
    case VarType::String:
        return QStringLiteral("String \"%1\"").arg(std::get<QString>(m_v));
    case VarType::Array:
        return QStringLiteral("Array(%1)").arg(std::get<Array>(m_v)->size());
    case VarType::Bool:
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Variant:
        break;
    }
    return varTypeName(type()) + QLatin1Char(' ') + toString();
}

} // namespace Ordwen
