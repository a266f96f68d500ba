#pragma once

#include "ordwen_global.h"
#include "platform/collection.h"
#include "platform/dispatchtable.h"
#include "settings/ivoucherpage.h"
#include "settings/voucherlayout.h"

#include <array>

namespace Ordwen {

/// Scale modes the component and its dialog use (the platform's numbering), as automation numbers them.
namespace ScaleModes {
inline constexpr qint32 User = qint32(ScaleMode::User);
inline constexpr qint32 Twips = qint32(ScaleMode::Twips);
inline constexpr qint32 Points = qint32(ScaleMode::Points);
inline constexpr qint32 Pixels = qint32(ScaleMode::Pixels);
inline constexpr qint32 Characters = qint32(ScaleMode::Characters);
inline constexpr qint32 Inches = qint32(ScaleMode::Inches);
inline constexpr qint32 Millimeters = qint32(ScaleMode::Millimeters);
inline constexpr qint32 Centimeters = qint32(ScaleMode::Centimeters);
inline constexpr qint32 Himetric = qint32(ScaleMode::Himetric);
} // namespace ScaleModes

/// The member name of a caption ("txtCaption", "TxtTransNo", ...).
ORDWEN_EXPORT QString captionName(Caption c);

ORDWEN_EXPORT QString lengthName(Length l);

/// One complete print-page layout of an accounting voucher; the component's only public class,
/// ProgID "Ordwen.VoucherPage".
///
/// The C++ members below behave exactly as the automation members of the same name: they throw
/// AutomationError where the automation call fails. Lengths pass through the unit conversion of the
/// current ScaleMode; the `stored…` accessors read and write the HIMETRIC fields directly.
class ORDWEN_EXPORT VoucherPage final : public AutomationObject<VoucherPage, IVoucherPage>
{
public:
    VoucherPage();
    /// An object whose default scheme name is `defaultSettingName` as given, not translated again: for
    /// the working copies that the component makes of a page, which need not ask the host for it.
    explicit VoucherPage(QString defaultSettingName);
    ~VoucherPage() override;

    static const DispatchTable<VoucherPage> &dispatchTable();
    static ComPtr<VoucherPage> create();
    /// A working copy's object: as create(), with the default scheme name of `like`.
    static ComPtr<VoucherPage> createLike(const VoucherPage &like);
    static QString progId() { return QStringLiteral("Ordwen.VoucherPage"); }
    /// The VoucherPage behind an automation reference, when it is one of ours; null otherwise.
    static VoucherPage *fromDispatch(IDispatch *object);

    /// The layout the object holds, as a value; lengths in HIMETRIC.
    const VoucherLayout &layout() const { return m_layout; }
    /// Replaces every value of the layout at once (the fonts stay as they are).
    void setLayout(const VoucherLayout &layout) { m_layout = layout; }

    // Plain stored values.
    double userDefinedScale() const { return m_layout.userDefinedScale(); }
    void setUserDefinedScale(double v) { m_layout.setUserDefinedScale(v); }
    qint32 detailMode() const { return m_layout.detailMode(); }
    void setDetailMode(qint32 v) { m_layout.setDetailMode(v); }
    bool returnOK() const { return m_layout.returnOK(); }
    void setReturnOK(bool v) { m_layout.setReturnOK(v); }
    QString settingName() const { return m_layout.settingName(); }
    void setSettingName(const QString &v) { m_layout.setSettingName(v); }
    QString caption(Caption c) const { return m_layout.caption(c); }
    void setCaption(Caption c, const QString &v) { m_layout.setCaption(c, v); }
    qint32 printCy() const { return m_layout.printCy(); }
    void setPrintCy(qint32 v) { m_layout.setPrintCy(v); }
    qint32 viewRmb() const { return m_layout.viewRmb(); }
    void setViewRmb(qint32 v) { m_layout.setViewRmb(v); }
    qint32 printQty() const { return m_layout.printQty(); }
    void setPrintQty(qint32 v) { m_layout.setPrintQty(v); }
    qint32 linesPerNote() const { return m_layout.linesPerNote(); }
    void setLinesPerNote(qint32 v) { m_layout.setLinesPerNote(v); }
    qint32 scaleMode() const { return m_layout.scaleMode(); }
    void setScaleMode(qint32 v) { m_layout.setScaleMode(v); }
    ScaleMode unit() const { return m_layout.unit(); }
    void setUnit(ScaleMode unit) { m_layout.setUnit(unit); }
    bool allowAutoPrintCyAndQty() const { return m_layout.allowAutoPrintCyAndQty(); }
    void setAllowAutoPrintCyAndQty(bool v) { m_layout.setAllowAutoPrintCyAndQty(v); }
    /// The default scheme's name in the session language of the object's creation.
    QString defaultSettingName() const { return m_defaultSettingName; }

