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

/// The caller's unit for lengths, numbered as the platform's scale modes. The automation property
/// ScaleMode carries it as a 32-bit value; it becomes this type where it enters the object and goes
/// back to a number only where it leaves, so that every switch over units is checked for completeness.
/// A value outside the enumeration is kept as it is and refused by the conversion that needs it.
enum class ScaleMode : qint32 {
    User = 0,
    Twips = 1,
    Points = 2,
    Pixels = 3,
    Characters = 4,
    Inches = 5,
    Millimeters = 6,
    Centimeters = 7,
    Himetric = 8,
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
    ScaleMode unit() const;
    void setUnit(ScaleMode unit);
    /// The unit as the automation property numbers it; any value is kept as it is.
    qint32 scaleMode() const { return qint32(unit()); }
    void setScaleMode(qint32 v) { setUnit(ScaleMode(v)); }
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
