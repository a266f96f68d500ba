#pragma once

#include "render/money.h"
#include "render/voucher.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <array>
#include <optional>

class QPainter;
class QPaintDevice;

namespace Ordwen {
class VoucherPage;
}

namespace Ordwen::Render {

/// The layout values the renderer draws from, taken from a VoucherPage at one moment. Lengths are in
/// HIMETRIC.
struct ORDWEN_RENDER_EXPORT PrintLayout
{
    float h1 = 0;
    float h2 = 0;
    float headerHeight = 0;
    float entryHeight = 0;
    float totalHeight = 0;
    float topMargin = 0;
    float bottomMargin = 0;
    float leftMargin = 0;
    float rightMargin = 0;
    std::array<float, 7> colWidths {};
    std::array<QString, 10> titles;
    std::array<QColor, 12> colors;
    QFont titleFont;
    QFont textFont;
    QFont tabHeadFont;
    QFont moneyFont;
    qint32 detailMode = 0;
    qint32 linesPerNote = 0;
    qint32 viewRmb = 0;
    float noteWidth = 0;
    float noteHeight = 0;
    QStringList captions; ///< indexed by Ordwen::Caption
    /// The characters of the amount in words: traditional in a CHT session.
    WordsScript wordsScript = WordsScript::Simplified;

    /// Calls SetPrintSetting on `page` (its unit is left as it was) and takes its layout. Failures of
    /// the page pass on as AutomationError.
    static PrintLayout fromPage(VoucherPage &page);
    /// Whether column `index` (1 to 7) is printed under the detail mode.
    bool columnShown(int index) const { return detailMode > 0 || index < 3 || index > 5; }
    /// The page: the voucher plus its four margins.
    QSizeF pageSize() const;
    /// The voucher on the page.
    QRectF voucherRect() const;
};

/// The colour of a stored colour value: red in the low byte, then green, then blue. Values with the
/// top bit set name system colours and take the application palette's.
ORDWEN_RENDER_EXPORT QColor colorFromValue(qint32 value);

/// Something that had to give when a voucher was laid out: a text shortened with "…", a value that cannot
/// be printed whole, a voucher that does not balance.
struct ORDWEN_RENDER_EXPORT Finding
{
    enum class Kind : quint8 {
        /// A caption or column title shortened with "…"; the value beside it is printed whole.
        CaptionShortened,
        /// A free text of the voucher (a summary, the note, a name) shortened with "…".
        TextShortened,
        /// A value (a number, a date, an account, an amount) that cannot be printed whole, even at the
        /// smallest size and wrapped: the voucher must not be printed.
        ValueDoesNotFit,
        /// The debit total differs from the credit total. The voucher is printed all the same.
        Unbalanced,
    };
    Kind kind = Kind::CaptionShortened;
    int page = 0; ///< from 1; 0 for the voucher as a whole (or every one of its pages)
    /// What it concerns: a layout member ("txtVchNum", "txtTitle(4)") or a voucher field ("number",
    /// "entries[2].account", "debitTotal", "amountInWords").
    QString field;
    QString text; ///< the whole text of that field; for Unbalanced the debit total
    QString shown; ///< what is printed of it; for Unbalanced the credit total
    QString member; ///< the layout members to change so that it fits ("ColWidth(2)"); empty for Unbalanced

