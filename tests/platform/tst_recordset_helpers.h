#pragma once

#include "platform/recordset_p.h"
#include "platformtest.h"

#include <QStringList>

namespace Ordwen::RecordsetTest {

/// An open table with the given fields and rows (values in field order, taken in through AddNew).
inline ComPtr<Recordset> makeTable(const QList<FieldDef> &fields, const QList<QList<Variant>> &rows = {})
{
    ComPtr<Recordset> rs = Recordset::create();
    for (const FieldDef &f : fields)
        rs->appendField(f);
    rs->open();
    for (const QList<Variant> &row : rows) {
        rs->addNew();
        for (qsizetype i = 0; i < row.size(); ++i)
            rs->setValue(Variant(qint32(i)), row[i]);
    }
    rs->update();
    return rs;
}

/// The texts of one field over the visible rows, walking from the first; leaves the table at EOF.
inline QStringList column(Recordset &rs, const QString &field)
{
    QStringList out;
    if (rs.recordCount() == 0)
        return out;
    rs.moveFirst();
    while (!rs.eof()) {
        const Variant v = rs.value(Variant(field));
        out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        rs.moveNext();
    }
    return out;
}

} // namespace Ordwen::RecordsetTest
