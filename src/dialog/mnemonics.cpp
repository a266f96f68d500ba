/*
 * Chooses mnemonic letters for captions and writes or reads the ampersand marks that show them.
 * assign() takes each caption's letters from latinLetters(), may reorder them by the counts from
 * demandOf(), and lets Matching settle the conflicts. The letters handled here are lower case, so
 * `taken` and the keys of `demand` must be lower case too. marked() then puts a chosen letter into
 * its caption, and unmarked() and letterOf() read such a text back.
 */
#include "dialog/mnemonics.h"

#include <QHash>

#include <algorithm>

namespace Ordwen::Mnemonics {

namespace {

// Only ASCII letters count: QChar::isLetter() would also accept Chinese characters and accented
// letters.
bool isLatin(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

/// Kuhn's augmenting paths: a caption takes a free letter, or one whose holder can move to another.
class Matching
{
public:
    Matching(const QList<QList<QChar>> &choices, const QSet<QChar> &taken) : m_choices(choices), m_taken(taken)
    {
        // The new entries are null QChars, so a caption that place() cannot serve stays null in
        // the result.
        m_letter.resize(choices.size());
    }

    void run()
    {
        for (qsizetype i = 0; i < m_choices.size(); ++i) {
            // Fresh for each caption: a letter that was a dead end in one search may be reachable
            // in the next.
            QSet<QChar> visited;
            place(i, visited);
        }
    }

    QList<QChar> result() const { return m_letter; }

private:
    // With the choices {a, b} and {a}, caption 0 first takes a. Caption 1 then finds a held, the
    // nested call moves caption 0 to b, and caption 1 gets a. `visited` keeps the recursion from
    // circling between holders.
    bool place(qsizetype caption, QSet<QChar> &visited)
    {
        for (const QChar letter : m_choices[caption]) {
            if (m_taken.contains(letter) || visited.contains(letter))
                continue;
            visited.insert(letter);
            const auto holder = m_holder.constFind(letter);
            if (holder == m_holder.cend() || place(*holder, visited)) {
                // A holder that moved has already recorded its new letter, so overwriting its old
                // entry makes both containers agree again.
                m_holder.insert(letter, caption);
                m_letter[caption] = letter;
                return true;
            }
        }
        return false;
    }

    // Both references are borrowed, so the lists must outlive the Matching.
    const QList<QList<QChar>> &m_choices;
    const QSet<QChar> &m_taken;
    QHash<QChar, qsizetype> m_holder;
    QList<QChar> m_letter;
};

} // namespace

QList<QChar> latinLetters(const QString &caption)
{
    QList<QChar> letters;
    for (const QChar c : caption) {
        if (!isLatin(c))
            continue;
        const QChar lower = c.toLower();
        if (!letters.contains(lower))
            letters.append(lower);
    }
    return letters;
}

QHash<QChar, int> demandOf(const QStringList &captions)
{
    QHash<QChar, int> demand;
    for (const QString &caption : captions)
        for (const QChar letter : latinLetters(caption))
            ++demand[letter];
    return demand;
}

QList<QChar> assign(const QStringList &captions, const QSet<QChar> &taken, const QHash<QChar, int> *demand)
{
    QList<QList<QChar>> choices;
    choices.reserve(captions.size());
    for (const QString &caption : captions) {
        QList<QChar> letters = latinLetters(caption);
        // The sort must be stable, so that equally wanted letters stay in reading order.
        if (demand)
            std::stable_sort(letters.begin(), letters.end(),
                [demand](QChar a, QChar b) { return demand->value(a) < demand->value(b); });
        choices.append(letters);
    }
    Matching matching(choices, taken);
    matching.run();
    return matching.result();
}

QString marked(const QString &caption, QChar letter)
{
    QString text = caption;
    // Doubling comes before the mark is inserted, or the mark would be doubled as well. "R&D" with
    // the letter d becomes "R&&D" and then "R&&&D".
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    if (letter.isNull())
        return text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            ++i; // an escaped ampersand
            continue;
        }
        if (isLatin(text[i]) && text[i].toLower() == letter) {
            text.insert(i, QLatin1Char('&'));
            break;
        }
    }
    return text;
}

QString unmarked(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An ampersand at the very end has nothing to mark and is kept as text.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i; // the mark, or the first of an escaped pair
        out += text[i];
    }
    return out;
}

QChar letterOf(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

} // namespace Ordwen::Mnemonics
