/*
 * Holds one voucher page as a layout value, with lengths in HIMETRIC, plus four font slots, and
 * offers it through C++ methods and through a dispatch table that calls those methods. A length is
 * converted from the unit in force on its way in and back on its way out, so changing the unit
 * changes the numbers a caller sees but not the stored page. Indexes are checked and values
 * converted before the write, so a failed set leaves the old value in place. The dispatch table
 * and the copy are both driven by the shared member list, while schemes and the setup window are
 * handed to services registered elsewhere.
 */
#include "settings/voucherpage.h"

#include "host/failure.h"
#include "host/mmts.h"
#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "platform/stdfont.h"
#include "settings/layerservices.h"
#include "settings/layerservices_p.h"
#include "settings/measuringsurface.h"
#include "settings/voucherpage_p.h"
#include "settings/voucherpagemembers.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace Ordwen {

namespace {

// Indexes are one-based and both ends are allowed: with an upper bound of 7, the values 1 and 7
// pass while 0 and 8 raise the subscript error.
void checkIndex(qint32 index, qint32 upper)
{
    if (index < 1 || index > upper)
        raiseError(StdError::SubscriptOutOfRange);
}

// A length is always a finite number: a result that is not finite, or too large for a 32-bit float,
// fails with the platform's overflow error, and the caller's length stays as it was.
float toSingleChecked(double v)
{
    // The range is tested while the value is still a double, because converting an out-of-range
    // double to float is undefined in C++. NaN needs the finite test, since it compares false with
    // every limit. Very small values are not errors and may round to zero.
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        raiseError(StdError::Overflow);
    return float(v);
}

// Returns a separate font object, so later changes to the caller's font do not reach the page. A
// null font raises ObjectNotSet.
ComPtr<IDispatch> cloneFont(IDispatch *font)
{
    if (!font)
        raiseError(StdError::ObjectNotSet);
    ComPtr<IDispatch> p(font);
    // The typed font interface is tried first. A font that offers only automation is cloned below
    // by calling its Clone member by name.
    if (ComPtr<IFont> f = p.query<IFont>(IID_IFont)) {
        IFont *out = nullptr;
        const HResult hr = f->Clone(&out);
        // A call that reports success but hands back no object counts as a failure too, so a null
        // clone never leaves this branch.
        if (Status::failed(hr) || !out)
            throwForStatus(Status::failed(hr) ? hr : Status::Fail);
        // Clone hands over a reference that the caller owns, so it is adopted without adding
        // another. Adding one would leak the font.
        return ComPtr<IDispatch>::adopt(out);
    }
    return AutoObject(p).call(QStringLiteral("Clone")).toObject();
}

// Raised by the constructor and lowered by the destructor. It is atomic so that pages created and
// destroyed on different threads still count correctly.
std::atomic<qint64> g_livePages {0};

} // namespace

// Null passes through here and the callers treat it differently: a slot put stores it and so
// empties the slot, while setFont goes on to cloneFont, which raises ObjectNotSet.
ComPtr<IDispatch> requireFont(const Variant &value)
{
    ComPtr<IDispatch> f = value.toObject();
    // Only a live object is tested, and one that does not answer to the font interface raises
    // TypeMismatch before any slot is touched.
    if (f && !ComPtr<IDispatch>(f).query<IDispatch>(IID_IFontDisp))
        raiseError(StdError::TypeMismatch);
    return f;
}

namespace {
// Slot numbers repeat from one group to another, so a row matches only when group and slot both
// agree. Without a match the name is empty.
QString nameInGroup(MemberGroup group, quint8 slot)
{
    for (const VoucherPageMember &m : voucherPageMembers())
        if (m.group == group && m.slot == slot)
            return m.memberName();
    return {};
}
} // namespace

QString captionName(Caption c)
{
    // The enumerator's number is the slot number in the member list, so renumbering the
    // enumeration without the list would return another caption's name.
    return nameInGroup(MemberGroup::Caption, quint8(c));
}
QString lengthName(Length l)
{
    return nameInGroup(MemberGroup::Length, quint8(l));
}

