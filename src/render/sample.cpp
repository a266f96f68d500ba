/*
 * Supplies two ready-made things: a sample voucher and a page layout to print it with. The voucher
 * is read from a JSON file in the program's Qt resources and goes through parseVoucher like any
 * other voucher file. The layout is written piece by piece into a page that the caller owns,
 * overwriting what those settings held before. The two functions share no state and can be called
 * in either order.
 */
#include "render/sample.h"

#include "render/voucher.h"

#include "host/mmts.h"
#include "platform/stdfont.h"
#include "settings/voucherpage.h"

#include <QFile>

namespace Ordwen::Render {

namespace {

// Packs red into the lowest byte, then green, then blue: rgb(255, 236, 153) gives 0x99ECFF. Each
// part must lie within 0 to 255, as a larger one would spill into the next byte.
constexpr qint32 rgb(int r, int g, int b)
{
    return qint32(r | (g << 8) | (b << 16));
}

// Makes a new font object on each call, so the slots filled here do not share one. The family name
// is read as Latin-1.
void setFont(VoucherPage &page, FontSlot slot, const char *family, int points, bool bold)
{
    const ComPtr<StdFont> font = StdFont::create();
    font->setName(QString::fromLatin1(family));
    // The size is counted in ten-thousandths of a point, so 18 points become 180000. Widening to
    // 64 bits comes before the multiplication.
    font->setSize(Currency {qint64(points) * 10000});
    font->setBold(bold);
    page.setSlotFont(slot, font);
}

} // namespace

VoucherData sampleVoucher()
{
    QFile file(QStringLiteral(":/ordwen/sample-voucher.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    VoucherParseResult parsed = parseVoucher(file.readAll());
    // The sample ships inside the program, so a parse error can only come from a bad resource. A
    // debug build stops here with the line and field; a release build goes on and returns an empty
    // voucher.
    Q_ASSERT_X(parsed.voucher, "sampleVoucher", qPrintable(parsed.error.toString()));
    return parsed.voucher.value_or(VoucherData {});
}

void applySampleLayout(VoucherPage &page)
{
    // QT_TRANSLATE_NOOP leaves the literal as it is and only marks it for the translation tools,
    // under the context "oru". The lookup happens in the loop below, when the layout is applied.
    const std::pair<Caption, const char *> captions[] = {
        {Caption::txtCaption, QT_TRANSLATE_NOOP("oru", "记账凭证")},
        {Caption::txtVchGroup, QT_TRANSLATE_NOOP("oru", "凭证字：")},
        {Caption::txtVchNum, QT_TRANSLATE_NOOP("oru", "凭证号：")},
        {Caption::txtVchDate, QT_TRANSLATE_NOOP("oru", "日期：")},
        {Caption::txtPeriod, QT_TRANSLATE_NOOP("oru", "会计期间：")},
        {Caption::txtAtt, QT_TRANSLATE_NOOP("oru", "附件数：")},
        {Caption::txtCurrency, QT_TRANSLATE_NOOP("oru", "币别：")},
        {Caption::txtTransDate, QT_TRANSLATE_NOOP("oru", "业务日期：")},
        {Caption::txtSerialNum, QT_TRANSLATE_NOOP("oru", "凭证序号：")},
        {Caption::txtReference, QT_TRANSLATE_NOOP("oru", "参考信息：")},
        {Caption::txtSettleType, QT_TRANSLATE_NOOP("oru", "结算方式：")},
        {Caption::txtSettNo, QT_TRANSLATE_NOOP("oru", "结算号：")},
        {Caption::TxtTransNo, QT_TRANSLATE_NOOP("oru", "往来业务：")},
        {Caption::txtFootNote, QT_TRANSLATE_NOOP("oru", "批注：")},
        {Caption::txtPreparer, QT_TRANSLATE_NOOP("oru", "制单人：")},
        {Caption::txtChecker, QT_TRANSLATE_NOOP("oru", "审核人：")},
        {Caption::txtPoster, QT_TRANSLATE_NOOP("oru", "过账人：")},
        {Caption::txtCashier, QT_TRANSLATE_NOOP("oru", "出纳：")},
        {Caption::txtHandle, QT_TRANSLATE_NOOP("oru", "经办：")},
        {Caption::txtApprove, QT_TRANSLATE_NOOP("oru", "核准：")},
        {Caption::txtTotal, QT_TRANSLATE_NOOP("oru", "合计：")},
        {Caption::txtAdjustVoucher, QT_TRANSLATE_NOOP("oru", "调整期间：")},
        {Caption::txtAdjustPeriod, QT_TRANSLATE_NOOP("oru", "调整期间：")},
    };
    for (const auto &[caption, text] : captions)
        page.setCaption(caption, TranslateText(QString::fromUtf8(text)));
    const char *titles[] = {QT_TRANSLATE_NOOP("oru", "摘要"), QT_TRANSLATE_NOOP("oru", "科目"),
        QT_TRANSLATE_NOOP("oru", "币别"), QT_TRANSLATE_NOOP("oru", "汇率"), QT_TRANSLATE_NOOP("oru", "原币"),
        QT_TRANSLATE_NOOP("oru", "借方"), QT_TRANSLATE_NOOP("oru", "贷方"), QT_TRANSLATE_NOOP("oru", "单位"),
        QT_TRANSLATE_NOOP("oru", "单价"), QT_TRANSLATE_NOOP("oru", "数量")};
    // Titles are numbered from 1 and the array from 0, so title 1 takes the first text and title
    // 10 the last. The bound must match the array's length.
    for (int i = 1; i <= 10; ++i)
        page.setTitle(i, TranslateText(QString::fromUtf8(titles[i - 1])));

    // HIMETRIC: a grid of 16.5 cm (22.6 cm with the detail columns) and 1.5 to 2 cm margins.
    const float widths[] = {4600, 5200, 1500, 1700, 2600, 3500, 3500};
    for (int i = 1; i <= 7; ++i)
        page.setStoredColWidth(i, widths[i - 1]);
    page.setStoredLength(Length::SizeHeaderHeight, 1100);
    // Six entry lines of 8.5 mm take 51 mm of the page's height.
    page.setStoredLength(Length::SizeEntryHeight, 850);
    page.setStoredLength(Length::SizeTotalHeight, 850);
    page.setStoredLength(Length::TopMargin, 1500);
    page.setStoredLength(Length::BottomMargin, 1500);
    page.setStoredLength(Length::LeftMargin, 2000);
    page.setStoredLength(Length::RightMargin, 1500);
    page.setLinesPerNote(6);
    page.setPrintCy(2);
    page.setPrintQty(1);
    page.setViewRmb(2);

    // The position in this list decides what a colour is used for: the first entry becomes colour
    // 1, the last colour 12. Inserting or moving a line shifts the meaning of those after it.
    const qint32 colors[] = {
        rgb(255, 253, 244), // voucher background
        rgb(255, 236, 153), // active cell
        rgb(221, 233, 246), // column band
        rgb(24, 44, 102), // header text
        rgb(255, 255, 255), // entry background
        rgb(40, 40, 40), // entry text
        rgb(247, 247, 247), // body background
        rgb(16, 32, 128), // total text
        rgb(204, 0, 0), // negative amounts
        rgb(224, 64, 64), // decimal line
        rgb(64, 96, 208), // thousands lines
        rgb(200, 200, 200), // digit lines
    };
    for (int i = 1; i <= 12; ++i)
        page.setColor(i, colors[i - 1]);

    setFont(page, FontSlot::TitleFont, "WenQuanYi Micro Hei", 18, true);
    setFont(page, FontSlot::TextFont, "WenQuanYi Micro Hei", 10, false);
    setFont(page, FontSlot::TabHeadFont, "WenQuanYi Micro Hei", 10, true);
    setFont(page, FontSlot::MoneyFont, "DejaVu Sans", 9, false);
}

} // namespace Ordwen::Render
