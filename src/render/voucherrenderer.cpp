/*
 * Turns a voucher and a print layout into pages, either measured only or painted as well.
 * layoutPage() and drawPage() both end in lay(), which builds a Canvas and runs the steps of
 * PageSteps on it in a fixed order, so a dry run and a real one share one geometry. The canvas
 * gathers placed texts and findings in the RenderedPage that lay() returns. findings() lays out
 * the pages without a painter and merges what they report, and problem() puts layout checks before
 * that and returns the first error. Lengths are in HIMETRIC until Canvas converts them to device
 * pixels.
 */
#include "render/voucherrenderer.h"

#include "render/canvas_p.h"
#include "render/rendertexts.h"

#include "host/mmts.h"
#include "settings/voucherpage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace Ordwen::Render {

namespace {

/// Digit cells of an amount column: twelve yuan places (up to 仟亿), 角 and 分.
constexpr int DigitCells = 14;
// Index, from 0, of the 元 cell: cells 0 to 11 hold the yuan places, cell 12 is 角 and cell 13 is 分.
constexpr int YuanCell = 11;

// Colour indexes of the layout, from 1.
enum ColorIndex : quint8 {
    VoucherBackground = 1,
    ActiveCell = 2,
    ColumnBand = 3,
    HeaderText = 4,
    EntryBackground = 5,
    EntryText = 6,
    BodyBackground = 7,
    TotalText = 8,
    NegativeAmount = 9,
    DecimalLine = 10,
    ThousandsLine = 11,
    DigitLine = 12,
};

using detail::Canvas;
using detail::HimetricPerInch;
using detail::Segment;
using detail::TextKind;

// The colour of the separator line on the left edge of digit cell `cell` (1 to 13) of an amount column.
int separatorColor(int cell)
{
    // The decimal line has to be picked first: for cell 12 the place below would be -1, and (-1 +
    // 1) % 3 is 0, which would make it a thousands line.
    if (cell == YuanCell + 1)
        return DecimalLine;
    const int place = YuanCell - cell; // the yuan place of the cell right of the line, 元 = 0
    // Cell 9 has place 2 (百), so the line on its left parts 千 from 百 and is a thousands line;
    // cells 6 and 3 follow in the same way. Cell 11 has place 0 and gets a plain digit line, as
    // does cell 13, where the remainder is -1.
    return (place + 1) % 3 == 0 ? ThousandsLine : DigitLine;
}

// A shown column with its edges in HIMETRIC from the page's left. The index is the layout's own
// column number, so it keeps its value when columns before it are hidden; 6 is the debit column
// and 7 the credit column.
struct Column
{
    int index = 0; // 1 to 7
    double left = 0;
    double right = 0;
    bool amount() const { return index >= 6; }
};

// A caption the layout does not hold comes back as an empty string, which withBlank() and titles
// can take.
QString captionOf(const PrintLayout &l, Caption c)
{
    return l.captions.value(int(c));
}

// "日期：2026-12-22", but "Date: 2026-12-22": a caption in a Western script gets a blank.
QString withBlank(const QString &caption)
{
    if (caption.isEmpty())
        return caption;
    // CJK characters and full-width punctuation start at U+2E80 and bring their own spacing: the
    // full-width colon U+FF1A gets no blank, the ASCII colon U+003A does.
    const bool wide = caption.back().unicode() >= 0x2e80;
    return wide || caption.back().isSpace() ? caption : caption + QLatin1Char(' ');
}

// A caption with its value.
QList<Segment> item(const PrintLayout &l, Caption c, const QString &value, TextKind kind, const QString &field)
{
    // Two segments are returned even when the value is empty; the caption then stays as it is,
    // without a trailing blank. The field name goes with the value segment, the caption's own name
    // with the caption.
    const QString caption = captionOf(l, c);
    return {{value.isEmpty() ? caption : withBlank(caption), TextKind::Caption, captionName(c)}, {value, kind, field}};
}

// Name of the layout member that sets a column's width. It travels with the text so that a finding
// can tell which width is too small.
QString columnMember(int index)
{
    return QStringLiteral("ColWidth(%1)").arg(index);
}

// Lays out, and draws when the canvas has a painter, one page of a voucher, step by step.
class PageSteps
{
public:
    // Computes the page's geometry once, for the steps to share. The canvas and the voucher are
    // held by reference, so both must outlive this object.
    PageSteps(const Canvas &canvas, const VoucherData &v, int page, int pageCount)
        : c(canvas), l(canvas.layout), voucher(v), index(page), pages(pageCount),
          moneyMetrics(l.moneyFont, &canvas.device), headerText(c.color(HeaderText)), entryText(c.color(EntryText)),
          totalText(c.color(TotalText)), negative(c.color(NegativeAmount))
    {
        left = l.leftMargin;
        top = l.topMargin;
        right = left + double(l.noteWidth);
        bottom = top + double(l.noteHeight);
        titleBottom = top + l.h1;
        line1Bottom = titleBottom + l.h2;
        line2Bottom = line1Bottom + l.h2;
        headBottom = line2Bottom + l.headerHeight;
        // The entry area has room for perPage rows on a page that is only partly filled too, so
        // the total row stays at the same height on each page of the voucher.
        entriesBottom = headBottom + double(l.entryHeight) * perPage;
        totalBottom = entriesBottom + l.totalHeight;
        float sum = 0;
        for (int i = 1; i <= 7; ++i) {
            if (!l.columnShown(i))
                continue;
            // A column's left edge is the same running sum as the right edge of the shown column
            // before it, so neighbours meet on one pixel. With widths 3000, hidden, 2000 the
            // columns are 1 from 0 to 3000 and 3 from 3000 to 5000.
            const float before = sum;
            sum += l.colWidths[size_t(i - 1)];
            columns.append({i, left + before, left + sum});
        }
        // The float sum can differ slightly from noteWidth; pinning the last edge to the voucher's
        // edge leaves no sliver between the last column and the frame.
        if (!columns.isEmpty())
            columns.last().right = right;
    }

