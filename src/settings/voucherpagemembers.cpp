/*
 * Describes the members of IVoucherPage in one constant table and derives from it the orders in
 * which a page is copied, stored and laid out in columns. Three list functions filter and sort
 * pointers into that table once and then keep handing out the same list. layoutValue and
 * setLayoutValue take a table row and an index and move one value between a VoucherLayout and a
 * Variant, so code that walks a list can treat text, numbers and flags alike. Rows for fonts,
 * measures and methods have no value there, so a walk that meets one must handle it separately.
 */
#include "settings/voucherpagemembers.h"

#include "platform/errorinfo.h"

#include <algorithm>
#include <array>

namespace Ordwen {

namespace {

// Yields the address of a readVia instance bound to one getter, so a row can read its member from
// any IVoucherPage. Rows with a copy step carry such a reader and rows with copy step 0 carry
// nullptr; keep the two columns in agreement when adding a member.
#define GET(fn) &detail::readVia<&IVoucherPage::fn>
// Names the first function of a member, which is the getter for a property. Together with
// functionTableEntries() it gives the member's whole stretch of the function table: PrintCy starts
// at get_PrintCy and covers 2 entries.
#define ENTRY(fn) &detail::functionTableEntry<&IVoucherPage::fn>

// Columns: name, dispatch id, group, slot, type, indexes, copy step, main-table column, its type, its
// position, store step, reader for CopyFrom, first function-table entry.
// clang-format off
const VoucherPageMember kMembers[] = {
    {u"UserDefinedScale", DispId(0x40030001), MemberGroup::Plain, quint8(Plain::UserDefinedScale), VarType::Double, 0, 1, nullptr, 0, 0, 0, GET(get_UserDefinedScale), ENTRY(get_UserDefinedScale)},
    {u"DetailMode", DispId(0x40030004), MemberGroup::Plain, quint8(Plain::DetailMode), VarType::Int32, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_DetailMode)},
    {u"ReturnOK", DispId(0x40030005), MemberGroup::Plain, quint8(Plain::ReturnOK), VarType::Bool, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_ReturnOK)},
    {u"SettingName", DispId(0x40030006), MemberGroup::Plain, quint8(Plain::SettingName), VarType::String, 0, 3, u"FSettingName", DataType::VarWChar, 2, 1, GET(get_SettingName), ENTRY(get_SettingName)},
    {u"txtCaption", DispId(0x40030007), MemberGroup::Caption, quint8(Caption::txtCaption), VarType::String, 0, 4, u"FTxtCaption", DataType::VarWChar, 3, 2, GET(get_txtCaption), ENTRY(get_txtCaption)},
    {u"txtPeriod", DispId(0x40030008), MemberGroup::Caption, quint8(Caption::txtPeriod), VarType::String, 0, 8, u"FTxtPeriod", DataType::VarWChar, 6, 5, GET(get_txtPeriod), ENTRY(get_txtPeriod)},
    {u"txtCurrency", DispId(0x40030009), MemberGroup::Caption, quint8(Caption::txtCurrency), VarType::String, 0, 5, u"FtxtCurrency", DataType::VarWChar, 4, 3, GET(get_txtCurrency), ENTRY(get_txtCurrency)},
    {u"txtVchDate", DispId(0x4003000A), MemberGroup::Caption, quint8(Caption::txtVchDate), VarType::String, 0, 6, u"FTxtVchDate", DataType::VarWChar, 5, 4, GET(get_txtVchDate), ENTRY(get_txtVchDate)},
    {u"txtTransDate", DispId(0x4003000B), MemberGroup::Caption, quint8(Caption::txtTransDate), VarType::String, 0, 7, u"FtxtTransDate", DataType::VarWChar, 7, 6, GET(get_txtTransDate), ENTRY(get_txtTransDate)},
    {u"txtSerialNum", DispId(0x4003000C), MemberGroup::Caption, quint8(Caption::txtSerialNum), VarType::String, 0, 10, u"FTxtSerialNum", DataType::VarWChar, 8, 7, GET(get_txtSerialNum), ENTRY(get_txtSerialNum)},
    {u"txtReference", DispId(0x4003000D), MemberGroup::Caption, quint8(Caption::txtReference), VarType::String, 0, 9, u"FTxtReference", DataType::VarWChar, 9, 8, GET(get_txtReference), ENTRY(get_txtReference)},
    {u"txtVchGroup", DispId(0x4003000E), MemberGroup::Caption, quint8(Caption::txtVchGroup), VarType::String, 0, 11, u"FTxtVchGroup", DataType::VarWChar, 10, 9, GET(get_txtVchGroup), ENTRY(get_txtVchGroup)},
    {u"txtVchNum", DispId(0x4003000F), MemberGroup::Caption, quint8(Caption::txtVchNum), VarType::String, 0, 12, u"FTxtVchNum", DataType::VarWChar, 11, 10, GET(get_txtVchNum), ENTRY(get_txtVchNum)},
    {u"txtAtt", DispId(0x40030010), MemberGroup::Caption, quint8(Caption::txtAtt), VarType::String, 0, 15, u"FTxtAtt", DataType::VarWChar, 12, 11, GET(get_txtAtt), ENTRY(get_txtAtt)},
    {u"txtSettleType", DispId(0x40030011), MemberGroup::Caption, quint8(Caption::txtSettleType), VarType::String, 0, 13, u"FtxtSettleType", DataType::VarWChar, 13, 12, GET(get_txtSettleType), ENTRY(get_txtSettleType)},
    {u"txtSettNo", DispId(0x40030012), MemberGroup::Caption, quint8(Caption::txtSettNo), VarType::String, 0, 14, u"FtxtSettNo", DataType::VarWChar, 14, 13, GET(get_txtSettNo), ENTRY(get_txtSettNo)},
    {u"txtChecker", DispId(0x40030013), MemberGroup::Caption, quint8(Caption::txtChecker), VarType::String, 0, 16, u"FTxtChecker", DataType::VarWChar, 15, 14, GET(get_txtChecker), ENTRY(get_txtChecker)},
    {u"txtPreparer", DispId(0x40030014), MemberGroup::Caption, quint8(Caption::txtPreparer), VarType::String, 0, 17, u"FTxtPreparer", DataType::VarWChar, 16, 15, GET(get_txtPreparer), ENTRY(get_txtPreparer)},
    {u"txtPoster", DispId(0x40030015), MemberGroup::Caption, quint8(Caption::txtPoster), VarType::String, 0, 18, u"FTxtPoster", DataType::VarWChar, 17, 16, GET(get_txtPoster), ENTRY(get_txtPoster)},
    {u"txtCashier", DispId(0x40030016), MemberGroup::Caption, quint8(Caption::txtCashier), VarType::String, 0, 19, u"FtxtCashier", DataType::VarWChar, 18, 17, GET(get_txtCashier), ENTRY(get_txtCashier)},
    {u"txtHandle", DispId(0x40030017), MemberGroup::Caption, quint8(Caption::txtHandle), VarType::String, 0, 20, u"FTxtHandle", DataType::VarWChar, 19, 18, GET(get_txtHandle), ENTRY(get_txtHandle)},
    {u"TxtTransNo", DispId(0x40030018), MemberGroup::Caption, quint8(Caption::TxtTransNo), VarType::String, 0, 21, u"FTransNo", DataType::VarWChar, 20, 19, GET(get_TxtTransNo), ENTRY(get_TxtTransNo)},
    {u"txtTotal", DispId(0x40030019), MemberGroup::Caption, quint8(Caption::txtTotal), VarType::String, 0, 22, u"FTxtTotal", DataType::VarWChar, 21, 20, GET(get_txtTotal), ENTRY(get_txtTotal)},
    {u"txtApprove", DispId(0x4003001A), MemberGroup::Caption, quint8(Caption::txtApprove), VarType::String, 0, 23, u"FTxtApprove", DataType::VarWChar, 22, 21, GET(get_txtApprove), ENTRY(get_txtApprove)},
    {u"txtFootNote", DispId(0x4003001B), MemberGroup::Caption, quint8(Caption::txtFootNote), VarType::String, 0, 24, u"FtxtFootNote", DataType::VarWChar, 23, 22, GET(get_txtFootNote), ENTRY(get_txtFootNote)},
    {u"PrintCy", DispId(0x40030026), MemberGroup::Plain, quint8(Plain::PrintCy), VarType::Int32, 0, 32, u"FPrintCy", DataType::Single, 48, 30, GET(get_PrintCy), ENTRY(get_PrintCy)},
    {u"ViewRmb", DispId(0x40030027), MemberGroup::Plain, quint8(Plain::ViewRmb), VarType::Int32, 0, 35, u"FViewRmb", DataType::BigInt, 51, 33, GET(get_ViewRmb), ENTRY(get_ViewRmb)},
    {u"PrintQty", DispId(0x40030028), MemberGroup::Plain, quint8(Plain::PrintQty), VarType::Int32, 0, 33, u"FPrintQty", DataType::Single, 49, 31, GET(get_PrintQty), ENTRY(get_PrintQty)},
    {u"LinesPerNote", DispId(0x40030029), MemberGroup::Plain, quint8(Plain::LinesPerNote), VarType::Int32, 0, 34, u"FLinesPerNote", DataType::BigInt, 50, 32, GET(get_LinesPerNote), ENTRY(get_LinesPerNote)},
    {u"ScaleMode", DispId(0x4003002A), MemberGroup::Plain, quint8(Plain::ScaleMode), VarType::Int32, 0, 2, nullptr, 0, 0, 0, GET(get_ScaleMode), ENTRY(get_ScaleMode)},
    {u"AllowAutoPrintCyAndQty", DispId(0x4003002B), MemberGroup::Plain, quint8(Plain::AllowAutoPrintCyAndQty), VarType::Bool, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_AllowAutoPrintCyAndQty)},
    {u"TitleFont", DispId(0x4003002C), MemberGroup::FontSlot, quint8(FontSlot::TitleFont), VarType::Object, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_TitleFont)},
    {u"TextFont", DispId(0x4003002D), MemberGroup::FontSlot, quint8(FontSlot::TextFont), VarType::Object, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_TextFont)},
    {u"TabHeadFont", DispId(0x4003002E), MemberGroup::FontSlot, quint8(FontSlot::TabHeadFont), VarType::Object, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_TabHeadFont)},
    {u"MoneyFont", DispId(0x4003002F), MemberGroup::FontSlot, quint8(FontSlot::MoneyFont), VarType::Object, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_MoneyFont)},
    {u"NoteWidth", DispId(0x6803000E), MemberGroup::Measure, quint8(Special::NoteWidth), VarType::Single, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_NoteWidth)},
    {u"NoteHeight", DispId(0x6803000D), MemberGroup::Measure, quint8(Special::NoteHeight), VarType::Single, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_NoteHeight)},
    {u"SetPrintSetting", DispId(0x6003000F), MemberGroup::Method, quint8(Special::SetPrintSetting), VarType::Empty, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(SetPrintSetting)},
    {u"h1", DispId(0x6803000C), MemberGroup::Length, quint8(Length::h1), VarType::Single, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_h1)},
    {u"h2", DispId(0x6803000B), MemberGroup::Length, quint8(Length::h2), VarType::Single, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(get_h2)},
    {u"SizeHeaderHeight", DispId(0x6803000A), MemberGroup::Length, quint8(Length::SizeHeaderHeight), VarType::Single, 0, 25, u"FSizeHeaderHeight", DataType::Single, 34, 23, GET(get_SizeHeaderHeight), ENTRY(get_SizeHeaderHeight)},
    {u"SizeEntryHeight", DispId(0x68030009), MemberGroup::Length, quint8(Length::SizeEntryHeight), VarType::Single, 0, 26, u"FSizeEntryHeight", DataType::Single, 35, 24, GET(get_SizeEntryHeight), ENTRY(get_SizeEntryHeight)},
    {u"SizeTotalHeight", DispId(0x68030008), MemberGroup::Length, quint8(Length::SizeTotalHeight), VarType::Single, 0, 27, u"FSizeTotalHeight", DataType::Single, 36, 25, GET(get_SizeTotalHeight), ENTRY(get_SizeTotalHeight)},
    {u"TopMargin", DispId(0x68030007), MemberGroup::Length, quint8(Length::TopMargin), VarType::Single, 0, 28, u"FTopMargin", DataType::Single, 37, 26, GET(get_TopMargin), ENTRY(get_TopMargin)},
    {u"BottomMargin", DispId(0x68030006), MemberGroup::Length, quint8(Length::BottomMargin), VarType::Single, 0, 29, u"FBottomMargin", DataType::Single, 38, 27, GET(get_BottomMargin), ENTRY(get_BottomMargin)},
    {u"LeftMargin", DispId(0x68030005), MemberGroup::Length, quint8(Length::LeftMargin), VarType::Single, 0, 30, u"FLeftMargin", DataType::Single, 39, 28, GET(get_LeftMargin), ENTRY(get_LeftMargin)},
    {u"RightMargin", DispId(0x68030004), MemberGroup::Length, quint8(Length::RightMargin), VarType::Single, 0, 31, u"FRightMargin", DataType::Single, 40, 29, GET(get_RightMargin), ENTRY(get_RightMargin)},
    {u"ColWidth", DispId(0x68030003), MemberGroup::ColWidth, quint8(0), VarType::Single, ColumnCount, 39, u"FColWidth", DataType::Single, 41, 37, GET(get_ColWidth), ENTRY(get_ColWidth)},
    {u"txtTitle", DispId(0x68030002), MemberGroup::Title, quint8(0), VarType::String, TitleCount, 38, u"FTxtTitle", DataType::VarWChar, 24, 36, GET(get_txtTitle), ENTRY(get_txtTitle)},
    {u"Color", DispId(0x68030001), MemberGroup::Color, quint8(0), VarType::Int32, ColorCount, 40, nullptr, 0, 0, 0, GET(get_Color), ENTRY(get_Color)},
    {u"DeleteSetting", DispId(0x60030012), MemberGroup::Method, quint8(Special::DeleteSetting), VarType::Bool, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(DeleteSetting)},
    {u"GetSetting", DispId(0x60030013), MemberGroup::Method, quint8(Special::GetSetting), VarType::Bool, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(GetSetting)},
    {u"SaveSetting", DispId(0x60030014), MemberGroup::Method, quint8(Special::SaveSetting), VarType::Bool, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(SaveSetting)},
    {u"CopyFrom", DispId(0x60030015), MemberGroup::Method, quint8(Special::CopyFrom), VarType::Empty, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(CopyFrom)},
    {u"ShowSetupWindow", DispId(0x60030016), MemberGroup::Method, quint8(Special::ShowSetupWindow), VarType::Bool, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(ShowSetupWindow)},
    {u"LoadSettings", DispId(0x60030017), MemberGroup::Method, quint8(Special::LoadSettings), VarType::Object, 0, 0, nullptr, 0, 0, 0, nullptr, ENTRY(LoadSettings)},
    {u"Font", DispId(0x68030000), MemberGroup::Font, quint8(0), VarType::Object, FontCount, 41, nullptr, 0, 0, 0, GET(get_Font), ENTRY(get_Font)},
    {u"txtAdjustVoucher", DispId(0x4003003D), MemberGroup::Caption, quint8(Caption::txtAdjustVoucher), VarType::String, 0, 36, u"FTxtAdjustVoucher", DataType::VarWChar, 52, 34, GET(get_txtAdjustVoucher), ENTRY(get_txtAdjustVoucher)},
    {u"txtAdjustPeriod", DispId(0x4003003E), MemberGroup::Caption, quint8(Caption::txtAdjustPeriod), VarType::String, 0, 37, u"FTxtAdjustPeriod", DataType::VarWChar, 53, 35, GET(get_txtAdjustPeriod), ENTRY(get_txtAdjustPeriod)},
};
// clang-format on

