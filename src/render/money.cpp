/*
 * Turns amounts of whole fen into text and back: plain decimals are parsed and printed, and an
 * amount can be spelled out in Chinese capital numerals. Both ways in, from an integer and from
 * text, refuse anything beyond MaximumFen, and the wording code relies on that for its limit of
 * twelve yuan digits. The words are always built in simplified characters, first the yuan in
 * groups of four digits, then jiao and fen; the traditional script is a character swap on the
 * finished string.
 */
#include "render/money.h"

#include <array>

namespace Ordwen::Render {

std::optional<Money> Money::fromFen(qint64 fen)
{
    // Also the range check behind plus(): two amounts within the limit cannot overflow a qint64
    // when added, so the sum can be formed first and tested here.
    if (fen > MaximumFen || fen < -MaximumFen)
        return std::nullopt;
    return Money(fen);
}

// Reads left to right: sign, integer digits, fraction, and then nothing may remain. "1,001.01"
// gives yuan 1001 and fen 1, hence 100101. "-0" becomes plain zero, as an integer has no negative
// zero.
std::optional<Money> Money::parse(const QString &text, QString *why)
{
    auto refuse = [why](const QString &reason) -> std::optional<Money> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Integer digits, with commas allowed only between groups of three.
    qint64 yuan = 0;
    int digitsSeen = 0;
    int groupDigits = 0;
    bool sawComma = false;
    const qsizetype intStart = i;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char(',')) {
            // The first group may hold one to three digits and later groups exactly three, so
            // "1234,567" and "1,23,456" are refused. Leading zeros are not in digitsSeen, so
            // "0,123" is refused too.
            if (digitsSeen == 0 || (sawComma && groupDigits != 3) || (!sawComma && groupDigits > 3))
                return refuse(QStringLiteral("misplaced thousands comma"));
            sawComma = true;
            groupDigits = 0;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Thirteen integer digits are already beyond the maximum; stop before the integer overflows.
        if (digitsSeen > 0 || c != QLatin1Char('0'))
            ++digitsSeen;
        if (digitsSeen > 13)
            return refuse(QStringLiteral("beyond the largest amount 999,999,999,999.99"));
        yuan = yuan * 10 + (c.unicode() - '0');
        ++groupDigits;
    }
    // Catches texts without integer digits, such as ".5" or a lone sign, and those whose last
    // comma has nothing after it, such as "1,".
    if (i == intStart || groupDigits == 0)
        return refuse(text.isEmpty() ? QStringLiteral("empty amount") : QStringLiteral("not a decimal amount"));
    if (sawComma && groupDigits != 3)
        return refuse(QStringLiteral("misplaced thousands comma"));
    qint64 fen = 0;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        int decimals = 0;
        for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
            if (++decimals > 2)
                return refuse(QStringLiteral("more than two decimals"));
            fen = fen * 10 + (text[i].unicode() - '0');
        }
        if (decimals == 0)
            return refuse(QStringLiteral("no digits after the decimal point"));
        // A single decimal counts tenths: "1.5" is 50 fen, not 5.
        if (decimals == 1)
            fen *= 10;
    }
    if (i != n)
        return refuse(QStringLiteral("not a decimal amount"));
    const qint64 total = yuan * 100 + fen;
    if (total > MaximumFen)
        return refuse(QStringLiteral("beyond the largest amount 999,999,999,999.99"));
    return Money(negative ? -total : total);
}

QString Money::digits() const
{
    return QString::number(m_fen < 0 ? -m_fen : m_fen);
}

