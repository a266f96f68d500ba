// Reading the JSON voucher format: from the JSON tree (jsonreader.cpp) to a voucher.

#include "render/jsonreader_p.h"
#include "render/voucher.h"

#include <memory>
#include <optional>
#include <vector>

namespace Ordwen::Render {

namespace {

using namespace Json;

// ---- From the JSON tree to a voucher ---------------------------------------------------------------

[[noreturn]] void fieldFailure(const JsonValue &v, const QString &field, const QString &message)
{
    // The exception leaves all the nested readers at once and is caught in parseVoucher, so the
    // functions below never hand back a failed value. The position is that of the value, not of
    // its name.
    throw Failure {{v.line, v.column, field, message}};
}

// Worded to complete messages of the form "a text expected, not %1".
QString typeName(JsonValue::Type t)
{
    switch (t) {
    case JsonValue::Type::Null:
        return QStringLiteral("null");
    case JsonValue::Type::Bool:
        return QStringLiteral("true or false");
    case JsonValue::Type::Number:
        return QStringLiteral("a number");
    case JsonValue::Type::String:
        return QStringLiteral("a text");
    case JsonValue::Type::Array:
        return QStringLiteral("a list");
    case JsonValue::Type::Object:
        return QStringLiteral("an object");
    }
    return {};
}

// A caption value: a text, or a whole number written as a number (attachments: 3).
QString textOf(const JsonValue &v, const QString &field)
{
    if (v.type == JsonValue::Type::String)
        return v.text;
    // The digits are passed on as they stand in the file, so 3 becomes "3". A number with a point
    // or an exponent, such as 3.0 or 3e2, is refused even where its value is whole.
    if (v.type == JsonValue::Type::Number && !v.text.contains(QLatin1Char('.')) && !v.text.contains(QLatin1Char('e'))
        && !v.text.contains(QLatin1Char('E')))
        return v.text;
    fieldFailure(v, field, QStringLiteral("a text expected, not %1").arg(typeName(v.type)));
}

// Reads an amount given as a text or as a number. Both go to Money::parse as text and never pass
// through a floating-point value, so no binary rounding creeps in.
Money moneyOf(const JsonValue &v, const QString &field)
{
    if (v.type != JsonValue::Type::String && v.type != JsonValue::Type::Number)
        fieldFailure(
            v, field, QStringLiteral("an amount expected (\"1,234.50\" or 1234.5), not %1").arg(typeName(v.type)));
    QString why;
    const std::optional<Money> m = Money::parse(v.text.trimmed(), &why);
    if (!m)
        fieldFailure(v, field, QStringLiteral("not an amount (%1): \"%2\"").arg(why, v.text));
    // The optional is known to hold a value here, because fieldFailure does not return.
    return *m;
}

// Rates, prices and quantities: any plain decimal, kept as written.
QString decimalOf(const JsonValue &v, const QString &field)
{
    if (v.type != JsonValue::Type::String && v.type != JsonValue::Type::Number)
        fieldFailure(v, field, QStringLiteral("a decimal number expected, not %1").arg(typeName(v.type)));
    // This trimmed text is also the result: the loop below only checks it, and a sign or commas
    // stay in it.
    QString t = v.text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    int before = 0;
    int after = 0;
    bool point = false;
    // Commas are passed over between the first digit and the point, without checking that they
    // group by threes. An exponent falls to the last branch, so 1e5 is refused although it is a
    // valid JSON number.
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            (point ? after : before) += 1;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else if (c == QLatin1Char(',') && !point && before > 0)
            continue;
        else
            fieldFailure(v, field, QStringLiteral("not a plain decimal number: \"%1\"").arg(v.text));
    }
    // Digits are needed before the point, and after it if there is one: ".5" and "5." are both
    // refused. The limit of 30 counts digits on both sides, leading zeros included, but not the
    // sign, commas or point.
    if (before == 0 || (point && after == 0) || before + after > 30)
        fieldFailure(v, field, QStringLiteral("not a plain decimal number: \"%1\"").arg(v.text));
    return t;
}

int integerOf(const JsonValue &v, const QString &field, int low, int high)
{
    bool ok = false;
    // Only a JSON number is converted; for a text such as "3" ok stays false. toInt also fails on
    // 1.0, on 1e0 and on numbers too large for an int, so all of these end in the same message.
    const int n = v.type == JsonValue::Type::Number ? v.text.toInt(&ok) : 0;
    if (!ok || n < low || n > high)
        fieldFailure(v, field, QStringLiteral("a whole number from %1 to %2 expected").arg(low).arg(high));
    return n;
}

// Serves as a check: it hands back the same value, and the callers here ignore the result.
const JsonValue &objectOf(const JsonValue &v, const QString &field)
{
    if (v.type != JsonValue::Type::Object)
        fieldFailure(v, field, QStringLiteral("an object expected, not %1").arg(typeName(v.type)));
    return v;
}

// Walks the members of an object once: every name must be known and appear once.
template<class Handler> void forEachMember(const JsonValue &object, const QString &path, Handler handle)
{
    // The handler answers true when it has taken the member and false when it does not know the
    // name; a bad value it reports by throwing. The list stays short, because the first unknown
    // name ends the walk.
    QStringList seen;
    for (const auto &[name, value] : object.members) {
        // Builds the path shown in messages: "entries[2]" and "debit" give "entries[2].debit",
        // while a member of the root is named alone.
        const QString field = path.isEmpty() ? name : path + QLatin1Char('.') + name;
        // Tested before the handler runs, so a second value never overwrites the first. This error
        // and the unknown field below point at the name, since the name is at fault and not the
        // value.
        if (seen.contains(name))
            throw Failure {{value->keyLine, value->keyColumn, field, QStringLiteral("given twice")}};
        seen << name;
        if (!handle(name, *value, field))
            throw Failure {{value->keyLine, value->keyColumn, field, QStringLiteral("unknown field")}};
    }
}

VoucherEntry entryOf(const JsonValue &v, const QString &path)
{
    // forEachMember does not look at the type itself, so this check has to come first.
    objectOf(v, path);
    VoucherEntry e;
    // Members may come in any order and none is required. What is absent keeps its default: an
    // empty text, a default Money, or no foreign amount at all.
    forEachMember(v, path, [&e](const QString &name, const JsonValue &value, const QString &field) {
        // Pairs each JSON name with the member it fills, so a new plain text field needs only one
        // more pair here.
        const std::pair<const char *, QString *> texts[]
            = {{"summary", &e.summary}, {"account", &e.account}, {"currency", &e.currency}, {"unit", &e.unit}};
        for (const auto &[key, target] : texts) {
            if (name == QLatin1String(key)) {
                *target = textOf(value, field);
                return true;
            }
        }
        const std::pair<const char *, QString *> decimals[]
            = {{"rate", &e.rate}, {"unitPrice", &e.unitPrice}, {"quantity", &e.quantity}};
        for (const auto &[key, target] : decimals) {
            if (name == QLatin1String(key)) {
                *target = decimalOf(value, field);
                return true;
            }
        }
        // A foreignAmount that is given sets the optional even when it is zero, and
        // hasCurrencyDetails() then answers true.
        if (name == QLatin1String("debit"))
            e.debit = moneyOf(value, field);
        else if (name == QLatin1String("credit"))
            e.credit = moneyOf(value, field);
        else if (name == QLatin1String("foreignAmount"))
            e.foreignAmount = moneyOf(value, field);
        else
            return false;
        return true;
    });
    return e;
}

VoucherData voucherOf(const JsonValue &root)
{
    // The path is left empty because the fault concerns the file as a whole.
    if (root.type != JsonValue::Type::Object)
        fieldFailure(root, QString(), QStringLiteral("the file must hold one voucher object { ... }"));
    VoucherData d;
    // The walk only notes where the entries are; they are read after it. A fault in another
    // top-level field is therefore reported first, even if it stands below the entries in the
    // file. The pointer leads into the tree, which the caller keeps alive during this call.
    const JsonValue *entriesValue = nullptr;
    forEachMember(root, QString(), [&](const QString &name, const JsonValue &value, const QString &field) {
        const std::pair<const char *, QString *> texts[] = {
            {"date", &d.date},
            {"period", &d.period},
            {"group", &d.group},
            {"number", &d.number},
            {"attachments", &d.attachments},
            {"reference", &d.reference},
            {"serialNumber", &d.serialNumber},
            {"currency", &d.currency},
            {"businessDate", &d.businessDate},
            {"settlementMethod", &d.settlementMethod},
            {"settlementNumber", &d.settlementNumber},
            {"transactionNumber", &d.transactionNumber},
            {"note", &d.note},
            {"preparer", &d.preparer},
            {"checker", &d.checker},
            {"poster", &d.poster},
            {"cashier", &d.cashier},
            {"handler", &d.handler},
            {"approver", &d.approver},
        };
        for (const auto &[key, target] : texts) {
            if (name == QLatin1String(key)) {
                *target = textOf(value, field);
                return true;
            }
        }
        // Format and version are checked when they are given but not stored, and a voucher without
        // them is accepted.
        if (name == QLatin1String("format")) {
            if (value.type != JsonValue::Type::String || value.text != QLatin1String("ordwen-voucher"))
                fieldFailure(value, field, QStringLiteral("must be \"ordwen-voucher\""));
        } else if (name == QLatin1String("version")) {
            integerOf(value, field, 1, 1);
        } else if (name == QLatin1String("adjustment")) {
            // A value that is not a text matches none of the three words and so gets the same
            // message as a wrong word.
            const QString a = value.type == JsonValue::Type::String ? value.text : QString();
            if (a == QLatin1String("none"))
                d.adjustment = VoucherData::Adjustment::None;
            else if (a == QLatin1String("voucher"))
                d.adjustment = VoucherData::Adjustment::Voucher;
            else if (a == QLatin1String("period"))
                d.adjustment = VoucherData::Adjustment::Period;
            else
                fieldFailure(value, field, QStringLiteral("must be \"none\", \"voucher\" or \"period\""));
        } else if (name == QLatin1String("active")) {
            // The row is held only to the general limit here, because the entries may come later
            // in the file. The check against their real number follows at the end.
            objectOf(value, field);
            forEachMember(value, field, [&d](const QString &n, const JsonValue &v, const QString &f) {
                if (n == QLatin1String("row"))
                    d.activeRow = integerOf(v, f, 0, MaximumEntries);
                else if (n == QLatin1String("column"))
                    d.activeColumn = integerOf(v, f, 0, 7);
                else
                    return false;
                return true;
            });
        } else if (name == QLatin1String("entries")) {
            if (value.type != JsonValue::Type::Array)
                fieldFailure(
                    value, field, QStringLiteral("a list of entries expected, not %1").arg(typeName(value.type)));
            entriesValue = &value;
        } else {
            return false;
        }
        return true;
    });
    if (entriesValue) {
        // Running totals, kept so that an overflow is reported at the entry that causes it. The
        // sums are dropped afterwards; debitTotal() and creditTotal() add up anew from the
        // entries.
        std::optional<Money> debit = Money();
        std::optional<Money> credit = Money();
        for (size_t k = 0; k < entriesValue->items.size(); ++k) {
            // Paths count from 1, like the rows on the voucher: items[1] is reported as
            // "entries[2]".
            const QString path = QStringLiteral("entries[%1]").arg(k + 1);
            const JsonValue &item = *entriesValue->items[k];
            d.entries.append(entryOf(item, path));
            debit = debit->plus(d.entries.last().debit);
            credit = credit->plus(d.entries.last().credit);
            // An empty optional means the sum left Money's range. The throw keeps the next round
            // from using it. When both totals fail at the same entry, the debit is the one named.
            if (!debit || !credit)
                fieldFailure(item, path,
                    QStringLiteral("the %1 total passes the largest amount 999,999,999,999.99")
                        .arg(debit ? QStringLiteral("credit") : QStringLiteral("debit")));
        }
    }
    // With no entries, only row 0 (no active cell) passes. The position reported is that of the
    // root object, while the path names the row.
    if (d.activeRow > d.entries.size())
        fieldFailure(root, QStringLiteral("active.row"),
            QStringLiteral("row %1 is past the last entry (%2)").arg(d.activeRow).arg(d.entries.size()));
    return d;
}

// The pointer to member picks the debit or the credit, so both totals share one loop.
Money sumOf(const QList<VoucherEntry> &entries, Money VoucherEntry::*member)
{
    std::optional<Money> sum = Money();
    for (const VoucherEntry &e : entries) {
        sum = sum->plus(e.*member);
        // A voucher read by voucherOf never gets here, as its totals were checked on reading. One
        // filled in by other code can, and then the largest amount stands in for the total.
        if (!sum)
            return Money::maximum();
    }
    return *sum;
}

} // namespace