    // Lengths.
    float length(Length l) const;
    void setLength(Length l, float v);
    float storedLength(Length l) const { return m_layout.length(l); }
    void setStoredLength(Length l, float himetric) { m_layout.setLength(l, himetric); }
    /// Column widths 1 to 7 (error 9 outside).
    float colWidth(qint32 index) const;
    void setColWidth(qint32 index, float v);
    float storedColWidth(qint32 index) const;
    void setStoredColWidth(qint32 index, float himetric);
    /// Caller's unit to HIMETRIC and back, under the ScaleMode in force.
    float toHimetric(float value) const;
    float fromHimetric(float value) const;

    // Indexed members.
    /// Titles 1 to 10 (error 9 outside).
    QString title(qint32 index) const;
    void setTitle(qint32 index, const QString &v);
    /// Colours 1 to 12 (error 9 outside).
    qint32 color(qint32 index) const;
    void setColor(qint32 index, qint32 v);

    // Fonts.
    /// The font of a slot, or null when the slot holds none.
    ComPtr<IDispatch> slotFont(FontSlot s) const { return m_fonts[size_t(s)]; }
    /// The font of a slot, filling an empty slot with a new default font first.
    ComPtr<IDispatch> filledSlotFont(FontSlot s);
    /// Stores the caller's font itself (shared); a null reference empties the slot.
    void setSlotFont(FontSlot s, ComPtr<IDispatch> font);
    /// Font(Index) get: 1 TitleFont, 2 TabHeadFont, 3 TextFont, 4 MoneyFont (filled); null otherwise.
    ComPtr<IDispatch> font(qint32 index);
    /// Font(Index) putref: error 13 when `newFont` is not a font, nothing for an index outside 1 to 4,
    /// error 91 for Nothing; stores a clone.
    void setFont(qint32 index, const Variant &newFont);
    static FontSlot slotOfIndex(qint32 index);

    // Page measures.
    float noteWidth() const;
    float noteHeight() const;
    void setPrintSetting();

    // Copying, schemes and the dialog.
    /// Copies `src` through its public interface in the fixed order (error 91 for a null source).
    void copyFrom(IVoucherPage *src);
    bool saveSetting(const QString &name);
    bool getSetting(const QString &name);
    bool deleteSetting(const QString &name);
    /// The stored scheme names, or null when the store has no main table.
    ComPtr<IDispatch> loadSettings();
    bool showSetupWindow(bool isAdjustVoucher, bool isVoucherList);