#undef GET
#undef ENTRY

// Builds one ordered view of the table; the argument picks which number column decides. A number
// of 0 means the member takes no part: DetailMode has 0 in all three columns and is in none of the
// lists, while Color has copy step 40 but store step 0 and is only in the copy list. The columns
// are qint8, so a step cannot go above 127.
QList<const VoucherPageMember *> sortedBy(qint8 VoucherPageMember::*order)
{
    // The list holds pointers, not rows. They stay valid because kMembers is a constant with
    // static lifetime.
    QList<const VoucherPageMember *> list;
    // The loop variable must remain a reference, since its address is stored; with a copy, the
    // list would hold pointers to a variable that is gone after each round.
    for (const VoucherPageMember &m : kMembers)
        if (m.*order > 0)
            list.append(&m);
    // Sorting is needed because the rows follow the interface, not the steps: txtPeriod stands
    // before txtCurrency in the table, but its copy step is 8 and that of txtCurrency is 5. The
    // sort is stable, so two rows given the same number would keep their table order.
    std::stable_sort(list.begin(), list.end(),
        [order](const VoucherPageMember *a, const VoucherPageMember *b) { return a->*order < b->*order; });
    // List positions are not the numbers themselves. In the column list txtTitle with 24 is
    // directly followed by SizeHeaderHeight with 34, so read the number from the row instead of
    // counting.
    return list;
}

} // namespace

