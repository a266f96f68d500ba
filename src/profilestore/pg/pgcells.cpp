#include "profilestore/pg/pgcells_p.h"

#include "profilestore/common/failures_p.h"
#include "profilestore/common/storeerrors.h"
#include "profilestore/common/texts_p.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace Ordwen::HostEnv {

namespace {

QByteArray realText(double d)
{
    if (std::isinf(d))
        return d > 0 ? QByteArray("Infinity") : QByteArray("-Infinity");
    return QByteArray::number(d, 'g', 17);
}

bool parseReal(const QByteArray &text, double *out)
{
    if (text == "Infinity") {
        *out = std::numeric_limits<double>::infinity();
        return true;
    }
    if (text == "-Infinity") {
        *out = -std::numeric_limits<double>::infinity();
        return true;
    }
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok && std::isfinite(*out);
}

[[noreturn]] void damaged(const QString &store, const CellPlace &where, qint64 type)
{
    storeError(ProfileStoreError::NotAStore,
        storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 已损坏：表“%2”的字段“%3”的值不符合其类型 %4"))
            .arg(store, where.table, where.field)
            .arg(type));
}

} // namespace

bool needsCodeUnits(const QString &text)
{
    return hasLoneSurrogate(text) || text.contains(QChar(0));
}

bool encodeCell(const Variant &v, Cell *out)
{
    const VarType t = v.type();
    out->type = qint64(t);
    switch (t) {
    case VarType::Empty:
    case VarType::Null:
        return true;
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
        out->intValue = pgParam(v.toInt64());
        return true;
    case VarType::Bool:
        out->intValue = pgParam(qint64(v.toBool() ? 1 : 0));
        return true;
    case VarType::Currency:
        out->intValue = pgParam(v.toCurrency().scaled);
        return true;
    case VarType::Single: {
        const float f = v.toSingle();
        if (needsBits(f))
            out->bytesValue = pgBytes(bitsOf<float, quint32>(f));
        else
            out->realValue = realText(double(f));
        return true;
    }
    case VarType::Double: {
        const double d = v.toDouble();
        if (needsBits(d))
            out->bytesValue = pgBytes(bitsOf<double, quint64>(d));
        else
            out->realValue = realText(d);
        return true;
    }
    case VarType::String: {
        const QString text = v.toString();
        if (needsCodeUnits(text))
            out->bytesValue = pgBytes(utf16Bytes(text));
        else
            out->textValue = text.toUtf8();
        return true;
    }
    case VarType::Object:
    case VarType::Variant:
    case VarType::Array:
        break;
    }
    return false;
}

Variant decodeCell(const PgResult &r, int row, int column, const QString &store, const CellPlace &where)
{
    bool ok = false;
    const qint64 vt = r.int64(row, column, &ok);
    if (!ok)
        damaged(store, where, -1);
    const int intCol = column + 1, realCol = column + 2, textCol = column + 3, bytesCol = column + 4;
    int present = 0;
    for (int c = intCol; c <= bytesCol; ++c)
        present += r.isNull(row, c) ? 0 : 1;
    if (present > 1)
        damaged(store, where, vt);
    const auto integerIn = [&](qint64 low, qint64 high) {
        if (r.isNull(row, intCol))
            damaged(store, where, vt);
        bool good = false;
        const qint64 value = r.int64(row, intCol, &good);
        if (!good || value < low || value > high)
            damaged(store, where, vt);
        return value;
    };
    const auto bytes = [&](qsizetype size) -> std::optional<QByteArray> {
        if (r.isNull(row, bytesCol))
            return std::nullopt;
        std::optional<QByteArray> b = pgBytesFrom(r.bytes(row, bytesCol));
        if (!b || (size >= 0 && b->size() != size) || (size < 0 && b->size() % 2 != 0))
            damaged(store, where, vt);
        return b;
    };
    switch (vt) {
    case qint64(VarType::Empty):
    case qint64(VarType::Null):
        if (present != 0)
            damaged(store, where, vt);
        return vt == qint64(VarType::Empty) ? Variant() : Variant::null();
    case qint64(VarType::Int16):
        return Variant(qint16(integerIn(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max())));
    case qint64(VarType::Int32):
        return Variant(qint32(integerIn(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
    case qint64(VarType::Int64):
        return Variant(integerIn(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
    case qint64(VarType::Currency):
        return Variant(Currency {integerIn(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())});
    case qint64(VarType::Bool):
        return Variant(integerIn(0, 1) != 0);
    case qint64(VarType::Single): {
        if (const auto b = bytes(4))
            return Variant(fromBits<float, quint32>(*b));
        double d = 0;
        if (r.isNull(row, realCol) || !parseReal(r.bytes(row, realCol), &d) || double(float(d)) != d)
            damaged(store, where, vt);
        return Variant(float(d));
    }
    case qint64(VarType::Double): {
        if (const auto b = bytes(8))
            return Variant(fromBits<double, quint64>(*b));
        double d = 0;
        if (r.isNull(row, realCol) || !parseReal(r.bytes(row, realCol), &d))
            damaged(store, where, vt);
        return Variant(d);
    }
    case qint64(VarType::String):
        if (const auto b = bytes(-1))
            return Variant(fromUtf16Bytes(*b));
        if (r.isNull(row, textCol))
            damaged(store, where, vt);
        return Variant(r.text(row, textCol));
    default:
        break;
    }
    damaged(store, where, vt);
}

void checkName(const QString &name, const QString &section, const QString &store)
{
    if (needsCodeUnits(name))
        storeError(ProfileStoreError::BadItem,
            storeText(QT_TRANSLATE_NOOP("oru", "节“%2”中的名称“%1”含有不成对的 UTF-16 代理项，无法保存到 %3"))
                .arg(name, section, store));
}

} // namespace Ordwen::HostEnv
