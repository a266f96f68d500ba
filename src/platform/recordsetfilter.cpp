/*
 * Turns a filter text such as Name = 'x' AND Size > 3 into a test on the values of a row. parse()
 * builds a tree of And, Or and comparison nodes from the text alone and keeps it in a process-wide
 * cache guarded by a mutex. Bound then ties such a tree to a list of fields, turning names into
 * positions and literals into the field's kind of value once, so that matches() only has to walk
 * the result. It also collects the equality terms every matching row must meet, as hash keys.
 * Those keys must be formed exactly as indexKeyOf() forms them from row values, and they only
 * narrow the choice: matches() has the last word.
 */
#include "recordsetfilter_p.h"

#include "errorinfo.h"

#include <QMutex>

#include <cmath>
#include <cstring>
#include <string>

namespace Ordwen::FilterLang {

namespace {

// Deeper nesting is refused rather than risking the stack.
constexpr int MaxNesting = 256;

// Does not return, which lets the parser's functions end in a call to it. Positions in the
// messages count from 1 while m_pos counts from 0, hence the + 1 at the calls.
[[noreturn]] void filterError(const QString &what)
{
    raiseError(RecordsetError, QStringLiteral("Filter: ") + what, QString::fromLatin1(RecordsetProgId));
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

bool isWild(QChar c)
{
    return c == u'*' || c == u'%';
}

// Recursive descent with one method per precedence level: OR binds loosest, then AND, then
// parentheses and comparisons. So a=1 OR b=2 AND c=3 becomes Or(a=1, And(b=2, c=3)). The text is
// held by reference and must outlive the parser.
class Parser
{
public:
    explicit Parser(const QString &text) : m_s(text) { }

    Node parseAll()
    {
        Node n = parseOr();
        skipBlanks();
        // A complete expression may end before the text does, as in a = 1 b = 2; anything left
        // over is an error. A stray closing parenthesis gets its own message.
        if (m_pos < m_s.size()) {
            if (m_s[m_pos] == u')')
                filterError(QStringLiteral("')' at position %1 has no matching '('").arg(m_pos + 1));
            filterError(QStringLiteral("unexpected '%1' at position %2").arg(wordAt(m_pos)).arg(m_pos + 1));
        }
        return n;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
    }

    /// The run of name characters (or the single character) at `p`, for messages.
    QString wordAt(qsizetype p) const
    {
        qsizetype e = p;
        while (e < m_s.size() && isNameChar(m_s[e]))
            ++e;
        return e > p ? m_s.mid(p, e - p) : m_s.mid(p, 1);
    }

    /// Consumes the keyword when it stands at the current position as a whole word.
    bool keyword(QLatin1String kw)
    {
        skipBlanks();
        const qsizetype n = kw.size();
        // The length is tested first so that a shorter rest cannot match. Blanks stay skipped even
        // when the keyword is absent, which callers can bear since each of them skips blanks next
        // anyway.
        if (m_pos + n > m_s.size() || QStringView(m_s).mid(m_pos, n).compare(kw, Qt::CaseInsensitive) != 0)
            return false;
        // The following character must not continue the word: ORDER is not OR, while OR( is
        // accepted.
        if (m_pos + n < m_s.size() && isNameChar(m_s[m_pos + n]))
            return false;
        m_pos += n;
        return true;
    }

    Node parseOr()
    {
        Node first = parseAnd();
        // A single operand is returned as it is, so an Or node has at least two children. A chain
        // a OR b OR c becomes one node with three children, and long chains do not deepen the
        // tree.
        if (!keyword(QLatin1String("OR")))
            return first;
        Node n;
        n.kind = Node::Kind::Or;
        n.children.push_back(std::move(first));
        do {
            n.children.push_back(parseAnd());
        } while (keyword(QLatin1String("OR")));
        return n;
    }

    Node parseAnd()
    {
        Node first = parsePrimary();
        // Flattened like parseOr(), but an And in parentheses stays a child node of its own; Bound
        // takes no equality terms from such a nested And.
        if (!keyword(QLatin1String("AND")))
            return first;
        Node n;
        n.kind = Node::Kind::And;
        n.children.push_back(std::move(first));
        do {
            n.children.push_back(parsePrimary());
        } while (keyword(QLatin1String("AND")));
        return n;
    }

    Node parsePrimary()
    {
        skipBlanks();
        if (m_pos < m_s.size() && m_s[m_pos] == u'(') {
            const qsizetype open = m_pos++;
            // Each level costs a few stack frames here and when the filter is bound and evaluated; real
            // filters nest a handful of levels.
            if (++m_depth > MaxNesting)
                filterError(QStringLiteral("parentheses nest deeper than %1 levels at position %2")
                                .arg(MaxNesting)
                                .arg(open + 1));
            Node inner = parseOr();
            // Counts the parentheses open at the moment, not all of them: (a=1) AND (b=2) never
            // gets beyond 1. The parentheses leave no node, so ((a=1)) yields a bare comparison.
            --m_depth;
            skipBlanks();
            if (m_pos >= m_s.size() || m_s[m_pos] != u')')
                filterError(QStringLiteral("'(' at position %1 is not closed").arg(open + 1));
            ++m_pos;
            return inner;
        }
        return parseComparison();
    }

    Node parseComparison()
    {
        Node n;
        n.kind = Node::Kind::Compare;
        n.field = parseFieldName();
        n.op = parseOperator(n.field);
        n.value = parseValue();
        return n;
    }

    QString parseFieldName()
    {
        skipBlanks();
        if (m_pos >= m_s.size())
            filterError(QStringLiteral("a field name is missing at the end"));
        const qsizetype start = m_pos;
        if (m_s[m_pos] == u'[') {
            // The name ends at the first closing bracket and so cannot contain one. Blanks inside
            // it are allowed, those at its ends are trimmed, and the keyword test further down
            // does not apply.
            const qsizetype close = m_s.indexOf(u']', m_pos + 1);
            if (close < 0)
                filterError(QStringLiteral("'[' at position %1 is not closed").arg(start + 1));
            QString name = m_s.mid(m_pos + 1, close - m_pos - 1).trimmed();
            if (name.isEmpty())
                filterError(QStringLiteral("empty field name at position %1").arg(start + 1));
            m_pos = close + 1;
            return name;
        }
        while (m_pos < m_s.size() && isNameChar(m_s[m_pos]))
            ++m_pos;
        if (m_pos == start)
            filterError(
                QStringLiteral("a field name is expected at position %1, not '%2'").arg(start + 1).arg(m_s[start]));
        QString name = m_s.mid(start, m_pos - start);
        // A field that is named like a keyword must be written in brackets.
        for (const char *kw : {"AND", "OR", "LIKE"}) {
            if (name.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0)
                filterError(
                    QStringLiteral("a field name is expected at position %1, not '%2'").arg(start + 1).arg(name));
        }
        return name;
    }

    CompareOp parseOperator(const QString &field)
    {
        skipBlanks();
        const auto at = [&](const char16_t *op) { return QStringView(m_s).mid(m_pos).startsWith(QStringView(op)); };
        struct
        {
            const char16_t *text;
            CompareOp op;
        } const ops[] = {
            {u"<=", CompareOp::LessEqual},
            {u">=", CompareOp::GreaterEqual},
            {u"<>", CompareOp::NotEqual},
            {u"=", CompareOp::Equal},
            {u"<", CompareOp::Less},
            {u">", CompareOp::Greater},
        };
        // The order of the table matters: two-character operators stand first. Were < tried before
        // <=, a <= 1 would leave = 1 behind, which is no value.
        for (const auto &o : ops) {
            if (at(o.text)) {
                m_pos += qsizetype(std::char_traits<char16_t>::length(o.text));
                return o.op;
            }
        }
        if (keyword(QLatin1String("LIKE")))
            return CompareOp::Like;
        if (m_pos >= m_s.size())
            filterError(QStringLiteral("a comparison operator is missing after '%1'").arg(field));
        filterError(QStringLiteral("a comparison operator is expected after '%1' at position %2, not '%3'")
                        .arg(field)
                        .arg(m_pos + 1)
                        .arg(wordAt(m_pos)));
    }

    Literal parseValue()
    {
        skipBlanks();
        if (m_pos >= m_s.size())
            filterError(QStringLiteral("a value is missing at the end"));
        const qsizetype start = m_pos;
        Literal lit;
        if (m_s[m_pos] == u'\'') {
            lit.isText = true;
            ++m_pos;
            for (;;) {
                const qsizetype q = m_s.indexOf(u'\'', m_pos);
                if (q < 0)
                    filterError(QStringLiteral("the text starting at position %1 has no closing quote").arg(start + 1));
                lit.text += QStringView(m_s).mid(m_pos, q - m_pos);
                // A doubled quote stands for one quote: for 'it''s' the first round adds it and a
                // quote, the second adds s and finds the closing quote. The empty text '' ends in
                // the first round.
                if (q + 1 < m_s.size() && m_s[q + 1] == u'\'') {
                    lit.text += u'\'';
                    m_pos = q + 2;
                    continue;
                }
                m_pos = q + 1;
                return lit;
            }
        }
        // A number: optional sign, digits with an optional fraction, an optional exponent.
        qsizetype p = m_pos;
        if (m_s[p] == u'-' || m_s[p] == u'+')
            ++p;
        const qsizetype digitsStart = p;
        // isDigit() also accepts the digits of other scripts; the test below 128 leaves the ASCII
        // ones.
        while (p < m_s.size() && m_s[p].isDigit() && m_s[p].unicode() < 128)
            ++p;
        bool fraction = false;
        if (p < m_s.size() && m_s[p] == u'.') {
            fraction = true;
            ++p;
            while (p < m_s.size() && m_s[p].isDigit() && m_s[p].unicode() < 128)
                ++p;
        }
        // Counts the digits on both sides of the point: .5 and 5. each have one and are accepted,
        // a lone point or sign has none and is refused.
        const qsizetype mantissa = p - digitsStart - (fraction ? 1 : 0);
        if (mantissa <= 0)
            filterError(
                QStringLiteral("a value (a number or a text in single quotes) is expected at position %1, not '%2'")
                    .arg(start + 1)
                    .arg(wordAt(start)));
        bool exponent = false;
        if (p < m_s.size() && (m_s[p] == u'e' || m_s[p] == u'E')) {
            qsizetype e = p + 1;
            if (e < m_s.size() && (m_s[e] == u'-' || m_s[e] == u'+'))
                ++e;
            const qsizetype expDigits = e;
            while (e < m_s.size() && m_s[e].isDigit() && m_s[e].unicode() < 128)
                ++e;
            // Without digits the exponent is not consumed: for 1e the position stays at the e,
            // which the test below then refuses as part of a malformed number.
            if (e > expDigits) {
                exponent = true;
                p = e;
            }
        }
        if (p < m_s.size() && isNameChar(m_s[p]))
            filterError(QStringLiteral("'%1' at position %2 is not a number").arg(wordAt(start)).arg(start + 1));
        lit.text = m_s.mid(start, p - start);
        m_pos = p;
        bool ok = false;
        // A whole number that fits 64 bits is kept exactly, since a double cannot tell neighbours
        // apart beyond 2^53. One that does not fit, such as 9223372036854775808, goes on as a
        // double.
        if (!fraction && !exponent) {
            lit.integer = lit.text.toLongLong(&ok);
            lit.isInteger = ok;
        }
        lit.number = lit.isInteger ? double(lit.integer) : lit.text.toDouble(&ok);
        // When the integer conversion succeeded, nothing can be out of range. Otherwise both tests
        // apply, so 1e999 is refused rather than compared as infinity.
        if (!lit.isInteger && (!ok || !std::isfinite(lit.number)))
            filterError(QStringLiteral("the number '%1' is out of range").arg(lit.text));
        return lit;
    }

    const QString &m_s;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

// The mutex guards the map only. The trees are const and shared, so a caller keeps its tree even
// when the map is cleared meanwhile.
struct ParseCache
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<const Node>> byText;
};

ParseCache &parseCache()
{
    static ParseCache c;
    return c;
}

// Scheme saves use a few dozen distinct texts; the bound keeps an unusual caller from growing it without end.
constexpr qsizetype MaxCachedFilters = 4096;

template<class T> bool compareWith(CompareOp op, T a, T b)
{
    switch (op) {
    case CompareOp::Equal:
        return a == b;
    case CompareOp::NotEqual:
        return a != b;
    case CompareOp::Less:
        return a < b;
    case CompareOp::Greater:
        return a > b;
    case CompareOp::LessEqual:
        return a <= b;
    case CompareOp::GreaterEqual:
        return a >= b;
    // LIKE is settled by likeMatch() before a comparison gets here; the case only completes the
    // switch.
    case CompareOp::Like:
        return false;
    }
    return false;
}

bool compareResult(CompareOp op, int cmp)
{
    // Applies the operator to the sign of a three-way comparison: for Less, a result of -1 gives
    // -1 < 0, which holds.
    return compareWith(op, cmp, 0);
}

double boolNumber(bool b)
{
    // True is -1, as in Automation, so in ordered comparisons true sorts before false. Row values,
    // literals and index keys all go through here and must keep doing so.
    return b ? -1.0 : 0.0;
}

IndexKey numberKey(double d)
{
    // The key is the bit pattern, and the two zeros differ in the sign bit although they compare
    // equal. Whole numbers beyond 2^53 may share a key after rounding, so equal keys do not prove
    // equal values.
    if (d == 0)
        d = 0.0; // -0 equals 0
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

/// FNV-1a over the case-folded code points, without building the folded text: comparisons of texts ignore
/// letter case the same way.
IndexKey foldedTextKey(QStringView s)
{
    quint64 h = 14695981039346656037ull;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t cp = s[i].unicode();
        // A surrogate pair is folded as one code point, because letters outside the basic plane
        // have case too; an unpaired surrogate goes in as it is. The product wraps modulo 2^64,
        // which is intended for this hash.
        if (QChar::isHighSurrogate(cp) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
            ++i;
        }
        h = (h ^ quint64(QChar::toCaseFolded(cp))) * 1099511628211ull;
    }
    return h;
}

} // namespace

// For an unsupported type the result is false and *cls is left untouched. Dates and Numeric share
// the Real class and are thus compared as doubles.
bool fieldClassOf(qint32 type, FieldClass *cls)
{
    switch (type) {
    case DataType::SmallInt:
    case DataType::Integer:
    case DataType::TinyInt:
    case DataType::UnsignedTinyInt:
    case DataType::BigInt:
        *cls = FieldClass::Integer;
        return true;
    case DataType::Single:
        *cls = FieldClass::Single;
        return true;
    case DataType::Double:
    case DataType::Numeric:
    case DataType::Date:
        *cls = FieldClass::Real;
        return true;
    case DataType::Currency:
        *cls = FieldClass::Currency;
        return true;
    case DataType::Boolean:
        *cls = FieldClass::Boolean;
        return true;
    case DataType::Char:
    case DataType::WChar:
    case DataType::VarChar:
    case DataType::LongVarChar:
    case DataType::VarWChar:
    case DataType::LongVarWChar:
        *cls = FieldClass::Text;
        return true;
    default:
        return false;
    }
}

std::shared_ptr<const Node> parse(const QString &text)
{
    // A blank text gives a null pointer, meaning no filter; callers must test for it before
    // building a Bound.
    if (text.trimmed().isEmpty())
        return {};
    ParseCache &c = parseCache();
    {
        QMutexLocker lock(&c.mutex);
        if (auto it = c.byText.constFind(text); it != c.byText.constEnd())
            return *it;
    }
    // Parsing runs without the lock, so a long text does not hold up other threads. Two threads
    // may parse the same text at once; the later insert then replaces an equal tree. A text with
    // an error throws here and is never cached.
    auto node = std::make_shared<const Node>(Parser(text).parseAll());
    QMutexLocker lock(&c.mutex);
    if (c.byText.size() >= MaxCachedFilters)
        c.byText.clear();
    c.byText.insert(text, node);
    return node;
}

bool indexKeyOf(FieldClass cls, const Variant &v, IndexKey *key)
{
    // Null and Empty get no key, in line with compare(), where they match nothing.
    if (v.isNull() || v.isEmpty())
        return false;
    switch (cls) {
    case FieldClass::Text:
        *key = foldedTextKey(v.toString());
        return true;
    case FieldClass::Integer:
        *key = numberKey(double(v.toInt64()));
        return true;
    // Goes through float, as the Single case in Bound does: the float nearest 0.1, widened to
    // double, has other bits than the double 0.1, and mixed paths would miss matching rows.
    case FieldClass::Single:
        *key = numberKey(double(v.toSingle()));
        return true;
    case FieldClass::Real:
    case FieldClass::Currency:
        *key = numberKey(v.toDouble());
        return true;
    case FieldClass::Boolean:
        *key = numberKey(boolNumber(v.toBool()));
        return true;
    }
    return false;
}

// bindNode() reads m_comparison, so that member must be declared before m_root; members are
// initialised in the order of declaration.
Bound::Bound(const Node &root, const QList<FieldDef> &fields, TextComparison comparison)
    : m_comparison(comparison), m_root(bindNode(root, fields))
{
    // Only a bare comparison or the direct comparisons of a top-level And constrain every matching row.
    const auto addTerm = [this](const BNode &n) {
        if (n.kind != Node::Kind::Compare || n.op != CompareOp::Equal)
            return;
        IndexKey key = 0;
        switch (n.cls) {
        case FieldClass::Text:
            // Folded even for an Exact comparison: the key then admits names that differ in case,
            // and compare() sorts them out.
            key = foldedTextKey(n.text);
            break;
        case FieldClass::Integer:
            // A fraction such as 2.5 gives a key that no integer value has, which is right for an
            // equality on an integer field.
            key = numberKey(n.isInteger ? double(n.integer) : n.number);
            break;
        case FieldClass::Single:
            key = numberKey(double(n.single));
            break;
        case FieldClass::Real:
        case FieldClass::Currency:
        case FieldClass::Boolean:
            key = numberKey(n.number);
            break;
        }
        m_terms.append({n.field, key});
    };
    // For a=1 AND (b=2 OR b=3) only a=1 becomes a term. A top-level Or yields none, as addTerm()
    // passes over anything but an equality.
    if (m_root.kind == Node::Kind::And) {
        for (const BNode &c : m_root.children)
            addTerm(c);
    } else {
        addTerm(m_root);
    }
}

Bound::BNode Bound::bindNode(const Node &n, const QList<FieldDef> &fields)
{
    BNode b;
    b.kind = n.kind;
    // The recursion goes no deeper than the parentheses the parser admitted.
    if (n.kind != Node::Kind::Compare) {
        b.children.reserve(n.children.size());
        for (const Node &c : n.children)
            b.children.push_back(bindNode(c, fields));
        return b;
    }
    // Field names match without regard to letter case, as the table finds them.
    const QString folded = n.field.toCaseFolded();
    b.field = -1;
    for (qsizetype i = 0; i < fields.size() && b.field < 0; ++i) {
        if (fields[i].name.toCaseFolded() == folded)
            b.field = i;
    }
    if (b.field < 0)
        filterError(QStringLiteral("the table has no field '%1'").arg(n.field));
    const FieldDef &def = fields[b.field];
    if (!fieldClassOf(def.type, &b.cls))
        filterError(QStringLiteral("field '%1' has a type that cannot be compared").arg(def.name));
    b.op = n.op;
    const Literal &lit = n.value;
    if (n.op == CompareOp::Like) {
        // LIKE compares the text of the value, whatever the field's type. The pattern is folded unit by
        // unit, as likeMatch() folds the value.
        if (m_comparison == TextComparison::Exact) {
            b.text = lit.text;
            return b;
        }
        // Folding by unit keeps the length and leaves the wildcards as they are. A number after
        // LIKE works by its spelling: Id LIKE 12 has the pattern 12.
        b.text.resize(lit.text.size());
        for (qsizetype i = 0; i < lit.text.size(); ++i)
            b.text[i] = lit.text[i].toCaseFolded();
        return b;
    }
    if (b.cls == FieldClass::Text) {
        // An unquoted number is compared by its spelling too: Code = 007 looks for the text 007,
        // not 7.
        b.text = lit.text;
        return b;
    }
    b.number = lit.number;
    b.isInteger = lit.isInteger;
    b.integer = lit.integer;
    if (lit.isText) {
        try {
            if (b.cls == FieldClass::Boolean) {
                b.number = boolNumber(Variant(lit.text).toBool());
            } else {
                // A quoted value on a non-text field is converted here, once. The overflow error
                // is thrown only to reach the handler below, so an infinite result gets the same
                // message as a text that does not convert.
                b.number = Variant(lit.text).toDouble();
                if (!std::isfinite(b.number))
                    throw AutomationError(StdError::Overflow);
            }
        } catch (const AutomationError &) {
            filterError(QStringLiteral("'%1' is not a value for the field '%2'").arg(lit.text, def.name));
        }
        // The bound lies just under the largest qint64, about 9.223e18, so the cast below is
        // defined. '5' becomes the integer 5, while '2.5' stays a fraction and is compared as a
        // double.
        b.isInteger = std::trunc(b.number) == b.number && std::fabs(b.number) < 9.2e18;
        b.integer = b.isInteger ? qint64(b.number) : 0;
    } else if (b.cls == FieldClass::Boolean) {
        // Every nonzero number means true and becomes -1, so Flag = 1 matches rows that hold true.
        b.number = boolNumber(lit.number != 0);
    }
    // The literal is rounded to float like the stored values; otherwise = 0.1 would not match a
    // stored 0.1, whose float differs from the double.
    if (b.cls == FieldClass::Single)
        b.single = float(b.number);
    return b;
}

bool Bound::matches(const QList<Variant> &values) const
{
    // The values must be one row in the order of the fields given to the constructor, since the
    // nodes hold only positions.
    return eval(m_root, values);
}

bool Bound::eval(const BNode &n, const QList<Variant> &values) const
{
    switch (n.kind) {
    case Node::Kind::And:
        for (const BNode &c : n.children) {
            if (!eval(c, values))
                return false;
        }
        return true;
    case Node::Kind::Or:
        for (const BNode &c : n.children) {
            if (eval(c, values))
                return true;
        }
        return false;
    case Node::Kind::Compare:
        return compare(n, values.at(n.field));
    }
    return false;
}

bool Bound::compare(const BNode &n, const Variant &v) const
{
    // Null matches no comparison, not even <>.
    if (v.isNull() || v.isEmpty())
        return false;
    // Comes after the Null test, so even LIKE '*' does not match Null, and before the switch,
    // because a LIKE node carries only its pattern.
    if (n.op == CompareOp::Like)
        return likeMatch(v.toString(), n.text, m_comparison);
    switch (n.cls) {
    case FieldClass::Text: {
        const QString text = v.toString();
        // Most tests are equalities that hold to the letter (an index hands over rows of the very name);
        // case folding keeps the length, so texts of different lengths are never equal either.
        if (n.op == CompareOp::Equal || n.op == CompareOp::NotEqual) {
            // Identical code units are equal under either comparison, so this shortcut needs no
            // look at m_comparison.
            if (text == n.text)
                return n.op == CompareOp::Equal;
            if (text.size() != n.text.size())
                return n.op == CompareOp::NotEqual;
        }
        return compareResult(n.op,
            QString::compare(
                text, n.text, m_comparison == TextComparison::Exact ? Qt::CaseSensitive : Qt::CaseInsensitive));
    }
    case FieldClass::Integer:
        // Two integers are compared as integers, keeping large ones exact. With a fraction both
        // sides become doubles, so that Id > 2.5 admits 3.
        if (n.isInteger)
            return compareWith(n.op, v.toInt64(), n.integer);
        return compareWith(n.op, double(v.toInt64()), n.number);
    case FieldClass::Single:
        return compareWith(n.op, v.toSingle(), n.single);
    case FieldClass::Real:
    case FieldClass::Currency:
        return compareWith(n.op, v.toDouble(), n.number);
    case FieldClass::Boolean:
        return compareWith(n.op, boolNumber(v.toBool()), n.number);
    }
    return false;
}

bool likeMatch(QStringView value, QStringView pattern, TextComparison comparison)
{
    // The pattern is literal runs between wildcards. The first run must begin the value and the last
    // must end it; each run between them is taken at its leftmost place after the previous one, which
    // is never worse for the runs that follow. Every search is Knuth-Morris-Pratt, so the cost is linear
    // in the value and the pattern together.
    const bool exact = comparison == TextComparison::Exact;
    // Only the value is folded here; without Exact the pattern must arrive folded, as bindNode()
    // prepares it.
    const auto unit = [&](qsizetype i) { return exact ? value[i] : value[i].toCaseFolded(); };
    const qsizetype n = value.size();
    const qsizetype m = pattern.size();

    qsizetype firstEnd = 0;
    while (firstEnd < m && !isWild(pattern[firstEnd]))
        ++firstEnd;
    // No wildcard at all: the whole value must equal the pattern, so differing lengths settle it.
    if (firstEnd == m) {
        if (n != m)
            return false;
        for (qsizetype i = 0; i < n; ++i) {
            if (unit(i) != pattern[i])
                return false;
        }
        return true;
    }
    qsizetype lastStart = m;
    // Needs no lower bound, because a wildcard was found above. For a*b*c, firstEnd is 1,
    // lastStart is 4 and lastLen is 1.
    while (!isWild(pattern[lastStart - 1]))
        --lastStart;
    const qsizetype lastLen = m - lastStart;
    // Keeps the first and last runs from sharing characters: aba begins with ab and ends with ba,
    // yet 3 < 4 refuses it for ab*ba.
    if (n < firstEnd + lastLen)
        return false;
    for (qsizetype i = 0; i < firstEnd; ++i) {
        if (unit(i) != pattern[i])
            return false;
    }
    // The runs in between must end before this point, or they would use characters the last run
    // has taken.
    const qsizetype end = n - lastLen;
    for (qsizetype i = 0; i < lastLen; ++i) {
        if (unit(end + i) != pattern[lastStart + i])
            return false;
    }

    std::vector<qsizetype> border;
    qsizetype v = firstEnd;
    qsizetype q = firstEnd;
    for (;;) {
        while (q < lastStart && isWild(pattern[q]))
            ++q;
        // No run is left between the wildcards, and both ends already fit. A pattern such as a**
        // comes here at once, as neighbouring wildcards count as one.
        if (q >= lastStart)
            return true;
        qsizetype segEnd = q;
        while (segEnd < lastStart && !isWild(pattern[segEnd]))
            ++segEnd;
        const QStringView seg = pattern.mid(q, segEnd - q);
        const qsizetype k = seg.size();
        // border[i]: length of the longest proper border of seg[0..i].
        border.assign(size_t(k), 0);
        // For the run aab the borders are 0, 1, 0.
        for (qsizetype i = 1, b = 0; i < k; ++i) {
            while (b > 0 && seg[i] != seg[b])
                b = border[size_t(b - 1)];
            if (seg[i] == seg[b])
                ++b;
            border[size_t(i)] = b;
        }
        qsizetype matched = 0;
        while (matched < k && v < end) {
            const QChar c = unit(v);
            // After a mismatch the longest border still fits, so v never steps back. Seeking aab
            // in aaab, the third a does not fit b; matched falls from 2 to 1, the same a raises it
            // to 2 again, and b completes the run.
            while (matched > 0 && c != seg[matched])
                matched = border[size_t(matched - 1)];
            if (c == seg[matched])
                ++matched;
            ++v;
        }
        if (matched < k)
            return false;
        // v now stands just past the run, so the next one cannot overlap it.
        q = segEnd;
    }
}

} // namespace Ordwen::FilterLang
