#pragma once

#include "render/money.h"
#include "render/render_global.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Ordwen::Render {

/// One entry line of a voucher: what is posted to one account.
struct VoucherEntry
{
    QString summary;
    QString account;
    // Foreign-currency details.
    QString currency;
    QString rate; ///< exchange rate, a plain decimal kept as written
    std::optional<Money> foreignAmount;
    // Quantity details.
    QString unit;
    QString unitPrice; ///< a plain decimal kept as written
    QString quantity; ///< a plain decimal kept as written
    Money debit;
    Money credit;

    bool hasCurrencyDetails() const { return !currency.isEmpty() || !rate.isEmpty() || foreignAmount.has_value(); }
    bool hasQuantityDetails() const { return !unit.isEmpty() || !unitPrice.isEmpty() || !quantity.isEmpty(); }
};

/// The data of one accounting voucher, as a host's voucher screen holds it.
struct ORDWEN_RENDER_EXPORT VoucherData
{
    /// Which adjusting captions stand in for the ordinary ones.
    enum class Adjustment : quint8 {
        None,
        /// an adjusting voucher: txtAdjustVoucher in place of the date caption
        Voucher,
        /// a list of adjusting vouchers: txtAdjustPeriod in place of the period caption
        Period,
    };

    QString date;
    QString period;
    QString group; ///< voucher word (记, 收, 付, 转)
    QString number; ///< voucher number
    QString attachments;
    QString reference;
    QString serialNumber;
    QString currency;
    QString businessDate;
    QString settlementMethod;
    QString settlementNumber;
    QString transactionNumber;
    QString note;
    QString preparer;
    QString checker;
    QString poster;
    QString cashier;
    QString handler;
    QString approver;
    Adjustment adjustment = Adjustment::None;
    /// The active cell as the voucher screen shows it: entry row from 1 and grid column 1 to 7; 0 for none.
    int activeRow = 0;
    int activeColumn = 0;
    QList<VoucherEntry> entries;

    /// The debit and credit totals; a parsed voucher's totals always lie within Money's range.
    Money debitTotal() const;
    Money creditTotal() const;
};

/// Where and why a voucher file was refused.
struct ORDWEN_RENDER_EXPORT VoucherError
{
    int line = 0; ///< from 1
    int column = 0; ///< from 1, in characters
    QString field; ///< the field's path, e.g. "entries[2].debit"; empty only for the file as a whole
    QString message;
    /// "line 12, column 5: entries[2].debit: more than two decimals"
    QString toString() const;
};

/// A voucher read from a file, or why it could not be read.
struct VoucherParseResult
{
    std::optional<VoucherData> voucher;
    VoucherError error;
    explicit operator bool() const { return voucher.has_value(); }
};

/// Largest voucher file that parseVoucher() reads.
inline constexpr qsizetype MaximumVoucherFileSize = qsizetype(4) * 1024 * 1024;

/// Reads a voucher in the JSON voucher format (docs/voucher-format.md). Input is untrusted: anything
/// malformed, unknown, duplicated, too long or too deep is refused with the line and the field.
ORDWEN_RENDER_EXPORT VoucherParseResult parseVoucher(const QByteArray &json);

/// The built-in sample voucher that hosts show when given none.
ORDWEN_RENDER_EXPORT VoucherData sampleVoucher();

} // namespace Ordwen::Render
