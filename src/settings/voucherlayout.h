#pragma once

#include "ordwen_global.h"

#include <QSharedDataPointer>
#include <QString>

namespace Ordwen {

/// How many of each indexed member a layout has; indexes count from 1.
inline constexpr int TitleCount = 10;
inline constexpr int ColumnCount = 7;
inline constexpr int ColorCount = 12;
inline constexpr int FontCount = 4;
/// The printed captions (txtCaption to txtFootNote) and, after them, the two adjustment captions.
inline constexpr int PrintedCaptionCount = 21;
inline constexpr int CaptionCount = PrintedCaptionCount + 2;
/// The stored lengths other than the column widths (h1, h2, the row heights and the margins).
inline constexpr int LengthCount = 9;

/// The caption members, in interface order, then the two adjustment captions.
enum class Caption : quint8 {
    txtCaption,
    txtPeriod,
    txtCurrency,
    txtVchDate,
    txtTransDate,
    txtSerialNum,
    txtReference,
    txtVchGroup,
    txtVchNum,
    txtAtt,
    txtSettleType,
    txtSettNo,
    txtChecker,
    txtPreparer,
    txtPoster,
    txtCashier,
    txtHandle,
    TxtTransNo,
    txtTotal,
    txtApprove,
    txtFootNote,
    txtAdjustVoucher,
    txtAdjustPeriod,
};

/// The stored lengths (HIMETRIC fields) other than the column widths.
enum class Length : quint8 {
    h1,
    h2,
    SizeHeaderHeight,
    SizeEntryHeight,
    SizeTotalHeight,
    TopMargin,
    BottomMargin,
    LeftMargin,
    RightMargin,
};

/// Font slots in interface order.
enum class FontSlot : quint8 { TitleFont, TextFont, TabHeadFont, MoneyFont };

/// The members that hold one plain value each.
enum class Plain : quint8 {
    UserDefinedScale,
    DetailMode,
    ReturnOK,
    SettingName,
    PrintCy,
    ViewRmb,
    PrintQty,
    LinesPerNote,
    ScaleMode,
    AllowAutoPrintCyAndQty,
};

class VoucherLayoutData;

/// The data of one voucher layout as a value, implicitly shared: the plain members, the captions and
/// titles, the lengths in HIMETRIC (as stored, no unit conversion), the column widths and the colours.
/// A VoucherPage holds one; a scheme is loaded into and saved from one; the page-setup dialog keeps its
/// working copy as one. The four fonts are objects with an identity of their own and stay with the
/// VoucherPage. Indexes count from 1; an index outside its range is a programming error here (the
/// automation members check them).
class ORDWEN_EXPORT VoucherLayout
{
public:
    /// The layout of a new VoucherPage (ScaleMode 8, UserDefinedScale 10, AllowAutoPrintCyAndQty True,
    /// everything else zero or empty).
    VoucherLayout();
    VoucherLayout(const VoucherLayout &other);
    VoucherLayout(VoucherLayout &&other) noexcept;
    VoucherLayout &operator=(const VoucherLayout &other);
    VoucherLayout &operator=(VoucherLayout &&other) noexcept;
    ~VoucherLayout();

    double userDefinedScale() const;
    void setUserDefinedScale(double v);
    qint32 detailMode() const;
    void setDetailMode(qint32 v);
    bool returnOK() const;
    void setReturnOK(bool v);
    QString settingName() const;
    void setSettingName(const QString &v);
    qint32 printCy() const;
    void setPrintCy(qint32 v);
    qint32 viewRmb() const;
    void setViewRmb(qint32 v);
    qint32 printQty() const;
    void setPrintQty(qint32 v);
    qint32 linesPerNote() const;
    void setLinesPerNote(qint32 v);
    /// The caller's unit as the platform numbers it; any value is kept as it is.
    qint32 scaleMode() const;
    void setScaleMode(qint32 v);
    bool allowAutoPrintCyAndQty() const;
    void setAllowAutoPrintCyAndQty(bool v);

    QString caption(Caption c) const;
    void setCaption(Caption c, const QString &v);
    /// HIMETRIC.
    float length(Length l) const;
    void setLength(Length l, float himetric);
    QString title(qint32 index) const;
    void setTitle(qint32 index, const QString &v);
    /// HIMETRIC.
    float colWidth(qint32 index) const;
    void setColWidth(qint32 index, float himetric);
    qint32 color(qint32 index) const;
    void setColor(qint32 index, qint32 v);

    /// Equal when every value is; lengths compare by their bits, so a layout equals its own copy.
    friend ORDWEN_EXPORT bool operator==(const VoucherLayout &a, const VoucherLayout &b);

private:
    QSharedDataPointer<VoucherLayoutData> d;
};

} // namespace Ordwen
