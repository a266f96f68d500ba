#pragma once

#include <QtGlobal>

/// The source texts of the page-setup dialog, Simplified Chinese, each marked for the catalogs under
/// the context "oru". Show them through TranslateText(QString::fromUtf8(...)).
///
/// Captions that belong to one control are listed with the control's object name, so that the caption
/// step can walk a table instead of naming sixty controls by hand.
namespace Ordwen::DialogTexts {

/// A control's object name ("Label1(10)", "btnColor(11)") and its source caption.
struct ControlCaption
{
    const char *control;
    const char *source;
};

inline constexpr const char *Caption = QT_TRANSLATE_NOOP("oru", "凭证页面设置");

/// The scheme band and the two closing buttons.
inline constexpr ControlCaption TopBand[] = {
    {"Label2(10)", QT_TRANSLATE_NOOP("oru", "设置方案：")},
    {"btnSaveAs", QT_TRANSLATE_NOOP("oru", "另存为")},
    {"btnDelete", QT_TRANSLATE_NOOP("oru", "删除")},
    {"btnOK", QT_TRANSLATE_NOOP("oru", "确定")},
    {"btnCancel", QT_TRANSLATE_NOOP("oru", "取消")},
};

/// Captions of the tabs of Tab1, by tab index.
inline constexpr const char *TabCaptions[6] = {
    QT_TRANSLATE_NOOP("oru", "凭证"),
    QT_TRANSLATE_NOOP("oru", "分录"),
    QT_TRANSLATE_NOOP("oru", "尺寸"),
    QT_TRANSLATE_NOOP("oru", "选项"),
    QT_TRANSLATE_NOOP("oru", "字体"),
    QT_TRANSLATE_NOOP("oru", "颜色"),
};

/// Tab "凭证": the frame and the captions of the header and footer texts. The labels beside txtPeriod
/// (Label1(27)) and txtVchDate (Label1(11)) depend on the adjustment flags; see the texts below.
inline constexpr ControlCaption VoucherTab[] = {
    {"Frame1", QT_TRANSLATE_NOOP("oru", "标题")},
    {"Label1(10)", QT_TRANSLATE_NOOP("oru", "凭证：")},
    {"Label1(12)", QT_TRANSLATE_NOOP("oru", "参考信息：")},
    {"Label1(19)", QT_TRANSLATE_NOOP("oru", "业务日期：")},
    {"Label1(22)", QT_TRANSLATE_NOOP("oru", "结算方式：")},
    {"Label1(25)", QT_TRANSLATE_NOOP("oru", "结算号：")},
    {"Label1(16)", QT_TRANSLATE_NOOP("oru", "审核人：")},
    {"Label1(17)", QT_TRANSLATE_NOOP("oru", "过账人：")},
    {"Label1(23)", QT_TRANSLATE_NOOP("oru", "出纳：")},
    {"Label1(26)", QT_TRANSLATE_NOOP("oru", "币别：")},
    {"Label1(28)", QT_TRANSLATE_NOOP("oru", "核准：")},
    {"Label1(13)", QT_TRANSLATE_NOOP("oru", "凭证字：")},
    {"Label1(14)", QT_TRANSLATE_NOOP("oru", "凭证号：")},
    {"Label1(15)", QT_TRANSLATE_NOOP("oru", "附件数：")},
    {"Label1(21)", QT_TRANSLATE_NOOP("oru", "凭证序号：")},
    {"Label1(18)", QT_TRANSLATE_NOOP("oru", "制单人：")},
    {"Label1(24)", QT_TRANSLATE_NOOP("oru", "经办：")},
    {"Label1(29)", QT_TRANSLATE_NOOP("oru", "往来业务：")},
    {"Label1(30)", QT_TRANSLATE_NOOP("oru", "批注：")},
};

/// Label1(27) beside txtPeriod: the accounting period, or the adjustment period of a voucher list.
inline constexpr const char *PeriodLabel = QT_TRANSLATE_NOOP("oru", "会计期间：");
/// Label1(11) beside txtVchDate: the date, or the adjustment period of a single adjustment voucher.
inline constexpr const char *DateLabel = QT_TRANSLATE_NOOP("oru", "日期：");
/// The adjustment-period caption of either label; also what a blank txtAdjustVoucher box shows.
inline constexpr const char *AdjustPeriodLabel = QT_TRANSLATE_NOOP("oru", "调整期间：");
/// What a blank txtAdjustPeriod box shows.
inline constexpr const char *AdjustPeriodPlaceholder = QT_TRANSLATE_NOOP("oru", "调整期间");

/// Tab "分录": the frame and the captions of the ten column titles and the total.
inline constexpr ControlCaption EntryTab[] = {
    {"Frame4", QT_TRANSLATE_NOOP("oru", "标题")},
    {"Label1(5)", QT_TRANSLATE_NOOP("oru", "摘要：")},
    {"Label1(4)", QT_TRANSLATE_NOOP("oru", "科目：")},
    {"Label1(3)", QT_TRANSLATE_NOOP("oru", "币别：")},
    {"Label1(2)", QT_TRANSLATE_NOOP("oru", "汇率：")},
    {"Label1(1)", QT_TRANSLATE_NOOP("oru", "原币：")},
    {"Label1(9)", QT_TRANSLATE_NOOP("oru", "借方：")},
    {"Label1(0)", QT_TRANSLATE_NOOP("oru", "贷方：")},
    {"Label1(8)", QT_TRANSLATE_NOOP("oru", "单位：")},
    {"Label1(7)", QT_TRANSLATE_NOOP("oru", "单价：")},
    {"Label1(6)", QT_TRANSLATE_NOOP("oru", "数量：")},
    {"Label1(20)", QT_TRANSLATE_NOOP("oru", "合计：")},
};

/// Tab "尺寸": row heights, margins, column widths and the unit options.
inline constexpr ControlCaption SizeTab[] = {
    {"Frame3", QT_TRANSLATE_NOOP("oru", "栏目高度")},
    {"Label2(7)", QT_TRANSLATE_NOOP("oru", "标题栏：")},
    {"Label2(8)", QT_TRANSLATE_NOOP("oru", "分录：")},
    {"Label2(9)", QT_TRANSLATE_NOOP("oru", "合计栏：")},
    {"Frame5", QT_TRANSLATE_NOOP("oru", "页边距")},
    {"Label3(0)", QT_TRANSLATE_NOOP("oru", "上边距：")},
    {"Label3(1)", QT_TRANSLATE_NOOP("oru", "下边距：")},
    {"Label3(2)", QT_TRANSLATE_NOOP("oru", "左边距：")},
    {"Label3(3)", QT_TRANSLATE_NOOP("oru", "右边距：")},
    {"Frame2", QT_TRANSLATE_NOOP("oru", "栏目宽度")},
    {"Label2(0)", QT_TRANSLATE_NOOP("oru", "摘要栏：")},
    {"Label2(1)", QT_TRANSLATE_NOOP("oru", "科目栏：")},
    {"Label2(2)", QT_TRANSLATE_NOOP("oru", "币别/单位：")},
    {"Label2(3)", QT_TRANSLATE_NOOP("oru", "汇率/单价：")},
    {"Label2(4)", QT_TRANSLATE_NOOP("oru", "原币/数量：")},
    {"Label2(5)", QT_TRANSLATE_NOOP("oru", "借方栏：")},
    {"Label2(6)", QT_TRANSLATE_NOOP("oru", "贷方栏：")},
    {"Frame6", QT_TRANSLATE_NOOP("oru", "单位")},
    {"OptUnit(0)", QT_TRANSLATE_NOOP("oru", "厘米")},
    {"OptUnit(1)", QT_TRANSLATE_NOOP("oru", "英寸")},
    {"OptUnit(2)", QT_TRANSLATE_NOOP("oru", "象素")},
};

/// Tab "选项": the three print-option groups and the entries per voucher.
inline constexpr ControlCaption OptionsTab[] = {
    {"Frame10", QT_TRANSLATE_NOOP("oru", "人民币大写合计")},
    {"OptRmb(0)", QT_TRANSLATE_NOOP("oru", "不显示")},
    {"OptRmb(1)", QT_TRANSLATE_NOOP("oru", "简化显示")},
    {"OptRmb(2)", QT_TRANSLATE_NOOP("oru", "标准显示")},
    {"Frame7", QT_TRANSLATE_NOOP("oru", "打印外币")},
    {"OptCyMode(0)", QT_TRANSLATE_NOOP("oru", "打印")},
    {"OptCyMode(1)", QT_TRANSLATE_NOOP("oru", "不打印")},
    {"OptCyMode(2)", QT_TRANSLATE_NOOP("oru", "自动")},
    {"Frame8", QT_TRANSLATE_NOOP("oru", "打印数量")},
    {"OptQty(0)", QT_TRANSLATE_NOOP("oru", "打印")},
    {"OptQty(1)", QT_TRANSLATE_NOOP("oru", "不打印")},
    {"OptQty(2)", QT_TRANSLATE_NOOP("oru", "自动")},
    {"Label4", QT_TRANSLATE_NOOP("oru", "每张凭证打印分录数：")},
};

/// Tab "字体": the four font buttons, btnFont(i) for Font(i + 1).
inline constexpr ControlCaption FontTab[] = {
    {"btnFont(0)", QT_TRANSLATE_NOOP("oru", "凭证头字体")},
    {"btnFont(1)", QT_TRANSLATE_NOOP("oru", "分录标题文本")},
    {"btnFont(2)", QT_TRANSLATE_NOOP("oru", "分录内容字体")},
    {"btnFont(3)", QT_TRANSLATE_NOOP("oru", "分录数字字体")},
};
/// The caption of every lblFont(i) until the controls are filled.
inline constexpr const char *FontPreviewPlaceholder = QT_TRANSLATE_NOOP("oru", "宋体11pt");

/// Tab "颜色": the twelve colour buttons, btnColor(i) for Color(i + 1).
inline constexpr ControlCaption ColorTab[] = {
    {"btnColor(0)", QT_TRANSLATE_NOOP("oru", "凭证背景颜色")},
    {"btnColor(1)", QT_TRANSLATE_NOOP("oru", "活动单元背景")},
    {"btnColor(2)", QT_TRANSLATE_NOOP("oru", "凭证栏目背景")},
    {"btnColor(3)", QT_TRANSLATE_NOOP("oru", "凭证头文字")},
    {"btnColor(4)", QT_TRANSLATE_NOOP("oru", "分录背景")},
    {"btnColor(5)", QT_TRANSLATE_NOOP("oru", "分录文字")},
    {"btnColor(6)", QT_TRANSLATE_NOOP("oru", "凭证体背景")},
    {"btnColor(7)", QT_TRANSLATE_NOOP("oru", "合计栏文字")},
    {"btnColor(8)", QT_TRANSLATE_NOOP("oru", "负数颜色")},
    {"btnColor(9)", QT_TRANSLATE_NOOP("oru", "小数位")},
    {"btnColor(10)", QT_TRANSLATE_NOOP("oru", "千分位")},
    {"btnColor(11)", QT_TRANSLATE_NOOP("oru", "数字分隔")},
};

/// Save As: the input box and the refusal of a name with an apostrophe.
inline constexpr const char *SaveAsTitle = QT_TRANSLATE_NOOP("oru", "保存页面设置");
inline constexpr const char *SaveAsPrompt = QT_TRANSLATE_NOOP("oru", "设置名称");
inline constexpr const char *InvalidNameMessage = QT_TRANSLATE_NOOP("oru", "请不要输入无效字符 '");

} // namespace Ordwen::DialogTexts
