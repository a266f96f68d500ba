// A batch's vouchers are indexed, not loaded: opening a file walks its bytes once, a chunk at a time, and
// keeps where each voucher starts and ends; reading a voucher seeks there and parses that range alone.
// So a period's ten thousand vouchers cost a few hundred kilobytes of index, and a malformed voucher
// costs only itself.

#include "render/vouchersource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <vector>

namespace Ordwen::Render {

namespace {

// Splits voucher files into byte ranges when a source is opened, and turns one range into a
// voucher when it is read. open() passes each file to scanFile(), which picks scanList(),
// scanLines() or a single whole-file item from the suffix and first value; all append to one
// vector, in file order. A scan stops by throwing Failed, which open() catches and returns as
// text. The finished index is shared as const, and read() uses an Item to seek, parse and shift
// error positions from the range to the file.
constexpr qint64 ChunkSize = 1 << 20;

struct Item
{
    // Byte offset in the file, a byte order mark included. The line and column below belong to the
    // byte at this offset, which read() relies on when it shifts the parser's positions.
    qint64 offset = 0;
    qint32 length = 0; // INT_MAX stands for anything longer, which read() refuses as too large anyway
    qint32 line = 1;
    qint32 column = 1;
    // Index into Index::files, so that an item carries no path of its own.
    qint32 file = 0;
};

bool isBlank(int b)
{
    return b == ' ' || b == '\t' || b == '\n' || b == '\r';
}

// The bytes of a file one at a time, read a chunk at a time, with the line and column (in characters)
// of the next byte.
class Scanner
{
public:
    Scanner(QFile &file, qint64 from) : m_file(file), m_pos(from) { }

