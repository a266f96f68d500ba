// Reading JSON. The parser is our own small one rather than QJsonDocument because an error must name
// the line of the offending field, and numbers must stay the decimal text they were written as (a
// double would turn 0.1 into a binary approximation before we ever see it).

#include "render/jsonreader_p.h"

namespace Ordwen::Render::Json {

namespace {

// Every error names the path of the field it stands in ("entries[2].debit"); an error between two
// members or items, or in a member's name, names the field before it. Only errors about the file as a
// whole (empty, not one object, text after it) name none.
class JsonReader
{
public:
    /// `invalidUtf8Byte`: where the file stops being UTF-8 (from 1), when `text` is the part before it.
    JsonReader(const QString &text, qsizetype invalidUtf8Byte) : m_text(text), m_invalidUtf8Byte(invalidUtf8Byte) { }

    // Reads the one object and insists that nothing but blanks surrounds it. The opening character
    // is checked here because value() would accept a list or a bare number just as well. An empty
    // text passes that check and fails inside value(), where the path is still empty, so the error
    // names no field.
    std::unique_ptr<JsonValue> document()
    {
        skipBlank();
        if (!atEnd() && peek() != QLatin1Char('{'))
            fail(QStringLiteral("the file must hold one voucher object { ... }"));
        auto v = value(0);
        skipBlank();
        // A bad byte right after a complete object still has to fail, though `text` itself is used
        // up by then; fail() then swaps this message for the UTF-8 one.
        if (m_invalidUtf8Byte > 0 || m_pos < m_text.size())
            fail(QStringLiteral("unexpected text after the voucher object"));
        return v;
    }

private:
    // Throws with the current position and path, so callers set m_path before calling when the
    // blame belongs to another field. Being noreturn, it can also end value(), which has no return
    // after its last failure.
    [[noreturn]] void fail(const QString &message) const
    {
        // Reading stops where the bytes stop being UTF-8: whatever is missing there is that byte's fault.
        if (m_invalidUtf8Byte > 0 && m_pos >= m_text.size())
            throw Failure {{m_line, column(), m_path,
                QStringLiteral("the file is not valid UTF-8 text (byte %1)").arg(m_invalidUtf8Byte)}};
        throw Failure {{m_line, column(), m_path, message}};
    }
    // Fails at the field `previous` (the member before), or at the object when there is none.
    [[noreturn]] void failAfter(
        const std::optional<QString> &previous, const QString &message, const QString &afterMessage)
    {
        // Only the field name moves back to the previous member; line and column stay where
        // reading stopped. For {"a": 1,} the error names "a" but points at the closing brace.
        if (previous)
            m_path = *previous;
        fail(previous ? afterMessage : message);
    }
    // Columns count from 1 in UTF-16 units, so a character outside the basic plane takes two and a
    // tab takes one.
    int column() const { return int(m_pos - m_lineStart) + 1; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // At the end this gives a null QChar, which matches none of the characters the callers compare
    // with. They can therefore test peek() first and ask atEnd() only to choose the message.
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }

    // The only place that moves m_pos, which keeps line and column in step with it. It indexes the
    // text directly, so the caller must know that a character is left. Only \n starts a new line;
    // the \r of a \r\n pair counts as one more column of the old line.
    void advance()
    {
        if (m_text[m_pos] == QLatin1Char('\n')) {
            ++m_line;
            m_lineStart = m_pos + 1;
        }
        ++m_pos;
    }

    void skipBlank()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
                return;
            advance();
        }
    }

    void expect(char c, const char *what)
    {
        if (peek() != QLatin1Char(c))
            fail(atEnd() ? QStringLiteral("the file ends where %1 is expected").arg(QLatin1String(what))
                         : QStringLiteral("%1 expected").arg(QLatin1String(what)));
        advance();
    }

    // The closing bracket `c`, else a failure at the member or item before it.
    void failAfterUnless(char c, const QString &previous, const char *what, const QString &message)
    {
        if (peek() == QLatin1Char(c)) {
            advance();
            return;
        }
        m_path = previous;
        if (atEnd())
            fail(QStringLiteral("the file ends where ',' or %1 is expected after this field").arg(QLatin1String(what)));
        fail(message);
    }

