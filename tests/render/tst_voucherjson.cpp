/*
 * Feeds JSON bytes to parseVoucher and checks both outcomes: a filled VoucherData, with money held
 * in fen while rates, prices and counts stay text, or an error with line, column, field path and
 * message. Accepted input is checked through the parsed values and their totals. Refused input
 * comes mostly from tables, so a new refusal is usually one more row with its position and a piece
 * of its message. The tests assert success before they dereference the voucher, so that an
 * unexpected refusal prints its error instead.
 */
#include "render/voucher.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace Ordwen::Render;

// Amounts come both as grouped text and as bare JSON numbers, and either form has to land on the
// exact fen: "8,000.00" gives 800000 and 58500.1 gives 5850010. The third entry has only a debit,
// so the other entry fields may be left out.
TEST(VoucherJson, ReadsEveryField)
{
    const QByteArray json = R"({
  "format": "ordwen-voucher", "version": 1,
  "group": "记", "number": "0012", "date": "2026-12-22", "period": "2026年第12期", "attachments": 3,
  "reference": "R", "serialNumber": "S", "currency": "人民币", "businessDate": "2026-12-21",
  "settlementMethod": "电汇", "settlementNumber": "N", "transactionNumber": "T", "note": "批\u6ce8",
  "preparer": "a", "checker": "b", "poster": "c", "cashier": "d", "handler": "e", "approver": "f",
  "adjustment": "period", "active": {"row": 2, "column": 7},
  "entries": [
    {"summary": "s1", "account": "1002", "currency": "USD", "rate": "7.3125", "foreignAmount": "8,000.00",
     "debit": "58,500.00"},
    {"summary": "s2", "account": "2202", "unit": "吨", "unitPrice": 3500.125, "quantity": 2, "credit": 58500.1},
    {"debit": "-0.05"}
  ]
})";
    const VoucherParseResult r = parseVoucher(json);
    ASSERT_TRUE(r) << r.error.toString().toStdString();
    const VoucherData &v = *r.voucher;
    EXPECT_EQ(v.group, QStringLiteral("记"));
    EXPECT_EQ(v.attachments, QStringLiteral("3"));
    EXPECT_EQ(v.note, QStringLiteral("批注"));
    EXPECT_EQ(v.approver, QStringLiteral("f"));
    EXPECT_EQ(v.adjustment, VoucherData::Adjustment::Period);
    EXPECT_EQ(v.activeRow, 2);
    // 7 is the highest column accepted; the table below refuses 8.
    EXPECT_EQ(v.activeColumn, 7);
    ASSERT_EQ(v.entries.size(), 3);
    EXPECT_EQ(v.entries[0].rate, QStringLiteral("7.3125"));
    EXPECT_EQ(v.entries[0].foreignAmount->fen(), 800000);
    EXPECT_EQ(v.entries[0].debit.fen(), 5850000);
    EXPECT_EQ(v.entries[1].unitPrice, QStringLiteral("3500.125")) << "kept exactly as written";
    EXPECT_EQ(v.entries[1].credit.fen(), 5850010) << "a JSON number is read as the decimal it spells";
    EXPECT_TRUE(v.entries[1].hasQuantityDetails());
    EXPECT_FALSE(v.entries[1].hasCurrencyDetails());
    // A negative debit lowers its own total and is not moved to the credit side: 5850000 - 5 =
    // 5849995. The totals differ by 15 fen and the voucher was still accepted, so parsing does not
    // demand a balance.
    EXPECT_EQ(v.debitTotal().fen(), 5849995);
    EXPECT_EQ(v.creditTotal().fen(), 5850010);
}

