/*
 * Ties the page-setup form's edit controls to the members of a VoucherPage and carries values
 * between the two. A constant table gives each control name its kind, member number and refusal
 * rule; a caller walks it and picks the accessor pair that suits the kind, because the accessors
 * do not reject a binding of the wrong kind. Caption access passes through boundCaption, so the
 * two adjustment flags decide which caption a box really reads and writes. The text helpers at the
 * end format numbers with the default locale. No state is kept here: the values live in the page
 * passed in.
 */
#include "dialog/fieldbindings.h"

#include "platform/variant.h"

#include <QLocale>

namespace Ordwen {

namespace {

// The meaning of `member` depends on the kind: an enum value for captions, lengths and options, an
// index from 1 for titles and column widths, and an unused 0 for the entries per voucher. The
// names must equal the object names given by the form's builder, letter case included
// ("TxtTransNo"). Margins and column widths carry no refusal, so they accept 0.
constexpr FieldBinding kBindings[] = {
    {"txtCaption", FieldKind::Caption, int(Caption::txtCaption)},
    {"txtReference", FieldKind::Caption, int(Caption::txtReference)},
    {"txtTransDate", FieldKind::Caption, int(Caption::txtTransDate)},
    {"txtSettleType", FieldKind::Caption, int(Caption::txtSettleType)},
    {"txtSettNo", FieldKind::Caption, int(Caption::txtSettNo)},
    {"txtChecker", FieldKind::Caption, int(Caption::txtChecker)},
    {"txtPoster", FieldKind::Caption, int(Caption::txtPoster)},
    {"txtCashier", FieldKind::Caption, int(Caption::txtCashier)},
    {"txtCurrency", FieldKind::Caption, int(Caption::txtCurrency)},
    {"txtApprove", FieldKind::Caption, int(Caption::txtApprove)},
    {"txtPeriod", FieldKind::Caption, int(Caption::txtPeriod)},
    {"txtVchDate", FieldKind::Caption, int(Caption::txtVchDate)},
    {"txtVchGroup", FieldKind::Caption, int(Caption::txtVchGroup)},
    {"txtVchNum", FieldKind::Caption, int(Caption::txtVchNum)},
    {"txtAtt", FieldKind::Caption, int(Caption::txtAtt)},
    {"txtSerialNum", FieldKind::Caption, int(Caption::txtSerialNum)},
    {"txtPreparer", FieldKind::Caption, int(Caption::txtPreparer)},
    {"txtHandle", FieldKind::Caption, int(Caption::txtHandle)},
    {"TxtTransNo", FieldKind::Caption, int(Caption::TxtTransNo)},
    {"txtFootNote", FieldKind::Caption, int(Caption::txtFootNote)},
    {"txtTotal", FieldKind::Caption, int(Caption::txtTotal)},
    {"txtTitle(1)", FieldKind::Title, 1},
    {"txtTitle(2)", FieldKind::Title, 2},
    {"txtTitle(3)", FieldKind::Title, 3},
    {"txtTitle(4)", FieldKind::Title, 4},
    {"txtTitle(5)", FieldKind::Title, 5},
    {"txtTitle(6)", FieldKind::Title, 6},
    {"txtTitle(7)", FieldKind::Title, 7},
    {"txtTitle(8)", FieldKind::Title, 8},
    {"txtTitle(9)", FieldKind::Title, 9},
    {"txtTitle(10)", FieldKind::Title, 10},
    {"txtHeaderHeight", FieldKind::Length, int(Length::SizeHeaderHeight), Refusal::Zero},
    {"txtEntryHeight", FieldKind::Length, int(Length::SizeEntryHeight), Refusal::Zero},
    {"txtTotalHeight", FieldKind::Length, int(Length::SizeTotalHeight), Refusal::Zero},
    {"txtTopMargin", FieldKind::Length, int(Length::TopMargin)},
    {"txtBottomMargin", FieldKind::Length, int(Length::BottomMargin)},
    {"txtLeftMargin", FieldKind::Length, int(Length::LeftMargin)},
    {"txtRightMargin", FieldKind::Length, int(Length::RightMargin)},
    {"txtColWidth(1)", FieldKind::ColumnWidth, 1},
    {"txtColWidth(2)", FieldKind::ColumnWidth, 2},
    {"txtColWidth(3)", FieldKind::ColumnWidth, 3},
    {"txtColWidth(4)", FieldKind::ColumnWidth, 4},
    {"txtColWidth(5)", FieldKind::ColumnWidth, 5},
    {"txtColWidth(6)", FieldKind::ColumnWidth, 6},
    {"txtColWidth(7)", FieldKind::ColumnWidth, 7},
    {"txtLinesPerNote", FieldKind::LinesPerNote, 0, Refusal::ZeroOrBelow},
    {"OptCyMode", FieldKind::Option, int(OptionGroup::PrintCy)},
    {"OptQty", FieldKind::Option, int(OptionGroup::PrintQty)},
    {"OptRmb", FieldKind::Option, int(OptionGroup::ViewRmb)},
};

// Only for Caption bindings, as `member` is cast without a check.
Caption captionOf(const FieldBinding &b, bool adjustVoucher, bool voucherList)
{
    return boundCaption(Caption(b.member), adjustVoucher, voucherList);
}

QLocale userLocale()
{
    // The option is set on a local copy, so the application's default locale keeps its grouping.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

// The span points into a table of static storage, so references to its elements may be kept, as
// the form's signal handlers do.
std::span<const FieldBinding> fieldBindings()
{
    return kBindings;
}

Caption boundCaption(Caption box, bool adjustVoucher, bool voucherList)
{
    // At most one of the two boxes is redirected. With adjustVoucher set and voucherList clear,
    // the date box edits txtAdjustVoucher and the period box keeps txtPeriod; with both set it is
    // the other way round. voucherList alone changes nothing.
    if (box == Caption::txtVchDate && adjustVoucher && !voucherList)
        return Caption::txtAdjustVoucher;
    if (box == Caption::txtPeriod && adjustVoucher && voucherList)
        return Caption::txtAdjustPeriod;
    return box;
}

QString fieldText(const VoucherPage &page, const FieldBinding &b, bool adjustVoucher, bool voucherList)
{
    if (b.kind == FieldKind::Title)
        return page.title(b.member);
    return page.caption(captionOf(b, adjustVoucher, voucherList));
}

// Takes the same flags as fieldText; with different ones the text would go to another caption than
// the one shown.
void setFieldText(VoucherPage &page, const FieldBinding &b, bool adjustVoucher, bool voucherList, const QString &text)
{
    if (b.kind == FieldKind::Title)
        page.setTitle(b.member, text);
    else
        page.setCaption(captionOf(b, adjustVoucher, voucherList), text);
}

float fieldLength(const VoucherPage &page, const FieldBinding &b)
{
    if (b.kind == FieldKind::ColumnWidth)
        return page.colWidth(b.member);
    // A LinesPerNote binding must not come here: its member 0 would be taken for a Length.
    return page.length(Length(b.member));
}

void setFieldLength(VoucherPage &page, const FieldBinding &b, float value)
{
    if (b.kind == FieldKind::ColumnWidth)
        page.setColWidth(b.member, value);
    else
        page.setLength(Length(b.member), value);
}

qint32 optionValue(const VoucherPage &page, OptionGroup g)
{
    switch (g) {
    case OptionGroup::PrintCy:
        return page.printCy();
    case OptionGroup::PrintQty:
        return page.printQty();
    case OptionGroup::ViewRmb:
        return page.viewRmb();
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}

void setOptionValue(VoucherPage &page, OptionGroup g, qint32 value)
{
    switch (g) {
    case OptionGroup::PrintCy:
        page.setPrintCy(value);
        return;
    case OptionGroup::PrintQty:
        page.setPrintQty(value);
        return;
    case OptionGroup::ViewRmb:
        page.setViewRmb(value);
        return;
    }
}

QString numberText(float value)
{
    // Seven digits hide the noise of widening a float: 0.1f becomes 0.10000000149 as a double and
    // still shows as 0.1. From 10 million on, the 'g' format changes to exponent notation.
    return userLocale().toString(double(value), 'g', 7);
}

QString pointSizeText(double points)
{
    // Font sizes are fixed-point with four decimals; round there first so that 10.5 never shows as
    // 10.500000001.
    const double rounded = Currency::fromDouble(points).toDouble();
    const QLocale l = userLocale();
    QString text = l.toString(rounded, 'f', 4);
    const QString point = l.decimalPoint();
    // Zeros are cut only behind a decimal point, so the zero of a whole 10 is never lost.
    // "10.5000" becomes "10.5"; "9.0000" shrinks to "9." and then loses the point as well.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

} // namespace Ordwen
