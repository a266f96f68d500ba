/*
 * Converts between a Variant and a server row's type code with its four value columns.
 * encodeCell() lets cellForm() choose the form and fills the matching column; decodeCell() reads
 * the columns back and reports any disagreement between code and columns as a damaged store. Both
 * directions must change together, or cells already written no longer read back. checkName()
 * applies the same needsCodeUnits() test to names, which have no byte form to fall back on.
 */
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
    // Seventeen significant digits bring every finite double back unchanged: 0.1 is written as
    // 0.10000000000000001.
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

// Sets the type and at most one value column and clears nothing, so *out must come in fresh: a
// reused Cell would keep its earlier value beside the new one. On false it is left untouched.
bool encodeCell(const Variant &v, Cell *out)
{
    CellForm c;
    if (!cellForm(v, &needsCodeUnits, &c))
        return false;
    out->type = qint64(v.type());
    switch (c.kind) {
    case CellForm::Kind::None:
        break;
    case CellForm::Kind::Integer:
        out->intValue = pgParam(c.integer);
        break;
    case CellForm::Kind::Real:
        out->realValue = realText(c.real);
        break;
    case CellForm::Kind::Text:
        out->textValue = c.text.toUtf8();
        break;
    case CellForm::Kind::Bytes:
        out->bytesValue = pgBytes(c.bytes);
        break;
    }
    return true;
}

Variant decodeCell(const PgResult &r, int row, int column, const QString &store, const CellPlace &where)
{
    bool ok = false;
    const qint64 vt = r.int64(row, column, &ok);
    // The code itself could not be read, so the error shows -1 in its place.
    if (!ok)
        damaged(store, where, -1);
    const int intCol = column + 1, realCol = column + 2, textCol = column + 3, bytesCol = column + 4;
    int present = 0;
    for (int c = intCol; c <= bytesCol; ++c)
        present += r.isNull(row, c) ? 0 : 1;
    // No value at all passes here, because some types consist of their code alone; the readers
    // below refuse a missing value where one is needed.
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
    // A size of 4 or 8 demands exactly that many bytes; -1 stands for text and accepts any even
    // count, as a UTF-16 unit takes two. An empty result sends the caller to the ordinary column.
    const auto bytes = [&](qsizetype size) -> std::optional<QByteArray> {
        if (r.isNull(row, bytesCol))
            return std::nullopt;
        std::optional<QByteArray> b = pgBytesFrom(r.bytes(row, bytesCol));
        if (!b || (size >= 0 && b->size() != size) || (size < 0 && b->size() % 2 != 0))
            damaged(store, where, vt);
        return b;
    };
    if (std::optional<Variant> v = integerOrNullCell(vt, present != 0, integerIn, [&] { damaged(store, where, vt); }))
        return *std::move(v);
    switch (vt) {
    case qint64(VarType::Single): {
        if (const auto b = bytes(4))
            return Variant(fromBits<float, quint32>(*b));
        double d = 0;
        // A Single was widened exactly, so it must survive the trip through float: 0.5 does, but
        // 0.1 comes back as about 0.1000000015 and counts as damage.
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
    // Reached by a type code that neither integerOrNullCell() nor the switch knows.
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