    // Must run before the other steps, since the fills cover whole areas. They also overlap one
    // another: the voucher's colour first, the grid's body over it, then the title band over the
    // top of the body. The footer below totalBottom keeps the voucher's colour.
    void background() const
    {
        c.fill(c.rect(left, top, right, bottom), VoucherBackground);
        c.fill(c.rect(left, line2Bottom, right, totalBottom), BodyBackground);
        c.fill(c.rect(left, line2Bottom, right, headBottom), ColumnBand);
    }

    void titleBand() const
    {
        // Title band, with the page number when the voucher takes more than one page.
        c.text(c.rect(left, top, right, titleBottom),
            {{captionOf(l, Caption::txtCaption), TextKind::Caption, captionName(Caption::txtCaption)}}, l.titleFont,
            headerText, Qt::AlignHCenter, width);
        // The number sits right-aligned in the last quarter of the title band, while the title
        // stays centred over the full width. The page index counts from 0, hence index + 1.
        if (pages > 1) {
            const QString number = TranslateText(QString::fromUtf8(Texts::PageOf)).arg(index + 1).arg(pages);
            c.text(c.rect(left + (right - left) * 0.75, top, right, titleBottom),
                {{number, TextKind::Number, QStringLiteral("pageNumber")}}, l.textFont, headerText, Qt::AlignRight,
                width);
        }
    }