// Counts how many consecutive function-table entries belong to the member, judged by its group
// alone. A wrong count would misplace whatever is worked out from it, so a group must change here
// together with the interface.
qsizetype VoucherPageMember::functionTableEntries() const
{
    // The switch has no default, so compilers that check enum switches can point out a newly added
    // group that is not handled.
    switch (group) {
    case MemberGroup::FontSlot:
        return 3; // get, the entry the type library does not describe, putref
    case MemberGroup::Measure:
    case MemberGroup::Method:
        // NoteWidth and NoteHeight can only be read, and a method is a single function, so neither
        // has a second entry.
        return 1;
    case MemberGroup::Plain:
    case MemberGroup::Caption:
    case MemberGroup::Length:
    case MemberGroup::ColWidth:
    case MemberGroup::Title:
    case MemberGroup::Color:
    case MemberGroup::Font:
        // A getter plus its put or putref. The indexed Font property belongs here with 2, unlike
        // the named font slots, which have 3.
        return 2;
    }
    // Reached only with a group value that the switch does not name; 0 then says that no entries
    // are known.
    return 0;
}

std::span<const VoucherPageMember> voucherPageMembers()
{
    // The span looks straight at the table in its written order, so nothing is copied and it stays
    // usable for the life of the program. Members that take no part in any order are included.
    return kMembers;
}

