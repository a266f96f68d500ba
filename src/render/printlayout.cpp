// The print layout as a page holds it: its lengths in HIMETRIC, titles, colours, fonts and options.

#include "render/voucherrenderer.h"

#include "host/mmts.h"
#include "platform/stdfont.h"
#include "settings/voucherpage.h"

#include <QGuiApplication>
#include <QPalette>

namespace Ordwen::Render {

namespace {

QFont fontOfSlot(VoucherPage &page, FontSlot slot)
{
    // The ComPtr keeps the font object alive while it is converted. A slot without a font gives a
    // default QFont.
    const ComPtr<IDispatch> font = page.filledSlotFont(slot);
    return font ? qFontOf(font.get()) : QFont();
}

} // namespace

// With the top bit set, the low byte is the index of a Windows system colour, answered from the
// application's current palette; indexes not listed fall back to the window text colour. Otherwise
// the value is a COLORREF with red in the lowest byte: 0x0000ff is red and 0xff0000 is blue.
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

// Copies what drawing needs out of the page, so the layout can be used afterwards without asking
// the page again. setPrintSetting() runs before the first read.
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
    // The page counts widths, titles and colours from 1 and the arrays from 0, so color(12) lands
    // in colors[11].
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
    // Appended in the order of the enum values, so a caption's position in the list is its Caption
    // value.
    for (int c = 0; c < CaptionCount; ++c)
        l.captions << page.caption(Caption(c));
    // The words follow the captions' script: a CHT session's captions are traditional.
    if (GetSessionProperty(QStringLiteral("Language")).compare(QLatin1String("CHT"), Qt::CaseInsensitive) == 0)
        l.wordsScript = WordsScript::Traditional;
    // The page's own measures, read in HIMETRIC so that the drawing and NoteWidth/NoteHeight agree
    // to the last bit.
    const qint32 mode = page.scaleMode();
    // The scale mode belongs to the caller's page, so it is switched only for these two reads and
    // then put back.
    page.setScaleMode(ScaleModes::Himetric);
    l.noteWidth = page.noteWidth();
    l.noteHeight = page.noteHeight();
    page.setScaleMode(mode);
    return l;
}

// The note plus the margins on all four sides. Casting the first term makes the whole sum run in
// double.
QSizeF PrintLayout::pageSize() const
{
    return {double(leftMargin) + noteWidth + rightMargin, double(topMargin) + noteHeight + bottomMargin};
}

QRectF PrintLayout::voucherRect() const
{
    // The note's own area, moved in by the left and top margins; the other two only enlarge
    // pageSize().
    return {double(leftMargin), double(topMargin), double(noteWidth), double(noteHeight)};
}

} // namespace Ordwen::Render
