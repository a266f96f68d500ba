#pragma once

#include "settings/voucherpage.h"

#include <QString>

#include <span>

/// Which member of a VoucherPage each edit control of the page-setup form shows and writes: one table
/// keyed by the control's name, walked by the fill, the change handlers and the validation.
namespace Ordwen {

enum class FieldKind : quint8 {
    Caption, ///< a caption text (`member` is a Caption)
    Title, ///< a column title (`member` is its index, 1 to 10)
    Length, ///< a stored length (`member` is a Length)
    ColumnWidth, ///< a column width (`member` is its index, 1 to 7)
    LinesPerNote, ///< the entries per printed voucher
    Option, ///< an option group (`member` is an OptionGroup)
};

/// The three print-option groups, whose selected index is the member's value.
enum class OptionGroup : quint8 { PrintCy, PrintQty, ViewRmb };

/// What a numeric box refuses when the focus leaves it.
enum class Refusal : quint8 {
    None,
    Zero, ///< exactly 0
    ZeroOrBelow,
};

struct FieldBinding
{
    const char *control; ///< object name; for an option group the name before "(index)"
    FieldKind kind;
    int member;
    Refusal refusal = Refusal::None;
};

/// Every bound control, in the order the fill shows them: captions, titles, lengths, column widths,
/// the entries per voucher, the option groups.
ORDWEN_EXPORT std::span<const FieldBinding> fieldBindings();

/// The caption a caption box edits under the adjustment flags: the date box edits the adjustment
/// voucher caption for a single adjustment voucher, the period box the adjustment period caption for
/// an adjustment voucher list.
ORDWEN_EXPORT Caption boundCaption(Caption box, bool adjustVoucher, bool voucherList);

/// The text a text box shows for `page` (captions and titles).
ORDWEN_EXPORT QString fieldText(const VoucherPage &page, const FieldBinding &b, bool adjustVoucher, bool voucherList);
ORDWEN_EXPORT void setFieldText(
    VoucherPage &page, const FieldBinding &b, bool adjustVoucher, bool voucherList, const QString &text);
/// A length or column width in the page's current unit.
ORDWEN_EXPORT float fieldLength(const VoucherPage &page, const FieldBinding &b);
ORDWEN_EXPORT void setFieldLength(VoucherPage &page, const FieldBinding &b, float value);
ORDWEN_EXPORT qint32 optionValue(const VoucherPage &page, OptionGroup g);
ORDWEN_EXPORT void setOptionValue(VoucherPage &page, OptionGroup g, qint32 value);

/// A single-precision number as the form shows it: at most seven significant digits, trailing zeros
/// dropped, no digit grouping, the user's decimal separator.
ORDWEN_EXPORT QString numberText(float value);
/// A font size in points as the previews show it: up to four decimals, trailing zeros dropped.
ORDWEN_EXPORT QString pointSizeText(double points);

} // namespace Ordwen
