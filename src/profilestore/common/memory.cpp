/*
 * Lists a recordset's field definitions and compares two such lists, so that a save can tell
 * whether a table still has its stored fields.
 */
#include "profilestore/common/memory_p.h"

namespace Ordwen::HostEnv {

QList<FieldDef> fieldsOf(const Recordset &rs)
{
    QList<FieldDef> fields;
    fields.reserve(rs.fieldCount());
    for (qsizetype i = 0; i < rs.fieldCount(); ++i)
        fields.append(rs.field(i));
    return fields;
}

bool sameFields(const QList<FieldDef> &a, const QList<FieldDef> &b)
{
    if (a.size() != b.size())
        return false;
    // Order counts: the same two fields swapped make the lists differ.
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].definedSize != b[i].definedSize
            || a[i].attributes != b[i].attributes)
            return false;
    }
    return true;
}

} // namespace Ordwen::HostEnv