// The order for copying one page to another, steps 1 to 41 without gaps. It begins with
// UserDefinedScale, ScaleMode and SettingName and ends with ColWidth, Color and Font. That last
// row is a font, which layoutValue and setLayoutValue do not accept.
const QList<const VoucherPageMember *> &membersInCopyOrder()
{
    // Built on the first call and kept; C++ guarantees that initialising a local static runs once,
    // even with several threads. The table is constant, so the list cannot become outdated, and
    // callers may hold on to the reference.
    static const QList<const VoucherPageMember *> list = sortedBy(&VoucherPageMember::copyOrder);
    return list;
}

// Covers the members that have a store step, 1 to 37: SettingName first, then single values, and
// the indexed txtTitle and ColWidth last. Members without a column, such as UserDefinedScale,
// ScaleMode and Color, do not appear.
const QList<const VoucherPageMember *> &membersInStoreOrder()
{
    // A static of its own, so asking for one order does not build the others.
    static const QList<const VoucherPageMember *> list = sortedBy(&VoucherPageMember::storeOrder);
    return list;
}

// Holds the same 37 rows as the store order, but sorted by their position in the main table. The
// two differ in where the indexed members stand: txtTitle is at column 24 and ColWidth at 41,
// ahead of PrintCy at 48, whereas both come last when storing.
const QList<const VoucherPageMember *> &membersInColumnOrder()
{
    // The numbers start at 2 with SettingName and have gaps, so an entry's place in this list must
    // not be used as its column position.
    static const QList<const VoucherPageMember *> list = sortedBy(&VoucherPageMember::columnNumber);
    return list;
}