qint64 livePageCount()
{
    return g_livePages.load();
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

VoucherPage::VoucherPage() : VoucherPage(QString())
{
    // The delegated constructor has already finished, so the page is complete before the host is
    // asked for a translation. If that fails, the name stays empty and creation still succeeds.
    ignoringFailure(
        [&] { m_defaultSettingName = TranslateText(QString::fromUtf8(QT_TRANSLATE_NOOP("oru", "缺省设置"))); });
}

VoucherPage::VoucherPage(QString defaultSettingName) : m_defaultSettingName(std::move(defaultSettingName))
{
    ++g_livePages;
    // Each creation step stands alone: a failure leaves that member at its zero value.
    setUnit(ScaleMode::Himetric);
    setAllowAutoPrintCyAndQty(true);
    // One user unit starts as 10 HIMETRIC, a tenth of a millimetre, so 2.5 in User mode is stored
    // as 25. Reading a length in that mode divides by this scale, so it must not be zero then.
    setUserDefinedScale(10);
}

VoucherPage::~VoucherPage()
{
    // Destruction goes on whatever the surface does.
    ignoringFailure([] {
        // The surface is not a member of the page: destroying any page unloads it if it is loaded,
        // whether or not other pages are alive. Asking first avoids unloading a surface that is
        // not there.
        if (measuringSurfaceLoaded())
            unloadMeasuringSurface();
    });
    // The fonts are released by hand so that they go in this fixed order and before the page
    // leaves the live count. Left to the array, they would go in reverse slot order after the
    // count had dropped.
    for (FontSlot s : {FontSlot::TitleFont, FontSlot::TextFont, FontSlot::MoneyFont, FontSlot::TabHeadFont})
        m_fonts[size_t(s)].reset();
    --g_livePages;
}

ComPtr<VoucherPage> VoucherPage::create()
{
    return makeObject<VoucherPage>();
}

// Only the default scheme name is taken over. Layout and fonts start as in any new page, and the
// caller fills them with copyFrom or setLayout.
ComPtr<VoucherPage> VoucherPage::createLike(const VoucherPage &like)
{
    return makeObject<VoucherPage>(like.m_defaultSettingName);
}

VoucherPage *VoucherPage::fromDispatch(IDispatch *object)
{
    return ourObject<VoucherPage>(object);
}

// ---------------------------------------------------------------------------------------------------
// Lengths

float VoucherPage::toHimetric(float value) const
{
    const ScaleMode mode = unit();
    switch (mode) {
    case ScaleMode::Himetric:
        return toSingleChecked(double(value)); // NaN and the infinities are no lengths
    case ScaleMode::User:
        // The product is formed in double, so one too large for a float is still an exact enough
        // number for the check to refuse. With scale 10, 2.5 becomes 25.
        return toSingleChecked(double(value) * userDefinedScale());
    // The remaining units are listed instead of using a default, so the compiler can warn when the
    // enumeration gains a unit that has no case here.
    case ScaleMode::Twips:
    case ScaleMode::Points:
    case ScaleMode::Pixels:
    case ScaleMode::Characters:
    case ScaleMode::Inches:
    case ScaleMode::Millimeters:
    case ScaleMode::Centimeters:
        break;
    }
    // Every other unit, and a value outside the enumeration, is the measuring surface's to convert.
    const MeasuringSurface &s = measuringSurface();
    // The horizontal scale serves every length, heights and vertical margins included.
    // fromHimetric uses the same axis, which keeps the two directions inverse to each other even
    // for units that differ across and down.
    return toSingleChecked(s.scaleX(double(value), qint32(mode), ScaleModes::Himetric));
}

float VoucherPage::fromHimetric(float value) const
{
    const ScaleMode mode = unit();
    switch (mode) {
    case ScaleMode::Himetric:
        return value;
    case ScaleMode::User: {
        const double scale = userDefinedScale();
        // Tested before dividing, because floating-point division by zero gives infinity or NaN,
        // which the check below would report as an overflow instead.
        if (scale == 0)
            raiseError(StdError::DivisionByZero);
        // The inverse of toHimetric: with scale 10, a stored 25 reads as 2.5. A scale below 1
        // enlarges the value, so the range check is needed here as well.
        return toSingleChecked(double(value) / scale);
    }
    case ScaleMode::Twips:
    case ScaleMode::Points:
    case ScaleMode::Pixels:
    case ScaleMode::Characters:
    case ScaleMode::Inches:
    case ScaleMode::Millimeters:
    case ScaleMode::Centimeters:
        break;
    }
    const MeasuringSurface &s = measuringSurface();
    return toSingleChecked(s.scaleX(double(value), ScaleModes::Himetric, qint32(mode)));
}

float VoucherPage::length(Length l) const
{
    // Reading converts, so it can fail although the stored length is sound, for example in User
    // mode with a scale of zero.
    return fromHimetric(m_layout.length(l));
}

void VoucherPage::setLength(Length l, float v)
{
    // Converted first, so that a failing conversion leaves the stored length as it was.
    const float h = toHimetric(v);
    m_layout.setLength(l, h);
}

float VoucherPage::colWidth(qint32 index) const
{
    checkIndex(index, ColumnCount);
    return fromHimetric(m_layout.colWidth(index));
}

void VoucherPage::setColWidth(qint32 index, float v)
{
    // The index is checked before the width is converted, so when both are bad the caller gets the
    // subscript error.
    checkIndex(index, ColumnCount);
    const float h = toHimetric(v);
    m_layout.setColWidth(index, h);
}

// Skips the unit conversion, so the result does not depend on ScaleMode or on the measuring
// surface. The index rule still holds.
float VoucherPage::storedColWidth(qint32 index) const
{
    checkIndex(index, ColumnCount);
    return m_layout.colWidth(index);
}

void VoucherPage::setStoredColWidth(qint32 index, float himetric)
{
    checkIndex(index, ColumnCount);
    // The width is stored as given, without the finite test that setColWidth gets from toHimetric.
    // noteWidth tests its own sum for this reason among others.
    m_layout.setColWidth(index, himetric);
}

// ---------------------------------------------------------------------------------------------------
// Indexed members

QString VoucherPage::title(qint32 index) const
{
    checkIndex(index, TitleCount);
    return m_layout.title(index);
}

void VoucherPage::setTitle(qint32 index, const QString &v)
{
    checkIndex(index, TitleCount);
    m_layout.setTitle(index, v);
}

qint32 VoucherPage::color(qint32 index) const
{
    checkIndex(index, ColorCount);
    return m_layout.color(index);
}

void VoucherPage::setColor(qint32 index, qint32 v)
{
    checkIndex(index, ColorCount);
    m_layout.setColor(index, v);
}

// ---------------------------------------------------------------------------------------------------
// Fonts

ComPtr<IDispatch> VoucherPage::filledSlotFont(FontSlot s)
{
    // This is a reference into the array, so the new font is stored in the page itself. Later
    // reads return that same object, and a caller who alters it alters the page's font.
    ComPtr<IDispatch> &slot = m_fonts[size_t(s)];
    if (!slot)
        slot = StdFont::create()->asDispatch();
    return slot;
}

void VoucherPage::setSlotFont(FontSlot s, ComPtr<IDispatch> font)
{
    m_fonts[size_t(s)] = std::move(font);
}

// The public index order is not the slot order to rely on: 2 is the table head and 3 the text.
// Always map through this function instead of casting the index to a slot.
FontSlot VoucherPage::slotOfIndex(qint32 index)
{
    switch (index) {
    case 1:
        return FontSlot::TitleFont;
    case 2:
        return FontSlot::TabHeadFont;
    case 3:
        return FontSlot::TextFont;
    case 4:
        return FontSlot::MoneyFont;
    default:
        // font and setFont turn away indexes outside the range before calling, so this error
        // reaches only those who call the mapping directly.
        raiseError(StdError::SubscriptOutOfRange);
    }
}

ComPtr<IDispatch> VoucherPage::font(qint32 index)
{
    // Unlike widths, titles and colours, a font index out of range is no error on reading: the
    // result is null and no slot is filled.
    if (index < 1 || index > FontCount)
        return {};
    return filledSlotFont(slotOfIndex(index));
}

void VoucherPage::setFont(qint32 index, const Variant &newFont)
{
    // The order decides which error appears. With index 9, an object that is not a font still
    // raises TypeMismatch, while null is silently ignored; with index 1, null goes on to cloneFont
    // and raises ObjectNotSet.
    const ComPtr<IDispatch> f = requireFont(newFont); // before the index is looked at
    if (index < 1 || index > FontCount)
        return;
    ComPtr<IDispatch> copy = cloneFont(f.get()); // Nothing fails here and leaves the slot
    // The slot changes only once the clone exists, so a failing clone leaves the previous font in
    // use.
    m_fonts[size_t(slotOfIndex(index))] = std::move(copy);
}

// ---------------------------------------------------------------------------------------------------
// Page measures

float VoucherPage::noteWidth() const
{
    float sum = 0; // single precision on purpose: each addition rounds to 32 bits
    // Columns 3 to 5 count only when the detail mode is above zero. With seven columns of 1000
    // each, mode 0 gives 4000 and mode 1 gives 7000.
    for (qint32 i = 1; i <= ColumnCount; ++i)
        if (detailMode() > 0 || i < 3 || i > 5)
            sum += m_layout.colWidth(i);
    if (!std::isfinite(sum))
        raiseError(StdError::Overflow); // as NoteHeight does when its total leaves the float range
    // The widths are added in HIMETRIC and converted once, so only one conversion rounds the
    // result.
    return fromHimetric(sum);
}

float VoucherPage::noteHeight() const
{
    // Reads the stored HIMETRIC values, so the sum does not depend on the caller's unit until the
    // final conversion.
    auto stored = [this](Length l) { return double(m_layout.length(l)); };
    // Double precision, added left to right in this order, rounded once at the end.
    double total = stored(Length::h1);
    total = total + 3.0 * stored(Length::h2);
    total = total + stored(Length::SizeHeaderHeight);
    total = total + stored(Length::SizeTotalHeight);
    // The line count is widened to double before multiplying, so it cannot overflow as an integer.
    // For example h1 500, h2 300, header 800, total 700 and 5 lines of 600 give 500 + 900 + 800 +
    // 700 + 3000 = 5900.
    total = total + stored(Length::SizeEntryHeight) * double(linesPerNote());
    // The range is checked in HIMETRIC first, so a total too large for a float fails even if the
    // caller's unit would make it smaller.
    return fromHimetric(toSingleChecked(total));
}

void VoucherPage::setPrintSetting()
{
    // Kept as the raw number, not as an enumerator, so that whatever value the caller had set
    // comes back unchanged.
    const qint32 remembered = scaleMode();
    MeasuringSurface &surface = measuringSurface();
    // The page takes on the surface's unit because textHeight answers in that unit. setLength then
    // converts the heights correctly; under the caller's unit they would be read at the wrong
    // scale.
    setScaleMode(surface.scaleMode());

    // The slot is filled if empty, so the surface gets a real font to measure with, and the page
    // keeps that font afterwards.
    surface.setFont(filledSlotFont(FontSlot::TitleFont).get());
    const float titleHeight = float(surface.textHeight(QStringLiteral("X")));
    // The title line gets one tenth more than the height of its font: a measured 20 becomes 22,
    // still in the surface's unit.
    setLength(Length::h1, toSingleChecked(double(titleHeight) * 1.1));

    surface.setFont(filledSlotFont(FontSlot::TextFont).get());
    const float textHeight = float(surface.textHeight(QStringLiteral("X")));
    // The text line gets half as much again as its font height, so 12 becomes 18. noteHeight
    // counts this line three times.
    setLength(Length::h2, toSingleChecked(double(textHeight) * 1.5));

    // The automatic choice (2) counts as printing.
    switch (printCy()) {
    // Starts the mode afresh at 0 or 1, and any other setting keeps the mode already stored.
    // Quantity then adds 2, so the known settings give 0 to 3: printCy 1 with printQty 2 gives 2,
    // and printCy 0 with printQty 0 gives 3.
    case 1:
        setDetailMode(0);
        break;
    case 0:
    case 2:
        setDetailMode(1);
        break;
    default:
        break;
    }
    if (printQty() == 0 || printQty() == 2) {
        const qint32 mode = detailMode();
        // Compared before adding, because signed overflow is undefined in C++ and could not be
        // detected afterwards. Such a large mode can only be one that was stored earlier and kept
        // by the switch above.
        if (mode > std::numeric_limits<qint32>::max() - 2) {
            // Integer overflow fails as the platform's does; the caller's unit comes back first.
            setScaleMode(remembered);
            raiseError(StdError::Overflow);
        }
        setDetailMode(mode + 2);
    }

    // Only the unit goes back. h1 and h2 are stored in HIMETRIC, so they keep their size and
    // merely read in the caller's unit again.
    setScaleMode(remembered);
}

// ---------------------------------------------------------------------------------------------------
// Copying

void VoucherPage::copyFrom(IVoucherPage *src)
{
    if (!src)
        raiseError(StdError::ObjectNotSet);
    // Member by member in the fixed order: each value read with the source's get and written with this
    // object's put, so that a failure ends the copy there and what was copied stays copied. The unit
    // comes first, so that every length leaves the source in the unit this object takes it in.
    for (const VoucherPageMember *m : membersInCopyOrder()) {
        // A member without an index must still yield one pass here, or it would be left out of the
        // copy.
        for (qint32 i = m->firstIndex(); i <= m->lastIndex(); ++i) {
            // The source is read only through its interface, so it may be any implementation of it
            // and need not be a VoucherPage.
            const Variant value = m->readFrom(*src, i);
            switch (m->group) {
            case MemberGroup::Length:
                // The value is in the source's unit and goes through this page's conversion, so it
                // can fail for the same reasons as a direct put.
                setLength(Length(m->slot), value.toSingle());
                break;
            case MemberGroup::ColWidth:
                setColWidth(i, value.toSingle());
                break;
            case MemberGroup::Font:
                setFont(i, value); // a clone: the copy never shares a font with the source
                break;
            case MemberGroup::Plain:
            case MemberGroup::Caption:
            case MemberGroup::Title:
            case MemberGroup::Color:
                setLayoutValue(m_layout, *m, i, value);
                break;
            // These groups are named so that the switch covers the enumeration. The assertion
            // works in debug builds only; in release builds such a member is passed over.
            case MemberGroup::FontSlot:
            case MemberGroup::Measure:
            case MemberGroup::Method:
                Q_ASSERT_X(false, "copyFrom", "the member is not copied");
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The member table: one row per member, in interface order.

const DispatchTable<VoucherPage> &VoucherPage::dispatchTable()
{
    using VP = VoucherPage;
    using Args = QList<Variant>;
    // Built once, on the first call, and shared by all pages; C++ guards the initialisation of a
    // local static against concurrent first calls. The handlers therefore take the page as an
    // argument and must not capture one.
    static const DispatchTable<VP> table = [] {
        QList<Member<VP>> rows;
        const ParamInfo index {QStringLiteral("Index"), VarType::Int32};
        const ParamInfo name {QStringLiteral("SettingName"), VarType::String};
        for (const VoucherPageMember &m : voucherPageMembers()) {
            const QString memberName = m.memberName();
            // The handlers keep this pointer for as long as the table lives, so the member list
            // must stay in place and must not return temporary rows.
            const VoucherPageMember *member = &m;
            switch (m.group) {
            case MemberGroup::Plain:
            case MemberGroup::Caption:
                // The group is tested as well as the slot, because a caption may have the same
                // slot number as ScaleMode and would otherwise be given its type name.
                rows.append({MemberInfo {memberName, m.dispId, MemberKind::Property, m.type, {},
                                 Plain(m.slot) == Plain::ScaleMode && m.group == MemberGroup::Plain
                                     ? QStringLiteral("ScaleModeConstants")
                                     : QString()},
                    [member](VP &p, Args &) { return layoutValue(p.m_layout, *member, 0); },
                    [member](VP &p, Args &, const Variant &v) { setLayoutValue(p.m_layout, *member, 0, v); }});
                break;
            case MemberGroup::FontSlot: {
                const FontSlot s = FontSlot(m.slot);
                MemberInfo info {
                    memberName, m.dispId, MemberKind::ObjectProperty, VarType::Object, {}, QStringLiteral("IFontDisp")};
                info.reservedEntry = true; // the entry between get and putref that the type library omits
                // A slot property shares the caller's font and accepts null to empty the slot,
                // whereas Font(Index) below stores a clone and refuses null.
                rows.append({std::move(info), [s](VP &p, Args &) { return Variant(p.filledSlotFont(s)); },
                    [s](VP &p, Args &, const Variant &v) { p.setSlotFont(s, requireFont(v)); }});
                break;
            }
            case MemberGroup::Length: {
                const Length l = Length(m.slot);
                rows.append({MemberInfo {memberName, m.dispId, MemberKind::Property, VarType::Single, {}, {},
                                 QStringLiteral("NewVal")},
                    [l](VP &p, Args &) { return Variant(p.length(l)); },
                    [l](VP &p, Args &, const Variant &v) { p.setLength(l, v.toSingle()); }});
                break;
            }
            case MemberGroup::ColWidth:
                rows.append({MemberInfo {memberName, m.dispId, MemberKind::Property, VarType::Single, {index}},
                    [](VP &p, Args &a) { return Variant(p.colWidth(a[0].toInt32())); },
                    [](VP &p, Args &a, const Variant &v) { p.setColWidth(a[0].toInt32(), v.toSingle()); }});
                break;
            case MemberGroup::Title:
                rows.append({MemberInfo {memberName, m.dispId, MemberKind::Property, VarType::String, {index}},
                    [](VP &p, Args &a) { return Variant(p.title(a[0].toInt32())); },
                    [](VP &p, Args &a, const Variant &v) { p.setTitle(a[0].toInt32(), v.toString()); }});
                break;
            case MemberGroup::Color:
                rows.append({MemberInfo {memberName, m.dispId, MemberKind::Property, VarType::Int32, {index}},
                    [](VP &p, Args &a) { return Variant(p.color(a[0].toInt32())); },
                    [](VP &p, Args &a, const Variant &v) { p.setColor(a[0].toInt32(), v.toInt32()); }});
                break;
            case MemberGroup::Font: {
                MemberInfo info {memberName, m.dispId, MemberKind::ObjectProperty, VarType::Object, {index},
                    QStringLiteral("IFontDisp"), QStringLiteral("NewFont")};
                // The font arrives here by reference, matching the double pointer of putref_Font;
                // the slot properties take a plain pointer.
                info.valueByRef = true;
                rows.append({std::move(info), [](VP &p, Args &a) { return Variant(p.font(a[0].toInt32())); },
                    [](VP &p, Args &a, const Variant &v) { p.setFont(a[0].toInt32(), v); }});
                break;
            }
            case MemberGroup::Measure:
                // Neither lambda captures anything, so both convert to the same function pointer
                // type and can be the two arms of the conditional. A capture in either would stop
                // this compiling.
                rows.append({MemberInfo {memberName, m.dispId, MemberKind::ReadOnly, VarType::Single},
                    Special(m.slot) == Special::NoteWidth ? [](VP &p, Args &) { return Variant(p.noteWidth()); }
                                                          : [](VP &p, Args &) { return Variant(p.noteHeight()); }});
                break;
            case MemberGroup::Method:
                switch (Special(m.slot)) {
                case Special::SetPrintSetting:
                    rows.append({MemberInfo {memberName, m.dispId, MemberKind::Method}, [](VP &p, Args &) {
                                     p.setPrintSetting();
                                     return Variant();
                                 }});
                    break;
                case Special::DeleteSetting:
                    rows.append({MemberInfo {memberName, m.dispId, MemberKind::Method, VarType::Bool, {name}},
                        [](VP &p, Args &a) { return Variant(p.deleteSetting(a[0].toString())); }});
                    break;
                case Special::GetSetting:
                    rows.append({MemberInfo {memberName, m.dispId, MemberKind::Method, VarType::Bool, {name}},
                        [](VP &p, Args &a) { return Variant(p.getSetting(a[0].toString())); }});
                    break;
                case Special::SaveSetting:
                    rows.append({MemberInfo {memberName, m.dispId, MemberKind::Method, VarType::Bool, {name}},
                        [](VP &p, Args &a) { return Variant(p.saveSetting(a[0].toString())); }});
                    break;
                case Special::CopyFrom:
                    rows.append({MemberInfo {memberName, m.dispId, MemberKind::Method, VarType::Empty,
                                     {ParamInfo {QStringLiteral("Src"), VarType::Object, false, true, {},
                                         QStringLiteral("_VoucherPage")}}},
                        [](VP &p, Args &a) {
                            // Null and an object of the wrong kind raise different errors,
                            // ObjectNotSet and TypeMismatch. The local references keep the source
                            // alive until the copy ends.
                            const ComPtr<IDispatch> src = a[0].toObject();
                            if (!src)
                                raiseError(StdError::ObjectNotSet);
                            const ComPtr<IVoucherPage> page = src.query<IVoucherPage>(IID__VoucherPage);
                            if (!page)
                                raiseError(StdError::TypeMismatch);
                            p.copyFrom(page.get());
                            return Variant();
                        }});
                    break;
                case Special::ShowSetupWindow:
                    // Both flags carry False as their default. The handler reads two arguments
                    // without counting them, so the defaults must be filled in before it is
                    // called.
                    rows.append({MemberInfo {memberName, m.dispId, MemberKind::Method, VarType::Bool,
                                     {ParamInfo {QStringLiteral("bIsAdjustVoucher"), VarType::Bool, true, false,
                                          Variant(false)},
                                         ParamInfo {QStringLiteral("bIsVoucherList"), VarType::Bool, true, false,
                                             Variant(false)}}},
                        [](VP &p, Args &a) { return Variant(p.showSetupWindow(a[0].toBool(), a[1].toBool())); }});
                    break;
                case Special::LoadSettings:
                    rows.append({MemberInfo {memberName, m.dispId, MemberKind::Method, VarType::Object, {},
                                     QStringLiteral("Collection")},
                        [](VP &p, Args &) { return Variant(p.loadSettings()); }});
                    break;
                case Special::None:
                // The two measures share this enumeration with the methods but get their rows in
                // the Measure case, so meeting them here means the member list has the wrong
                // group.
                case Special::NoteWidth:
                case Special::NoteHeight:
                    Q_ASSERT_X(false, "dispatchTable", "not a method");
                    break;
                }
                break;
            }
        }
        // The two earlier interface identifiers are given to the table along with the current one,
        // so all three belong to this single set of rows.
        return DispatchTable<VP>(QStringLiteral("_VoucherPage"), IID__VoucherPage, std::move(rows),
            {IID__VoucherPage_1_0, IID__VoucherPage_1_1});
    }();
    return table;
}

// ---------------------------------------------------------------------------------------------------
// Schemes and the setup window: carried out by the layers above, which register themselves

bool VoucherPage::saveSetting(const QString &name)
{
    // The service gets this page itself, not a copy, and its answer is returned unchanged. Errors
    // it raises pass through to the caller.
    return schemeOperations().saveSetting(*this, name);
}

bool VoucherPage::getSetting(const QString &name)
{
    return schemeOperations().getSetting(*this, name);
}

bool VoucherPage::deleteSetting(const QString &name)
{
    return schemeOperations().deleteSetting(*this, name);
}

ComPtr<IDispatch> VoucherPage::loadSettings()
{
    return schemeOperations().loadSettings(*this);
}

bool VoucherPage::showSetupWindow(bool isAdjustVoucher, bool isVoucherList)
{
    // Cleared before the window opens, so a true value left from an earlier showing cannot be
    // taken for the result of this one.
    setReturnOK(false);
    return setupWindow().show(*this, isAdjustVoucher, isVoucherList);
}

// ---------------------------------------------------------------------------------------------------

void registerComponentClasses()
{
    // The factory runs at each creation and returns a new page, so objects made through the
    // registry share no layout or fonts.
    ClassRegistry::registerClass(
        VoucherPage::progId(), CLSID_VoucherPage, [] { return VoucherPage::create()->asDispatch(); });
}

QList<QUuid> voucherPageInterfaceIds()
{
    return {IID__VoucherPage_1_0, IID__VoucherPage_1_1, IID__VoucherPage};
}

} // namespace Ordwen
