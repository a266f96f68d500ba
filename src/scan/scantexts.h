/*
 * Holds the wording the scan analysis reports with: errors that end it, remarks on single values,
 * and the lines of its summary. Each constant is an untranslated Chinese source string that
 * QT_TRANSLATE_NOOP merely marks for extraction, so nothing is translated until text() looks the
 * string up. Numbered placeholders are filled after that lookup; filling them earlier would change
 * the string being looked up. Some constants are fragments meant to stand inside or behind another
 * text, which is why they begin with a semicolon or a bracket.
 */
#pragma once

#include "host/mmts.h"

#include <QString>

/// Source texts of the scan analysis, in the context "oru" of the catalogs.
namespace Ordwen::Scan::Texts {
inline constexpr const char *NoSuchFile = QT_TRANSLATE_NOOP("oru", "%1：没有这个文件");
// %1 is the rejected value, %2 and %3 the lower and upper bound of the accepted range.
inline constexpr const char *DpiRange = QT_TRANSLATE_NOOP("oru", "--dpi %1：请给出 %2 到 %3 dpi 的分辨率");
inline constexpr const char *NoTempFolder = QT_TRANSLATE_NOOP("oru", "不能为 PDF 页面建立临时文件夹：%1");
inline constexpr const char *NeedsPdftoppm
    = QT_TRANSLATE_NOOP("oru", "%1 是 PDF 文件，读取它需要 pdftoppm（Debian 的 poppler-utils）");
inline constexpr const char *PdftoppmFailed = QT_TRANSLATE_NOOP("oru", "%1：pdftoppm 不能把它的第一页转成图像：%2");
inline constexpr const char *TooLarge = QT_TRANSLATE_NOOP("oru", "%1：%2 x %3 像素的图像比一张凭证的扫描大得多");
inline constexpr const char *NotAPicture
    = QT_TRANSLATE_NOOP("oru", "%1 不能作为图像读取（PNG、JPEG、TIFF 或 PDF）：%2");
inline constexpr const char *NoDpi
    = QT_TRANSLATE_NOOP("oru", "%1 没有注明扫描分辨率（读出为 %2 dpi）：请用 --dpi 给出");
inline constexpr const char *Blank = QT_TRANSLATE_NOOP("oru", "图像是空白的：上面没有墨迹");
inline constexpr const char *NoLines = QT_TRANSLATE_NOOP("oru", "图像上没有表格：没有 15 毫米以上的直线");
// Four lines are the least that bound three bands: header, one entry row and total row. %1 is the
// number of equally long lines found.
inline constexpr const char *FewRows = QT_TRANSLATE_NOOP("oru",
    "图像上没有凭证表格：同样长的横线只有 %1 条，而凭证表格至少有四条（表格顶线、栏目标题底线、一行分录和合计行）");
inline constexpr const char *LowFirstRow = QT_TRANSLATE_NOOP("oru", "图像上没有凭证表格：第一行太矮，放不下栏目标题");
inline constexpr const char *NoFrame = QT_TRANSLATE_NOOP("oru", "图像上没有凭证表格：线条没有围成边框");
inline constexpr const char *Inked = QT_TRANSLATE_NOOP("oru", "图像不是空白凭证：表格区域布满墨迹");
inline constexpr const char *Four = QT_TRANSLATE_NOOP("oru", "4 栏：摘要、科目、借方、贷方");
inline constexpr const char *Seven = QT_TRANSLATE_NOOP("oru", "7 栏：含外币或数量栏");
// Begins with a full-width semicolon because it continues a sentence; it does not read as a
// message alone.
inline constexpr const char *Pattern = QT_TRANSLATE_NOOP("oru", "；合计行的竖线不合凭证的样式");
inline constexpr const char *NoCurrency = QT_TRANSLATE_NOOP("oru", "表格没有外币栏；保留方案中的值");
inline constexpr const char *Uneven = QT_TRANSLATE_NOOP("oru", "分录行高相差达 %1 毫米：可能漏了或多了一条横线");
inline constexpr const char *Mean = QT_TRANSLATE_NOOP("oru", "%1 行的平均值");
// Modes 1 to 3 draw the same grid, so the lines alone cannot tell them apart.
inline constexpr const char *SameGrid
    = QT_TRANSLATE_NOOP("oru", "；模式 1 到 3 的表格相同，由方案的 PrintCy 和 PrintQty 决定");
inline constexpr const char *Changed = QT_TRANSLATE_NOOP("oru", "；为打印这些栏改为 %1");
inline constexpr const char *NoEdge = QT_TRANSLATE_NOOP("oru", "图像上看不到纸边");
// %2 stands in mid-sentence without spaces, so it takes a noun phrase such as TitleLines or
// FooterLine, not a full sentence.
inline constexpr const char *TooClose = QT_TRANSLATE_NOOP("oru", "表格离纸边 %1 毫米，小于方案的%2（%3 毫米）");
inline constexpr const char *LessThe = QT_TRANSLATE_NOOP("oru", "纸边到表格 %1 毫米，减去%2");
inline constexpr const char *TitleLines = QT_TRANSLATE_NOOP("oru", "标题行和表头行");
inline constexpr const char *FooterLine = QT_TRANSLATE_NOOP("oru", "表尾行");
inline constexpr const char *Disagrees = QT_TRANSLATE_NOOP("oru", "（不一致）");
inline constexpr const char *GridMeasures = QT_TRANSLATE_NOOP("oru", "核对：表格量得 %1 毫米");
inline constexpr const char *GridAndLines = QT_TRANSLATE_NOOP("oru", "核对：表格加方案的各行共 %1 毫米");
inline constexpr const char *NoLayout = QT_TRANSLATE_NOOP("oru", "没有得到布局：");
inline constexpr const char *Resolution = QT_TRANSLATE_NOOP("oru", "分辨率：%1 dpi（%2）");
inline constexpr const char *Given = QT_TRANSLATE_NOOP("oru", "给定");
inline constexpr const char *FromFile = QT_TRANSLATE_NOOP("oru", "取自文件");
inline constexpr const char *Skew = QT_TRANSLATE_NOOP("oru", "倾斜：%1 度");
// %3 follows the unit directly and has room for a bracketed addition such as Rectified; with
// nothing to add it still needs an empty argument, or the marker stays visible.
inline constexpr const char *EdgeSeen = QT_TRANSLATE_NOOP("oru", "纸边：看到了，%1 x %2 毫米%3");
inline constexpr const char *Rectified = QT_TRANSLATE_NOOP("oru", "（已校正透视）");
inline constexpr const char *EdgeNotSeen = QT_TRANSLATE_NOOP("oru", "纸边：图像上没有，所以不设页边距");
inline constexpr const char *GridSize = QT_TRANSLATE_NOOP("oru", "表格：%1 栏，%2 行");
inline constexpr const char *NotDetermined = QT_TRANSLATE_NOOP("oru", "未确定：");
inline constexpr const char *Confidence = QT_TRANSLATE_NOOP("oru", "可信度 %1");
inline constexpr const char *Low = QT_TRANSLATE_NOOP("oru", "（低：请核对）");
inline constexpr const char *Columns
    = QT_TRANSLATE_NOOP("oru", "表格有 %1 栏，而凭证有 4 栏（摘要、科目、借方、贷方）或 7 栏（另有外币或数量栏）");
} // namespace Ordwen::Scan::Texts

namespace Ordwen::Scan {
/// A text of the scan analysis in the session language.
inline QString text(const char *source)
{
    // The literals are narrow strings, so they are decoded as UTF-8 before the lookup. The result
    // still contains its %1 markers for the caller to fill.
    return TranslateText(QString::fromUtf8(source));
}
} // namespace Ordwen::Scan
