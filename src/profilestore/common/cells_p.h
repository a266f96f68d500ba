#pragma once

// How the cells of a table are kept in the store file: each value with its automation type code, in
// the column form that gives it back exactly, and checked when read.

#include "profilestore/sqlite/sqlitesession_p.h"

#include "platform/variant.h"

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

/// Binds a value's type code at `typeIndex` and the value at `valueIndex`; false (nothing bound) for a
/// type that cannot be stored.
bool bindCell(Stmt &s, int typeIndex, int valueIndex, const Variant &v);

/// Which cell, for error texts.
struct CellPlace
{
    QString table;
    QString field;
};

/// Reads the value of a cell; a type code or value that the store does not write fails with NotAStore,
/// naming the table and field.
Variant readCell(const Stmt &s, int typeColumn, int valueColumn, const QString &path, const CellPlace &where);

} // namespace Ordwen::HostEnv
