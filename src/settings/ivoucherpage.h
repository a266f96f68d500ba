/*
 * Declares the class identifiers and the abstract function table through which automation clients
 * drive a voucher page. Callers bind to entries by position, so the order and parameter types of
 * the declarations are a binary contract. Values travel through `out` pointers or arguments, while
 * the return value carries the status. Property entries set up the page's layout and fonts, and
 * the scheme entries save, load or delete such a setup by name. Lengths are tied to ScaleMode, the
 * unit the caller works in, while the layout behind the page holds them in HIMETRIC.
 */
#pragma once

#include "platform/unknown.h"
#include "platform/variant.h"

#include <QUuid>

namespace Ordwen {

/// Type library "Ordwen", version 1.2, locale 1033.
inline const QUuid LIBID_Ordwen {0x9685f692, 0x9b4c, 0x4148, 0xa0, 0x09, 0x4d, 0xd6, 0x1a, 0xa5, 0x75, 0x54};
/// Class VoucherPage, ProgID "Ordwen.VoucherPage".
inline const QUuid CLSID_VoucherPage {0x75488dbb, 0xde62, 0x4d7c, 0xa1, 0x58, 0xb6, 0xf6, 0x61, 0xcc, 0xf0, 0x04};
/// The default interface _VoucherPage.
inline const QUuid IID__VoucherPage {0xd99e0020, 0x7c9f, 0x4965, 0xba, 0x7c, 0x4e, 0x5c, 0x63, 0xc0, 0x50, 0x45};
/// The two earlier identifiers of _VoucherPage, oldest first; the object answers them with the same interface.
inline const QUuid IID__VoucherPage_1_0 {0xb5234172, 0xe38e, 0x45b5, 0x94, 0x36, 0x94, 0xfe, 0xe6, 0xc5, 0xc7, 0xe8};
// Clients that ask for an earlier identifier call through this same table, so existing entries
// must keep their place and signature; an addition belongs after the last one.
inline const QUuid IID__VoucherPage_1_1 {0x8ca80d14, 0x49d0, 0x47a0, 0x82, 0xbb, 0x50, 0x04, 0x5c, 0xa2, 0xe5, 0xba};

/// The dual interface `_VoucherPage` (the identifier is reserved in C++, hence the name). Its function
/// table follows the interface order; each font variable takes three entries: get, an entry the type
/// library does not describe, and putref. Every entry returns a status code and leaves the thread's
/// error record on failure.
class IVoucherPage : public IDispatch
{
public:
    // First entry after those inherited from IDispatch; anything inserted above it would shift the
    // whole rest of the table.
    virtual HResult get_UserDefinedScale(double *out) = 0;
    virtual HResult put_UserDefinedScale(double v) = 0;
    virtual HResult get_DetailMode(qint32 *out) = 0;
    virtual HResult put_DetailMode(qint32 v) = 0;
    virtual HResult get_ReturnOK(bool *out) = 0;
    virtual HResult put_ReturnOK(bool v) = 0;
    virtual HResult get_SettingName(QString *out) = 0;
    virtual HResult put_SettingName(const QString &v) = 0;
    // From here to txtFootNote the 21 caption pairs run in the order of the Caption enumeration.
    // The two adjustment captions follow directly there, but stand at the end of this table.
    virtual HResult get_txtCaption(QString *out) = 0;
    virtual HResult put_txtCaption(const QString &v) = 0;
    virtual HResult get_txtPeriod(QString *out) = 0;
    virtual HResult put_txtPeriod(const QString &v) = 0;
    virtual HResult get_txtCurrency(QString *out) = 0;
    virtual HResult put_txtCurrency(const QString &v) = 0;
    virtual HResult get_txtVchDate(QString *out) = 0;
    virtual HResult put_txtVchDate(const QString &v) = 0;
    virtual HResult get_txtTransDate(QString *out) = 0;
    virtual HResult put_txtTransDate(const QString &v) = 0;
    virtual HResult get_txtSerialNum(QString *out) = 0;
    virtual HResult put_txtSerialNum(const QString &v) = 0;
    virtual HResult get_txtReference(QString *out) = 0;
    virtual HResult put_txtReference(const QString &v) = 0;
    virtual HResult get_txtVchGroup(QString *out) = 0;
    virtual HResult put_txtVchGroup(const QString &v) = 0;
    virtual HResult get_txtVchNum(QString *out) = 0;
    virtual HResult put_txtVchNum(const QString &v) = 0;
    virtual HResult get_txtAtt(QString *out) = 0;
    virtual HResult put_txtAtt(const QString &v) = 0;
    virtual HResult get_txtSettleType(QString *out) = 0;
    virtual HResult put_txtSettleType(const QString &v) = 0;
    virtual HResult get_txtSettNo(QString *out) = 0;
    virtual HResult put_txtSettNo(const QString &v) = 0;
    virtual HResult get_txtChecker(QString *out) = 0;
    virtual HResult put_txtChecker(const QString &v) = 0;
    virtual HResult get_txtPreparer(QString *out) = 0;
    virtual HResult put_txtPreparer(const QString &v) = 0;
    virtual HResult get_txtPoster(QString *out) = 0;
    virtual HResult put_txtPoster(const QString &v) = 0;
    virtual HResult get_txtCashier(QString *out) = 0;
    virtual HResult put_txtCashier(const QString &v) = 0;
    virtual HResult get_txtHandle(QString *out) = 0;
    virtual HResult put_txtHandle(const QString &v) = 0;
    virtual HResult get_TxtTransNo(QString *out) = 0;
    virtual HResult put_TxtTransNo(const QString &v) = 0;
    virtual HResult get_txtTotal(QString *out) = 0;
    virtual HResult put_txtTotal(const QString &v) = 0;
    virtual HResult get_txtApprove(QString *out) = 0;
    virtual HResult put_txtApprove(const QString &v) = 0;
    virtual HResult get_txtFootNote(QString *out) = 0;
    virtual HResult put_txtFootNote(const QString &v) = 0;
    virtual HResult get_PrintCy(qint32 *out) = 0;
    virtual HResult put_PrintCy(qint32 v) = 0;
    virtual HResult get_ViewRmb(qint32 *out) = 0;
    virtual HResult put_ViewRmb(qint32 v) = 0;
    virtual HResult get_PrintQty(qint32 *out) = 0;
    virtual HResult put_PrintQty(qint32 v) = 0;
    virtual HResult get_LinesPerNote(qint32 *out) = 0;
    virtual HResult put_LinesPerNote(qint32 v) = 0;
    // Carried as a plain 32-bit number because the layout keeps even a value outside the ScaleMode
    // enumeration. Such a value, like 0 (user-defined), is refused with error 5 once a unit
    // conversion needs its size.
    virtual HResult get_ScaleMode(qint32 *out) = 0;
    virtual HResult put_ScaleMode(qint32 v) = 0;
    virtual HResult get_AllowAutoPrintCyAndQty(bool *out) = 0;
    virtual HResult put_AllowAutoPrintCyAndQty(bool v) = 0;
    // Fonts pass as objects with their own identity and are no part of VoucherLayout, so copying a
    // layout leaves them behind.
    virtual HResult get_TitleFont(IDispatch **out) = 0;
    // Holds the middle place of the three; removing it would move putref_TitleFont and everything
    // below it up by one entry.
    virtual HResult unused_TitleFont() = 0;
    virtual HResult putref_TitleFont(IDispatch *v) = 0;
    virtual HResult get_TextFont(IDispatch **out) = 0;
    virtual HResult unused_TextFont() = 0;
    virtual HResult putref_TextFont(IDispatch *v) = 0;
    virtual HResult get_TabHeadFont(IDispatch **out) = 0;
    virtual HResult unused_TabHeadFont() = 0;
    virtual HResult putref_TabHeadFont(IDispatch *v) = 0;
    virtual HResult get_MoneyFont(IDispatch **out) = 0;
    virtual HResult unused_MoneyFont() = 0;
    virtual HResult putref_MoneyFont(IDispatch *v) = 0;
    // Width and height of the note have no put entry, so a client can read them but not assign
    // them.
    virtual HResult get_NoteWidth(float *out) = 0;
    virtual HResult get_NoteHeight(float *out) = 0;
    virtual HResult SetPrintSetting() = 0;
    // The nine lengths down to RightMargin follow the order of the Length enumeration. For scale,
    // 10 in ScaleMode 6 (millimetres) is 10 * 100 = 1000 in the HIMETRIC the layout stores.
    virtual HResult get_h1(float *out) = 0;
    virtual HResult put_h1(float v) = 0;
    virtual HResult get_h2(float *out) = 0;
    virtual HResult put_h2(float v) = 0;
    virtual HResult get_SizeHeaderHeight(float *out) = 0;
    virtual HResult put_SizeHeaderHeight(float v) = 0;
    virtual HResult get_SizeEntryHeight(float *out) = 0;
    virtual HResult put_SizeEntryHeight(float v) = 0;
    virtual HResult get_SizeTotalHeight(float *out) = 0;
    virtual HResult put_SizeTotalHeight(float v) = 0;
    virtual HResult get_TopMargin(float *out) = 0;
    virtual HResult put_TopMargin(float v) = 0;
    virtual HResult get_BottomMargin(float *out) = 0;
    virtual HResult put_BottomMargin(float v) = 0;
    virtual HResult get_LeftMargin(float *out) = 0;
    virtual HResult put_LeftMargin(float v) = 0;
    virtual HResult get_RightMargin(float *out) = 0;
    virtual HResult put_RightMargin(float v) = 0;
    // Indexes count from 1: up to 7 for column widths, 10 for titles and 12 for colours. The range
    // has to be checked on this side, since the layout treats a bad index as a programming error.
    virtual HResult get_ColWidth(qint32 index, float *out) = 0;
    virtual HResult put_ColWidth(qint32 index, float v) = 0;
    virtual HResult get_txtTitle(qint32 index, QString *out) = 0;
    virtual HResult put_txtTitle(qint32 index, const QString &v) = 0;
    virtual HResult get_Color(qint32 index, qint32 *out) = 0;
    virtual HResult put_Color(qint32 index, qint32 v) = 0;
    // Two outcomes are reported separately: `result` is the operation's own yes or no, and the
    // status tells whether it could run. With no store layer registered, for example, the scheme
    // operations raise error 5.
    virtual HResult DeleteSetting(const QString &settingName, bool *result) = 0;
    virtual HResult GetSetting(const QString &settingName, bool *result) = 0;
    virtual HResult SaveSetting(const QString &settingName, bool *result) = 0;
    // Takes the address of the caller's interface variable, not the interface pointer itself.
    virtual HResult CopyFrom(IVoucherPage **src) = 0;
    // The dialog comes from a library loaded on first use, so the first call can fail where the
    // rest of the object works.
    virtual HResult ShowSetupWindow(bool bIsAdjustVoucher, bool bIsVoucherList, bool *result) = 0;
    virtual HResult LoadSettings(IDispatch **out) = 0;
    virtual HResult get_Font(qint32 index, IDispatch **out) = 0;
    // Expects a pointer to the font variable, unlike putref_TitleFont and its siblings, which take
    // the font pointer directly. Slots count from 1 to 4.
    virtual HResult putref_Font(qint32 index, IDispatch **newFont) = 0;
    // Placed after all the older entries, so that adding the adjustment captions moves none of
    // them.
    virtual HResult get_txtAdjustVoucher(QString *out) = 0;
    virtual HResult put_txtAdjustVoucher(const QString &v) = 0;
    virtual HResult get_txtAdjustPeriod(QString *out) = 0;
    virtual HResult put_txtAdjustPeriod(const QString &v) = 0;

protected:
    // Protected, so that code holding an interface pointer cannot delete the object; its life is
    // governed by reference counting.
    ~IVoucherPage() = default;
};

} // namespace Ordwen