    // Reads one value of any type by recursive descent, starting on its first character: callers
    // skip the blanks first. On a normal return m_pos is just past the value and m_path is again
    // what it was on entry; the object and list loops rely on that when they save m_path as
    // `previous`.
    std::unique_ptr<JsonValue> value(int depth)
    {
        // The outermost object has depth 0, so a value at depth 16 still passes and one at 17
        // fails. The limit also bounds the recursion, so a file of endless opening brackets cannot
        // exhaust the stack.
        if (depth > MaximumDepth)
            fail(QStringLiteral("nested more than %1 levels deep").arg(MaximumDepth));
        // Objects and lists count as well as the plain values inside them; member names do not.
        if (++m_values > MaximumValues)
            fail(QStringLiteral("more than %1 values in the file").arg(MaximumValues));
        auto v = std::make_unique<JsonValue>();
        // The position is taken before anything is consumed, so it marks the first character: the
        // opening bracket, quote, sign or digit.
        v->line = m_line;
        v->column = column();
        if (atEnd())
            fail(QStringLiteral("the file ends where a value is expected"));
        const QChar c = peek();
        if (c == QLatin1Char('{')) {
            v->type = JsonValue::Type::Object;
            const QString objectPath = m_path;
            // Optional rather than an empty string, since a member named "" in the outermost
            // object has an empty path of its own and must still count as a previous member.
            std::optional<QString> previous; // the path of the member before, for errors between members
            advance();
            skipBlank();
            // The empty object is settled before the loop, because each pass of the loop demands a
            // member. That is also what refuses a comma before the closing brace.
            if (peek() == QLatin1Char('}')) {
                advance();
                return v;
            }
            for (;;) {
                skipBlank();
                const int keyLine = m_line;
                const int keyColumn = column();
                if (peek() != QLatin1Char('"'))
                    failAfter(previous, QStringLiteral("a member name in double quotes expected"),
                        QStringLiteral("a member name in double quotes expected after this field"));
                QString key;
                // string() knows nothing of members and would report the object's path. The error
                // is caught here to name the field before and to say that the fault lies in a
                // name, while its line and column stay as thrown.
                try {
                    key = string();
                } catch (Failure &f) {
                    f.error.field = previous.value_or(objectPath);
                    f.error.message = (previous ? QStringLiteral("in the member name after this field: ")
                                                : QStringLiteral("in a member name: "))
                        + f.error.message;
                    throw;
                }
                // Extends the path before the value is read, so errors inside it name it: under
                // "entries[2]" the key "debit" gives "entries[2].debit". It must also come before
                // `key` is moved into the member list.
                m_path = objectPath.isEmpty() ? key : objectPath + QLatin1Char('.') + key;
                skipBlank();
                expect(':', "':'");
                skipBlank();
                auto member = value(depth + 1);
                member->keyLine = keyLine;
                member->keyColumn = keyColumn;
                // Members keep the order of the file, and a repeated name is stored twice; nothing
                // here refuses duplicates, so whoever searches the tree meets both.
                v->members.emplace_back(std::move(key), std::move(member));
                previous = m_path;
                m_path = objectPath;
                skipBlank();
                if (peek() == QLatin1Char(',')) {
                    advance();
                    continue;
                }
                failAfterUnless('}', *previous, "'}'", QStringLiteral("',' or '}' expected after this field"));
                return v;
            }
        }
        if (c == QLatin1Char('[')) {
            v->type = JsonValue::Type::Array;
            const QString listPath = m_path;
            advance();
            skipBlank();
            if (peek() == QLatin1Char(']')) {
                advance();
                return v;
            }
            for (;;) {
                skipBlank();
                // Checked before the next item is read, while m_path is still the list's: item
                // 10000 is accepted, and the error for one more names the list itself.
                if (v->items.size() >= size_t(MaximumEntries))
                    fail(QStringLiteral("more than %1 items in a list").arg(MaximumEntries));
                // Items are numbered from 1 in paths, so the first one is "[1]" although it sits
                // at index 0 of `items`.
                m_path = listPath + QStringLiteral("[%1]").arg(v->items.size() + 1);
                v->items.push_back(value(depth + 1));
                const QString previous = m_path;
                m_path = listPath;
                skipBlank();
                if (peek() == QLatin1Char(',')) {
                    advance();
                    continue;
                }
                failAfterUnless(']', previous, "']'", QStringLiteral("',' or ']' expected after this item"));
                return v;
            }
        }
        if (c == QLatin1Char('"')) {
            v->type = JsonValue::Type::String;
            v->text = string();
            return v;
        }
        if (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            v->type = JsonValue::Type::Number;
            v->text = number();
            return v;
        }
        // Matches only the beginning of what follows. In "nullx" the word null is taken as the
        // value, and the caller then fails on the x because it wants a comma or a closing bracket.
        for (const auto &[word, type, flag] :
            {std::tuple {"true", JsonValue::Type::Bool, true}, std::tuple {"false", JsonValue::Type::Bool, false},
                std::tuple {"null", JsonValue::Type::Null, false}}) {
            const QLatin1String w(word);
            if (QStringView(m_text).mid(m_pos).startsWith(w)) {
                for (qsizetype k = 0; k < w.size(); ++k)
                    advance();
                v->type = type;
                v->boolean = flag;
                return v;
            }
        }
        fail(QStringLiteral(
            "a value expected (text in double quotes, a number, true, false, null, a list or an object)"));
    }

