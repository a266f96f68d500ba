#pragma once

// The content of the schemes both benchmark programs store: one deterministic layout per scheme
// number, in UTF-8, so that the component and the floor write the same texts and numbers.

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace OrdwenBench {

/// Numbers of stored schemes each operation is measured with.
inline constexpr std::array<int, 3> StoreSizes {10, 1000, 10000};

/// The one store of the size asked for (a `Sized`, made as `Sized(size)` and populated by it), made on
/// first use; the previous size's store goes before the next is made, as benchmarks run grouped by size.
template<class Sized> Sized &storeOfSize(int size)
{
    static std::unique_ptr<Sized> current;
    static int currentSize = -1;
    if (!current || currentSize != size) {
        current.reset();
        current = std::make_unique<Sized>(size);
        currentSize = size;
    }
    return *current;
}

inline constexpr int CaptionCount = 21; // the captions before the titles, in column order
inline constexpr int TitleCount = 10;
inline constexpr int LengthCount = 7; // header, entry and total heights, then the four margins
inline constexpr int ColWidthCount = 7;
inline constexpr int ColorCount = 12;
inline constexpr int FontCount = 4;

struct FontData
{
    std::string name;
    double size = 0;
    bool italic = false;
    bool bold = false;
};

struct SchemeData
{
    std::string name;
    std::array<std::string, CaptionCount> captions;
    std::array<std::string, TitleCount> titles;
    std::array<float, LengthCount> lengths {};
    std::array<float, ColWidthCount> colWidths {};
    float printCy = 0;
    float printQty = 0;
    long long linesPerNote = 0;
    long long viewRmb = 0;
    std::string adjustVoucher;
    std::string adjustPeriod;
    std::array<long long, ColorCount> colors {};
    std::array<FontData, FontCount> fonts;
};

/// Stored name of scheme number `i`: a Chinese word and five digits, well inside the 30 characters.
inline std::string schemeName(int i)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", i);
    return std::string("凭证方案") + digits;
}

/// The name the timed saves and deletes use; never one of the populated names.
inline std::string extraSchemeName()
{
    return "临时方案";
}

inline SchemeData makeScheme(const std::string &name, int i)
{
    static const char *const captions[CaptionCount]
        = {"记账凭证", "币种", "日期", "期间", "业务日期", "凭证序号", "附单据", "凭证字", "凭证号", "附件", "结算方式",
            "结算号", "审核", "制单", "记账", "出纳", "经办", "业务号", "合计", "主管", "备注"};
    static const char *const titles[TitleCount]
        = {"摘要", "科目", "外币", "汇率", "数量", "单价", "借方金额", "贷方金额", "核算项目", "明细"};
    static const char *const fontNames[FontCount] = {"黑体", "宋体", "宋体", "仿宋"};

    SchemeData s;
    s.name = name;
    for (int c = 0; c < CaptionCount; ++c)
        s.captions[c] = captions[c];
    for (int t = 0; t < TitleCount; ++t)
        s.titles[t] = titles[t];
    const float lengths[LengthCount] = {1200, 800, 900, 1500, 1500, 2000, 1000};
    for (int l = 0; l < LengthCount; ++l)
        s.lengths[l] = lengths[l] + float(i % 100);
    const float widths[ColWidthCount] = {5000, 4200, 2500, 1800, 2200, 3300, 3300};
    for (int w = 0; w < ColWidthCount; ++w)
        s.colWidths[w] = widths[w] + float(i % 50);
    s.printCy = float(i % 2);
    s.printQty = float((i / 2) % 2);
    s.linesPerNote = 5 + i % 3;
    s.viewRmb = i % 2;
    s.adjustVoucher = "调整凭证";
    s.adjustPeriod = "调整期间：";
    for (int c = 0; c < ColorCount; ++c)
        s.colors[c] = (c * 0x151515 + i) & 0xFFFFFF;
    for (int f = 0; f < FontCount; ++f)
        s.fonts[f] = {fontNames[f], f == 0 ? 16.0 : 10.5, f == 3, f == 0};
    return s;
}

} // namespace OrdwenBench
