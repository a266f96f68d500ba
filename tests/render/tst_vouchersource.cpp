/*
 * Writes voucher files into temporary folders and checks how VoucherSource splits them and reads
 * each voucher by index, then checks the arithmetic that places printed pages on sheets. open()
 * comes before reading from a path and returns an error text, empty on success. A list that cannot
 * be split fails there, while a faulty voucher in a list that can be split fails in its own
 * read(), with its position in the whole file. SheetLayout shares a sheet among pages, and
 * BatchPages turns a running page number into a voucher and a page within it.
 */
#include "render/sheetlayout.h"
#include "render/vouchersource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace Ordwen::Render;

// Opening for writing alone truncates, so a path can be reused with shorter content. The file
// closes on return, before a source opens it. A failed ASSERT leaves only this function, not the
// calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A voucher whose number tells it apart.
QByteArray voucher(int n)
{
    // The text has no line break and is 61 bytes long for a one-digit number; the expected lines
    // and columns below count on that.
    return QStringLiteral(R"({"number": "%1", "entries": [{"debit": "1"}, {"credit": "1"}]})").arg(n).toUtf8();
}

struct SourceCase
{
    const char *name;
    const char *file;
    QByteArray content;
    // Its length is also the expected count. A file that is one voucher gives 1 even after a blank
    // first line, as in "single".
    QList<int> lines; // the line each voucher starts on
};

class VoucherSourceKinds : public testing::TestWithParam<SourceCase>
{
};

TEST_P(VoucherSourceKinds, CountsAndReadsEachVoucherInOrder)
{
    const SourceCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(c.file));
    writeFile(path, c.content);
    VoucherSource source;
    ASSERT_EQ(source.open(path), QString());
    // Stops here on a wrong count, which could otherwise index past the end of lines.
    ASSERT_EQ(source.count(), c.lines.size());
    // Read backwards: any voucher can be read in any order.
    for (qsizetype i = source.count() - 1; i >= 0; --i) {
        const BatchVoucher v = source.read(i);
        ASSERT_TRUE(v) << v.errorText().toStdString();
        EXPECT_EQ(v.voucher->number, QString::number(i + 1));
        EXPECT_EQ(v.origin.file, path);
        EXPECT_EQ(v.origin.line, c.lines[i]) << "voucher " << i;
        EXPECT_EQ(source.origin(i).line, c.lines[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, VoucherSourceKinds,
    testing::Values(SourceCase {"single", "one.json", "\n" + voucher(1) + "\n", {1}},
        SourceCase {
            "list", "list.json", "[\n" + voucher(1) + ",\n\n  " + voucher(2) + ", " + voucher(3) + "\n]\n", {2, 4, 4}},
        SourceCase {"listWithBom", "bom.json", "\xEF\xBB\xBF[" + voucher(1) + "]", {1}},
        SourceCase {"lines", "period.jsonl", voucher(1) + "\n\n" + voucher(2) + "\r\n" + voucher(3), {1, 3, 4}},
        SourceCase {"linesByContent", "period.json", voucher(1) + "\n" + voucher(2) + "\n", {1, 2}},
        SourceCase {"multiLineObjectIsOne", "one.json", "{\n\"number\": \"1\"\n}\n", {1}},
        SourceCase {"emptyTextsAndBrackets", "tricky.json", R"([{"number": "1", "note": "a],\"{["}, {"number": "2"}])",
            {1, 1}}),
    [](const testing::TestParamInfo<SourceCase> &p) { return std::string(p.param.name); });

TEST(VoucherSource, AFolderGivesItsFilesInNameOrder)
{
    QTemporaryDir dir;
    // Written in the order b, a, c, so the numbers 1 to 4 come out in sequence only if the names
    // are sorted. The text file and the hidden file must not add to the count.
    writeFile(dir.filePath(QStringLiteral("b.jsonl")), voucher(2) + "\n" + voucher(3) + "\n");
    writeFile(dir.filePath(QStringLiteral("a.json")), voucher(1));
    writeFile(dir.filePath(QStringLiteral("c.json")), "[" + voucher(4) + "]");
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "not a voucher");
    writeFile(dir.filePath(QStringLiteral(".hidden.json")), "{");
    VoucherSource source;
    ASSERT_EQ(source.open(dir.path()), QString());
    ASSERT_EQ(source.count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(source.read(i).voucher->number, QString::number(i + 1));
    EXPECT_EQ(source.origin(2).file, dir.filePath(QStringLiteral("b.jsonl")));
    EXPECT_EQ(source.origin(2).line, 2);
}