    void captionLinesAndFooter() const
    {
        // Header caption lines and the footer line: items spread evenly over the voucher's width.
        const bool adjustingVoucher = voucher.adjustment == VoucherData::Adjustment::Voucher;
        // An adjustment changes only a caption, not the value beside it: a voucher adjustment
        // replaces the date's caption, a period adjustment the period's.
        const bool adjustingPeriod = voucher.adjustment == VoucherData::Adjustment::Period;
        itemLine(titleBottom, line1Bottom,
            {item(l, Caption::txtVchGroup, voucher.group, TextKind::Value, QStringLiteral("group"))
                    + QList<Segment> {{QStringLiteral("  "), TextKind::Caption, QString()}}
                    + item(l, Caption::txtVchNum, voucher.number, TextKind::Number, QStringLiteral("number")),
                item(l, adjustingVoucher ? Caption::txtAdjustVoucher : Caption::txtVchDate, voucher.date,
                    TextKind::Number, QStringLiteral("date")),
                item(l, adjustingPeriod ? Caption::txtAdjustPeriod : Caption::txtPeriod, voucher.period,
                    TextKind::Value, QStringLiteral("period")),
                item(l, Caption::txtAtt, voucher.attachments, TextKind::Number, QStringLiteral("attachments"))});
        {
            struct Optional
            {
                Caption caption;
                const QString *value;
                TextKind kind;
                const char *field;
            };
            const Optional optional[] = {
                {Caption::txtCurrency, &voucher.currency, TextKind::Value, "currency"},
                {Caption::txtTransDate, &voucher.businessDate, TextKind::Number, "businessDate"},
                {Caption::txtSerialNum, &voucher.serialNumber, TextKind::Number, "serialNumber"},
                {Caption::txtReference, &voucher.reference, TextKind::Text, "reference"},
                {Caption::txtSettleType, &voucher.settlementMethod, TextKind::Text, "settlementMethod"},
                {Caption::txtSettNo, &voucher.settlementNumber, TextKind::Value, "settlementNumber"},
                {Caption::TxtTransNo, &voucher.transactionNumber, TextKind::Text, "transactionNumber"},
                {Caption::txtFootNote, &voucher.note, TextKind::Text, "note"},
            };
            // Only fields with a value take part, so the line is shared among them: with three
            // filled in, each gets a third of the width. With none the band stays blank but keeps
            // its height.
            QList<QList<Segment>> second;
            for (const Optional &o : optional) {
                if (!o.value->isEmpty())
                    second << item(l, o.caption, *o.value, o.kind, QString::fromLatin1(o.field));
            }
            itemLine(line1Bottom, line2Bottom, second);
        }
        {
            const std::pair<Caption, const QString *> signatures[]
                = {{Caption::txtPreparer, &voucher.preparer}, {Caption::txtChecker, &voucher.checker},
                    {Caption::txtPoster, &voucher.poster}, {Caption::txtCashier, &voucher.cashier},
                    {Caption::txtHandle, &voucher.handler}, {Caption::txtApprove, &voucher.approver}};
            // Runs parallel to `signatures`; both lists must keep the same order and length, or a
            // name is reported under the wrong field.
            const char *fields[] = {"preparer", "checker", "poster", "cashier", "handler", "approver"};
            // Unlike the optional items above, the six signature captions are printed even where
            // the name is empty, so their positions do not shift from one voucher to the next.
            QList<QList<Segment>> footer;
            for (size_t k = 0; k < std::size(signatures); ++k)
                footer << item(
                    l, signatures[k].first, *signatures[k].second, TextKind::Text, QString::fromLatin1(fields[k]));
            itemLine(totalBottom, bottom, footer);
        }
    }

    // Writes the column titles. An amount column that has digit cells is split into two halves,
    // the title above and the place names below, provided that two lines of the title font fit
    // into the band; otherwise the title takes the full height.
    void columnTitles() const
    {
        const bool unitLabels
            = QFontMetricsF(l.tabHeadFont, &c.device).height() * 2 <= c.px(headBottom) - c.px(line2Bottom);
        for (const Column &col : columns) {
            const bool split = col.amount() && digitCells(col) && unitLabels;
            const double mid = split ? line2Bottom + (headBottom - line2Bottom) / 2 : headBottom;
            c.text(c.rect(col.left, line2Bottom, col.right, mid), titleOf(col.index), l.tabHeadFont, entryText,
                Qt::AlignHCenter, columnMember(col.index));
            if (split && c.drawsForm()) {
                // 仟佰拾亿仟佰拾万仟佰拾元角分 over the digit cells.
                static const char16_t Places[] = u"千百十亿千百十万千百十元角分";
                const qreal x0 = c.px(col.left);
                // The cell width stays fractional and only the edges are rounded, by the same
                // formula as in separators() and amount(). Place names, lines and digits therefore
                // line up, and rounding errors do not add up across fourteen cells.
                const qreal w = (c.px(col.right) - x0) / DigitCells;
                // The place names in the column-title font, made smaller where a cell is narrower than one.
                QFont places = l.tabHeadFont;
                places.setBold(false);
                const qreal wide = QFontMetricsF(places, &c.device).horizontalAdvance(QChar(u'万'));
                // The widest name may take 90 % of a cell. With cells of 10 pixels and a name 12
                // wide, the font is scaled by 10 * 0.9 / 12 = 0.75, but not below one point.
                if (wide > w * 0.9 && wide > 0)
                    places.setPointSizeF(std::max(1.0, places.pointSizeF() * w * 0.9 / wide));
                c.painter->setFont(places);
                c.painter->setPen(entryText);
                for (int cell = 0; cell < DigitCells; ++cell)
                    c.painter->drawText(
                        QRectF(std::round(x0 + w * cell), c.px(mid),
                            std::round(x0 + w * (cell + 1)) - std::round(x0 + w * cell), c.px(headBottom) - c.px(mid)),
                        Qt::AlignCenter | Qt::TextSingleLine, QString(QChar(Places[cell])));
                c.hline(c.px(col.left), c.px(col.right), c.px(mid), entryText, c.fine);
                separators(col, mid, headBottom);
            }
        }
    }

