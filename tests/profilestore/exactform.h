#pragma once

#include "platform/variant.h"

#include <QString>

#include <cstring>

namespace Ordwen::Test {

/// A value as its type code and exact content: floating-point values as their bits, texts as their
/// UTF-16 code units, so that two values print alike only when they are the same.
inline QString exactForm(const Variant &v)
{
    QString out = QString::number(int(v.type())) + QLatin1Char(':');
    if (v.type() == VarType::Null || v.type() == VarType::Empty)
        return out;
    if (v.type() == VarType::Single) {
        const float f = v.toSingle();
        quint32 bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return out + QString::number(bits, 16);
    }
    if (v.type() == VarType::Double) {
        const double d = v.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return out + QString::number(bits, 16);
    }
    if (v.type() == VarType::String) {
        for (const QChar c : v.toString())
            out += QString::number(c.unicode(), 16) + QLatin1Char(' ');
        return out;
    }
    return out + v.toString();
}

} // namespace Ordwen::Test
