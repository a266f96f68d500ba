#pragma once

// Tables the profile store tests store and compare.

#include "platform/recordset.h"

namespace Ordwen::Test {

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
