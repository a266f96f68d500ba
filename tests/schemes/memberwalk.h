#pragma once

// Walks of the VoucherPage member list for tests: distinct values for every member, and a dump of
// every member's value as text that two objects (or two processes) can compare exactly.

#include "platform/dispatchcall.h"
#include "platform/stdfont.h"
#include "settings/voucherpage.h"
#include "settings/voucherpagemembers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>

namespace Ordwen::StoreTest {

/// Members a scheme keeps: the main row's columns, the colours and the fonts.
inline bool isPersisted(const VoucherPageMember &m)
{
    return m.storeOrder > 0 || m.group == MemberGroup::Color || m.group == MemberGroup::Font;
}

inline QList<Variant> indexArgs(const VoucherPageMember &m, qint32 i)
{
    return m.indexCount > 0 ? QList<Variant> {Variant(i)} : QList<Variant> {};
}

/// Sets every member that CopyFrom copies to a value that no other member or marker shares, through
/// the automation interface. The unit stays HIMETRIC, so that lengths pass exactly.
inline void setDistinctValues(VoucherPage &page, int marker)
{
    AutoObject p(page.asDispatch());
    int k = 0;
    for (const VoucherPageMember &m : voucherPageMembers()) {
        if (m.copyOrder <= 0)
            continue;
        for (qint32 i = m.firstIndex(); i <= m.lastIndex(); ++i) {
            ++k;
            const QString tag = QStringLiteral("%1 %2 %3").arg(m.memberName()).arg(i).arg(marker);
            if (m.group == MemberGroup::Font) {
                AutoObject f(p.get(m.memberName(), indexArgs(m, i)).toObject());
                f.put(QStringLiteral("Name"), QStringLiteral("Face %1-%2").arg(i).arg(marker));
                f.put(QStringLiteral("Size"), Currency::fromDouble(6 + i + marker + 0.25));
                f.put(QStringLiteral("Bold"), (i + marker) % 2 == 0);
                f.put(QStringLiteral("Italic"), (i + marker) % 3 == 0);
                continue;
            }
            if (m.group == MemberGroup::Plain && Plain(m.slot) == Plain::ScaleMode)
                continue; // HIMETRIC keeps lengths exact
            Variant v;
            if (m.type == VarType::String)
                v = Variant(QStringLiteral("  %1 ü\u4E2D ").arg(tag).left(m.group == MemberGroup::Plain ? 30 : 50));
            else if (m.type == VarType::Single)
                v = Variant(float(1000 * marker + 10 * k) + 0.125f);
            else if (m.type == VarType::Double)
                v = Variant(7.0 + marker + k / 1024.0);
            else if (m.type == VarType::Int32)
                v = Variant(qint32(100000 * marker + k));
            else if (m.type == VarType::Bool)
                v = Variant((marker + k) % 2 == 0);
            else
                ADD_FAILURE() << "no distinct value for " << m.memberName().toStdString();
            p.put(m.memberName(), indexArgs(m, i), v);
        }
    }
}

/// Every member `include` picks, one line per member and index, values written exactly (floats by
/// their bits), read through the automation interface.
template<class Pick> QStringList dumpMembers(VoucherPage &page, Pick include)
{
    AutoObject p(page.asDispatch());
    QStringList lines;
    for (const VoucherPageMember &m : voucherPageMembers()) {
        if (!include(m))
            continue;
        for (qint32 i = m.firstIndex(); i <= m.lastIndex(); ++i) {
            const Variant v = p.get(m.memberName(), indexArgs(m, i));
            QString text;
            if (m.group == MemberGroup::Font) {
                AutoObject f(v.toObject());
                text = QStringLiteral("%1|%2|%3|%4")
                           .arg(f.get(QStringLiteral("Name")).toString(), f.get(QStringLiteral("Size")).toString(),
                               f.get(QStringLiteral("Bold")).toString(), f.get(QStringLiteral("Italic")).toString());
            } else if (m.type == VarType::Single) {
                const float x = v.toSingle();
                quint32 bits = 0;
                std::memcpy(&bits, &x, sizeof bits);
                text = QString::number(bits, 16);
            } else if (m.type == VarType::Double) {
                const double x = v.toDouble();
                quint64 bits = 0;
                std::memcpy(&bits, &x, sizeof bits);
                text = QString::number(bits, 16);
            } else {
                text = v.toString();
            }
            lines.append(QStringLiteral("%1(%2)=%3").arg(m.memberName()).arg(i).arg(text));
        }
    }
    return lines;
}

} // namespace Ordwen::StoreTest
