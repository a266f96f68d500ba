#pragma once

#include "settings/ordwen_global.h"

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

/// Keyboard mnemonics of the page-setup form: which Latin letter marks which caption.
namespace Ordwen::Mnemonics {

/// The Latin letters of a caption, in lower case, each once, in reading order.
ORDWEN_EXPORT QList<QChar> latinLetters(const QString &caption);

/// A letter for as many of `captions` as the letters allow, none used twice and none of `taken`: a
/// largest matching of captions to letters. Each caption tries its letters in reading order, or, given
/// `demand` (how many other captions hold each letter), the least wanted first. A null QChar for a
/// caption left without one.
ORDWEN_EXPORT QList<QChar> assign(
    const QStringList &captions, const QSet<QChar> &taken, const QHash<QChar, int> *demand = nullptr);

/// How many of `captions` hold each letter.
ORDWEN_EXPORT QHash<QChar, int> demandOf(const QStringList &captions);

/// `caption` as a control shows it: its ampersands kept as text and, unless `letter` is null, the first
/// occurrence of that letter (either case) marked as the mnemonic.
ORDWEN_EXPORT QString marked(const QString &caption, QChar letter);

/// The caption a marked text shows, without its mnemonic mark.
ORDWEN_EXPORT QString unmarked(const QString &text);

/// The mnemonic letter of a marked text, in lower case, or a null QChar.
ORDWEN_EXPORT QChar letterOf(const QString &text);

} // namespace Ordwen::Mnemonics
