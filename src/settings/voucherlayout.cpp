/*
 * Holds the values of a voucher layout in one shared block and gives access to them through
 * getters and setters. Copies of a layout point to the same block until one is changed; the setter
 * then detaches its own copy first, so the others keep their values. Lengths are stored as given,
 * with no unit conversion, and indexed members are mapped from 1-based to 0-based places. Equality
 * compares floating-point values by their bits.
 */
#include "settings/voucherlayout.h"

#include <QSharedData>

#include <array>
#include <bit>

namespace Ordwen {

// Detaching copies this whole object, so a new field needs value semantics, a default here and a
// term in operator==.
class VoucherLayoutData : public QSharedData
{
public:
    double userDefinedScale = 10;
    qint32 detailMode = 0;
    bool returnOK = false;
    QString settingName;
    qint32 printCy = 0;
    qint32 viewRmb = 0;
    qint32 printQty = 0;
    qint32 linesPerNote = 0;
    ScaleMode unit = ScaleMode::Himetric;
    bool allowAuto = true;
    std::array<QString, CaptionCount> captions;
    // The braces zero the numbers, which would otherwise start indeterminate; the QString arrays
    // start empty without them.
    std::array<float, LengthCount> lengths {};
    std::array<QString, TitleCount> titles;
    std::array<float, ColumnCount> colWidths {};
    std::array<qint32, ColorCount> colors {};
};

namespace {
// Maps index 1 to element 0 and, for the colours, 12 to element 11. The assertion disappears in
// builds without debug checks, so callers must keep to the range.
template<class A> auto &at(A &array, qint32 index)
{
    Q_ASSERT_X(index >= 1 && index <= qint32(array.size()), "VoucherLayout", "index out of range");
    return array[size_t(index - 1)];
}

// Unlike ==, this finds a NaN equal to an identical NaN, and tells 0.0 from -0.0.
bool sameBits(float a, float b)
{
    return std::bit_cast<quint32>(a) == std::bit_cast<quint32>(b);
}
template<size_t N> bool sameBits(const std::array<float, N> &a, const std::array<float, N> &b)
{
    for (size_t i = 0; i < N; ++i)
        if (!sameBits(a[i], b[i]))
            return false;
    return true;
}
} // namespace

VoucherLayout::VoucherLayout() : d(new VoucherLayoutData) { }
// Defaulted here, not in the header, because the shared pointer needs the complete data class to
// copy or release it.
VoucherLayout::VoucherLayout(const VoucherLayout &other) = default;
// Leaves `other` with a null data pointer: it may be assigned to or destroyed, but not read.
VoucherLayout::VoucherLayout(VoucherLayout &&other) noexcept = default;
VoucherLayout &VoucherLayout::operator=(const VoucherLayout &other) = default;
VoucherLayout &VoucherLayout::operator=(VoucherLayout &&other) noexcept = default;
VoucherLayout::~VoucherLayout() = default;

double VoucherLayout::userDefinedScale() const
{
    return d->userDefinedScale;
}
void VoucherLayout::setUserDefinedScale(double v)
{
    // Access through the non-const pointer detaches first, even when the new value equals the old;
    // the const getters read the shared block without copying.
    d->userDefinedScale = v;
}
qint32 VoucherLayout::detailMode() const
{
    return d->detailMode;
}
void VoucherLayout::setDetailMode(qint32 v)
{
    d->detailMode = v;
}
bool VoucherLayout::returnOK() const
{
    return d->returnOK;
}
void VoucherLayout::setReturnOK(bool v)
{
    d->returnOK = v;
}
QString VoucherLayout::settingName() const
{
    return d->settingName;
}
void VoucherLayout::setSettingName(const QString &v)
{
    d->settingName = v;
}
qint32 VoucherLayout::printCy() const
{
    return d->printCy;
}
void VoucherLayout::setPrintCy(qint32 v)
{
    d->printCy = v;
}
qint32 VoucherLayout::viewRmb() const
{
    return d->viewRmb;
}
void VoucherLayout::setViewRmb(qint32 v)
{
    d->viewRmb = v;
}
qint32 VoucherLayout::printQty() const
{
    return d->printQty;
}
void VoucherLayout::setPrintQty(qint32 v)
{
    d->printQty = v;
}
qint32 VoucherLayout::linesPerNote() const
{
    return d->linesPerNote;
}
void VoucherLayout::setLinesPerNote(qint32 v)
{
    d->linesPerNote = v;
}
ScaleMode VoucherLayout::unit() const
{
    return d->unit;
}
void VoucherLayout::setUnit(ScaleMode unit)
{
    // Changes the unit alone; lengths and column widths already stored stay in HIMETRIC and need
    // no rescaling.
    d->unit = unit;
}
bool VoucherLayout::allowAutoPrintCyAndQty() const
{
    return d->allowAuto;
}
void VoucherLayout::setAllowAutoPrintCyAndQty(bool v)
{
    d->allowAuto = v;
}

QString VoucherLayout::caption(Caption c) const
{
    // Enumerators run from 0 to 22 and index the 23 captions directly, without the shift that
    // titles need.
    return d->captions[size_t(c)];
}
void VoucherLayout::setCaption(Caption c, const QString &v)
{
    d->captions[size_t(c)] = v;
}
float VoucherLayout::length(Length l) const
{
    return d->lengths[size_t(l)];
}
void VoucherLayout::setLength(Length l, float himetric)
{
    d->lengths[size_t(l)] = himetric;
}
QString VoucherLayout::title(qint32 index) const
{
    return at(d->titles, index);
}
void VoucherLayout::setTitle(qint32 index, const QString &v)
{
    at(d->titles, index) = v;
}
float VoucherLayout::colWidth(qint32 index) const
{
    return at(d->colWidths, index);
}
void VoucherLayout::setColWidth(qint32 index, float himetric)
{
    at(d->colWidths, index) = himetric;
}
qint32 VoucherLayout::color(qint32 index) const
{
    return at(d->colors, index);
}
void VoucherLayout::setColor(qint32 index, qint32 v)
{
    at(d->colors, index) = v;
}

bool operator==(const VoucherLayout &a, const VoucherLayout &b)
{
    const VoucherLayoutData &x = *a.d;
    const VoucherLayoutData &y = *b.d;
    // Unmodified copies share one block, which settles the answer without comparing any field.
    if (&x == &y)
        return true;
    // Covers returnOK and settingName too, so layouts that differ in nothing but their scheme name
    // are unequal. A null and an empty QString count as the same text.
    return std::bit_cast<quint64>(x.userDefinedScale) == std::bit_cast<quint64>(y.userDefinedScale)
        && x.detailMode == y.detailMode && x.returnOK == y.returnOK && x.settingName == y.settingName
        && x.printCy == y.printCy && x.viewRmb == y.viewRmb && x.printQty == y.printQty
        && x.linesPerNote == y.linesPerNote && x.unit == y.unit && x.allowAuto == y.allowAuto
        && x.captions == y.captions && sameBits(x.lengths, y.lengths) && x.titles == y.titles
        && sameBits(x.colWidths, y.colWidths) && x.colors == y.colors;
}

} // namespace Ordwen