    // The dual interface.
    HResult get_UserDefinedScale(double *out) override;
    HResult put_UserDefinedScale(double v) override;
    HResult get_DetailMode(qint32 *out) override;
    HResult put_DetailMode(qint32 v) override;
    HResult get_ReturnOK(bool *out) override;
    HResult put_ReturnOK(bool v) override;
    HResult get_SettingName(QString *out) override;
    HResult put_SettingName(const QString &v) override;
    HResult get_txtCaption(QString *out) override;
    HResult put_txtCaption(const QString &v) override;
    HResult get_txtPeriod(QString *out) override;
    HResult put_txtPeriod(const QString &v) override;
    HResult get_txtCurrency(QString *out) override;
    HResult put_txtCurrency(const QString &v) override;
    HResult get_txtVchDate(QString *out) override;
    HResult put_txtVchDate(const QString &v) override;
    HResult get_txtTransDate(QString *out) override;
    HResult put_txtTransDate(const QString &v) override;
    HResult get_txtSerialNum(QString *out) override;
    HResult put_txtSerialNum(const QString &v) override;
    HResult get_txtReference(QString *out) override;
    HResult put_txtReference(const QString &v) override;
    HResult get_txtVchGroup(QString *out) override;
    HResult put_txtVchGroup(const QString &v) override;
    HResult get_txtVchNum(QString *out) override;
    HResult put_txtVchNum(const QString &v) override;
    HResult get_txtAtt(QString *out) override;
    HResult put_txtAtt(const QString &v) override;
    HResult get_txtSettleType(QString *out) override;
    HResult put_txtSettleType(const QString &v) override;
    HResult get_txtSettNo(QString *out) override;
    HResult put_txtSettNo(const QString &v) override;
    HResult get_txtChecker(QString *out) override;
    HResult put_txtChecker(const QString &v) override;
    HResult get_txtPreparer(QString *out) override;
    HResult put_txtPreparer(const QString &v) override;
    HResult get_txtPoster(QString *out) override;
    HResult put_txtPoster(const QString &v) override;
    HResult get_txtCashier(QString *out) override;
    HResult put_txtCashier(const QString &v) override;
    HResult get_txtHandle(QString *out) override;
    HResult put_txtHandle(const QString &v) override;
    HResult get_TxtTransNo(QString *out) override;
    HResult put_TxtTransNo(const QString &v) override;
    HResult get_txtTotal(QString *out) override;
    HResult put_txtTotal(const QString &v) override;
    HResult get_txtApprove(QString *out) override;
    HResult put_txtApprove(const QString &v) override;
    HResult get_txtFootNote(QString *out) override;
    HResult put_txtFootNote(const QString &v) override;
    HResult get_PrintCy(qint32 *out) override;
    HResult put_PrintCy(qint32 v) override;
    HResult get_ViewRmb(qint32 *out) override;
    HResult put_ViewRmb(qint32 v) override;
    HResult get_PrintQty(qint32 *out) override;
    HResult put_PrintQty(qint32 v) override;
    HResult get_LinesPerNote(qint32 *out) override;
    HResult put_LinesPerNote(qint32 v) override;
    HResult get_ScaleMode(qint32 *out) override;
    HResult put_ScaleMode(qint32 v) override;
    HResult get_AllowAutoPrintCyAndQty(bool *out) override;
    HResult put_AllowAutoPrintCyAndQty(bool v) override;
    HResult get_TitleFont(IDispatch **out) override;
    HResult unused_TitleFont() override;
    HResult putref_TitleFont(IDispatch *v) override;
    HResult get_TextFont(IDispatch **out) override;
    HResult unused_TextFont() override;
    HResult putref_TextFont(IDispatch *v) override;
    HResult get_TabHeadFont(IDispatch **out) override;
    HResult unused_TabHeadFont() override;
    HResult putref_TabHeadFont(IDispatch *v) override;
    HResult get_MoneyFont(IDispatch **out) override;
    HResult unused_MoneyFont() override;
    HResult putref_MoneyFont(IDispatch *v) override;
    HResult get_NoteWidth(float *out) override;
    HResult get_NoteHeight(float *out) override;
    HResult SetPrintSetting() override;
    HResult get_h1(float *out) override;
    HResult put_h1(float v) override;
    HResult get_h2(float *out) override;
    HResult put_h2(float v) override;
    HResult get_SizeHeaderHeight(float *out) override;
    HResult put_SizeHeaderHeight(float v) override;
    HResult get_SizeEntryHeight(float *out) override;
    HResult put_SizeEntryHeight(float v) override;
    HResult get_SizeTotalHeight(float *out) override;
    HResult put_SizeTotalHeight(float v) override;
    HResult get_TopMargin(float *out) override;
    HResult put_TopMargin(float v) override;
    HResult get_BottomMargin(float *out) override;
    HResult put_BottomMargin(float v) override;
    HResult get_LeftMargin(float *out) override;
    HResult put_LeftMargin(float v) override;
    HResult get_RightMargin(float *out) override;
    HResult put_RightMargin(float v) override;
    HResult get_ColWidth(qint32 index, float *out) override;
    HResult put_ColWidth(qint32 index, float v) override;
    HResult get_txtTitle(qint32 index, QString *out) override;
    HResult put_txtTitle(qint32 index, const QString &v) override;
    HResult get_Color(qint32 index, qint32 *out) override;
    HResult put_Color(qint32 index, qint32 v) override;
    HResult DeleteSetting(const QString &settingName, bool *result) override;
    HResult GetSetting(const QString &settingName, bool *result) override;
    HResult SaveSetting(const QString &settingName, bool *result) override;
    HResult CopyFrom(IVoucherPage **src) override;
    HResult ShowSetupWindow(bool bIsAdjustVoucher, bool bIsVoucherList, bool *result) override;
    HResult LoadSettings(IDispatch **out) override;
    HResult get_Font(qint32 index, IDispatch **out) override;
    HResult putref_Font(qint32 index, IDispatch **newFont) override;
    HResult get_txtAdjustVoucher(QString *out) override;
    HResult put_txtAdjustVoucher(const QString &v) override;
    HResult get_txtAdjustPeriod(QString *out) override;
    HResult put_txtAdjustPeriod(const QString &v) override;

private:
    VoucherLayout m_layout;
    std::array<ComPtr<IDispatch>, FontCount> m_fonts;
    QString m_defaultSettingName;
};

/// Registers "Ordwen.VoucherPage" in the process's class registry, for hosts that link the component
/// instead of loading it through the registry file.
ORDWEN_EXPORT void registerComponentClasses();

/// The three identifiers of _VoucherPage, oldest first, as the module's `_IID_VOUCHERPAGE` resource lists them.
ORDWEN_EXPORT QList<QUuid> voucherPageInterfaceIds();

} // namespace Ordwen