    // Draws the page's share of the entries, page `index` starting at entry index * perPage. Rows
    // after the last entry get no fill and no text, only the digit separators of the amount
    // columns.
    void entryRows() const
    {
        // Entry rows of this page.
        const qsizetype firstEntry = qsizetype(index) * perPage;
        for (int row = 0; row < perPage; ++row) {
            const double y0 = headBottom + double(l.entryHeight) * row;
            // The last row ends exactly on entriesBottom rather than on its own sum, so that
            // rounding cannot leave a gap above the total row.
            const double y1 = row + 1 == perPage ? entriesBottom : y0 + l.entryHeight;
            const qsizetype e = firstEntry + row;
            if (e < voucher.entries.size()) {
                const VoucherEntry &entry = voucher.entries[e];
                c.fill(c.rect(left, y0, right, y1), EntryBackground);
                // The low two bits of detailMode choose what columns 3 to 5 hold: 2 gives unit,
                // unit price and quantity; 3 decides entry by entry and prefers the currency
                // details where there are any; 0 and 1 give currency, rate and foreign amount.
                const bool quantityRow
                    = (l.detailMode & 3) == 2 || ((l.detailMode & 3) == 3 && !entry.hasCurrencyDetails());
                // Prefix of the field names in findings and placed texts, counted from 1: the
                // debit of the first entry is "entries[1].debit".
                const QString at = QStringLiteral("entries[%1].").arg(e + 1);
                for (const Column &col : columns) {
                    // activeRow counts from 1 through the whole voucher, not within the page, so 0
                    // marks nothing. The fill has to come after the row's background and before
                    // the cell's text.
                    if (voucher.activeRow == e + 1 && voucher.activeColumn == col.index)
                        c.fill(c.rect(col.left, y0, col.right, y1), ActiveCell);
                    const QRectF r = c.rect(col.left, y0, col.right, y1);
                    auto cell = [&](const QString &value, TextKind kind, const char *field, const QFont &font,
                                    const QColor &ink, Qt::Alignment align) {
                        c.text(
                            r, {{value, kind, at + QLatin1String(field)}}, font, ink, align, columnMember(col.index));
                    };
                    switch (col.index) {
                    case 1:
                        cell(entry.summary, TextKind::Text, "summary", l.textFont, entryText, Qt::AlignLeft);
                        break;
                    case 2:
                        cell(entry.account, TextKind::Value, "account", l.textFont, entryText, Qt::AlignLeft);
                        break;
                    case 3:
                        if (quantityRow)
                            cell(entry.unit, TextKind::Value, "unit", l.textFont, entryText, Qt::AlignHCenter);
                        else
                            cell(entry.currency, TextKind::Value, "currency", l.textFont, entryText, Qt::AlignHCenter);
                        break;
                    case 4:
                        if (quantityRow)
                            cell(
                                entry.unitPrice, TextKind::Number, "unitPrice", l.moneyFont, entryText, Qt::AlignRight);
                        else
                            cell(entry.rate, TextKind::Number, "rate", l.moneyFont, entryText, Qt::AlignRight);
                        break;
                    case 5:
                        // A foreign amount that is not set leaves the cell empty. One that is set
                        // is printed as text even when it is zero, unlike debit and credit, which
                        // amount() leaves blank.
                        if (quantityRow)
                            cell(entry.quantity, TextKind::Number, "quantity", l.moneyFont, entryText, Qt::AlignRight);
                        else if (entry.foreignAmount)
                            cell(entry.foreignAmount->toText(), TextKind::Number, "foreignAmount", l.moneyFont,
                                entry.foreignAmount->isNegative() ? negative : entryText, Qt::AlignRight);
                        break;
                    case 6:
                        amount(col, y0, y1, entry.debit, entryText, at + QLatin1String("debit"));
                        break;
                    case 7:
                        amount(col, y0, y1, entry.credit, entryText, at + QLatin1String("credit"));
                        break;
                    default:
                        break;
                    }
                }
            }
            // Drawn for empty rows as well, and after the fills, which would otherwise cover the
            // lines.
            for (const Column &col : columns) {
                if (col.amount())
                    separators(col, y0, y1);
            }
        }
    }