QString Money::toText() const
{
    const qint64 a = m_fen < 0 ? -m_fen : m_fen;
    const QString whole = QString::number(a / 100);
    QString grouped;
    for (qsizetype k = 0; k < whole.size(); ++k) {
        // A comma goes where the digits still to come are a multiple of three: in "1234" that is
        // before the 2.
        if (k > 0 && (whole.size() - k) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += whole[k];
    }
    const qint64 cents = a % 100;
    // The sign comes from m_fen because the whole part may be zero: -5 fen prints as "-0.05".
    return (m_fen < 0 ? QStringLiteral("-") : QString()) + grouped + QLatin1Char('.')
        + QLatin1Char(char('0' + cents / 10)) + QLatin1Char(char('0' + cents % 10));
}

namespace {

constexpr std::array<char16_t, 10> Numerals = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
constexpr std::array<char16_t, 4> PlaceUnits = {0, u'拾', u'佰', u'仟'};

// The yuan part, up to twelve digits; empty for zero. A run of zeros between digits is one 零, trailing
// zeros of a group are dropped, and a group that holds any digit ends with its 万 or 亿.
QString yuanInWords(qint64 yuan, WordsForm form)
{
    const QString digits = QString::number(yuan);
    QString out;
    bool pendingZero = false;
    const qsizetype count = digits.size();
    for (qsizetype k = 0; k < count; ++k) {
        const int place = int(count - 1 - k);
        const int d = digits[k].unicode() - '0';
        if (d == 0) {
            // A zero is only noted and written when a nonzero digit follows, so a run gives one 零
            // and trailing zeros give none: 100010 becomes 壹拾万零壹拾.
            if (!out.isEmpty())
                pendingZero = true;
        } else {
            if (pendingZero)
                out += Numerals[0];
            pendingZero = false;
            // Holds only at the very start of the words: in the simplified form 12 is 拾贰 and
            // 120000 is 拾贰万, but the ten in 110 keeps its 壹.
            const bool leadingTen = out.isEmpty() && d == 1 && place % 4 == 1;
            if (!(leadingTen && form == WordsForm::Simplified))
                out += Numerals[size_t(d)];
            if (place % 4 != 0)
                out += PlaceUnits[size_t(place % 4)];
        }
        if (place == 4 || place == 8) {
            // The group's unit, when the group of four digits ending here holds any digit.
            const qint64 group = (yuan / (place == 4 ? 10'000 : 100'000'000)) % 10'000;
            // For 100000000 the group ending at place 4 is 0000, so no 万 follows the 亿.
            if (group != 0)
                out += place == 4 ? u'万' : u'亿';
        }
    }
    return out;
}

// The words in the simplified script.
QString simplifiedWords(Money amount, WordsForm form)
{
    const qint64 a = amount.abs().fen();
    const qint64 yuan = a / 100;
    const int jiao = int(a / 10 % 10);
    const int fen = int(a % 10);
    QString out = amount.isNegative() ? QStringLiteral("负") : QString();
    if (a == 0)
        return QStringLiteral("零元整");
    // Below one yuan 元 is left out as well, so 5 fen is just 伍分.
    if (yuan > 0) {
        out += yuanInWords(yuan, form);
        out += u'元';
        if (jiao == 0 && fen == 0)
            return out + u'整';
        // A fraction is certain here, as whole yuan have returned. 10.50 gives 壹拾元零伍角整 and 1001.01
        // gives 壹仟零壹元零壹分.
        if (form == WordsForm::Standard && (yuan % 10 == 0 || jiao == 0))
            out += Numerals[0];
    }
    if (jiao > 0) {
        out += Numerals[size_t(jiao)];
        out += u'角';
    }
    if (fen > 0) {
        out += Numerals[size_t(fen)];
        out += u'分';
    } else if (form == WordsForm::Standard) {
        out += u'整';
    }
    return out;
}

} // namespace

QString amountInWords(Money amount, WordsForm form, WordsScript script)
{
    QString out = simplifiedWords(amount, form);
    if (script == WordsScript::Traditional) {
        // Only these characters differ; 零 壹 肆 伍 柒 捌 玖, the places and 元 角 分 整 are the same.
        static constexpr std::pair<char16_t, char16_t> Traditional[]
            = {{u'负', u'負'}, {u'贰', u'貳'}, {u'叁', u'參'}, {u'陆', u'陸'}, {u'万', u'萬'}, {u'亿', u'億'}};
        for (QChar &c : out) {
            for (const auto &[simplified, traditional] : Traditional) {
                if (c == QChar(simplified))
                    c = QChar(traditional);
            }
        }
    }
    return out;
}

} // namespace Ordwen::Render