// Reads the value that a row stands for. Only ColWidth, Title and Color use the index; for the
// other groups it is ignored, so any number will do. The Variant is built from whatever the layout
// getter returns, without a conversion to the row's declared type.
Variant layoutValue(const VoucherLayout &l, const VoucherPageMember &m, qint32 index)
{
    // The group has to be settled first, because slot only has a meaning within it: the same small
    // number names one thing in Plain and another in Caption, and for the indexed groups it is
    // just 0.
    switch (m.group) {
    case MemberGroup::Plain:
        // Turns the stored number back into the enumerator that the table cast to quint8. A new
        // Plain member needs a row in the table, a case here and a case in setLayoutValue.
        switch (Plain(m.slot)) {
        case Plain::UserDefinedScale:
            return Variant(l.userDefinedScale());
        case Plain::DetailMode:
            return Variant(l.detailMode());
        case Plain::ReturnOK:
            return Variant(l.returnOK());
        case Plain::SettingName:
            return Variant(l.settingName());
        case Plain::PrintCy:
            return Variant(l.printCy());
        case Plain::ViewRmb:
            return Variant(l.viewRmb());
        case Plain::PrintQty:
            return Variant(l.printQty());
        case Plain::LinesPerNote:
            return Variant(l.linesPerNote());
        case Plain::ScaleMode:
            return Variant(l.scaleMode());
        case Plain::AllowAutoPrintCyAndQty:
            return Variant(l.allowAutoPrintCyAndQty());
        }
        // Gets here only if the slot is none of the Plain members above, and then ends in the
        // assertion below.
        break;
    case MemberGroup::Caption:
        // One line serves all captions, since the slot is the Caption enumerator; a new caption
        // needs no change here, only its table row.
        return Variant(l.caption(Caption(m.slot)));
    case MemberGroup::Length:
        return Variant(l.length(Length(m.slot)));
    case MemberGroup::ColWidth:
        // The row is the same for every column of the page, so the index alone decides which width
        // is read. It is handed to the layout without a range test here.
        return Variant(l.colWidth(index));
    case MemberGroup::Title:
        return Variant(l.title(index));
    case MemberGroup::Color:
        return Variant(l.color(index));
    // A walk in copy order meets Font as its last row, so the caller has to branch off before
    // calling this. Measures and methods have copy step 0 and do not turn up in that list.
    case MemberGroup::FontSlot:
    case MemberGroup::Font:
    case MemberGroup::Measure:
    case MemberGroup::Method:
        break;
    }
    // Stops a debug build on a row that should not have been passed. Where Qt's assertions are
    // compiled out, the call goes on and returns a default Variant.
    Q_ASSERT_X(false, "layoutValue", "the member holds no value of the layout");
    return {};
}