Money VoucherData::debitTotal() const
{
    return sumOf(entries, &VoucherEntry::debit);
}

Money VoucherData::creditTotal() const
{
    return sumOf(entries, &VoucherEntry::credit);
}

QString VoucherError::toString() const
{
    QString out = QStringLiteral("line %1, column %2: ").arg(line).arg(column);
    if (!field.isEmpty())
        out += field + QStringLiteral(": ");
    return out + message;
}

// Failures thrown by the reading code end here, and the caller gets either a voucher or an error
// that says where and why.
VoucherParseResult parseVoucher(const QByteArray &json)
{
    VoucherParseResult result;
    // Tested before decoding, so an oversized file costs no further work. A file of exactly
    // 4194304 bytes is still read.
    if (json.size() > MaximumVoucherFileSize) {
        result.error
            = {1, 1, QString(), QStringLiteral("the file is larger than %1 bytes").arg(MaximumVoucherFileSize)};
        return result;
    }
    QByteArrayView bytes(json);
    // Skips a UTF-8 byte order mark, which some editors put at the start of a file. The offset of
    // a bad byte below is counted from after the mark.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // Text up to the first byte that is not UTF-8 is read as far as it goes, so that the error there
    // names its field like any other.
    const qsizetype bad = firstInvalidUtf8(bytes);
    const QString text = QString::fromUtf8(bad >= 0 ? bytes.first(bad) : bytes);
    try {
        // The offset is passed on plus one, so that 0 can mean that all bytes are valid: a bad
        // first byte (offset 0) arrives as 1.
        const std::unique_ptr<JsonValue> root = readDocument(text, bad >= 0 ? bad + 1 : 0);
        // Assigned only once voucherOf has returned, so after a failure the optional is still
        // empty and no half-read voucher gets out.
        result.voucher = voucherOf(*root);
    } catch (const Failure &f) {
        result.error = f.error;
    }
    return result;
}

} // namespace Ordwen::Render
