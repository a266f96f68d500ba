#pragma once

// Tables the profile store tests store and compare.

#include "platform/recordset.h"

namespace Ordwen::Test {

/// The fields of the colour table of a scheme.
inline const QList<FieldDef> kColourFields = {
    {QStringLiteral("FUserID"), DataType::BigInt, 0, -1},
    {QStringLiteral("FSettingName"), DataType::VarWChar, 30, -1},
    {QStringLiteral("FIndex"), DataType::BigInt, 0, -1},
    {QStringLiteral("FColor"), DataType::BigInt, 0, -1},
};

/// An open client-side table with the given fields and rows (values in field order), as a host builds
/// one to store.
inline ComPtr<Recordset> makeTable(const QList<FieldDef> &fields, const QList<QList<Variant>> &rows = {})
{
    ComPtr<Recordset> rs = Recordset::create();
    rs->setCursorLocation(3);
    for (const FieldDef &f : fields)
        rs->appendField(f);
    rs->open();
    for (const QList<Variant> &r : rows)
        rs->appendRow(r);
    return rs;
}

} // namespace Ordwen::Test
