// The table model's filter language: any text given as a filter either selects rows or is refused with
// the table model's error, never crashes, and leaves the table consistent: the count of selected rows
// equals the rows a walk visits, and a refused filter keeps the previous one in force.

#include "fuzzsupport.h"

#include "platform/recordset.h"
#include "platform/variant.h"

using namespace Ordwen;

namespace {

ComPtr<Recordset> sampleTable()
{
    ComPtr<Recordset> rs = Recordset::create();
    const QList<FieldDef> fields {{QStringLiteral("Name"), DataType::VarWChar, 40},
        {QStringLiteral("Idx"), DataType::BigInt}, {QStringLiteral("FUserID"), DataType::Integer},
        {QStringLiteral("FIndex"), DataType::SmallInt}, {QStringLiteral("Size"), DataType::Single},
        {QStringLiteral("Ratio"), DataType::Double}, {QStringLiteral("Amount"), DataType::Currency},
        {QStringLiteral("Flag"), DataType::Boolean}, {QStringLiteral("Price"), DataType::Numeric},
        {QStringLiteral("Note"), DataType::LongVarWChar}, {QStringLiteral("Tiny"), DataType::TinyInt}};
    for (const FieldDef &f : fields)
        rs->appendField(f);
    rs->open();
    const Variant null = Variant::null();
    const QList<QList<Variant>> rows {
        {u"Alpha", qint64(1), qint32(0), qint16(1), 10.5f, 0.25, 1.25, true, 2.5, u"x", qint16(1)},
        {u"beta", qint64(2), qint32(7), qint16(2), 0.1f, -1e300, 0.0, false, -3.0, null, qint16(-5)},
        {u"A'B", qint64(3), qint32(-1), qint16(3), 12.0f, 1e-300, 100.0, true, 0.5, u"abc", null},
        {u"Gamma Ray", qint64(3), qint32(2147483647), null, null, 3.0, -1.5, false, 10.0, u"", qint16(0)},
        {u"alpha", qint64(-9223372036854775807LL - 1), qint32(0), qint16(-32768), 9.0f, 0.0, 2.0, true, 1e6, u"zz*%",
            qint16(127)},
        {u"缺省设置", qint64(9223372036854775807LL), null, qint16(32767), -0.0f, 2.5, 922337203685477.0, null, null,
            u"凭证 打印", qint16(-128)},
        {null, null, null, null, null, null, null, null, null, null, null},
        {u"", qint64(0), qint32(1), qint16(0), 1e30f, -0.5, -922337203685477.0, false, -1e-6, u"%*[]'' _?", qint16(2)},
    };
    for (const QList<Variant> &row : rows) {
        rs->addNew();
        for (qsizetype i = 0; i < row.size(); ++i)
            rs->setValue(Variant(qint32(i)), row[i]);
    }
    rs->update();
    return rs;
}

qint32 walkedRows(Recordset &rs)
{
    qint32 n = 0;
    if (rs.recordCount() == 0)
        return 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // Reading every field of a selected row exercises the comparisons' coercions once more.
        for (qint32 i = 0; i < qint32(rs.fieldCount()); ++i)
            (void)rs.value(Variant(i));
        ++n;
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ComPtr<Recordset> prototype = sampleTable();
    ComPtr<Recordset> rs = prototype->cloneTable();
    const QString filter = OrdwenFuzz::inputText(data, size);

    // A filter already in force, to see that a refused one leaves it alone.
    rs->setFilter(QStringLiteral("Idx >= 2"));
    const qint32 before = rs->recordCount();

    bool refused = false;
    try {
        rs->setFilter(filter);
    } catch (const AutomationError &e) {
        if (e.number() != RecordsetError)
            OrdwenFuzz::fail("filter refused with an unexpected error number", QString::number(e.number()));
        refused = true;
    }
    if (refused && rs->recordCount() != before)
        OrdwenFuzz::fail("a refused filter changed the selection");

    const qint32 counted = rs->recordCount();
    if (counted < 0 || counted > rs->rowCountAll())
        OrdwenFuzz::fail("row count out of range", QString::number(counted));
    if (walkedRows(*rs) != counted)
        OrdwenFuzz::fail("the walk and the row count differ");

    if (!refused) {
        // A copy of a filtered table selects the same rows.
        ComPtr<Recordset> copy = rs->cloneTable();
        if (copy->recordCount() != counted)
            OrdwenFuzz::fail("a copy selects other rows");
        // The filter holds while rows change: a new row and a deleted one.
        OrdwenFuzz::refusedCleanly([&] {
            copy->addNew();
            copy->setValue(Variant(u"Name"), Variant(u"alpha"));
            copy->setValue(Variant(u"Idx"), Variant(qint64(3)));
            copy->update();
            (void)walkedRows(*copy);
            if (copy->recordCount() > 0) {
                copy->moveFirst();
                copy->deleteCurrent();
            }
            (void)walkedRows(*copy);
        });
    }
    return 0;
}