    bool isError() const { return kind == Kind::ValueDoesNotFit; }
    /// The finding in the session language, as a host shows it.
    QString message() const;
    friend bool operator==(const Finding &, const Finding &) = default;
};

/// A text as it is laid out on a page.
struct PlacedText
{
    QStringList
        fields; ///< what it shows, as Finding::field names them; "pageNumber", "continued" for the renderer's own
    QString text; ///< the whole text
    QStringList lines; ///< as printed, top down; for an amount in digit cells the cells' texts from the left
    QFont font; ///< as printed, shrunk where it had to be
    QRectF rect; ///< its box in device pixels
};

/// A page as it is laid out: its texts and what had to give.
struct RenderedPage
{
    QList<PlacedText> texts;
    QList<Finding> findings;
    /// The first text that shows `field`, or nullptr. Not on a temporary page: the text lives in it.
    const PlacedText *text(const QString &field) const &
    {
        for (const PlacedText &t : texts) {
            if (t.fields.contains(field))
                return &t;
        }
        return nullptr;
    }
    const PlacedText *text(const QString &field) const && = delete;
};

/// What of a page is drawn. The form is what every voucher of a layout shares: backgrounds, grid and
/// separator lines, the title, captions, column titles and the digit-cell place names. The data is
/// what the voucher brings: its number, date, attachments, entry texts and amounts, the totals and the
/// amount in words, the names in the footer, and the page number. Whatever is drawn lies exactly where
/// the whole page puts it, so that data printed onto forms printed from the same layout lines up.
enum class Parts : quint8 {
    All,
    FormOnly,
    DataOnly,
};

/// Draws vouchers from a layout: the title band, two header caption lines, the entry grid with its
/// column titles, entry rows and total row, and the footer line. One printed page holds one voucher
/// of at most LinesPerNote entries; a voucher with more continues on further pages.
///
/// Nothing is cut silently. A text that does not fit its box shrinks step by step down to 6 pt, then
/// wraps over the lines its box holds; a caption, title or free text that still does not fit is
/// shortened with "…" (a finding says so), and a value that still does not fit is an error finding that
/// names the layout member to change. Findings depend a little on the resolution the fonts are measured
/// at; a host asks for them at the resolution it prints or renders at.
class ORDWEN_RENDER_EXPORT VoucherRenderer
{
public:
    /// The resolution that problem() and findings() measure at unless told otherwise.
    static constexpr qreal ReferenceDpi = 600;

    explicit VoucherRenderer(PrintLayout layout);
    /// Takes the layout of `page` (see PrintLayout::fromPage).
    explicit VoucherRenderer(VoucherPage &page);

    const PrintLayout &layout() const { return m_layout; }
    /// What drawPage() and renderImage() draw (all of the page unless told otherwise). Laying out,
    /// findings and problems do not depend on it.
    Parts parts() const { return m_parts; }
    void setParts(Parts parts) { m_parts = parts; }
    /// Why the layout cannot print `voucher`, or nothing when it can: a layout without a grid or lines,
    /// or the first value that cannot be printed whole at `dpi`.
    std::optional<QString> problem(const VoucherData &voucher, qreal dpi = ReferenceDpi) const;
    /// What had to give on the pages of `voucher` laid out at `dpi`, each finding once (page 0 when it
    /// is the same on every page of a voucher of several pages), and whether the voucher balances.
    QList<Finding> findings(const VoucherData &voucher, qreal dpi = ReferenceDpi) const;
    /// Page `index` laid out at `dpi`, without drawing it.
    RenderedPage layoutPage(const VoucherData &voucher, int index, qreal dpi) const;
    /// Printed pages of `voucher`: its entries in pages of LinesPerNote, at least one.
    int pageCount(const VoucherData &voucher) const;
    /// Draws page `index` (from 0) of `voucher`. The painter's origin is the page's top-left corner
    /// and one painter unit is one device pixel at `dpi` pixels per inch.
    /// Answers the page as it is drawn.
    RenderedPage drawPage(QPainter &painter, const VoucherData &voucher, int index, qreal dpi) const;
    /// Page `index` as an image at `dpi`, white outside the voucher.
    QImage renderImage(const VoucherData &voucher, int index, qreal dpi) const;

private:
    RenderedPage lay(
        QPainter *painter, const QPaintDevice &device, const VoucherData &voucher, int index, qreal dpi) const;

    PrintLayout m_layout;
    Parts m_parts = Parts::All;
};

} // namespace Ordwen::Render
