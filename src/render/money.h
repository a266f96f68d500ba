#pragma once

#include "render/render_global.h"

#include <QString>

#include <optional>

namespace Ordwen::Render {

/// An amount of money in whole fen (hundredths of a yuan), kept as an integer so that no amount ever
/// passes through binary floating point. Every Money lies within ±maximum(); the ways to make one
/// refuse anything beyond.
class ORDWEN_RENDER_EXPORT Money
{
public:
    /// The largest amount a voucher carries: 999,999,999,999.99, the largest one whose amount in words
    /// needs no unit above 亿 and whose digits fit the fourteen digit cells of an amount column.
    static constexpr qint64 MaximumFen = 99'999'999'999'999;
    static Money maximum() { return Money(MaximumFen); }

    constexpr Money() = default;

    /// The amount of `fen`, or nothing when it lies beyond ±maximum().
    static std::optional<Money> fromFen(qint64 fen);
    /// Reads a plain decimal: an optional sign, digits with optional thousands commas ("1,001.01"),
    /// and at most two decimals. Nothing for anything else (exponents, three decimals, blanks inside,
    /// amounts beyond the maximum); `why`, when given, says what was wrong.
    static std::optional<Money> parse(const QString &text, QString *why = nullptr);

    qint64 fen() const { return m_fen; }
    bool isZero() const { return m_fen == 0; }
    bool isNegative() const { return m_fen < 0; }
    Money abs() const { return Money(m_fen < 0 ? -m_fen : m_fen); }
    /// The sum, or nothing when it lies beyond the maximum.
    std::optional<Money> plus(Money other) const { return fromFen(m_fen + other.m_fen); }

    /// "1,234.50", "-0.05": thousands commas and always two decimals.
    QString toText() const;
    /// The digits of the absolute amount without separators, fen included ("123450" for 1,234.50;
    /// "0" for zero).
    QString digits() const;

    friend bool operator==(Money, Money) = default;

private:
    explicit constexpr Money(qint64 fen) : m_fen(fen) { }
    qint64 m_fen = 0;
};

/// The two forms of the amount in words in capital numerals (see docs/amount-in-words.md).
enum class WordsForm : quint8 {
    /// Everyday form: a leading 壹拾 is written 拾, no 零 between 元 and the fraction, 整 only after 元.
    Simplified,
    /// Form of the bank writing rules: 壹拾 in full, one 零 where a zero stands between 元 and a
    /// nonzero fraction digit, 整 after 元 or 角 when there are no fen.
    Standard,
};

/// The characters the amount in words is written in.
enum class WordsScript : quint8 {
    /// 负 贰 叁 陆 万 亿, as the mainland writes them.
    Simplified,
    /// 負 貳 參 陸 萬 億, beside traditional captions; the unit stays 元.
    Traditional,
};

/// The amount in words: "壹仟零壹元零壹分", "负伍角整", "零元整"; in the traditional script
/// "壹萬元整", "負參角整".
ORDWEN_RENDER_EXPORT QString amountInWords(Money amount, WordsForm form, WordsScript script = WordsScript::Simplified);

} // namespace Ordwen::Render