struct BadVoucherCase
{
    const char *name;
    const char *file;
    QByteArray content;
    qsizetype bad; // the voucher that is refused
    int line;
    int column;
    const char *field;
};

class VoucherSourceBadVoucher : public testing::TestWithParam<BadVoucherCase>
{
};

TEST_P(VoucherSourceBadVoucher, RefusesThatVoucherAloneWithItsLineAndField)
{
    const BadVoucherCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(c.file));
    writeFile(path, c.content);
    VoucherSource source;
    ASSERT_EQ(source.open(path), QString());
    // The broken voucher still counts, so its neighbours keep their indexes.
    ASSERT_EQ(source.count(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        const BatchVoucher v = source.read(i);
        EXPECT_EQ(bool(v), i != c.bad) << i << v.errorText().toStdString();
    }
    const BatchVoucher bad = source.read(c.bad);
    EXPECT_EQ(bad.error.line, c.line);
    EXPECT_EQ(bad.error.column, c.column);
    EXPECT_EQ(bad.error.field, QLatin1String(c.field));
    EXPECT_TRUE(bad.errorText().startsWith(
        QStringLiteral("%1: line %2, column %3: %4").arg(path).arg(c.line).arg(c.column).arg(QLatin1String(c.field))))
        << bad.errorText().toStdString();
}

// In "listSameLine" the bracket is column 1, the voucher ends at 62, and comma, space and brace
// take 63 to 65, so the quote of "dtae" is at 61 + 5 = 66. In "notAnObject" the 7 is at 2 * 61 + 6
// = 128. In "linesSyntax" the voucher ends with its line, and column 15 is just past its last
// character.
INSTANTIATE_TEST_SUITE_P(Files, VoucherSourceBadVoucher,
    testing::Values(BadVoucherCase {"listField", "list.json",
                        "[\n" + voucher(1) + ",\n  {\"number\": \"2\",\n   \"entries\": [{\"debit\": \"1.005\"}]},\n"
                            + voucher(3) + "]",
                        1, 4, 26, "entries[1].debit"},
        BadVoucherCase {"listSameLine", "list.json", "[" + voucher(1) + ", {\"dtae\": 1}, " + voucher(3) + "]", 1, 1,
            int(voucher(1).size()) + 5, "dtae"},
        BadVoucherCase {"linesSyntax", "period.jsonl", voucher(1) + "\n" + voucher(2) + "\n{\"number\": \"3\"\n", 2, 3,
            15, "number"},
        BadVoucherCase {"notAnObject", "list.json", "[" + voucher(1) + ", " + voucher(2) + ", 7]", 2, 1,
            2 * int(voucher(1).size()) + 6, ""}),
    [](const testing::TestParamInfo<BadVoucherCase> &p) { return std::string(p.param.name); });

TEST(VoucherSource, AListThatCannotBeSplitRefusesTheWholeFile)
{
    // The first case leaves a text open after the 2, so quotes pair up wrongly from there and no
    // end of the list is found; the error points to the start of that voucher.
    const std::pair<QByteArray, const char *> cases[] = {
        {"[\n" + voucher(1) + ",\n{\"number\": \"2\n" + voucher(3) + "]",
            "line 3, column 1: the list of vouchers is not closed"},
        {"[" + voucher(1) + ",]", "a voucher expected after ','"}, {"[" + voucher(1) + "] x", "after the list"},
        {"[]", "holds no voucher"}, {"", "the file ends"}, // one voucher, refused by the parser when it is read
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    for (const auto &[content, message] : cases) {
        writeFile(path, content);
        VoucherSource source;
        QString error = source.open(path);
        if (error.isEmpty() && source.count() == 1)
            error = source.read(0).errorText();
        EXPECT_TRUE(error.contains(QLatin1String(message))) << content.constData() << "\n" << error.toStdString();
        EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
    }
    VoucherSource missing;
    EXPECT_FALSE(missing.open(dir.filePath(QStringLiteral("none.json"))).isEmpty());
    EXPECT_EQ(missing.count(), 0);
    QTemporaryDir empty;
    // The same object is opened again, so a failed open must not block the next one.
    EXPECT_TRUE(missing.open(empty.path()).contains(QStringLiteral("no voucher files")));
}

TEST(VoucherSource, InMemoryVouchersAndSharedCopies)
{
    VoucherData a;
    a.number = QStringLiteral("1");
    VoucherData b;
    b.number = QStringLiteral("2");
    // With no file behind the vouchers, the origin gives the label as its file and the position
    // counted from 1 as its line.
    const VoucherSource source = VoucherSource::ofVouchers({a, b}, QStringLiteral("screen"));
    const VoucherSource copy = source; // NOLINT(performance-unnecessary-copy-initialization)
    ASSERT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.read(1).voucher->number, QStringLiteral("2"));
    EXPECT_EQ(copy.origin(1).line, 2);
    EXPECT_EQ(copy.origin(1).file, QStringLiteral("screen"));
    EXPECT_EQ(VoucherSource().count(), 0);
}