    void totalRow() const
    {
        // Total row: the totals on the voucher's last page, a note that it continues on the others.
        {
            const QRectF totalRow = c.rect(left, entriesBottom, right, totalBottom);
            // The words may run up to the leftmost amount column. With neither debit nor credit
            // shown they get the full width.
            double wordsRight = right;
            for (const Column &col : columns) {
                if (col.amount()) {
                    wordsRight = std::min(wordsRight, col.left);
                    separators(col, entriesBottom, totalBottom);
                }
            }
            const QRectF label(totalRow.topLeft(), QPointF(c.px(wordsRight), totalRow.bottom()));
            const QString labelMember = columnMember(1) + QStringLiteral(", SizeTotalHeight");
            // Only the last page shows totals, and these are the whole voucher's, not the sums of
            // the page. Earlier pages still have the separators drawn above.
            if (index + 1 < pages) {
                c.text(label,
                    {{TranslateText(QString::fromUtf8(Texts::Continued)), TextKind::Caption,
                        QStringLiteral("continued")}},
                    l.textFont, totalText, Qt::AlignLeft, labelMember);
            } else {
                QList<Segment> words {
                    {captionOf(l, Caption::txtTotal), TextKind::Caption, captionName(Caption::txtTotal)}};
                // The words spell out the debit total. A viewRmb of 1 asks for the simplified form
                // and 2 for the standard one; any other value leaves the caption alone, without a
                // trailing blank.
                if (l.viewRmb == 1 || l.viewRmb == 2) {
                    words.first().text = withBlank(words.first().text);
                    words.append({amountInWords(voucher.debitTotal(),
                                      l.viewRmb == 1 ? WordsForm::Simplified : WordsForm::Standard, l.wordsScript),
                        TextKind::Value, QStringLiteral("amountInWords")});
                }
                c.text(label, words, l.textFont, totalText, Qt::AlignLeft, labelMember);
                for (const Column &col : columns) {
                    if (col.index == 6)
                        amount(col, entriesBottom, totalBottom, voucher.debitTotal(), totalText,
                            QStringLiteral("debitTotal"));
                    else if (col.index == 7)
                        amount(col, entriesBottom, totalBottom, voucher.creditTotal(), totalText,
                            QStringLiteral("creditTotal"));
                }
            }
        }
    }

    // Runs last, because the fills of the entry rows and of the active cell would cover lines
    // drawn earlier.
    void grid() const
    {
        // Grid lines: the rows and columns of the entry grid, and its frame.
        const qreal gx0 = c.px(left);
        const qreal gx1 = c.px(right);
        const qreal gy0 = c.px(line2Bottom);
        const qreal gy1 = c.px(totalBottom);
        const qreal r = c.rule;
        c.hline(gx0, gx1, gy0, entryText, r);
        c.hline(gx0, gx1, c.px(headBottom), entryText, r);
        // Inner lines only: row 0 would repeat the line at headBottom, and the one below the last
        // row is drawn at entriesBottom. With perPage at 0 or 1 there are none.
        for (int row = 1; row < perPage; ++row)
            c.hline(gx0, gx1, c.px(headBottom + double(l.entryHeight) * row), entryText, r);
        c.hline(gx0, gx1, c.px(entriesBottom), entryText, r);
        // The bottom line, like the right one further down, is set back by its own thickness so
        // that the frame keeps within the grid's box.
        c.hline(gx0, gx1, gy1 - r, entryText, r);
        c.vline(gx0, gy0, gy1, entryText, r);
        // In the total row the words run across the text columns, so only the amount columns keep their lines.
        for (qsizetype k = 1; k < columns.size(); ++k)
            c.vline(c.px(columns[k].left), gy0, columns[k].amount() ? gy1 : c.px(entriesBottom), entryText, r);
        c.vline(gx1 - r, gy0, gy1, entryText, r);
    }

private:
    // Header caption lines and the footer line: items spread evenly over the voucher's width.
    void itemLine(double y0, double y1, const QList<QList<Segment>> &items) const
    {
        if (items.isEmpty())
            return;
        // Items get equal shares whatever their length: four on a voucher 20000 wide have 5000
        // each. An item too long for its share does not borrow from its neighbour.
        const double w = (right - left) / double(items.size());
        for (qsizetype k = 0; k < items.size(); ++k)
            c.text(c.rect(left + w * double(k), y0, left + w * double(k + 1), y1), items[k], l.textFont, headerText,
                Qt::AlignLeft, lineMember);
    }

    // Amount cells: fourteen digit cells with their separator lines when the column is wide enough to
    // read them, the amount as text otherwise.
    bool digitCells(const Column &col) const
    {
        // A cell must be at least as wide as a zero in the money font, in device pixels: a column
        // 140 pixels wide has cells of 10. Titles, separators and amounts all ask this same
        // question, so a column never mixes digit cells with plain text.
        return (c.px(col.right) - c.px(col.left)) / DigitCells >= moneyMetrics.horizontalAdvance(QLatin1Char('0'));
    }

