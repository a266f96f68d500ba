#include "render/voucherrenderer.h"

#include "render/rendertexts.h"

#include "host/mmts.h"
#include "platform/stdfont.h"
#include "settings/voucherpage.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include <cmath>

namespace Ordwen::Render {

namespace {

constexpr qreal HimetricPerInch = 2540.0;
/// Digit cells of an amount column: twelve yuan places (up to 仟亿), 角 and 分.
constexpr int DigitCells = 14;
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

QFont fontOfSlot(VoucherPage &page, FontSlot slot)
{
    const ComPtr<IDispatch> font = page.filledSlotFont(slot);
    return font ? qFontOf(font.get()) : QFont();
}

// What the painter draws with: HIMETRIC positions turned into whole device pixels. Every edge is
// rounded on its own from its HIMETRIC offset, so widths that add up in HIMETRIC add up on the device
// within one pixel, however many columns lie between.
class Canvas
{
public:
    Canvas(QPainter &p, const PrintLayout &l, qreal dpi)
        : painter(p), layout(l), scale(dpi / HimetricPerInch), rule(std::max<qreal>(1, std::round(dpi * 0.2 / 25.4))),
          fine(std::max<qreal>(1, std::round(dpi * 0.1 / 25.4)))
    {
    }

    qreal px(double himetric) const { return std::round(himetric * scale); }
    QRectF rect(double left, double top, double right, double bottom) const
    {
        return QRectF(QPointF(px(left), px(top)), QPointF(px(right), px(bottom)));
    }
    QColor color(int index) const { return layout.colors[size_t(index - 1)]; }

    void fill(const QRectF &r, int colorIndex) const { painter.fillRect(r, color(colorIndex)); }

    void text(const QRectF &r, const QString &s, const QFont &font, const QColor &c, Qt::Alignment align) const
    {
        if (s.isEmpty() || r.width() <= 0 || r.height() <= 0)
            return;
        painter.setFont(font);
        painter.setPen(c);
        const QFontMetricsF m(font, painter.device());
        const qreal pad = std::min(m.averageCharWidth() * 0.4, r.width() / 4);
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        const QString shown = m.elidedText(s, Qt::ElideRight, inner.width());
        painter.save();
        painter.setClipRect(r);
        painter.drawText(inner, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
        painter.restore();
    }

    // Lines have a width on paper, not in pixels: a pixel of a 1200 dpi printer is too thin to see. They
    // are drawn with a pen rather than filled, so that a preview that scales the page down still shows
    // each line at least one screen pixel wide.
    void vline(qreal x, qreal top, qreal bottom, const QColor &c, qreal width) const
    {
        painter.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(x + width / 2, top), QPointF(x + width / 2, bottom));
    }
    void hline(qreal left, qreal right, qreal y, const QColor &c, qreal width) const
    {
        painter.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(left, y + width / 2), QPointF(right, y + width / 2));
    }

    QPainter &painter;
    const PrintLayout &layout;
    qreal scale;
    qreal rule = 1; ///< grid lines, 0.2 mm
    qreal fine = 1; ///< digit separators, 0.1 mm
};

// The colour of the separator line on the left edge of digit cell `cell` (1 to 13) of an amount column.
int separatorColor(int cell)
{
    if (cell == YuanCell + 1)
        return DecimalLine;
    const int place = YuanCell - cell; // the yuan place of the cell right of the line, 元 = 0
    return (place + 1) % 3 == 0 ? ThousandsLine : DigitLine;
}

struct Column
{
    int index = 0; // 1 to 7
    double left = 0;
    double right = 0;
    bool amount() const { return index >= 6; }
};

QString captionOf(const PrintLayout &l, Caption c)
{
    return l.captions.value(int(c));
}

QString item(const QString &caption, const QString &value)
{
    if (value.isEmpty() || caption.isEmpty())
        return caption + value;
    // "日期：2026-12-22", but "Date: 2026-12-22": a caption in a Western script gets a blank.
    const bool wide = caption.back().unicode() >= 0x2e80;
    return wide || caption.back().isSpace() ? caption + value : caption + QLatin1Char(' ') + value;
}

} // namespace

