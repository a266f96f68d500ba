// Text-to-number coercion of the automation variant: any text converted to each number type, to
// Boolean and back to text either gives a value or fails with a standard conversion error, never
// crashes or invokes undefined behaviour. Exact types keep their value through text and back.

#include "fuzzsupport.h"

#include "platform/variant.h"

using namespace Ordwen;

namespace {

// The errors a conversion may fail with: type mismatch, overflow, invalid use of Null.
bool expectedConversionError(qint32 number)
{
    return number == StdError::TypeMismatch || number == StdError::Overflow || number == StdError::InvalidUseOfNull;
}

template<class Fn> void converting(const char *what, Fn &&fn)
{
    try {
        fn();
    } catch (const AutomationError &e) {
        if (!expectedConversionError(e.number()))
            OrdwenFuzz::fail(what, QStringLiteral("failed with error %1").arg(e.number()));
    }
}

// An exact value written as text and read back is the same value.
template<class T, class Read> void roundTrip(const char *what, T value, Read &&read)
{
    const QString text = Variant(value).toString();
    T back {};
    try {
        back = read(Variant(text));
    } catch (const AutomationError &e) {
        OrdwenFuzz::fail(what, text + QStringLiteral(" cannot be read back: error %1").arg(e.number()));
    }
    if (!(back == value))
        OrdwenFuzz::fail(what, text + QStringLiteral(" reads back as ") + Variant(back).toString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Variant text(OrdwenFuzz::inputText(data, size));

    static const VarType targets[] = {VarType::Int16, VarType::Int32, VarType::Int64, VarType::Single, VarType::Double,
        VarType::Currency, VarType::Bool, VarType::String, VarType::Variant};
    for (VarType t : targets) {
        converting("convertTo", [&] {
            const Variant v = text.convertTo(t);
            // A number that came from text goes back to text and to the other number types.
            (void)v.toString();
            if (v.isNumeric()) {
                converting("number to Int16", [&] { (void)v.toInt16(); });
                converting("number to Int32", [&] { (void)v.toInt32(); });
                converting("number to Int64", [&] { (void)v.toInt64(); });
                converting("number to Currency", [&] { (void)v.toCurrency(); });
                converting("number to Single", [&] { (void)v.toSingle(); });
            }
        });
    }

    converting("toInt16", [&] {
        const qint16 v = text.toInt16();
        roundTrip("Int16 through text", v, [](const Variant &x) { return x.toInt16(); });
    });
    converting("toInt32", [&] {
        const qint32 v = text.toInt32();
        roundTrip("Int32 through text", v, [](const Variant &x) { return x.toInt32(); });
    });
    converting("toInt64", [&] {
        const qint64 v = text.toInt64();
        roundTrip("Int64 through text", v, [](const Variant &x) { return x.toInt64(); });
    });
    converting("toCurrency", [&] {
        const Currency v = text.toCurrency();
        roundTrip("Currency through text", v, [](const Variant &x) { return x.toCurrency(); });
    });
    converting("toBool", [&] {
        const bool v = text.toBool();
        roundTrip("Boolean through text", v, [](const Variant &x) { return x.toBool(); });
    });
    converting("toDouble", [&] {
        const double d = text.toDouble();
        (void)formatDouble(d);
        converting("Currency::fromDouble", [&] { (void)Currency::fromDouble(d); });
        (void)roundHalfEven(d);
    });
    converting("toSingle", [&] { (void)formatSingle(text.toSingle()); });
    return 0;
}