    // Draws the thirteen inner lines between y0 and y1; the column's outer edges belong to grid().
    // Does nothing for a column too narrow for digit cells.
    void separators(const Column &col, double y0, double y1) const
    {
        if (!digitCells(col))
            return;
        const qreal x0 = c.px(col.left);
        const qreal w = (c.px(col.right) - x0) / DigitCells;
        for (int cell = 1; cell < DigitCells; ++cell)
            c.vline(std::round(x0 + w * cell), c.px(y0), c.px(y1), c.color(separatorColor(cell)), c.fine);
    }

    // Prints one amount, right-aligned, and records it as a placed text. Zero leaves the cell
    // blank and records nothing. In digit cells -0.05 becomes "-", "0", "0", "5": four cells, so
    // the first is 14 - 4 = 10, with the sign left of 元 and the 5 in the 分 cell.
    void amount(const Column &col, double y0, double y1, Money m, const QColor &positive, const QString &field) const
    {
        if (m.isZero())
            return;
        const QColor ink = m.isNegative() ? negative : positive;
        if (!digitCells(col)) {
            c.text(c.rect(col.left, y0, col.right, y1), {{m.toText(), TextKind::Number, field}}, l.moneyFont, ink,
                Qt::AlignRight, columnMember(col.index));
            return;
        }
        const qreal x0 = c.px(col.left);
        const qreal w = (c.px(col.right) - x0) / DigitCells;
        QStringList cells;
        for (const QChar digit : m.digits())
            cells << QString(digit);
        while (cells.size() < 3)
            cells.prepend(QStringLiteral("0")); // 0.05 shows 0 元 0 角 5 分
        // The sign takes a cell of its own, or shares the first one when the digits fill all fourteen:
        // red alone is lost on a monochrome printer.
        if (m.isNegative()) {
            if (cells.size() < DigitCells)
                cells.prepend(QStringLiteral("-"));
            else
                cells.first().prepend(QLatin1Char('-'));
        }
        const int first = DigitCells - int(cells.size());
        const QRectF row = c.rect(col.left, y0, col.right, y1);
        // The record holds the amount as one text together with its cells, and is kept even when
        // nothing is painted, so that a dry run reports the same texts as a drawing.
        PlacedText placed {{field}, m.toText(), cells, l.moneyFont, row};
        if (c.drawsData()) {
            c.painter->setFont(l.moneyFont);
            c.painter->setPen(ink);
        }
        for (qsizetype k = 0; k < cells.size(); ++k) {
            const int cell = first + int(k);
            const QRectF r(std::round(x0 + w * cell), row.top(),
                std::round(x0 + w * (cell + 1)) - std::round(x0 + w * cell), row.height());
            // Starts again from the money font for each cell, because a shrunken sign cell must
            // not make the digits after it smaller.
            QFont font = l.moneyFont;
            // Only a sign sharing its cell with a digit has two characters, as in "-1" for a
            // negative amount of fourteen digits. digitCells() has checked the width for a single
            // zero only, so this pair has to be fitted separately.
            if (cells[k].size() > 1) {
                const detail::FittedText fitted
                    = detail::fitText({{cells[k], TextKind::Number, field}}, font, r.size(), &c.device);
                font = fitted.font;
                if (!fitted.overflow.isEmpty())
                    c.out.findings.append({Finding::Kind::ValueDoesNotFit, index + 1, field, m.toText(),
                        cells.join(QString()), columnMember(col.index)});
            }
            if (c.drawsData()) {
                c.painter->setFont(font);
                c.painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, cells[k]);
            }
        }
        c.out.texts.append(placed);
    }

    // Column titles; in DetailMode 3 the currency title and the quantity title share the column.
    QList<Segment> titleOf(int column) const
    {
        auto title = [&](int i) {
            return Segment {l.titles[size_t(i - 1)], TextKind::Caption, QStringLiteral("txtTitle(%1)").arg(i)};
        };
        // Only columns 3 to 5 have a second title, stored five places further on: unit, unit price
        // and quantity use titles 8, 9 and 10.
        if (column < 3 || column > 5)
            return {title(column)};
        switch (l.detailMode & 3) {
        case 2:
            return {title(column + 5)};
        case 3:
            // The slash is left out when either title is empty, so that it never stands without a
            // text on both sides.
            if (title(column).text.isEmpty() || title(column + 5).text.isEmpty())
                return {title(column), title(column + 5)};
            return {title(column), {QStringLiteral("/"), TextKind::Caption, QString()}, title(column + 5)};
        default:
            return {title(column)};
        }
    }