QColor colorFromValue(qint32 value)
{
    const quint32 v = quint32(value);
    if (v & 0x80000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (v & 0xff) {
        case 5: // window
            return palette.color(QPalette::Base);
        case 8: // window text
            return palette.color(QPalette::Text);
        case 13:
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 15: // button face
            return palette.color(QPalette::Button);
        case 18:
            return palette.color(QPalette::ButtonText);
        default:
            return palette.color(QPalette::WindowText);
        }
    }
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

PrintLayout PrintLayout::fromPage(VoucherPage &page)
{
    page.setPrintSetting();
    PrintLayout l;
    l.h1 = page.storedLength(Length::h1);
    l.h2 = page.storedLength(Length::h2);
    l.headerHeight = page.storedLength(Length::SizeHeaderHeight);
    l.entryHeight = page.storedLength(Length::SizeEntryHeight);
    l.totalHeight = page.storedLength(Length::SizeTotalHeight);
    l.topMargin = page.storedLength(Length::TopMargin);
    l.bottomMargin = page.storedLength(Length::BottomMargin);
    l.leftMargin = page.storedLength(Length::LeftMargin);
    l.rightMargin = page.storedLength(Length::RightMargin);
    for (int i = 1; i <= 7; ++i)
        l.colWidths[size_t(i - 1)] = page.storedColWidth(i);
    for (int i = 1; i <= 10; ++i)
        l.titles[size_t(i - 1)] = page.title(i);
    for (int i = 1; i <= 12; ++i)
        l.colors[size_t(i - 1)] = colorFromValue(page.color(i));
    l.titleFont = fontOfSlot(page, FontSlot::TitleFont);
    l.textFont = fontOfSlot(page, FontSlot::TextFont);
    l.tabHeadFont = fontOfSlot(page, FontSlot::TabHeadFont);
    l.moneyFont = fontOfSlot(page, FontSlot::MoneyFont);
    l.detailMode = page.detailMode();
    l.linesPerNote = page.linesPerNote();
    l.viewRmb = page.viewRmb();
    for (int c = 0; c < CaptionCount; ++c)
        l.captions << page.caption(Caption(c));
    // The page's own measures, read in HIMETRIC so that the drawing and NoteWidth/NoteHeight agree
    // to the last bit.
    const qint32 mode = page.scaleMode();
    page.setScaleMode(ScaleModes::Himetric);
    l.noteWidth = page.noteWidth();
    l.noteHeight = page.noteHeight();
    page.setScaleMode(mode);
    return l;
}

QSizeF PrintLayout::pageSize() const
{
    return {double(leftMargin) + noteWidth + rightMargin, double(topMargin) + noteHeight + bottomMargin};
}

QRectF PrintLayout::voucherRect() const
{
    return {double(leftMargin), double(topMargin), double(noteWidth), double(noteHeight)};
}

VoucherRenderer::VoucherRenderer(PrintLayout layout) : m_layout(std::move(layout)) { }

VoucherRenderer::VoucherRenderer(VoucherPage &page) : m_layout(PrintLayout::fromPage(page)) { }

std::optional<QString> VoucherRenderer::problem(const VoucherData &voucher) const
{
    const PrintLayout &l = m_layout;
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
    if (page.width() > 150000 || page.height() > 150000)
        return QStringLiteral("the layout's page is larger than 1.5 m");
    if (!voucher.entries.isEmpty() && l.linesPerNote < 1)
        return QStringLiteral("the layout prints no entry lines (LinesPerNote is %1), but the voucher has %2 entries")
            .arg(l.linesPerNote)
            .arg(voucher.entries.size());
    return std::nullopt;
}

int VoucherRenderer::pageCount(const VoucherData &voucher) const
{
    if (m_layout.linesPerNote < 1 || voucher.entries.isEmpty())
        return 1;
    return int((voucher.entries.size() + m_layout.linesPerNote - 1) / m_layout.linesPerNote);
}

void VoucherRenderer::drawPage(QPainter &painter, const VoucherData &voucher, int index, qreal dpi) const
{
    const PrintLayout &l = m_layout;
    const Canvas c(painter, l, dpi);
    const int pages = pageCount(voucher);
    index = std::clamp(index, 0, pages - 1);

    painter.save();
    // Offsets below are HIMETRIC from the page's top-left corner.
    const double left = l.leftMargin;
    const double top = l.topMargin;
    const double right = left + double(l.noteWidth);
    const double bottom = top + double(l.noteHeight);

    // Rows, top down; the last edge is NoteHeight itself.
    const double titleBottom = top + l.h1;
    const double line1Bottom = titleBottom + l.h2;
    const double line2Bottom = line1Bottom + l.h2;
    const double headBottom = line2Bottom + l.headerHeight;
    const double entriesBottom = headBottom + double(l.entryHeight) * std::max(0, l.linesPerNote);
    const double totalBottom = entriesBottom + l.totalHeight;

    // Columns, left to right; the last edge is NoteWidth itself.
    QList<Column> columns;
    {
        float sum = 0;
        for (int i = 1; i <= 7; ++i) {
            if (!l.columnShown(i))
                continue;
            const float before = sum;
            sum += l.colWidths[size_t(i - 1)];
            columns.append({i, left + before, left + sum});
        }
        if (!columns.isEmpty())
            columns.last().right = right;
    }

    c.fill(c.rect(left, top, right, bottom), VoucherBackground);
    c.fill(c.rect(left, line2Bottom, right, totalBottom), BodyBackground);
    c.fill(c.rect(left, line2Bottom, right, headBottom), ColumnBand);

    const QColor headerText = c.color(HeaderText);
    const QColor entryText = c.color(EntryText);
    const QColor totalText = c.color(TotalText);
    const QColor negative = c.color(NegativeAmount);

    // Title band, with the page number when the voucher takes more than one page.
    c.text(c.rect(left, top, right, titleBottom), captionOf(l, Caption::txtCaption), l.titleFont, headerText,
        Qt::AlignHCenter);
    if (pages > 1) {
        const QString number = TranslateText(QString::fromUtf8(Texts::PageOf)).arg(index + 1).arg(pages);
        c.text(c.rect(left + (right - left) * 0.75, top, right, titleBottom), number, l.textFont, headerText,
            Qt::AlignRight);
    }

    // Header caption lines and the footer line: items spread evenly over the voucher's width.
    auto itemLine = [&](double y0, double y1, const QStringList &items) {
        if (items.isEmpty())
            return;
        const double w = (right - left) / double(items.size());
        for (qsizetype k = 0; k < items.size(); ++k)
            c.text(c.rect(left + w * double(k), y0, left + w * double(k + 1), y1), items[k], l.textFont, headerText,
                Qt::AlignLeft);
    };
    const bool adjustingVoucher = voucher.adjustment == VoucherData::Adjustment::Voucher;
    const bool adjustingPeriod = voucher.adjustment == VoucherData::Adjustment::Period;
    itemLine(titleBottom, line1Bottom,
        {item(captionOf(l, Caption::txtVchGroup), voucher.group) + QStringLiteral("  ")
                + item(captionOf(l, Caption::txtVchNum), voucher.number),
            item(captionOf(l, adjustingVoucher ? Caption::txtAdjustVoucher : Caption::txtVchDate), voucher.date),
            item(captionOf(l, adjustingPeriod ? Caption::txtAdjustPeriod : Caption::txtPeriod), voucher.period),
            item(captionOf(l, Caption::txtAtt), voucher.attachments)});
    {
        QStringList second;
        const std::pair<Caption, const QString *> optional[] = {
            {Caption::txtCurrency, &voucher.currency},
            {Caption::txtTransDate, &voucher.businessDate},
            {Caption::txtSerialNum, &voucher.serialNumber},
            {Caption::txtReference, &voucher.reference},
            {Caption::txtSettleType, &voucher.settlementMethod},
            {Caption::txtSettNo, &voucher.settlementNumber},
            {Caption::TxtTransNo, &voucher.transactionNumber},
            {Caption::txtFootNote, &voucher.note},
        };
        for (const auto &[caption, value] : optional) {
            if (!value->isEmpty())
                second << item(captionOf(l, caption), *value);
        }
        itemLine(line1Bottom, line2Bottom, second);
    }
    itemLine(totalBottom, bottom,
        {item(captionOf(l, Caption::txtPreparer), voucher.preparer),
            item(captionOf(l, Caption::txtChecker), voucher.checker),
            item(captionOf(l, Caption::txtPoster), voucher.poster),
            item(captionOf(l, Caption::txtCashier), voucher.cashier),
            item(captionOf(l, Caption::txtHandle), voucher.handler),
            item(captionOf(l, Caption::txtApprove), voucher.approver)});

    // Amount cells: fourteen digit cells with their separator lines when the column is wide enough to
    // read them, the amount as text otherwise.
    const QFontMetricsF moneyMetrics(l.moneyFont, painter.device());
    auto digitCells = [&](const Column &col) {
        return (c.px(col.right) - c.px(col.left)) / DigitCells >= moneyMetrics.horizontalAdvance(QLatin1Char('0'));
    };
    auto separators = [&](const Column &col, double y0, double y1) {
        if (!digitCells(col))
            return;
        const qreal x0 = c.px(col.left);
        const qreal w = (c.px(col.right) - x0) / DigitCells;
        for (int cell = 1; cell < DigitCells; ++cell)
            c.vline(std::round(x0 + w * cell), c.px(y0), c.px(y1), c.color(separatorColor(cell)), c.fine);
    };
    auto amount = [&](const Column &col, double y0, double y1, Money m, const QColor &positive) {
        if (m.isZero())
            return;
        const QColor ink = m.isNegative() ? negative : positive;
        if (!digitCells(col)) {
            c.text(c.rect(col.left, y0, col.right, y1), m.toText(), l.moneyFont, ink, Qt::AlignRight);
            return;
        }
        const qreal x0 = c.px(col.left);
        const qreal w = (c.px(col.right) - x0) / DigitCells;
        QString digits = m.digits();
        if (digits.size() == 1)
            digits.prepend(QLatin1String("00")); // 0.05 shows 0 元 0 角 5 分
        else if (digits.size() == 2)
            digits.prepend(QLatin1Char('0'));
        if (m.isNegative() && digits.size() < DigitCells)
            digits.prepend(QLatin1Char('-'));
        const int first = DigitCells - int(digits.size());
        const QRectF row = c.rect(col.left, y0, col.right, y1);
        painter.setFont(l.moneyFont);
        painter.setPen(ink);
        for (int k = 0; k < digits.size(); ++k) {
            const int cell = first + k;
            const QRectF r(std::round(x0 + w * cell), row.top(),
                std::round(x0 + w * (cell + 1)) - std::round(x0 + w * cell), row.height());
            painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString(digits[k]));
        }
    };

    // Column titles.
    auto titleOf = [&](int column) {
        const QString currency = l.titles[size_t(column - 1)];
        if (column < 3 || column > 5)
            return currency;
        const QString quantity = l.titles[size_t(column - 1 + 5)];
        switch (l.detailMode & 3) {
        case 2:
            return quantity;
        case 3:
            return currency.isEmpty() || quantity.isEmpty() ? currency + quantity
                                                            : currency + QLatin1Char('/') + quantity;
        default:
            return currency;
        }
    };
    const bool unitLabels
        = QFontMetricsF(l.tabHeadFont, painter.device()).height() * 2 <= c.px(headBottom) - c.px(line2Bottom);
    for (const Column &col : columns) {
        const bool split = col.amount() && digitCells(col) && unitLabels;
        const double mid = split ? line2Bottom + (headBottom - line2Bottom) / 2 : headBottom;
        c.text(c.rect(col.left, line2Bottom, col.right, mid), titleOf(col.index), l.tabHeadFont, entryText,
            Qt::AlignHCenter);
        if (split) {
            // 仟佰拾亿仟佰拾万仟佰拾元角分 over the digit cells.
            static const char16_t Places[] = u"千百十亿千百十万千百十元角分";
            const qreal x0 = c.px(col.left);
            const qreal w = (c.px(col.right) - x0) / DigitCells;
            // The place names in the column-title font, made smaller where a cell is narrower than one.
            QFont places = l.tabHeadFont;
            places.setBold(false);
            const qreal wide = QFontMetricsF(places, painter.device()).horizontalAdvance(QChar(u'万'));
            if (wide > w * 0.9 && wide > 0)
                places.setPointSizeF(std::max(1.0, places.pointSizeF() * w * 0.9 / wide));
            painter.setFont(places);
            painter.setPen(entryText);
            for (int cell = 0; cell < DigitCells; ++cell)
                painter.drawText(
                    QRectF(std::round(x0 + w * cell), c.px(mid),
                        std::round(x0 + w * (cell + 1)) - std::round(x0 + w * cell), c.px(headBottom) - c.px(mid)),
                    Qt::AlignCenter | Qt::TextSingleLine, QString(QChar(Places[cell])));
            c.hline(c.px(col.left), c.px(col.right), c.px(mid), entryText, c.fine);
            separators(col, mid, headBottom);
        }
    }

    // Entry rows of this page.
    const int perPage = std::max(0, l.linesPerNote);
    const qsizetype firstEntry = qsizetype(index) * perPage;
    for (int row = 0; row < perPage; ++row) {
        const double y0 = headBottom + double(l.entryHeight) * row;
        const double y1 = row + 1 == perPage ? entriesBottom : y0 + l.entryHeight;
        const qsizetype e = firstEntry + row;
        if (e < voucher.entries.size()) {
            const VoucherEntry &entry = voucher.entries[e];
            c.fill(c.rect(left, y0, right, y1), EntryBackground);
            const bool quantityRow
                = (l.detailMode & 3) == 2 || ((l.detailMode & 3) == 3 && !entry.hasCurrencyDetails());
            for (const Column &col : columns) {
                if (voucher.activeRow == e + 1 && voucher.activeColumn == col.index)
                    c.fill(c.rect(col.left, y0, col.right, y1), ActiveCell);
                const QRectF r = c.rect(col.left, y0, col.right, y1);
                switch (col.index) {
                case 1:
                    c.text(r, entry.summary, l.textFont, entryText, Qt::AlignLeft);
                    break;
                case 2:
                    c.text(r, entry.account, l.textFont, entryText, Qt::AlignLeft);
                    break;
                case 3:
                    c.text(r, quantityRow ? entry.unit : entry.currency, l.textFont, entryText, Qt::AlignHCenter);
                    break;
                case 4:
                    c.text(r, quantityRow ? entry.unitPrice : entry.rate, l.moneyFont, entryText, Qt::AlignRight);
                    break;
                case 5:
                    if (quantityRow)
                        c.text(r, entry.quantity, l.moneyFont, entryText, Qt::AlignRight);
                    else if (entry.foreignAmount)
                        c.text(r, entry.foreignAmount->toText(), l.moneyFont,
                            entry.foreignAmount->isNegative() ? negative : entryText, Qt::AlignRight);
                    break;
                case 6:
                    amount(col, y0, y1, entry.debit, entryText);
                    break;
                case 7:
                    amount(col, y0, y1, entry.credit, entryText);
                    break;
                default:
                    break;
                }
            }
        }
        for (const Column &col : columns) {
            if (col.amount())
                separators(col, y0, y1);
        }
    }

    // Total row: the totals on the voucher's last page, a note that it continues on the others.
    {
        const QRectF totalRow = c.rect(left, entriesBottom, right, totalBottom);
        double wordsRight = right;
        for (const Column &col : columns) {
            if (col.amount()) {
                wordsRight = std::min(wordsRight, col.left);
                separators(col, entriesBottom, totalBottom);
            }
        }
        const QRectF label(totalRow.topLeft(), QPointF(c.px(wordsRight), totalRow.bottom()));
        if (index + 1 < pages) {
            c.text(label, TranslateText(QString::fromUtf8(Texts::Continued)), l.textFont, totalText, Qt::AlignLeft);
        } else {
            QString caption = captionOf(l, Caption::txtTotal);
            if (l.viewRmb == 1 || l.viewRmb == 2)
                caption += amountInWords(
                    voucher.debitTotal(), l.viewRmb == 1 ? WordsForm::Simplified : WordsForm::Standard);
            c.text(label, caption, l.textFont, totalText, Qt::AlignLeft);
            for (const Column &col : columns) {
                if (col.index == 6)
                    amount(col, entriesBottom, totalBottom, voucher.debitTotal(), totalText);
                else if (col.index == 7)
                    amount(col, entriesBottom, totalBottom, voucher.creditTotal(), totalText);
            }
        }
    }

    // Grid lines: the rows and columns of the entry grid, and its frame.
    const qreal gx0 = c.px(left);
    const qreal gx1 = c.px(right);
    const qreal gy0 = c.px(line2Bottom);
    const qreal gy1 = c.px(totalBottom);
    const qreal r = c.rule;
    c.hline(gx0, gx1, gy0, entryText, r);
    c.hline(gx0, gx1, c.px(headBottom), entryText, r);
    for (int row = 1; row < perPage; ++row)
        c.hline(gx0, gx1, c.px(headBottom + double(l.entryHeight) * row), entryText, r);
    c.hline(gx0, gx1, c.px(entriesBottom), entryText, r);
    c.hline(gx0, gx1, gy1 - r, entryText, r);
    c.vline(gx0, gy0, gy1, entryText, r);
    // In the total row the words run across the text columns, so only the amount columns keep their lines.
    for (qsizetype k = 1; k < columns.size(); ++k)
        c.vline(c.px(columns[k].left), gy0, columns[k].amount() ? gy1 : c.px(entriesBottom), entryText, r);
    c.vline(gx1 - r, gy0, gy1, entryText, r);
    painter.restore();
}

QImage VoucherRenderer::renderImage(const VoucherData &voucher, int index, qreal dpi) const
{
    const QSizeF page = m_layout.pageSize();
    const qreal scale = dpi / HimetricPerInch;
    QImage image(qMax(1, qRound(page.width() * scale)), qMax(1, qRound(page.height() * scale)), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawPage(painter, voucher, index, dpi);
    painter.end();
    return image;
}

} // namespace Ordwen::Render