TEST(VoucherJson, TheDocumentedSampleIsTheBuiltInOne)
{
    // The path is joined by literal concatenation, so ORDWEN_SOURCE_DIR has to expand to a string
    // literal.
    QFile file(QStringLiteral(ORDWEN_SOURCE_DIR "/docs/sample-voucher.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const VoucherParseResult r = parseVoucher(file.readAll());
    ASSERT_TRUE(r) << r.error.toString().toStdString();
    const VoucherData builtIn = sampleVoucher();
    ASSERT_EQ(builtIn.entries.size(), r.voucher->entries.size());
    // Without this, two vouchers with no entries would match in size and balance at zero.
    EXPECT_GT(builtIn.entries.size(), 0);
    EXPECT_EQ(builtIn.debitTotal(), builtIn.creditTotal()) << "the sample balances";
}

// One refused input and what its error must say. Lines and columns count from 1, which leaves 0
// free to mean that the column is not compared.
struct BadCase
{
    // Read as a C string, which ends at its first NUL byte; the NUL row therefore spells the
    // character as a JSON escape.
    const char *json;
    int line;
    // A path such as entries[1].summary.a[2], in which list items count from 1. It is also empty
    // when the error comes after the voucher's closing brace.
    const char *field; // empty for a syntax error
    const char *messagePart;
    int column = 0; // 0: not checked
};

const BadCase BadCases[] = {
    {"", 1, "", "ends"},
    {"{\n  \"date\": \"x\",\n}", 3, "date", "member name in double quotes expected after this field", 1},
    {"{\n  \"date\": \"x\"\n  \"period\": \"y\"\n}", 3, "date", "',' or '}' expected after this field", 3},
    {"[1, 2]", 1, "", "one voucher object"},
    {"{\"date\": \"x\"} {}", 1, "", "after the voucher"},
    {"{\n\"date\": \"a\nb\"}", 2, "date", "line break"},
    {"{\"date\": \"\\x\"}", 1, "date", "unknown escape"},
    {"{\"date\": \"\\ud800\"}", 1, "date", "surrogate"},
    {"{\"date\": \"\\u0000\"}", 1, "date", "NUL"},
    {"{\"date\": tru}", 1, "date", "value expected"},
    {"{\"date\": 1x}", 1, "date", "',' or '}'"},
    // Numbers as JSON writes them: no leading zeros.
    {"{\"version\": 01}", 1, "version", "leading zero", 13},
    {"{\"version\": 00}", 1, "version", "leading zero"},
    {"{\"entries\": [{\"debit\": -012.5}]}", 1, "entries[1].debit", "leading zero", 25},
    {"{\"entries\": [{\"rate\": 007}]}", 1, "entries[1].rate", "leading zero"},
    {"{\"attachments\": 1.}", 1, "attachments", "after the decimal point"},
    {"{\"attachments\": -}", 1, "attachments", "a digit expected"},
    {"{\"attachments\": 1e}", 1, "attachments", "exponent"},
    {"{\"attachments\": .5}", 1, "attachments", "value expected"},
    {"{\"attachments\": +1}", 1, "attachments", "value expected"},
    {"{\"entries\": [{\"rate\": 1234567890123456789012345678901234567890123456789012345678901234567890}]}", 1,
        "entries[1].rate", "number too long"},
    // Every error in the reading names the field it stands in, or the field before it.
    {"{\"date\" \"x\"}", 1, "date", "':' expected", 9},
    {"{\"date\": \"x", 1, "date", "ends inside a text"},
    {"{\"date\": \"x\"", 1, "date", "ends where ',' or '}' is expected after this field"},
    {"{\"date\":", 1, "date", "ends where a value is expected"},
    {"{\"date\": \"x\", 5}", 1, "date", "member name in double quotes expected after this field", 15},
    {"{\"date\": \"x\", \"a\\qb\": 1}", 1, "date", "in the member name after this field: unknown escape"},
    {"{\"\\q\": 1}", 1, "", "in a member name: unknown escape"},
    {"{\"entries\": [{}, {\"debit\": \"1\"} {}]}", 1, "entries[2]", "',' or ']' expected after this item", 33},
    {"{\"entries\": [{}, {\"debit\": \"1\" \"credit\": \"1\"}]}", 1, "entries[2].debit",
        "',' or '}' expected after this field"},
    {"{\"entries\": [{\"summary\": {\"a\": [1, \"\\x\"]}}]}", 1, "entries[1].summary.a[2]", "unknown escape"},
    {"{\n\n  \"dat\": \"x\"\n}", 3, "dat", "unknown field"},
    {"{\"date\": \"x\",\n \"date\": \"y\"}", 2, "date", "given twice"},
    {"{\"date\": 1.5}", 1, "date", "a text expected"},
    {"{\"date\": null}", 1, "date", "a text expected"},
    {"{\"format\": \"csv\"}", 1, "format", "ordwen-voucher"},
    {"{\"version\": 2}", 1, "version", "from 1 to 1"},
    {"{\"adjustment\": \"maybe\"}", 1, "adjustment", "\"none\""},
    {"{\"active\": {\"row\": 1}}", 1, "active.row", "past the last entry"},
    {"{\"active\": {\"column\": 8}}", 1, "active.column", "from 0 to 7"},
    {"{\"active\": {\"cell\": 1}}", 1, "active.cell", "unknown field"},
    {"{\"entries\": {}}", 1, "entries", "list of entries"},
    {"{\"entries\": [\n  {\"debit\": \"1\"},\n  {\"debit\": \"1.005\"}\n]}", 3, "entries[2].debit",
        "more than two decimals"},
    {"{\"entries\": [\n  {\"credit\": 1e3}\n]}", 2, "entries[1].credit", "not an amount"},
    {"{\"entries\": [{\"credit\": \"1000000000000\"}]}", 1, "entries[1].credit", "largest amount"},
    {"{\"entries\": [{\"debit\": true}]}", 1, "entries[1].debit", "an amount expected"},
    {"{\"entries\": [{\"rate\": \"7,x\"}]}", 1, "entries[1].rate", "plain decimal"},
    {"{\"entries\": [{\"summary\": \"a\", \"memo\": \"b\"}]}", 1, "entries[1].memo", "unknown field"},
    {"{\"entries\": [\n {\"debit\": \"999,999,999,999.99\"},\n {\"debit\": \"0.01\"}\n]}", 3, "entries[2]",
        "debit total"},
    {"{\"entries\": [3]}", 1, "entries[1]", "an object expected"},
};

TEST(VoucherJson, MalformedFilesNameTheLineAndTheField)
{
    for (const BadCase &c : BadCases) {
        const VoucherParseResult r = parseVoucher(QByteArray(c.json));
        // A row that is wrongly accepted ends the test, as it has no error to compare. The EXPECT
        // checks below let the remaining rows run.
        ASSERT_FALSE(r) << c.json;
        EXPECT_EQ(r.error.line, c.line) << c.json << "\n" << r.error.toString().toStdString();
        EXPECT_EQ(r.error.field, QString::fromUtf8(c.field)) << c.json;
        EXPECT_TRUE(r.error.message.contains(QString::fromUtf8(c.messagePart))) << c.json << "\n"
                                                                                << r.error.toString().toStdString();
        EXPECT_TRUE(r.error.toString().startsWith(QStringLiteral("line %1, column ").arg(c.line)));
        if (c.column) {
            EXPECT_EQ(r.error.column, c.column) << c.json;
        }
    }
}

// The counterpart of the leading zero rows: a single 0 may be the whole integer part, with or
// without a minus. 0.5 becomes 50 fen and -0 becomes 0, while quantity keeps its sign and digits
// as text.
TEST(VoucherJson, NumbersThatStartWithAZeroAreRead)
{
    const VoucherParseResult r = parseVoucher(
        R"({"attachments": 0, "entries": [{"debit": 0.5, "credit": -0, "unitPrice": 0.0, "quantity": -0.25}]})");
    ASSERT_TRUE(r) << r.error.toString().toStdString();
    EXPECT_EQ(r.voucher->attachments, QStringLiteral("0"));
    EXPECT_EQ(r.voucher->entries[0].debit.fen(), 50);
    EXPECT_EQ(r.voucher->entries[0].credit.fen(), 0);
    EXPECT_EQ(r.voucher->entries[0].quantity, QStringLiteral("-0.25"));
}

// Refusals of what is too long, too deep or too many, and of bytes that are not UTF-8, name their
// field as every other refusal does.
TEST(VoucherJson, LimitsNameTheField)
{
    struct Case
    {
        QByteArray json;
        int line;
        QString field;
        QString messagePart;
    };
    // One character past the limit of 1000.
    const QByteArray longText(1001, 'x');
    QByteArray manyEntries = "{\"entries\": [";
    // One item past the limit of 10000. The first item gets no comma, so the list is valid JSON
    // and only its length can be refused.
    for (int k = 0; k < 10001; ++k)
        manyEntries += k ? ",{}" : "{}";
    manyEntries += "]}";
    // Each nested list adds [1] for its first item, so this path lies fourteen lists below
    // summary. The input opens 40; a change to the nesting limit changes the 14 here.
    QString deepPath = QStringLiteral("entries[1].summary");
    for (int k = 0; k < 14; ++k)
        deepPath += QStringLiteral("[1]");
    // The byte in a UTF-8 message counts from the start of the input, across lines: the brace, the
    // line break, the six bytes of "date", the colon, the space and the quote make 11, so \xC3 is
    // byte 12. It opens a two-byte sequence that \x28 cannot continue. A bad byte outside the
    // braces belongs to no field.
    const Case cases[] = {
        {"{\"note\": \"" + longText + "\"}", 1, QStringLiteral("note"), QStringLiteral("longer than 1000")},
        {"{\"entries\": [{},\n {\"summary\": \"" + longText + "\"}]}", 2, QStringLiteral("entries[2].summary"),
            QStringLiteral("longer than 1000")},
        {"{\"date\": \"x\", \"" + longText + "\": 1}", 1, QStringLiteral("date"),
            QStringLiteral("in the member name after this field: text longer than 1000")},
        {"{\"entries\": [{\"summary\": " + QByteArray(40, '[') + "}]}", 1, deepPath, QStringLiteral("nested")},
        {manyEntries, 1, QStringLiteral("entries"), QStringLiteral("more than 10000 items")},
        {"{\n\"date\": \"\xC3\x28\"}", 2, QStringLiteral("date"), QStringLiteral("not valid UTF-8 text (byte 12)")},
        {"{\"entries\": [{\"account\": \"1001\xFF\"}]}", 1, QStringLiteral("entries[1].account"),
            QStringLiteral("UTF-8")},
        {"{\"date\": \"x\"\xFF}", 1, QStringLiteral("date"), QStringLiteral("UTF-8")},
        {"{\"date\": \"x\"}\xFF", 1, QString(), QStringLiteral("UTF-8")},
        {"\xFF{}", 1, QString(), QStringLiteral("UTF-8 text (byte 1)")},
    };
    for (const Case &c : cases) {
        const VoucherParseResult r = parseVoucher(c.json);
        // Some inputs run to thousands of bytes, so a failure shows just the first 80.
        SCOPED_TRACE(c.json.left(80).toStdString());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error.line, c.line) << r.error.toString().toStdString();
        EXPECT_EQ(r.error.field, c.field) << r.error.toString().toStdString();
        EXPECT_TRUE(r.error.message.contains(c.messagePart)) << r.error.toString().toStdString();
    }
}

TEST(VoucherJson, RefusesHostileInput)
{
    EXPECT_FALSE(parseVoucher(QByteArray(MaximumVoucherFileSize + 1, ' ')));
    // The brackets are never closed, so an answer about nesting shows that the reader stopped at
    // its depth limit and did not run on to the end of the input.
    const VoucherParseResult deep = parseVoucher("{\"entries\": " + QByteArray(100000, '['));
    ASSERT_FALSE(deep);
    EXPECT_TRUE(deep.error.message.contains(QStringLiteral("nested")));
    const VoucherParseResult badUtf8 = parseVoucher(QByteArray("{\n\"date\": \"\xC3\x28\"}"));
    ASSERT_FALSE(badUtf8);
    EXPECT_EQ(badUtf8.error.line, 2);
    EXPECT_TRUE(badUtf8.error.message.contains(QStringLiteral("UTF-8")));
    // ED A0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 does not allow.
    // BadCases refuses the same value written as an escape.
    EXPECT_FALSE(parseVoucher(QByteArray("{\"date\": \"\xED\xA0\x80\"}"))) << "an encoded surrogate";
    EXPECT_FALSE(parseVoucher(QByteArray("{\"date\": \"" + QByteArray(2000, 'x') + "\"}")));
    // The object behind the mark is empty and still accepted, so no field is required.
    EXPECT_TRUE(parseVoucher(QByteArray("\xEF\xBB\xBF{}"))) << "a byte-order mark is allowed";
    QByteArray many = "{\"entries\": [";
    for (int k = 0; k < 10001; ++k)
        many += k ? ",{}" : "{}";
    many += "]}";
    EXPECT_FALSE(parseVoucher(many));
    // Many small values within the size limit: refused by count, not by running out of memory.
    QByteArray wide = "{\"entries\": [";
    // 9000 lists of 50 zeros give 450000 numbers in 918014 bytes, while every list stays below the
    // limit of 10000 items and the nesting stays shallow. Only the total count is left to refuse
    // it.
    for (int k = 0; k < 9000; ++k) {
        wide += k ? ",[" : "[";
        for (int j = 0; j < 50; ++j)
            wide += j ? ",0" : "0";
        wide += "]";
    }
    wide += "]}";
    ASSERT_LT(wide.size(), MaximumVoucherFileSize);
    const VoucherParseResult counted = parseVoucher(wide);
    ASSERT_FALSE(counted);
    // Lists in place of entry objects would be refused as well; the word "values" shows that the
    // count is applied first, during reading.
    EXPECT_TRUE(counted.error.message.contains(QStringLiteral("values"))) << counted.error.toString().toStdString();
}

} // namespace