    const Canvas &c;
    const PrintLayout &l;
    const VoucherData &voucher;
    const int index; ///< the page, from 0
    const int pages;
    // A negative line count is taken as 0, which keeps entriesBottom from rising above headBottom.
    // Members are initialised in the order they are declared, so this has to stay after `l`.
    const int perPage = std::max(0, l.linesPerNote);
    const QFontMetricsF moneyMetrics;
    const QColor headerText;
    const QColor entryText;
    const QColor totalText;
    const QColor negative;
    // The voucher's width is what the header lines and the footer have to widen.
    const QString width = QStringLiteral("ColWidth");
    // Built from `width`, and so has to be declared after it.
    const QString lineMember = width + QStringLiteral(", h2");
    // Offsets are HIMETRIC from the page's top-left corner: the voucher's edges, then its rows top down
    // (the last edge is NoteHeight itself).
    double left, top, right, bottom;
    double titleBottom, line1Bottom, line2Bottom, headBottom, entriesBottom, totalBottom;
    // Columns, left to right; the last edge is NoteWidth itself.
    QList<Column> columns;
};

} // namespace

VoucherRenderer::VoucherRenderer(PrintLayout layout) : m_layout(std::move(layout)) { }

VoucherRenderer::VoucherRenderer(VoucherPage &page) : m_layout(PrintLayout::fromPage(page)) { }

QString Finding::message() const
{
    auto tr = [](const char *source) { return TranslateText(QString::fromUtf8(source)); };
    QString body;
    switch (kind) {
    case Kind::CaptionShortened:
    case Kind::TextShortened:
        // The values go into one arg() call, which replaces in a single pass: a "%1" inside a
        // voucher's text is not taken for a placeholder.
        body = tr(Texts::Shortened).arg(field, text, shown, member);
        break;
    case Kind::ValueDoesNotFit:
        body = tr(Texts::DoesNotFit).arg(field, text, member);
        break;
    case Kind::Unbalanced:
        // Concerns the voucher as a whole, so it returns without a page prefix.
        return tr(Texts::Unbalanced).arg(text, shown);
    }
    // Page 0 stands for a finding that is not tied to one page. The page number is filled in
    // before the body is appended, so arg() never sees the body.
    return page > 0 ? tr(Texts::OnPage).arg(page) + body : body;
}

// Returns the first reason not to print, or nullopt. The layout's numbers are checked first
// because findings() at the end lays out pages with them; of the findings only errors count, and
// mere notices are passed over.
std::optional<QString> VoucherRenderer::problem(const VoucherData &voucher, qreal dpi) const
{
    const PrintLayout &l = m_layout;
    // Written as !(x > 0) so that NaN fails too, which x <= 0 would let through; isfinite() then
    // catches infinity. The checks below use the same form but allow zero.
    if (!(l.noteWidth > 0) || !std::isfinite(l.noteWidth))
        return QStringLiteral("the layout's entry grid has no width (its column widths add up to %1)").arg(l.noteWidth);
    if (!(l.noteHeight > 0) || !std::isfinite(l.noteHeight))
        return QStringLiteral("the layout's voucher has no height");
    for (float v : {l.h1, l.h2, l.headerHeight, l.entryHeight, l.totalHeight, l.topMargin, l.bottomMargin, l.leftMargin,
             l.rightMargin}) {
        if (!(v >= 0) || !std::isfinite(v))
            return QStringLiteral("the layout holds a negative or invalid length");
    }
    for (float v : l.colWidths) {
        if (!(v >= 0) || !std::isfinite(v))
            return QStringLiteral("the layout holds a negative or invalid column width");
    }
    // A page of a metre and a half is no voucher; it would also ask for an image of absurd size.
    const QSizeF page = l.pageSize();
    // HIMETRIC is a hundredth of a millimetre, so 150000 is 1.5 m. At 300 dpi that is already
    // about 17,700 pixels a side.
    if (page.width() > 150000 || page.height() > 150000)
        return QStringLiteral("the layout's page is larger than 1.5 m");
    // Without this check pageCount() would answer one page and the entries would be left out of
    // it.
    if (!voucher.entries.isEmpty() && l.linesPerNote < 1)
        return QStringLiteral("the layout prints no entry lines (LinesPerNote is %1), but the voucher has %2 entries")
            .arg(l.linesPerNote)
            .arg(voucher.entries.size());
    for (const Finding &f : findings(voucher, dpi)) {
        if (f.isError())
            return f.message();
    }
    return std::nullopt;
}

