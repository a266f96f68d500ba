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
    const VarType t = v.type();
    switch (t) {
    case VarType::Empty:
    case VarType::Null:
        s.bind(typeIndex, qint64(t)).bindNull(valueIndex);
        return true;
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
        s.bind(typeIndex, qint64(t)).bind(valueIndex, v.toInt64());
        return true;
    case VarType::Bool:
        s.bind(typeIndex, qint64(t)).bind(valueIndex, qint64(v.toBool() ? 1 : 0));
        return true;
    case VarType::Currency:
        s.bind(typeIndex, qint64(t)).bind(valueIndex, v.toCurrency().scaled);
        return true;
    case VarType::Single: {
        const float f = v.toSingle();
        s.bind(typeIndex, qint64(t));
        if (needsBits(f)) {
            const QByteArray b = bitsOf<float, quint32>(f);
            s.bindBlob(valueIndex, b.constData(), int(b.size()));
        } else {
            s.bind(valueIndex, double(f));
        }
        return true;
    }
    case VarType::Double: {
        const double d = v.toDouble();
        s.bind(typeIndex, qint64(t));
        if (needsBits(d)) {
            const QByteArray b = bitsOf<double, quint64>(d);
            s.bindBlob(valueIndex, b.constData(), int(b.size()));
        } else {
            s.bind(valueIndex, d);
        }
        return true;
    }
    case VarType::String: {
        const QString text = v.toString();
        s.bind(typeIndex, qint64(t));
        if (hasLoneSurrogate(text)) {
            const QByteArray b = utf16Bytes(text);
            s.bindBlob(valueIndex, b.constData(), int(b.size()));
        } else {
            s.bind(valueIndex, text);
        }
        return true;
    }
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        break;
    }
    return false;
}

Variant readCell(const Stmt &s, int typeColumn, int valueColumn, const QString &path, const CellPlace &where)
{
    if (s.columnType(typeColumn) != SQLITE_INTEGER)
        damaged(path, where, -1);
    const qint64 vt = s.int64(typeColumn);
    const int storage = s.columnType(valueColumn);
    const auto integerIn = [&](qint64 low, qint64 high) {
        if (storage != SQLITE_INTEGER)
            damaged(path, where, vt);
        const qint64 value = s.int64(valueColumn);
        if (value < low || value > high)
            damaged(path, where, vt);
        return value;
    };
    // Only the codes the store writes; anything else (a code far out of range included) is refused.
    switch (vt) {
    case qint64(VarType::Empty):
    case qint64(VarType::Null):
        if (storage != SQLITE_NULL)
            damaged(path, where, vt);
        return vt == qint64(VarType::Empty) ? Variant() : Variant::null();
    case qint64(VarType::Int16):
        return Variant(qint16(integerIn(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max())));
    case qint64(VarType::Int32):
        return Variant(qint32(integerIn(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
    case qint64(VarType::Int64):
        return Variant(qint64(integerIn(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())));
    case qint64(VarType::Currency):
        return Variant(Currency {integerIn(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())});
    case qint64(VarType::Bool):
        return Variant(integerIn(0, 1) != 0);
    case qint64(VarType::Single):
        if (storage == SQLITE_BLOB && s.blob(valueColumn).size() == 4)
            return Variant(fromBits<float, quint32>(s.blob(valueColumn)));
        if (storage == SQLITE_FLOAT) {
            const double d = s.real(valueColumn);
            const float f = float(d);
            if (double(f) == d)
                return Variant(f);
        }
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
        if (storage == SQLITE_BLOB && s.blob(valueColumn).size() % 2 == 0)
            return Variant(fromUtf16Bytes(s.blob(valueColumn)));
        damaged(path, where, vt);
    default:
        break;
    }
    damaged(path, where, vt);
}

} // namespace Ordwen::HostEnv