    // Checks the JSON number grammar and returns the characters untouched, so "1.50" stays "1.50"
    // and no precision is lost. A leading plus never gets here, since value() starts a number only
    // on a minus or a digit.
    QString number()
    {
        const qsizetype start = m_pos;
        if (peek() == QLatin1Char('-'))
            advance();
        // Returns how many digits it consumed, so that each part of the number can refuse an empty
        // run, as in "-", "1." or "1e+".
        auto digits = [this] {
            qsizetype n = 0;
            while (!atEnd() && peek() >= QLatin1Char('0') && peek() <= QLatin1Char('9')) {
                advance();
                ++n;
            }
            return n;
        };
        // JSON writes no leading zeros: 01 is no number (and would be octal to some readers).
        if (peek() == QLatin1Char('0') && m_pos + 1 < m_text.size() && m_text[m_pos + 1] >= QLatin1Char('0')
            && m_text[m_pos + 1] <= QLatin1Char('9'))
            fail(QStringLiteral("a number with a leading zero; write it without (1, not 01)"));
        if (digits() == 0)
            fail(QStringLiteral("a digit expected"));
        if (peek() == QLatin1Char('.')) {
            advance();
            if (digits() == 0)
                fail(QStringLiteral("a digit expected after the decimal point"));
        }
        if (peek() == QLatin1Char('e') || peek() == QLatin1Char('E')) {
            advance();
            if (peek() == QLatin1Char('+') || peek() == QLatin1Char('-'))
                advance();
            if (digits() == 0)
                fail(QStringLiteral("a digit expected in the exponent"));
        }
        // The 64 characters include sign, point and exponent.
        if (m_pos - start > 64)
            fail(QStringLiteral("number too long"));
        return m_text.mid(start, m_pos - start);
    }

    // Reads exactly four digits, most significant first: "00e9" runs through 0, 0, 14 to 14 * 16 +
    // 9 = 233.
    int hex4()
    {
        int value = 0;
        for (int k = 0; k < 4; ++k) {
            if (atEnd())
                fail(QStringLiteral("the file ends inside a \\u escape"));
            const int d = hexDigit(peek());
            if (d < 0)
                fail(QStringLiteral("four hexadecimal digits expected after \\u"));
            value = value * 16 + d;
            advance();
        }
        return value;
    }

