#pragma once

#include "render/voucher.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace Ordwen::Render {

/// Where a voucher of a batch stands: its file and the line its object starts on.
struct VoucherOrigin
{
    QString file; ///< as the path was given (a folder's files under the folder's path); empty in memory
    int line = 1; ///< from 1
};

/// One voucher of a batch as read: the voucher, or why it is refused, with lines and columns counted in
/// its file.
struct ORDWEN_RENDER_EXPORT BatchVoucher
{
    std::optional<VoucherData> voucher;
    VoucherError error;
    VoucherOrigin origin;
    explicit operator bool() const { return voucher.has_value(); }
    /// "FILE: line 14, column 15: entries[1].debit: not an amount ..."
    QString errorText() const;
};

/// The vouchers of a batch, counted when the source is opened and read one at a time on demand, so that
/// a batch of any size is never held in memory whole. A source is one of:
///
/// - a voucher file holding one voucher object (docs/voucher-format.md);
/// - a JSON file holding a list of voucher objects `[{...}, {...}]`;
/// - a JSON Lines file, one voucher object a line (blank lines are passed over); a file named `.jsonl`
///   or `.ndjson`, or one whose first object ends on its first line and is followed by more;
/// - a folder of such files (`*.json`, `*.jsonl`, `*.ndjson`, hidden files left out), taken in the order
///   of their names, each contributing its vouchers in turn;
/// - vouchers in memory (ofVouchers()).
///
/// Opening indexes the files (the byte range and first line of every voucher, 24 bytes a voucher);
/// read() parses voucher `i` from its file each time it is asked, so any voucher can be read in any order.
/// A voucher that is malformed is refused by read() alone, with the line and field in its file; the
/// others stay readable. A list whose brackets or quotes do not close cannot be split into vouchers and
/// refuses the whole source at open().
///
/// Copies share the index; a source is read-only after open() and may be read from several threads.
class ORDWEN_RENDER_EXPORT VoucherSource
{
public:
    /// Most vouchers one source indexes.
    static constexpr qsizetype MaximumVouchers = 1000000;

    /// An empty source: count() is 0.
    VoucherSource();
    /// A source of the given vouchers; their origin names `name` and the position from 1 as the line.
    static VoucherSource ofVouchers(QList<VoucherData> vouchers, const QString &name = QString());

    /// Indexes the file or folder at `path`. Empty on success; otherwise why (the file, and for a list
    /// that does not close the line and column where the broken voucher starts), and the source is empty.
    /// A file or folder that holds no voucher is an error too.
    QString open(const QString &path);

    qsizetype count() const;
    /// Where voucher `i` (from 0) stands, without reading it.
    VoucherOrigin origin(qsizetype i) const;
    /// Reads voucher `i` (from 0) from its file.
    BatchVoucher read(qsizetype i) const;
    /// The files the vouchers come from, in order.
    QStringList files() const;

private:
    struct Index;
    std::shared_ptr<const Index> d;
};

} // namespace Ordwen::Render