// Lays out each page without painting and lists a finding repeated on several pages once. On a
// voucher of three pages, one found on pages 2 and 3 is listed with page 2, the first it appeared
// on; one found on all three gets page 0.
QList<Finding> VoucherRenderer::findings(const VoucherData &voucher, qreal dpi) const
{
    const int pages = pageCount(voucher);
    QList<Finding> all;
    QList<int> seen; // pages each finding of `all` is on
    for (int p = 0; p < pages; ++p) {
        for (const Finding &f : layoutPage(voucher, p, dpi).findings) {
            // `known` is a copy, so setting its page here makes the comparison ignore page numbers
            // without changing the list.
            const auto same = std::find_if(all.begin(), all.end(), [&f](Finding known) {
                known.page = f.page;
                return known == f;
            });
            if (same == all.end()) {
                all << f;
                seen << 1;
            } else {
                ++seen[same - all.begin()];
            }
        }
    }
    for (qsizetype k = 0; k < all.size(); ++k) {
        // A voucher of one page keeps its page number 1, since "on all pages" would say nothing
        // there.
        if (pages > 1 && seen[k] == pages)
            all[k].page = 0;
    }
    const Money debit = voucher.debitTotal();
    const Money credit = voucher.creditTotal();
    // Added after the loop above, because it has no counterpart in `seen`.
    if (debit != credit)
        all.append(
            {Finding::Kind::Unbalanced, 0, QStringLiteral("debitTotal"), debit.toText(), credit.toText(), QString()});
    return all;
}

int VoucherRenderer::pageCount(const VoucherData &voucher) const
{
    if (m_layout.linesPerNote < 1 || voucher.entries.isEmpty())
        return 1;
    // Division rounded up: 11 entries at 5 lines give (11 + 4) / 5 = 3 pages. The result is at
    // least 1, so an empty voucher still prints a blank form, and lay() has a valid range to clamp
    // to.
    return int((voucher.entries.size() + m_layout.linesPerNote - 1) / m_layout.linesPerNote);
}

RenderedPage VoucherRenderer::layoutPage(const VoucherData &voucher, int index, qreal dpi) const
{
    // Fonts are measured as an image of that resolution measures them.
    QImage device(1, 1, QImage::Format_RGB32);
    // An inch is 0.0254 m, so 300 dpi become 11811 dots per metre. renderImage() computes the same
    // value, which is what lets a dry run predict the line fitting of the image.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return lay(nullptr, device, voucher, index, dpi);
}

// The painter must already be active on a device, as that device is dereferenced for measuring
// fonts. dpi sets the scale of the layout and is not read from the device.
RenderedPage VoucherRenderer::drawPage(QPainter &painter, const VoucherData &voucher, int index, qreal dpi) const
{
    return lay(&painter, *painter.device(), voucher, index, dpi);
}

// The shared path of measuring and painting; a null painter means measuring only. An index outside
// the voucher is clamped to its first or last page.
RenderedPage VoucherRenderer::lay(
    QPainter *painter, const QPaintDevice &device, const VoucherData &voucher, int index, qreal dpi) const
{
    const int pages = pageCount(voucher);
    index = std::clamp(index, 0, pages - 1);
    RenderedPage result;
    // The canvas writes into `result` by reference while the steps run, so `result` is complete
    // only after the last of them.
    const Canvas c(painter, device, m_layout, dpi, index + 1, result, m_parts);
    // The steps change the painter's font and pen; save() and restore() give the caller's settings
    // back.
    if (painter)
        painter->save();
    const PageSteps page(c, voucher, index, pages);
    page.background();
    page.titleBand();
    page.captionLinesAndFooter();
    page.columnTitles();
    page.entryRows();
    page.totalRow();
    page.grid();
    if (painter)
        painter->restore();
    return result;
}

QImage VoucherRenderer::renderImage(const VoucherData &voucher, int index, qreal dpi) const
{
    const QSizeF page = m_layout.pageSize();
    const qreal scale = dpi / HimetricPerInch;
    // 21000 HIMETRIC at 300 dpi are 21000 * 300 / 2540 = 2480 pixels. At least one pixel a side is
    // kept, since a size of 0 would give a null image that cannot be painted on.
    QImage image(qMax(1, qRound(page.width() * scale)), qMax(1, qRound(page.height() * scale)), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels, and the margins around the voucher are not painted by
    // the steps.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawPage(painter, voucher, index, dpi);
    // Ends painting before the image is handed out, while the painter still refers to it.
    painter.end();
    return image;
}

} // namespace Ordwen::Render
