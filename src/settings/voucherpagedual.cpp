// The dual interface of VoucherPage: each entry runs the member and turns a failure into a status code.

#include "settings/voucherpage.h"
#include "settings/voucherpage_p.h"

#include "platform/dispatchcall.h"
#include "platform/stdfont.h"

namespace Ordwen {

namespace {
// Every entry below passes its work through here as a lambda that captures by reference, so
// results leave through the caller's out pointer while the return value carries only the status.
// The noexcept is a hard limit: an exception that got past callAtBoundary would end the process
// through std::terminate instead of unwinding into the caller.
template<class Fn> HResult entry(Fn &&fn) noexcept
{
    // errorSource() is handed over with the work, so every entry of this interface names the same
    // source and a new entry only has to go through entry() to match.
    return callAtBoundary(VoucherPage::errorSource(), std::forward<Fn>(fn));
}
} // namespace

// The macros take a type and member names, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ORDWEN_GET(Name, Type, expr)                                                                                   \
    HResult VoucherPage::get_##Name(Type *out)                                                                         \
    {                                                                                                                  \
        if (!out)                                                                                                      \
            return Status::Pointer;                                                                                    \
        return entry([&] { *out = (expr); });                                                                          \
    }
// The parameter is called v, and stmt has to use that name. ORDWEN_PUT(PrintCy, qint32,
// setPrintCy(v)) becomes put_PrintCy(qint32 v), which runs setPrintCy(v) inside entry(). There is
// no pointer to test, so the setter is the only source of a failure status.
#define ORDWEN_PUT(Name, Type, stmt)                                                                                   \
    HResult VoucherPage::put_##Name(Type v)                                                                            \
    {                                                                                                                  \
        return entry([&] { stmt; });                                                                                   \
    }
// Name is pasted into get_ and put_ and is also the Caption enumerator, so its spelling must match
// in all three, including case: TxtTransNo starts with a capital while its neighbours do not.
#define ORDWEN_CAPTION(Name)                                                                                           \
    ORDWEN_GET(Name, QString, caption(Caption::Name))                                                                  \
    ORDWEN_PUT(Name, const QString &, setCaption(Caption::Name, v))
// Name works as in ORDWEN_CAPTION, but picks a Length enumerator. The value crosses the interface
// as a float in both directions.
#define ORDWEN_LENGTH(Name)                                                                                            \
    ORDWEN_GET(Name, float, length(Length::Name))                                                                      \
    ORDWEN_PUT(Name, float, setLength(Length::Name, v))
// Makes three entries, the same number functionTableEntries() reports for the FontSlot group;
// dropping the middle one would shift every entry behind it. The getter clears *out first, so a
// failure leaves null there, and detach() gives the caller the reference that the ComPtr held. The
// putref runs requireFont before setSlotFont, so an object that is not a font fails with error 13
// and the slot keeps its old font.
#define ORDWEN_FONT(Name)                                                                                              \
    HResult VoucherPage::get_##Name(IDispatch **out)                                                                   \
    {                                                                                                                  \
        if (!out)                                                                                                      \
            return Status::Pointer;                                                                                    \
        *out = nullptr;                                                                                                \
        return entry([&] { *out = filledSlotFont(FontSlot::Name).detach(); });                                         \
    }                                                                                                                  \
    HResult VoucherPage::unused_##Name()                                                                               \
    {                                                                                                                  \
        return Status::NotImplemented;                                                                                 \
    }                                                                                                                  \
    HResult VoucherPage::putref_##Name(IDispatch *v)                                                                   \
    {                                                                                                                  \
        return entry([&] { setSlotFont(FontSlot::Name, requireFont(Variant(v))); });                                   \
    }

// In each getter the member runs before the assignment to *out, so when it throws, the caller's
// variable keeps its earlier value. A null out pointer is answered with Status::Pointer before the
// member is called at all.
ORDWEN_GET(UserDefinedScale, double, userDefinedScale())
ORDWEN_PUT(UserDefinedScale, double, setUserDefinedScale(v))
ORDWEN_GET(DetailMode, qint32, detailMode())
ORDWEN_PUT(DetailMode, qint32, setDetailMode(v))
ORDWEN_GET(ReturnOK, bool, returnOK())
ORDWEN_PUT(ReturnOK, bool, setReturnOK(v))
ORDWEN_GET(SettingName, QString, settingName())
ORDWEN_PUT(SettingName, const QString &, setSettingName(v))
ORDWEN_CAPTION(txtCaption)
ORDWEN_CAPTION(txtPeriod)
ORDWEN_CAPTION(txtCurrency)
ORDWEN_CAPTION(txtVchDate)
ORDWEN_CAPTION(txtTransDate)
ORDWEN_CAPTION(txtSerialNum)
ORDWEN_CAPTION(txtReference)
ORDWEN_CAPTION(txtVchGroup)
ORDWEN_CAPTION(txtVchNum)
ORDWEN_CAPTION(txtAtt)
ORDWEN_CAPTION(txtSettleType)
ORDWEN_CAPTION(txtSettNo)
ORDWEN_CAPTION(txtChecker)
ORDWEN_CAPTION(txtPreparer)
ORDWEN_CAPTION(txtPoster)
ORDWEN_CAPTION(txtCashier)
ORDWEN_CAPTION(txtHandle)
ORDWEN_CAPTION(TxtTransNo)
ORDWEN_CAPTION(txtTotal)
ORDWEN_CAPTION(txtApprove)
ORDWEN_CAPTION(txtFootNote)
ORDWEN_GET(PrintCy, qint32, printCy())
ORDWEN_PUT(PrintCy, qint32, setPrintCy(v))
ORDWEN_GET(ViewRmb, qint32, viewRmb())
ORDWEN_PUT(ViewRmb, qint32, setViewRmb(v))
ORDWEN_GET(PrintQty, qint32, printQty())
ORDWEN_PUT(PrintQty, qint32, setPrintQty(v))
ORDWEN_GET(LinesPerNote, qint32, linesPerNote())
ORDWEN_PUT(LinesPerNote, qint32, setLinesPerNote(v))
ORDWEN_GET(ScaleMode, qint32, scaleMode())
ORDWEN_PUT(ScaleMode, qint32, setScaleMode(v))
ORDWEN_GET(AllowAutoPrintCyAndQty, bool, allowAutoPrintCyAndQty())
ORDWEN_PUT(AllowAutoPrintCyAndQty, bool, setAllowAutoPrintCyAndQty(v))
ORDWEN_FONT(TitleFont)
ORDWEN_FONT(TextFont)
ORDWEN_FONT(TabHeadFont)
ORDWEN_FONT(MoneyFont)
ORDWEN_GET(NoteWidth, float, noteWidth())
ORDWEN_GET(NoteHeight, float, noteHeight())
HResult VoucherPage::SetPrintSetting()
{
    // There is no out parameter, so the status is all that a caller learns about the outcome.
    return entry([&] { setPrintSetting(); });
}
// These pairs all go through length() and setLength() and differ only in the enumerator, unlike
// NoteWidth and NoteHeight above, which have a getter and no put.
ORDWEN_LENGTH(h1)
ORDWEN_LENGTH(h2)
ORDWEN_LENGTH(SizeHeaderHeight)
ORDWEN_LENGTH(SizeEntryHeight)
ORDWEN_LENGTH(SizeTotalHeight)
ORDWEN_LENGTH(TopMargin)
ORDWEN_LENGTH(BottomMargin)
ORDWEN_LENGTH(LeftMargin)
ORDWEN_LENGTH(RightMargin)

HResult VoucherPage::get_ColWidth(qint32 index, float *out)
{
    // The null test stays outside entry(), so a missing pointer is reported without calling
    // colWidth.
    if (!out)
        return Status::Pointer;
    // The index is passed on as it came; an exception that colWidth raises over it comes back as a
    // status, and *out is then not written.
    return entry([&] { *out = colWidth(index); });
}
HResult VoucherPage::put_ColWidth(qint32 index, float v)
{
    // The index comes first and the new value last, the usual argument order for an indexed
    // property put.
    return entry([&] { setColWidth(index, v); });
}
HResult VoucherPage::get_txtTitle(qint32 index, QString *out)
{
    if (!out)
        return Status::Pointer;
    // Title texts are reached by index, unlike the captions, which have one named pair each.
    return entry([&] { *out = title(index); });
}
HResult VoucherPage::put_txtTitle(qint32 index, const QString &v)
{
    return entry([&] { setTitle(index, v); });
}
HResult VoucherPage::get_Color(qint32 index, qint32 *out)
{
    if (!out)
        return Status::Pointer;
    // The color travels as a plain signed 32-bit number, the same type that setLayoutValue reads
    // with toInt32.
    return entry([&] { *out = color(index); });
}
HResult VoucherPage::put_Color(qint32 index, qint32 v)
{
    return entry([&] { setColor(index, v); });
}

HResult VoucherPage::DeleteSetting(const QString &settingName, bool *result)
{
    // The bool and the status are separate answers: the status says whether the call ran through,
    // the bool is what the member returned. After a failure status *result has not been written,
    // so callers must look at the status first. GetSetting, SaveSetting and ShowSetupWindow work
    // the same way.
    if (!result)
        return Status::Pointer;
    return entry([&] { *result = deleteSetting(settingName); });
}
HResult VoucherPage::GetSetting(const QString &settingName, bool *result)
{
    if (!result)
        return Status::Pointer;
    return entry([&] { *result = getSetting(settingName); });
}
HResult VoucherPage::SaveSetting(const QString &settingName, bool *result)
{
    if (!result)
        return Status::Pointer;
    return entry([&] { *result = saveSetting(settingName); });
}
HResult VoucherPage::CopyFrom(IVoucherPage **src)
{
    // The source arrives as a pointer to an interface pointer. Only the outer one is tested here;
    // *src goes on to copyFrom as it is, null included.
    if (!src)
        return Status::Pointer;
    return entry([&] { copyFrom(*src); });
}
HResult VoucherPage::ShowSetupWindow(bool bIsAdjustVoucher, bool bIsVoucherList, bool *result)
{
    if (!result)
        return Status::Pointer;
    // Both flags are passed on unchanged, and *result is filled only once showSetupWindow has
    // returned.
    return entry([&] { *result = showSetupWindow(bIsAdjustVoucher, bIsVoucherList); });
}
HResult VoucherPage::LoadSettings(IDispatch **out)
{
    if (!out)
        return Status::Pointer;
    *out = nullptr;
    // detach() releases the ComPtr's hold without dropping the reference, so the caller owns the
    // returned object and has to release it. Without it the ComPtr would release the object at the
    // end of the lambda.
    return entry([&] { *out = loadSettings().detach(); });
}
HResult VoucherPage::get_Font(qint32 index, IDispatch **out)
{
    if (!out)
        return Status::Pointer;
    *out = nullptr;
    // Ownership works as in LoadSettings: null was stored beforehand for the failure case, and on
    // success the reference moves to the caller.
    return entry([&] { *out = font(index).detach(); });
}
HResult VoucherPage::putref_Font(qint32 index, IDispatch **newFont)
{
    // The font is passed by address, so null here means a missing argument, whereas a null
    // *newFont is a value and goes on to setFont.
    if (!newFont)
        return Status::Pointer;
    // Here setFont receives the Variant itself, while the named font slots turn theirs into a font
    // pointer with requireFont first.
    return entry([&] { setFont(index, Variant(*newFont)); });
}
// The macros are undefined right after these two, so any further member written with them has to
// stand above the #undef lines.
ORDWEN_CAPTION(txtAdjustVoucher)
ORDWEN_CAPTION(txtAdjustPeriod)

#undef ORDWEN_GET
#undef ORDWEN_PUT
#undef ORDWEN_CAPTION
#undef ORDWEN_LENGTH
#undef ORDWEN_FONT
// NOLINTEND(bugprone-macro-parentheses)

} // namespace Ordwen