// ---- Sheets ----------------------------------------------------------------------------------------

TEST(SheetLayout, FittingCountsWholePagesOfThePrintableHeight)
{
    // Sizes are in hundredths of a millimetre. The result is the number of whole pages that fit,
    // kept between 1 and MaximumPerSheet: 29700 / 9000 = 3.3 gives 3. A page height of 0 gives 1.
    const struct
    {
        double page;
        double printable;
        int fit;
    } cases[] = {
        {14000, 29700, 2}, // two 140 mm vouchers on A4 portrait
        {14850, 29700, 2}, // exactly half
        {14900, 29700, 1},
        {9000, 29700, 3},
        {12680, 28700, 2}, // the sample on A4 with 5 mm borders
        {40000, 29700, 1}, // larger than the sheet: still one
        {100, 29700, SheetLayout::MaximumPerSheet},
        {0, 29700, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SheetLayout::fitting(c.page, c.printable), c.fit) << c.page << " on " << c.printable;
}

TEST(SheetLayout, PlacesPagesInEqualSharesAndNumbersSheets)
{
    const SheetLayout two(QSizeF(26100, 12680), QSizeF(21000, 29700), 2);
    EXPECT_FALSE(two.fits()) << "261 mm is wider than A4";
    // Two pages get 29700 / 2 = 14850 each, enough for 14000; three would get 9900 each, so the
    // same page no longer fits.
    const SheetLayout a4(QSizeF(20000, 14000), QSizeF(21000, 29700), 2);
    EXPECT_TRUE(a4.fits());
    EXPECT_FALSE(SheetLayout(QSizeF(20000, 14000), QSizeF(21000, 29700), 3).fits());
    EXPECT_EQ(a4.sheetCount(0), 0);
    // Five pages at two a sheet need a third sheet, where slots() gives page 4 alone. Sheets and
    // pages count from 0.
    EXPECT_EQ(a4.sheetCount(5), 3);
    EXPECT_EQ(a4.slots(0, 5), (QList<SheetSlot> {{0, {0, 0}}, {1, {0, 14850}}}));
    EXPECT_EQ(a4.slots(2, 5), (QList<SheetSlot> {{4, {0, 0}}}));
    EXPECT_TRUE(a4.slots(3, 5).isEmpty());
    // Page 3 is on sheet 3 / 2 = 1, in place 3 % 2 = 1.
    EXPECT_EQ(a4.sheetOf(3), (std::pair<qint64, int>(1, 1)));
    const QList<QLineF> marks = a4.cutMarks();
    // The one boundary between two shares gets a mark at the left edge and one at the right.
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0], QLineF(0, 14850, SheetLayout::CutMarkLength, 14850));
    EXPECT_EQ(marks[1], QLineF(21000 - SheetLayout::CutMarkLength, 14850, 21000, 14850));
    EXPECT_TRUE(SheetLayout(QSizeF(20000, 14000)).cutMarks().isEmpty());
}

TEST(BatchPages, NumbersPagesAcrossVouchers)
{
    BatchPages pages;
    for (int n : {1, 3, 1, 2})
        pages.append(n);
    EXPECT_EQ(pages.vouchers(), 4);
    EXPECT_EQ(pages.pages(), 7);
    // Vouchers 0 and 1 hold 1 + 3 = 4 pages, so voucher 2 starts at page 4, counted from 0.
    EXPECT_EQ(pages.first(2), 4);
    // Each pair is a voucher index and a page within it; pages 1 to 3 all fall to voucher 1.
    const std::pair<qsizetype, int> expected[] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 1}};
    for (qint64 p = 0; p < 7; ++p)
        EXPECT_EQ(pages.at(p), expected[p]) << p;
}

} // namespace
