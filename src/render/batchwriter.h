#pragma once

#include "render/sheetlayout.h"
#include "render/voucherrenderer.h"
#include "render/vouchersource.h"

#include <functional>

class QPainter;

namespace Ordwen::Render {

/// Where the sheets of a batch go: a PDF writer's pages, one image a sheet, a printer.
class ORDWEN_RENDER_EXPORT SheetSink
{
public:
    virtual ~SheetSink();
    /// Starts sheet `sheet` (from 0) and answers the painter to draw it with: origin at the sheet's corner,
    /// one unit one device pixel at dpi(). Nothing when it cannot (error() says why).
    virtual QPainter *beginSheet(qint64 sheet) = 0;
    /// Finishes the sheet begun last; false when it cannot be written (error() says why).
    virtual bool endSheet() = 0;
    virtual qreal dpi() const = 0;
    virtual QString error() const { return {}; }
};

/// A voucher of a batch that is not printed, and why.
struct RefusedVoucher
{
    qsizetype index = 0; ///< from 0
    VoucherOrigin origin;
    /// "FILE: line 4, column 15: entries[1].debit: ..." or "FILE: line 4: Page 1: The value ..."
    QString reason;
    bool malformed = false; ///< the voucher could not be read; otherwise the layout cannot print it whole
};

/// What a batch came to.
struct BatchOutcome
{
    qsizetype vouchers = 0; ///< vouchers drawn
    qint64 pages = 0; ///< voucher pages drawn
    qint64 sheets = 0;
    QList<RefusedVoucher> refused;
    /// Warnings of printed vouchers (a shortened text, an unbalanced voucher), each with the voucher's file
    /// and line; a shortened caption, the same on every voucher, once.
    QStringList warnings;
    bool cancelled = false;
    QString error; ///< the sink failed
    /// Whether what was drawn may go out: nothing failed, nothing was cancelled, and with skipBad false no
    /// voucher was refused.
    bool usable(bool skipBad) const
    {
        return !cancelled && error.isEmpty() && (skipBad || refused.isEmpty()) && vouchers > 0;
    }
};

/// Draws the vouchers of a source one after the other onto sheets, in order, reading each voucher when
/// its turn comes and keeping none after its pages are drawn, so that memory does not grow with the
/// batch. Each voucher's pages are numbered within that voucher.
///
/// A voucher that cannot be read or that the layout cannot print whole is refused, with its file, line
/// and field. Without skipBad, the first refusal stops the drawing (the output is not to be used) and the
/// rest are only checked, so that every refused voucher is reported; with skipBad each voucher is checked
/// before it is drawn and the refused ones are left out.
class ORDWEN_RENDER_EXPORT BatchWriter
{
public:
    struct Settings
    {
        bool cutMarks = false;
        bool skipBad = false;
    };
    /// Told after each voucher: how many are done of how many. Answers false to cancel.
    using Progress = std::function<bool(qsizetype done, qsizetype total)>;

    BatchWriter(const VoucherRenderer &renderer, SheetLayout sheets, Settings settings);

    BatchOutcome write(const VoucherSource &source, SheetSink &sink, const Progress &progress = {}) const;

private:
    const VoucherRenderer &m_renderer;
    SheetLayout m_sheets;
    Settings m_settings;
};

} // namespace Ordwen::Render

class QIODevice;
class QPageLayout;
class QPdfWriter;

namespace Ordwen::Render {

/// What a PDF says about itself.
struct PdfDocumentInfo
{
    QString title;
    QString author; ///< in the XMP metadata (dc:creator); empty for none
    QString creator = QStringLiteral("ordwen-host"); ///< the program
    /// PDF/A-1b: fonts embedded, colours in sRGB with an output intent, the identification and the
    /// document's title, author, program and creation date in XMP metadata.
    bool archive = false;
};

/// The sheets as the pages of one PDF on `device`, of the page layout given, fonts measured at `dpi`.
class ORDWEN_RENDER_EXPORT PdfSheetSink : public SheetSink
{
public:
    PdfSheetSink(QIODevice &device, const QPageLayout &page, const PdfDocumentInfo &info, qreal dpi = 1200);
    ~PdfSheetSink() override;
    QPainter *beginSheet(qint64 sheet) override;
    bool endSheet() override { return true; }
    qreal dpi() const override;
    /// Ends the document (also done when the sink is destroyed).
    void finish();

private:
    std::unique_ptr<QPdfWriter> m_pdf;
    std::unique_ptr<QPainter> m_painter;
};

/// The title and author of a batch's PDF, from its first and last voucher: "记-0001 … 记-0100,
/// 2026-12-01 … 2026-12-31", and the preparer (both when they differ).
ORDWEN_RENDER_EXPORT PdfDocumentInfo batchDocumentInfo(const VoucherSource &source);

} // namespace Ordwen::Render