// The counterpart of layoutValue, with the same groups and the same use of the index, so a value
// read with one can be written with the other for the same row. The value is converted before the
// layout's setter is called; if a conversion throws, the layout keeps what it had.
void setLayoutValue(VoucherLayout &l, const VoucherPageMember &m, qint32 index, const Variant &v)
{
    switch (m.group) {
    case MemberGroup::Plain:
        // Each case picks the conversion that its setter needs, so the Variant may arrive in
        // another type than the member's own.
        switch (Plain(m.slot)) {
        case Plain::UserDefinedScale:
            l.setUserDefinedScale(v.toDouble());
            return;
        case Plain::DetailMode:
            l.setDetailMode(v.toInt32());
            return;
        case Plain::ReturnOK:
            l.setReturnOK(v.toBool());
            return;
        case Plain::SettingName:
            l.setSettingName(v.toString());
            return;
        case Plain::PrintCy:
            // The conversion matters here: the table gives PrintCy and PrintQty a Single column,
            // but the layout is set from an Int32, so a value of 2.0 arrives as 2.
            l.setPrintCy(v.toInt32());
            return;
        case Plain::ViewRmb:
            // ViewRmb, like LinesPerNote, has a BigInt column, so a wider integer has to be
            // brought down to 32 bits before it is set.
            l.setViewRmb(v.toInt32());
            return;
        case Plain::PrintQty:
            l.setPrintQty(v.toInt32());
            return;
        case Plain::LinesPerNote:
            l.setLinesPerNote(v.toInt32());
            return;
        case Plain::ScaleMode:
            l.setScaleMode(v.toInt32());
            return;
        case Plain::AllowAutoPrintCyAndQty:
            l.setAllowAutoPrintCyAndQty(v.toBool());
            return;
        }
        break;
    case MemberGroup::Caption:
        // The enumerator comes from the slot, as when reading, so the index has no part in it.
        l.setCaption(Caption(m.slot), v.toString());
        return;
    case MemberGroup::Length:
        // Lengths are single precision throughout: in the table, in the dual interface and here.
        l.setLength(Length(m.slot), v.toSingle());
        return;
    case MemberGroup::ColWidth:
        l.setColWidth(index, v.toSingle());
        return;
    case MemberGroup::Title:
        // The text goes to the title with this index only; to fill them all, a caller repeats the
        // call with the same row and each index below the row's count.
        l.setTitle(index, v.toString());
        return;
    case MemberGroup::Color:
        // Color has no main-table column and no store step, so among the ordered lists only the
        // copy order leads to this case.
        l.setColor(index, v.toInt32());
        return;
    // Fonts are objects and are not set through this function, so a copy has to deal with the Font
    // row by other means. Measures have no put at all, and methods hold no value.
    case MemberGroup::FontSlot:
    case MemberGroup::Font:
    case MemberGroup::Measure:
    case MemberGroup::Method:
        break;
    }
    // Without Qt's assertions the function simply returns here, and the layout is left unchanged.
    Q_ASSERT_X(false, "setLayoutValue", "the member holds no value of the layout");
}

} // namespace Ordwen
