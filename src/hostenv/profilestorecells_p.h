#pragma once

// How the cells of a table are kept in the store file: each value with its automation type code, in
// the column form that gives it back exactly, and checked when read.

#include "hostenv/profilestoresqlite_p.h"

#include "platform/variant.h"

namespace Ordwen::HostEnv {

/// Whether the text holds a UTF-16 surrogate without its partner: SQLite's text conversion would
/// change such a text, so it is kept as its UTF-16 code units instead.
bool hasLoneSurrogate(const QString &text);
/// The UTF-16 code units of a text, little-endian, as such a text is kept.
QByteArray utf16Bytes(const QString &text);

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
