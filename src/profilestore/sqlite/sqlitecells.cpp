/*
 * Turns a Variant into a type code and a value for two SQLite columns, and back. Writing lets
 * cellForm() pick the form and binds by its kind. Reading goes by the code first, then by the
 * storage class SQLite reports for the value. A mismatch found in reading ends in damaged(), so
 * the caller gets a value that fits its code or none.
 */
#include "profilestore/sqlite/sqlitecells_p.h"

#include "profilestore/common/storeerrors.h"
#include "profilestore/common/texts_p.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Ordwen::HostEnv {

namespace {

[[noreturn]] void damaged(const QString &path, const CellPlace &where, qint64 type)
{
    storeError(ProfileStoreError::NotAStore,
        storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：表“%2”的字段“%3”的值不符合其类型 %4"))
            .arg(nativePath(path), where.table, where.field)
            .arg(type));
}

} // namespace

bool bindCell(Stmt &s, int typeIndex, int valueIndex, const Variant &v)
{
    // The form is settled before the first bind, so a refused value leaves both parameters
    // untouched.
    CellForm c;
    if (!cellForm(v, &hasLoneSurrogate, &c))
        return false;
    s.bind(typeIndex, qint64(v.type()));
    switch (c.kind) {
    case CellForm::Kind::None:
        s.bindNull(valueIndex);
        break;
    case CellForm::Kind::Integer:
        s.bind(valueIndex, c.integer);
        break;
    case CellForm::Kind::Real:
        s.bind(valueIndex, c.real);
        break;
    case CellForm::Kind::Text:
        s.bind(valueIndex, c.text);
        break;
    case CellForm::Kind::Bytes:
        s.bindBlob(valueIndex, c.bytes.constData(), int(c.bytes.size()));
        break;
    }
    return true;
}

Variant readCell(const Stmt &s, int typeColumn, int valueColumn, const QString &path, const CellPlace &where)
{
    // Without an integer code there is no type to name, so the report carries -1.
    if (s.columnType(typeColumn) != SQLITE_INTEGER)
        damaged(path, where, -1);
    const qint64 vt = s.int64(typeColumn);
    const int storage = s.columnType(valueColumn);
    // Checks the storage class before the range, both ends included, so text is never converted to
    // a number.
    const auto integerIn = [&](qint64 low, qint64 high) {
        if (storage != SQLITE_INTEGER)
            damaged(path, where, vt);
        const qint64 value = s.int64(valueColumn);
        if (value < low || value > high)
            damaged(path, where, vt);
        return value;
    };
    // Only the codes the store writes; anything else (a code far out of range included) is refused.
    if (std::optional<Variant> v
        = integerOrNullCell(vt, storage != SQLITE_NULL, integerIn, [&] { damaged(path, where, vt); }))
        return *std::move(v);
    switch (vt) {
    case qint64(VarType::Single):
        if (storage == SQLITE_BLOB && s.blob(valueColumn).size() == 4)
            return Variant(fromBits<float, quint32>(s.blob(valueColumn)));
        // The double must survive narrowing: 0.5 passes, but 0.1 becomes about 0.100000001 as a
        // float and is refused.
        if (storage == SQLITE_FLOAT) {
            const double d = s.real(valueColumn);
            const float f = float(d);
            if (double(f) == d)
                return Variant(f);
        }
        // damaged() does not return, so no case runs into the next.
        damaged(path, where, vt);
    case qint64(VarType::Double):
        if (storage == SQLITE_BLOB && s.blob(valueColumn).size() == 8)
            return Variant(fromBits<double, quint64>(s.blob(valueColumn)));
        if (storage == SQLITE_FLOAT)
            return Variant(s.real(valueColumn));
        damaged(path, where, vt);
    case qint64(VarType::String):
        if (storage == SQLITE_TEXT)
            return Variant(s.textFromUtf8(valueColumn));
        // UTF-16 units take two bytes each: 4 bytes give two units, 3 bytes are refused.
        if (storage == SQLITE_BLOB && s.blob(valueColumn).size() % 2 == 0)
            return Variant(fromUtf16Bytes(s.blob(valueColumn)));
        damaged(path, where, vt);
    default:
        break;
    }
    damaged(path, where, vt);
}

} // namespace Ordwen::HostEnv