    // Returns the next byte as 0 to 255, or -1 when a read brings nothing. The end of the file and
    // a read error look the same here, so the list and line scanners ask failed() after a -1.
    int get()
    {
        if (m_at >= m_buffer.size()) {
            m_buffer = m_file.read(ChunkSize);
            m_at = 0;
            if (m_buffer.isEmpty())
                return -1;
        }
        const int b = uchar(m_buffer[m_at++]);
        ++m_pos;
        if (b == '\n') {
            ++m_line;
            // UTF-8 continuation bytes have the form 10xxxxxx and do not move the column, so
            // columns count characters: "é" is the bytes C3 A9, and only C3 advances it.
            m_column = 1;
        } else if ((b & 0xc0) != 0x80) {
            ++m_column;
        }
        return b;
    }
    // Position, line and column of the byte get() returned last.
    qint64 lastPos() const { return m_pos - 1; }
    // Offset just past the last byte returned, which makes it the exclusive end of a range that
    // closes with that byte.
    qint64 pos() const { return m_pos; }
    int line() const { return m_line; }
    int column() const { return m_column; }
    bool failed() const { return m_file.error() != QFileDevice::NoError; }

private:
    QFile &m_file;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qint64 m_pos = 0;
    int m_line = 1;
    int m_column = 1;
};

// Thrown by the scanners to leave their nested loops at once. The text has no path in it; open()
// puts that in front.
struct Failed
{
    QString text;
};

Item itemAt(qint64 offset, qint64 end, int line, int column, int file)
{
    return {offset, qint32(std::min<qint64>(end - offset, INT_MAX)), line, column, file};
}

// A list of vouchers: the byte range of each item between the brackets, found by counting brackets
// outside texts. What an item holds is left to the parser.
void scanList(Scanner &in, int file, std::vector<Item> &items, qsizetype limit)
{
    // The '[' has been read.
    int depth = 1;
    bool inText = false;
    bool escaped = false;
    bool afterComma = false;
    qint64 start = -1;
    qint64 end = 0;
    // Until a voucher starts, these point at the '[' itself (get() has already moved one column
    // past it), so an unclosed list without a voucher is reported at its bracket.
    int line = in.line();
    int column = in.column() - 1;
    const auto push = [&] {
        // The vector holds the items of all files scanned so far, so the limit applies to the
        // whole source and not to each file.
        if (qsizetype(items.size()) >= limit)
            throw Failed {QStringLiteral("line %1, column %2: more than %3 vouchers").arg(line).arg(column).arg(limit)};
        items.push_back(itemAt(start, end, line, column, file));
        start = -1;
    };
    for (;;) {
        // Taken before get(), which moves the position on to the following byte; messages and
        // items need the position of the byte itself.
        const int colBefore = in.column();
        const int lineBefore = in.line();
        const int b = in.get();
        if (b < 0) {
            if (in.failed())
                throw Failed {QStringLiteral("the file cannot be read to its end")};
            throw Failed {QStringLiteral("line %1, column %2: the list of vouchers is not closed after the voucher "
                                         "that starts here (a bracket or a quote is missing)")
                              .arg(line)
                              .arg(column)};
        }
        // Commas and brackets inside a quoted text must not split or nest. The byte after a
        // backslash is skipped, so \" does not close the text, while in \\" the second backslash
        // is the skipped one and the quote does close it.
        if (inText) {
            if (escaped)
                escaped = false;
            else if (b == '\\')
                escaped = true;
            else if (b == '"')
                inText = false;
            end = in.pos();
            continue;
        }
        // Between vouchers: start is -1 until the first byte of an item. "[]" therefore ends here
        // with no item, whereas "[{},]" is refused because afterComma is still set at the bracket.
        if (depth == 1 && start < 0) {
            if (isBlank(b))
                continue;
            if (b == ']') {
                if (afterComma)
                    throw Failed {QStringLiteral("line %1, column %2: a voucher expected after ','")
                                      .arg(lineBefore)
                                      .arg(colBefore)};
                return;
            }
            if (b == ',')
                throw Failed {
                    QStringLiteral("line %1, column %2: a voucher expected before ','").arg(lineBefore).arg(colBefore)};
            start = in.lastPos();
            line = lineBefore;
            column = colBefore;
            afterComma = false;
        }
        // Only a comma or bracket at the list's own level ends an item. In [{"a":1} , {}] the
        // first item starts at offset 1, its '}' sets end to 8, the blank leaves end alone and the
        // comma stores offset 1 with length 7.
        if (depth == 1 && (b == ',' || b == ']')) {
            push();
            if (b == ']')
                return;
            afterComma = true;
            continue;
        }
        // Both bracket kinds share one counter, so a pair such as "{]" still balances here and is
        // left for the parser to refuse in that voucher alone.
        if (b == '"')
            inText = true;
        else if (b == '{' || b == '[')
            ++depth;
        else if (b == '}' || b == ']')
            --depth;
        if (!isBlank(b))
            end = in.pos();
    }
}

// JSON Lines: every line that is not blank is one voucher.
void scanLines(Scanner &in, qint64 from, int file, std::vector<Item> &items, qsizetype limit)
{
    qint64 lineStart = from;
    int line = in.line();
    bool content = false;
    qint64 end = from;
    for (;;) {
        const int b = in.get();
        if (b < 0 || b == '\n') {
            if (content) {
                if (qsizetype(items.size()) >= limit)
                    throw Failed {QStringLiteral("line %1: more than %2 vouchers").arg(line).arg(limit)};
                // The range begins at the start of the line, leading blanks included, so column 1
                // is right and parser columns need no shift. It ends after the last byte that is
                // not blank, which drops the '\r' of a CRLF line.
                items.push_back(itemAt(lineStart, end, line, 1, file));
            }
            if (b < 0) {
                if (in.failed())
                    throw Failed {QStringLiteral("the file cannot be read to its end")};
                return;
            }
            lineStart = in.pos();
            line = in.line();
            content = false;
            continue;
        }
        if (!isBlank(b)) {
            content = true;
            end = in.pos();
        }
    }
}

// What kind of file this is, judged by its first value: a list; one object that ends on its first line
// with more after it (JSON Lines); otherwise one voucher, whatever the parser then makes of it.
void scanFile(const QString &path, int fileIndex, std::vector<Item> &items, qsizetype limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failed {file.errorString()};
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool linesByName = suffix == QLatin1String("jsonl") || suffix == QLatin1String("ndjson");
    qint64 bom = 0;
    // peek() leaves the file position alone. Skipping the mark lets the first byte seen be that of
    // the first value and keeps the first line's columns starting at 1.
    if (file.peek(3) == "\xEF\xBB\xBF") {
        bom = 3;
        file.seek(3);
    }
    Scanner in(file, bom);
    // The suffix decides before the content is looked at, so a lone object in a .jsonl file is
    // still split by lines.
    if (linesByName) {
        scanLines(in, bom, fileIndex, items, limit);
        return;
    }
    int b = in.get();
    while (b >= 0 && isBlank(b))
        b = in.get();
    if (b == '[') {
        scanList(in, fileIndex, items, limit);
        for (b = in.get(); b >= 0; b = in.get()) {
            if (!isBlank(b))
                throw Failed {QStringLiteral("line %1, column %2: unexpected text after the list of vouchers")
                                  .arg(in.line())
                                  .arg(in.column() - 1)};
        }
        return;
    }
    const auto single = [&] { items.push_back(itemAt(0, file.size(), 1, 1, fileIndex)); };
    if (b != '{') {
        single();
        return;
    }
    // Find where the first object ends, and whether another follows on a later line.
    const int firstLine = in.line();
    int depth = 1;
    bool inText = false;
    bool escaped = false;
    while (depth > 0) {
        b = in.get();
        // An object that runs over its first line cannot be one line of JSON Lines, so the scan
        // stops early and the whole file becomes one item.
        if (b < 0 || in.line() > firstLine) {
            single();
            return;
        }
        if (inText) {
            if (escaped)
                escaped = false;
            else if (b == '\\')
                escaped = true;
            else if (b == '"')
                inText = false;
        } else if (b == '"') {
            inText = true;
        } else if (b == '{' || b == '[') {
            ++depth;
        } else if (b == '}' || b == ']') {
            --depth;
        }
    }
    for (b = in.get(); b >= 0 && isBlank(b); b = in.get()) { }
    // {"a":1} followed by {"a":2} on the next line goes on to scanLines(); more text on the same
    // line does not, and the parser gets the whole file to judge.
    if (b < 0 || in.line() == firstLine) {
        single();
        return;
    }
    file.seek(bom);
    Scanner again(file, bom);
    scanLines(again, bom, fileIndex, items, limit);
}

} // namespace

// Holds either vouchers in memory with their name, or files with their items. The accessors take a
// non-empty memory list as the sign of the first kind.
struct VoucherSource::Index
{
    QStringList files;
    std::vector<Item> items;
    QList<VoucherData> memory;
    QString name;
};

QString BatchVoucher::errorText() const
{
    const QString where = error.toString();
    return origin.file.isEmpty() ? where : QStringLiteral("%1: %2").arg(origin.file, where);
}

// d gets an empty index, so count() and files() need no null test on a new source.
VoucherSource::VoucherSource() : d(std::make_shared<Index>()) { }

VoucherSource VoucherSource::ofVouchers(QList<VoucherData> vouchers, const QString &name)
{
    auto index = std::make_shared<Index>();
    index->memory = std::move(vouchers);
    index->name = name;
    VoucherSource source;
    source.d = std::move(index);
    return source;
}

QString VoucherSource::open(const QString &path)
{
    // The old index is replaced, not changed, so copies of this source keep theirs. The new one is
    // built aside and put in place only at the end; an early return leaves this source empty.
    d = std::make_shared<Index>();
    auto index = std::make_shared<Index>();
    const QFileInfo info(path);
    if (info.isDir()) {
        const QDir dir(path);
        const QStringList names = dir.entryList(
            {QStringLiteral("*.json"), QStringLiteral("*.jsonl"), QStringLiteral("*.ndjson")}, QDir::Files, QDir::Name);
        for (const QString &name : names)
            index->files << (path.endsWith(QLatin1Char('/')) ? path + name : path + QLatin1Char('/') + name);
        if (index->files.isEmpty())
            return QStringLiteral("%1: the folder holds no voucher files (*.json, *.jsonl)").arg(path);
    } else {
        index->files << path;
    }
    for (qsizetype k = 0; k < index->files.size(); ++k) {
        try {
            scanFile(index->files[k], int(k), index->items, MaximumVouchers);
        } catch (const Failed &f) {
            return QStringLiteral("%1: %2").arg(index->files[k], f.text);
        }
    }
    if (index->items.empty())
        return QStringLiteral("%1: holds no voucher").arg(path);
    index->items.shrink_to_fit();
    d = std::move(index);
    return {};
}

qsizetype VoucherSource::count() const
{
    return d->memory.isEmpty() ? qsizetype(d->items.size()) : d->memory.size();
}

VoucherOrigin VoucherSource::origin(qsizetype i) const
{
    // The caller must keep i within 0 to count() - 1; the assertion checks this in debug builds.
    Q_ASSERT_X(i >= 0 && i < count(), "VoucherSource::origin", "voucher index out of range");
    if (!d->memory.isEmpty())
        return {d->name, int(i + 1)};
    const Item &item = d->items[size_t(i)];
    return {d->files[item.file], item.line};
}

// Opens its own QFile on each call and changes nothing in the shared index, which is what lets
// several threads read at once.
BatchVoucher VoucherSource::read(qsizetype i) const
{
    BatchVoucher out;
    out.origin = origin(i);
    if (!d->memory.isEmpty()) {
        out.voucher = d->memory[i];
        return out;
    }
    const Item &item = d->items[size_t(i)];
    if (item.length > MaximumVoucherFileSize) {
        out.error = {item.line, item.column, QString(),
            QStringLiteral("the voucher is larger than %1 bytes").arg(MaximumVoucherFileSize)};
        return out;
    }
    QFile file(out.origin.file);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(item.offset)) {
        out.error = {item.line, item.column, QString(), QStringLiteral("cannot be read: %1").arg(file.errorString())};
        return out;
    }
    const QByteArray bytes = file.read(item.length);
    // Fewer bytes than indexed means the range can no longer be had in full, so a truncated piece
    // never reaches the parser.
    if (bytes.size() != item.length) {
        out.error = {item.line, item.column, QString(), QStringLiteral("the file changed since it was opened")};
        return out;
    }
    VoucherParseResult parsed = parseVoucher(bytes);
    if (parsed) {
        out.voucher = std::move(parsed.voucher);
        return out;
    }
    out.error = parsed.error;
    if (out.error.line == 1)
        out.error.column += item.column - 1;
    out.error.line += item.line - 1;
    return out;
}

QStringList VoucherSource::files() const
{
    return d->files;
}

} // namespace Ordwen::Render
