#pragma once

// What both backends need to keep a cell exactly: the code units of a text SQLite or the server
// would change, and the bits of a floating-point value a database's real type cannot keep.

#include "platform/variant.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Ordwen::HostEnv {

/// Whether the text holds a UTF-16 surrogate without its partner: SQLite's text conversion would
/// change such a text, so it is kept as its UTF-16 code units instead.
bool hasLoneSurrogate(const QString &text);
/// The UTF-16 code units of a text, little-endian, as such a text is kept.
QByteArray utf16Bytes(const QString &text);
/// The text of little-endian UTF-16 code units (an odd last byte is ignored).
QString fromUtf16Bytes(const QByteArray &b);

/// Floating-point values that a database's real type cannot keep exactly (NaN, and -0, which may come
/// back as 0) are kept as their IEEE bits, little-endian, in bytes of the type's size.
template<typename F> bool needsBits(F v)
{
    return std::isnan(v) || (v == 0 && std::signbit(v));
}

template<typename F, typename U> QByteArray bitsOf(F v)
{
    static_assert(sizeof(F) == sizeof(U));
    U u;
    std::memcpy(&u, &v, sizeof u);
    u = qToLittleEndian(u);
    return QByteArray(reinterpret_cast<const char *>(&u), sizeof u);
}

template<typename F, typename U> F fromBits(const QByteArray &b)
{
    U u;
    std::memcpy(&u, b.constData(), sizeof u);
    u = qFromLittleEndian(u);
    F v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

/// Which cell, for error texts.
struct CellPlace
{
    QString table;
    QString field;
};

} // namespace Ordwen::HostEnv