    static int hexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }

    // Reads a text or a member name from its opening quote to just past the closing one and
    // returns it with the escapes resolved. The caller has already seen the opening quote.
    QString string()
    {
        advance(); // the opening quote
        QString out;
        for (;;) {
            // Must precede the control character test: at the end peek() yields a null character,
            // which would otherwise be reported as a control character.
            if (atEnd())
                fail(QStringLiteral("the file ends inside a text; a closing '\"' is missing"));
            const QChar c = peek();
            if (c == QLatin1Char('"')) {
                advance();
                break;
            }
            if (c.unicode() < 0x20)
                fail(QStringLiteral("a control character or line break inside a text; write it as an escape"));
            if (c != QLatin1Char('\\')) {
                out += c;
                advance();
            } else {
                advance();
                if (atEnd())
                    fail(QStringLiteral("the file ends inside an escape"));
                const char16_t e = peek().unicode();
                // The escape letter is consumed before the switch so that hex4() starts on the
                // first digit after the u.
                advance();
                switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += QChar(e);
                    break;
                case 'b':
                    out += QChar(0x08);
                    break;
                case 'f':
                    out += QChar(0x0c);
                    break;
                case 'n':
                    out += QChar(0x0a);
                    break;
                case 'r':
                    out += QChar(0x0d);
                    break;
                case 't':
                    out += QChar(0x09);
                    break;
                case 'u': {
                    const int first = hex4();
                    if (first >= 0xdc00 && first <= 0xdfff)
                        fail(QStringLiteral("a lone low surrogate in a \\u escape"));
                    if (first >= 0xd800 && first <= 0xdbff) {
                        if (peek() != QLatin1Char('\\'))
                            fail(QStringLiteral("a high surrogate without its low surrogate"));
                        advance();
                        if (peek() != QLatin1Char('u'))
                            fail(QStringLiteral("a high surrogate without its low surrogate"));
                        advance();
                        const int second = hex4();
                        if (second < 0xdc00 || second > 0xdfff)
                            fail(QStringLiteral("a high surrogate without its low surrogate"));
                        out += QChar(char16_t(first));
                        out += QChar(char16_t(second));
                    } else {
                        if (first == 0)
                            fail(QStringLiteral("a NUL character in a text"));
                        out += QChar(char16_t(first));
                    }
                    break;
                }
                default:
                    fail(QStringLiteral("unknown escape \\%1").arg(QChar(e)));
                }
            }
            if (out.size() > MaximumTextLength)
                fail(QStringLiteral("text longer than %1 characters").arg(MaximumTextLength));
        }
        return out;
    }

    // A reference, not a copy: the string must outlive the reader, as it does within
    // readDocument().
    const QString &m_text;
    const qsizetype m_invalidUtf8Byte;
    QString m_path; // of the value being read
    qsizetype m_pos = 0;
    qsizetype m_lineStart = 0;
    int m_line = 1;
    int m_values = 0;
};

} // namespace

std::unique_ptr<JsonValue> readDocument(const QString &text, qsizetype invalidUtf8Byte)
{
    JsonReader reader(text, invalidUtf8Byte);
    return reader.document();
}

// Walks the bytes sequence by sequence and returns where the first bad sequence starts, not the
// byte within it that breaks it. For 41 E4 B8 the result is 1, as E4 needs two more bytes and only
// one is left. The offset counts from 0, whereas readDocument() takes a byte number from 1.
qsizetype firstInvalidUtf8(QByteArrayView b)
{
    const qsizetype n = b.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = uchar(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        // The allowed range of the second byte, which some lead bytes narrow. After E0 or F0 a
        // lower value would be an overlong form, after ED a higher one a surrogate, and after F4 a
        // higher one would pass U+10FFFF.
        uchar low = 0x80;
        uchar high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            length = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            length = 3;
            if (c == 0xe0)
                low = 0xa0;
            if (c == 0xed)
                high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            length = 4;
            if (c == 0xf0)
                low = 0x90;
            if (c == 0xf4)
                high = 0x8f;
        } else {
            // Bytes 80 to BF cannot start a sequence, C0 and C1 could only start overlong forms,
            // and F5 to FF do not occur in UTF-8.
            return i;
        }
        if (i + length > n)
            return i;
        for (int k = 1; k < length; ++k) {
            const uchar t = uchar(b[i + k]);
            if (t < (k == 1 ? low : 0x80) || t > (k == 1 ? high : 0xbf))
                return i;
        }
        i += length;
    }
    return -1;
}

} // namespace Ordwen::Render::Json
