#include "settings/voucherpage.h"

#include "host/mmts.h"
#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "platform/stdfont.h"
#include "settings/measuringsurface.h"
#include "settings/voucherpage_p.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace Ordwen {

namespace {

constexpr std::array<const char16_t *, CaptionCount> kCaptionNames = {
    u"txtCaption",
    u"txtPeriod",
    u"txtCurrency",
    u"txtVchDate",
    u"txtTransDate",
    u"txtSerialNum",
    u"txtReference",
    u"txtVchGroup",
    u"txtVchNum",
    u"txtAtt",
    u"txtSettleType",
    u"txtSettNo",
    u"txtChecker",
    u"txtPreparer",
    u"txtPoster",
    u"txtCashier",
    u"txtHandle",
    u"TxtTransNo",
    u"txtTotal",
    u"txtApprove",
    u"txtFootNote",
    u"txtAdjustVoucher",
    u"txtAdjustPeriod",
};

constexpr std::array<const char16_t *, LengthCount> kLengthNames = {
    u"h1",
    u"h2",
    u"SizeHeaderHeight",
    u"SizeEntryHeight",
    u"SizeTotalHeight",
    u"TopMargin",
    u"BottomMargin",
    u"LeftMargin",
    u"RightMargin",
};

// Dispatch ids of the lengths, in the order of the Length enumeration.
constexpr std::array<DispId, LengthCount> kLengthIds = {
    DispId(0x6803000C),
    DispId(0x6803000B),
    DispId(0x6803000A),
    DispId(0x68030009),
    DispId(0x68030008),
    DispId(0x68030007),
    DispId(0x68030006),
    DispId(0x68030005),
    DispId(0x68030004),
};

constexpr std::array<const char16_t *, 4> kFontSlotNames = {u"TitleFont", u"TextFont", u"TabHeadFont", u"MoneyFont"};

void checkIndex(qint32 index, qint32 upper)
{
    if (index < 1 || index > upper)
        raiseError(StdError::SubscriptOutOfRange);
}

// A length is always a finite number: a result that is not finite, or too large for a 32-bit float,
// fails with the platform's overflow error, and the caller's length stays as it was.
float toSingleChecked(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        raiseError(StdError::Overflow);
    return float(v);
}

/// A font reference as the object stores it: Nothing is allowed, anything else must be a font.
ComPtr<IDispatch> requireFont(const Variant &value)
{
    ComPtr<IDispatch> f = value.toObject();
    if (f && !ComPtr<IDispatch>(f).query<IDispatch>(IID_IFontDisp))
        raiseError(StdError::TypeMismatch);
    return f;
}

ComPtr<IDispatch> cloneFont(IDispatch *font)
{
    if (!font)
        raiseError(StdError::ObjectNotSet);
    ComPtr<IDispatch> p(font);
    if (ComPtr<IFont> f = p.query<IFont>(IID_IFont)) {
        IFont *out = nullptr;
        const HResult hr = f->Clone(&out);
        if (Status::failed(hr) || !out)
            throwForStatus(Status::failed(hr) ? hr : Status::Fail);
        return ComPtr<IDispatch>::adopt(out);
    }
    return AutoObject(p).call(QStringLiteral("Clone")).toObject();
}

/// Throws the error that a failed call through the dual interface left.
void check(HResult hr)
{
    if (Status::failed(hr))
        throwForStatus(hr);
}

std::atomic<qint64> g_livePages {0};

} // namespace

QString captionName(Caption c)
{
    return QString::fromUtf16(kCaptionNames[size_t(c)]);
}
QString lengthName(Length l)
{
    return QString::fromUtf16(kLengthNames[size_t(l)]);
}

qint64 livePageCount()
{
    return g_livePages.load();
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

VoucherPage::VoucherPage()
{
    ++g_livePages;
    // Each creation step stands alone: a failure leaves that member at its zero value.
    m_scaleMode = ScaleModes::Himetric;
    m_allowAuto = true;
    m_userDefinedScale = 10;
    try {
        m_defaultSettingName = TranslateText(QString::fromUtf8(QT_TRANSLATE_NOOP("oru", "缺省设置")));
    } catch (...) {
        // TranslateText does not fail; nothing else can go wrong here.
    }
}

VoucherPage::~VoucherPage()
{
    try {
        if (measuringSurfaceLoaded())
            unloadMeasuringSurface();
    } catch (...) {
        // Destruction goes on whatever the surface does.
    }
    for (FontSlot s : {FontSlot::TitleFont, FontSlot::TextFont, FontSlot::MoneyFont, FontSlot::TabHeadFont})
        m_fonts[size_t(s)].reset();
    --g_livePages;
}

ComPtr<VoucherPage> VoucherPage::create()
{
    return makeObject<VoucherPage>();
}

VoucherPage *VoucherPage::fromDispatch(IDispatch *object)
{
    if (!object || object->GetTypeInfo() != &dispatchTable().typeInfo())
        return nullptr;
    return static_cast<VoucherPage *>(static_cast<IVoucherPage *>(object));
}

// ---------------------------------------------------------------------------------------------------
// Lengths

float VoucherPage::toHimetric(float value) const
{
    const qint32 mode = scaleMode();
    if (mode == ScaleModes::Himetric)
        return toSingleChecked(double(value)); // NaN and the infinities are no lengths
    if (mode == ScaleModes::User)
        return toSingleChecked(double(value) * userDefinedScale());
    const MeasuringSurface &s = measuringSurface();
    return toSingleChecked(s.scaleX(double(value), mode, ScaleModes::Himetric));
}

float VoucherPage::fromHimetric(float value) const
{
    const qint32 mode = scaleMode();
    if (mode == ScaleModes::Himetric)
        return value;
    if (mode == ScaleModes::User) {
        const double scale = userDefinedScale();
        if (scale == 0)
            raiseError(StdError::DivisionByZero);
        return toSingleChecked(double(value) / scale);
    }
    const MeasuringSurface &s = measuringSurface();
    return toSingleChecked(s.scaleX(double(value), ScaleModes::Himetric, mode));
}

float VoucherPage::length(Length l) const
{
    return fromHimetric(m_lengths[size_t(l)]);
}

void VoucherPage::setLength(Length l, float v)
{
    // Converted first, so that a failing conversion leaves the stored length as it was.
    const float h = toHimetric(v);
    m_lengths[size_t(l)] = h;
}

float VoucherPage::colWidth(qint32 index) const
{
    checkIndex(index, 7);
    return fromHimetric(m_colWidths[size_t(index - 1)]);
}

void VoucherPage::setColWidth(qint32 index, float v)
{
    checkIndex(index, 7);
    const float h = toHimetric(v);
    m_colWidths[size_t(index - 1)] = h;
}

float VoucherPage::storedColWidth(qint32 index) const
{
    checkIndex(index, 7);
    return m_colWidths[size_t(index - 1)];
}

void VoucherPage::setStoredColWidth(qint32 index, float himetric)
{
    checkIndex(index, 7);
    m_colWidths[size_t(index - 1)] = himetric;
}

// ---------------------------------------------------------------------------------------------------
// Indexed members

QString VoucherPage::title(qint32 index) const
{
    checkIndex(index, 10);
    return m_titles[size_t(index - 1)];
}

void VoucherPage::setTitle(qint32 index, const QString &v)
{
    checkIndex(index, 10);
    m_titles[size_t(index - 1)] = v;
}

qint32 VoucherPage::color(qint32 index) const
{
    checkIndex(index, 12);
    return m_colors[size_t(index - 1)];
}

void VoucherPage::setColor(qint32 index, qint32 v)
{
    checkIndex(index, 12);
    m_colors[size_t(index - 1)] = v;
}

// ---------------------------------------------------------------------------------------------------
// Fonts

ComPtr<IDispatch> VoucherPage::filledSlotFont(FontSlot s)
{
    ComPtr<IDispatch> &slot = m_fonts[size_t(s)];
    if (!slot)
        slot = StdFont::create()->asDispatch();
    return slot;
}

void VoucherPage::setSlotFont(FontSlot s, ComPtr<IDispatch> font)
{
    m_fonts[size_t(s)] = std::move(font);
}

FontSlot VoucherPage::slotOfIndex(qint32 index)
{
    switch (index) {
    case 1:
        return FontSlot::TitleFont;
    case 2:
        return FontSlot::TabHeadFont;
    case 3:
        return FontSlot::TextFont;
    case 4:
        return FontSlot::MoneyFont;
    default:
        raiseError(StdError::SubscriptOutOfRange);
    }
}

ComPtr<IDispatch> VoucherPage::font(qint32 index)
{
    if (index < 1 || index > 4)
        return {};
    return filledSlotFont(slotOfIndex(index));
}

void VoucherPage::setFont(qint32 index, const Variant &newFont)
{
    const ComPtr<IDispatch> f = requireFont(newFont); // before the index is looked at
    if (index < 1 || index > 4)
        return;
    ComPtr<IDispatch> copy = cloneFont(f.get()); // Nothing fails here and leaves the slot
    m_fonts[size_t(slotOfIndex(index))] = std::move(copy);
}

// ---------------------------------------------------------------------------------------------------
// Page measures

float VoucherPage::noteWidth() const
{
    float sum = 0; // single precision on purpose: each addition rounds to 32 bits
    for (qint32 i = 1; i <= 7; ++i)
        if (detailMode() > 0 || i < 3 || i > 5)
            sum += m_colWidths[size_t(i - 1)];
    if (!std::isfinite(sum))
        raiseError(StdError::Overflow); // as NoteHeight does when its total leaves the float range
    return fromHimetric(sum);
}

float VoucherPage::noteHeight() const
{
    auto stored = [this](Length l) { return double(m_lengths[size_t(l)]); };
    // Double precision, added left to right in this order, rounded once at the end.
    double total = stored(Length::h1);
    total = total + 3.0 * stored(Length::h2);
    total = total + stored(Length::SizeHeaderHeight);
    total = total + stored(Length::SizeTotalHeight);
    total = total + stored(Length::SizeEntryHeight) * double(linesPerNote());
    return fromHimetric(toSingleChecked(total));
}

void VoucherPage::setPrintSetting()
{
    const qint32 remembered = scaleMode();
    MeasuringSurface &surface = measuringSurface();
    setScaleMode(surface.scaleMode());

    surface.setFont(filledSlotFont(FontSlot::TitleFont).get());
    const float titleHeight = float(surface.textHeight(QStringLiteral("X")));
    setLength(Length::h1, toSingleChecked(double(titleHeight) * 1.1));

    surface.setFont(filledSlotFont(FontSlot::TextFont).get());
    const float textHeight = float(surface.textHeight(QStringLiteral("X")));
    setLength(Length::h2, toSingleChecked(double(textHeight) * 1.5));

    // The automatic choice (2) counts as printing.
    switch (printCy()) {
    case 1:
        setDetailMode(0);
        break;
    case 0:
    case 2:
        setDetailMode(1);
        break;
    default:
        break;
    }
    if (printQty() == 0 || printQty() == 2) {
        const qint32 mode = detailMode();
        if (mode > std::numeric_limits<qint32>::max() - 2) {
            // Integer overflow fails as the platform's does; the caller's unit comes back first.
            setScaleMode(remembered);
            raiseError(StdError::Overflow);
        }
        setDetailMode(mode + 2);
    }

    setScaleMode(remembered);
}

// ---------------------------------------------------------------------------------------------------
// Copying

void VoucherPage::copyFrom(IVoucherPage *src)
{
    if (!src)
        raiseError(StdError::ObjectNotSet);

    double scale = 0;
    check(src->get_UserDefinedScale(&scale));
    setUserDefinedScale(scale);
    qint32 mode = 0;
    check(src->get_ScaleMode(&mode));
    setScaleMode(mode);

    QString text;
    check(src->get_SettingName(&text));
    setSettingName(text);

    using Getter = HResult (IVoucherPage::*)(QString *);
    struct CaptionCopy
    {
        Getter get;
        Caption target;
    };
    static const CaptionCopy captions[] = {
        {&IVoucherPage::get_txtCaption, Caption::txtCaption},
        {&IVoucherPage::get_txtCurrency, Caption::txtCurrency},
        {&IVoucherPage::get_txtVchDate, Caption::txtVchDate},
        {&IVoucherPage::get_txtTransDate, Caption::txtTransDate},
        {&IVoucherPage::get_txtPeriod, Caption::txtPeriod},
        {&IVoucherPage::get_txtReference, Caption::txtReference},
        {&IVoucherPage::get_txtSerialNum, Caption::txtSerialNum},
        {&IVoucherPage::get_txtVchGroup, Caption::txtVchGroup},
        {&IVoucherPage::get_txtVchNum, Caption::txtVchNum},
        {&IVoucherPage::get_txtSettleType, Caption::txtSettleType},
        {&IVoucherPage::get_txtSettNo, Caption::txtSettNo},
        {&IVoucherPage::get_txtAtt, Caption::txtAtt},
        {&IVoucherPage::get_txtChecker, Caption::txtChecker},
        {&IVoucherPage::get_txtPreparer, Caption::txtPreparer},
        {&IVoucherPage::get_txtPoster, Caption::txtPoster},
        {&IVoucherPage::get_txtCashier, Caption::txtCashier},
        {&IVoucherPage::get_txtHandle, Caption::txtHandle},
        {&IVoucherPage::get_TxtTransNo, Caption::TxtTransNo},
        {&IVoucherPage::get_txtTotal, Caption::txtTotal},
        {&IVoucherPage::get_txtApprove, Caption::txtApprove},
        {&IVoucherPage::get_txtFootNote, Caption::txtFootNote},
    };
    for (const CaptionCopy &c : captions) {
        check((src->*c.get)(&text));
        setCaption(c.target, text);
    }

    using LengthGetter = HResult (IVoucherPage::*)(float *);
    struct LengthCopy
    {
        LengthGetter get;
        Length target;
    };
    static const LengthCopy lengths[] = {
        {&IVoucherPage::get_SizeHeaderHeight, Length::SizeHeaderHeight},
        {&IVoucherPage::get_SizeEntryHeight, Length::SizeEntryHeight},
        {&IVoucherPage::get_SizeTotalHeight, Length::SizeTotalHeight},
        {&IVoucherPage::get_TopMargin, Length::TopMargin},
        {&IVoucherPage::get_BottomMargin, Length::BottomMargin},
        {&IVoucherPage::get_LeftMargin, Length::LeftMargin},
        {&IVoucherPage::get_RightMargin, Length::RightMargin},
    };
    float f = 0;
    for (const LengthCopy &l : lengths) {
        check((src->*l.get)(&f));
        setLength(l.target, f);
    }

    qint32 n = 0;
    check(src->get_PrintCy(&n));
    setPrintCy(n);
    check(src->get_PrintQty(&n));
    setPrintQty(n);
    check(src->get_LinesPerNote(&n));
    setLinesPerNote(n);
    check(src->get_ViewRmb(&n));
    setViewRmb(n);

    check(src->get_txtAdjustVoucher(&text));
    setCaption(Caption::txtAdjustVoucher, text);
    check(src->get_txtAdjustPeriod(&text));
    setCaption(Caption::txtAdjustPeriod, text);

    for (qint32 i = 1; i <= 10; ++i) {
        check(src->get_txtTitle(i, &text));
        setTitle(i, text);
    }
    for (qint32 i = 1; i <= 7; ++i) {
        check(src->get_ColWidth(i, &f));
        setColWidth(i, f);
    }
    for (qint32 i = 1; i <= 12; ++i) {
        check(src->get_Color(i, &n));
        setColor(i, n);
    }
    for (qint32 i = 1; i <= 4; ++i) {
        IDispatch *raw = nullptr;
        check(src->get_Font(i, &raw));
        const ComPtr<IDispatch> srcFont = ComPtr<IDispatch>::adopt(raw);
        setFont(i, Variant(srcFont)); // a clone: the copy never shares a font with the source
    }
}

// ---------------------------------------------------------------------------------------------------
// The member table: one row per member, in interface order.

const DispatchTable<VoucherPage> &VoucherPage::dispatchTable()
{
    using VP = VoucherPage;
    using Args = QList<Variant>;
    static const DispatchTable<VP> table = [] {
        QList<Member<VP>> m;
        auto prop = [&](const char16_t *name, DispId id, VarType t, auto get, auto put, QString typeName = {}) {
            m.append({MemberInfo {QString::fromUtf16(name), id, MemberKind::Property, t, {}, typeName},
                [get](VP &p, Args &) { return Variant(get(p)); },
                [put](VP &p, Args &, const Variant &v) { put(p, v); }});
        };
        prop(
            u"UserDefinedScale", 0x40030001, VarType::Double, [](VP &p) { return p.userDefinedScale(); },
            [](VP &p, const Variant &v) { p.setUserDefinedScale(v.toDouble()); });
        prop(
            u"DetailMode", 0x40030004, VarType::Int32, [](VP &p) { return p.detailMode(); },
            [](VP &p, const Variant &v) { p.setDetailMode(v.toInt32()); });
        prop(
            u"ReturnOK", 0x40030005, VarType::Bool, [](VP &p) { return p.returnOK(); },
            [](VP &p, const Variant &v) { p.setReturnOK(v.toBool()); });
        prop(
            u"SettingName", 0x40030006, VarType::String, [](VP &p) { return p.settingName(); },
            [](VP &p, const Variant &v) { p.setSettingName(v.toString()); });
        for (int i = 0; i < 21; ++i) {
            const Caption c = Caption(i);
            prop(
                kCaptionNames[size_t(i)], DispId(0x40030007 + i), VarType::String, [c](VP &p) { return p.caption(c); },
                [c](VP &p, const Variant &v) { p.setCaption(c, v.toString()); });
        }
        prop(
            u"PrintCy", 0x40030026, VarType::Int32, [](VP &p) { return p.printCy(); },
            [](VP &p, const Variant &v) { p.setPrintCy(v.toInt32()); });
        prop(
            u"ViewRmb", 0x40030027, VarType::Int32, [](VP &p) { return p.viewRmb(); },
            [](VP &p, const Variant &v) { p.setViewRmb(v.toInt32()); });
        prop(
            u"PrintQty", 0x40030028, VarType::Int32, [](VP &p) { return p.printQty(); },
            [](VP &p, const Variant &v) { p.setPrintQty(v.toInt32()); });
        prop(
            u"LinesPerNote", 0x40030029, VarType::Int32, [](VP &p) { return p.linesPerNote(); },
            [](VP &p, const Variant &v) { p.setLinesPerNote(v.toInt32()); });
        prop(
            u"ScaleMode", 0x4003002A, VarType::Int32, [](VP &p) { return p.scaleMode(); },
            [](VP &p, const Variant &v) { p.setScaleMode(v.toInt32()); }, QStringLiteral("ScaleModeConstants"));
        prop(
            u"AllowAutoPrintCyAndQty", 0x4003002B, VarType::Bool, [](VP &p) { return p.allowAutoPrintCyAndQty(); },
            [](VP &p, const Variant &v) { p.setAllowAutoPrintCyAndQty(v.toBool()); });
        for (int i = 0; i < 4; ++i) {
            const FontSlot s = FontSlot(i);
            MemberInfo info {QString::fromUtf16(kFontSlotNames[size_t(i)]), DispId(0x4003002C + i),
                MemberKind::ObjectProperty, VarType::Object, {}, QStringLiteral("IFontDisp")};
            info.reservedEntry = true;
            m.append({std::move(info), [s](VP &p, Args &) { return Variant(p.filledSlotFont(s)); },
                [s](VP &p, Args &, const Variant &v) { p.setSlotFont(s, requireFont(v)); }});
        }
        m.append({MemberInfo {QStringLiteral("NoteWidth"), DispId(0x6803000E), MemberKind::ReadOnly, VarType::Single},
            [](VP &p, Args &) { return Variant(p.noteWidth()); }});
        m.append({MemberInfo {QStringLiteral("NoteHeight"), DispId(0x6803000D), MemberKind::ReadOnly, VarType::Single},
            [](VP &p, Args &) { return Variant(p.noteHeight()); }});
        m.append(
            {MemberInfo {QStringLiteral("SetPrintSetting"), DispId(0x6003000F), MemberKind::Method}, [](VP &p, Args &) {
                 p.setPrintSetting();
                 return Variant();
             }});
        for (int i = 0; i < LengthCount; ++i) {
            const Length l = Length(i);
            m.append({MemberInfo {QString::fromUtf16(kLengthNames[size_t(i)]), kLengthIds[size_t(i)],
                          MemberKind::Property, VarType::Single, {}, {}, QStringLiteral("NewVal")},
                [l](VP &p, Args &) { return Variant(p.length(l)); },
                [l](VP &p, Args &, const Variant &v) { p.setLength(l, v.toSingle()); }});
        }
        const ParamInfo index {QStringLiteral("Index"), VarType::Int32};
        m.append({MemberInfo {
                      QStringLiteral("ColWidth"), DispId(0x68030003), MemberKind::Property, VarType::Single, {index}},
            [](VP &p, Args &a) { return Variant(p.colWidth(a[0].toInt32())); },
            [](VP &p, Args &a, const Variant &v) { p.setColWidth(a[0].toInt32(), v.toSingle()); }});
        m.append({MemberInfo {
                      QStringLiteral("txtTitle"), DispId(0x68030002), MemberKind::Property, VarType::String, {index}},
            [](VP &p, Args &a) { return Variant(p.title(a[0].toInt32())); },
            [](VP &p, Args &a, const Variant &v) { p.setTitle(a[0].toInt32(), v.toString()); }});
        m.append(
            {MemberInfo {QStringLiteral("Color"), DispId(0x68030001), MemberKind::Property, VarType::Int32, {index}},
                [](VP &p, Args &a) { return Variant(p.color(a[0].toInt32())); },
                [](VP &p, Args &a, const Variant &v) { p.setColor(a[0].toInt32(), v.toInt32()); }});
        const ParamInfo name {QStringLiteral("SettingName"), VarType::String};
        m.append({MemberInfo {
                      QStringLiteral("DeleteSetting"), DispId(0x60030012), MemberKind::Method, VarType::Bool, {name}},
            [](VP &p, Args &a) { return Variant(p.deleteSetting(a[0].toString())); }});
        m.append(
            {MemberInfo {QStringLiteral("GetSetting"), DispId(0x60030013), MemberKind::Method, VarType::Bool, {name}},
                [](VP &p, Args &a) { return Variant(p.getSetting(a[0].toString())); }});
        m.append(
            {MemberInfo {QStringLiteral("SaveSetting"), DispId(0x60030014), MemberKind::Method, VarType::Bool, {name}},
                [](VP &p, Args &a) { return Variant(p.saveSetting(a[0].toString())); }});
        m.append(
            {MemberInfo {QStringLiteral("CopyFrom"), DispId(0x60030015), MemberKind::Method, VarType::Empty,
                 {ParamInfo {QStringLiteral("Src"), VarType::Object, false, true, {}, QStringLiteral("_VoucherPage")}}},
                [](VP &p, Args &a) {
                    const ComPtr<IDispatch> src = a[0].toObject();
                    if (!src)
                        raiseError(StdError::ObjectNotSet);
                    const ComPtr<IVoucherPage> page = src.query<IVoucherPage>(IID__VoucherPage);
                    if (!page)
                        raiseError(StdError::TypeMismatch);
                    p.copyFrom(page.get());
                    return Variant();
                }});
        m.append({MemberInfo {QStringLiteral("ShowSetupWindow"), DispId(0x60030016), MemberKind::Method, VarType::Bool,
                      {ParamInfo {QStringLiteral("bIsAdjustVoucher"), VarType::Bool, true, false, Variant(false)},
                          ParamInfo {QStringLiteral("bIsVoucherList"), VarType::Bool, true, false, Variant(false)}}},
            [](VP &p, Args &a) { return Variant(p.showSetupWindow(a[0].toBool(), a[1].toBool())); }});
        m.append({MemberInfo {QStringLiteral("LoadSettings"), DispId(0x60030017), MemberKind::Method, VarType::Object,
                      {}, QStringLiteral("Collection")},
            [](VP &p, Args &) { return Variant(p.loadSettings()); }});
        MemberInfo font {QStringLiteral("Font"), DispId(0x68030000), MemberKind::ObjectProperty, VarType::Object,
            {index}, QStringLiteral("IFontDisp"), QStringLiteral("NewFont")};
        font.valueByRef = true;
        m.append({std::move(font), [](VP &p, Args &a) { return Variant(p.font(a[0].toInt32())); },
            [](VP &p, Args &a, const Variant &v) { p.setFont(a[0].toInt32(), v); }});
        prop(
            u"txtAdjustVoucher", 0x4003003D, VarType::String,
            [](VP &p) { return p.caption(Caption::txtAdjustVoucher); },
            [](VP &p, const Variant &v) { p.setCaption(Caption::txtAdjustVoucher, v.toString()); });
        prop(
            u"txtAdjustPeriod", 0x4003003E, VarType::String, [](VP &p) { return p.caption(Caption::txtAdjustPeriod); },
            [](VP &p, const Variant &v) { p.setCaption(Caption::txtAdjustPeriod, v.toString()); });
        return DispatchTable<VP>(QStringLiteral("_VoucherPage"), IID__VoucherPage, std::move(m),
            {IID__VoucherPage_1_0, IID__VoucherPage_1_1});
    }();
    return table;
}

// ---------------------------------------------------------------------------------------------------
// The dual interface: each entry runs the member and turns a failure into a status code.

namespace {
template<class Fn> HResult entry(Fn &&fn) noexcept
{
    return callAtBoundary(VoucherPage::errorSource(), std::forward<Fn>(fn));
}
} // namespace

#define ORDWEN_GET(Name, Type, expr)                                                                                   \
    HResult VoucherPage::get_##Name(Type *out)                                                                         \
    {                                                                                                                  \
        if (!out)                                                                                                      \
            return Status::Pointer;                                                                                    \
        return entry([&] { *out = (expr); });                                                                          \
    }
#define ORDWEN_PUT(Name, Type, stmt)                                                                                   \
    HResult VoucherPage::put_##Name(Type v)                                                                            \
    {                                                                                                                  \
        return entry([&] { stmt; });                                                                                   \
    }
#define ORDWEN_CAPTION(Name)                                                                                           \
    ORDWEN_GET(Name, QString, caption(Caption::Name))                                                                  \
    ORDWEN_PUT(Name, const QString &, setCaption(Caption::Name, v))
#define ORDWEN_LENGTH(Name)                                                                                            \
    ORDWEN_GET(Name, float, length(Length::Name))                                                                      \
    ORDWEN_PUT(Name, float, setLength(Length::Name, v))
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
    return entry([&] { setPrintSetting(); });
}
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
    if (!out)
        return Status::Pointer;
    return entry([&] { *out = colWidth(index); });
}
HResult VoucherPage::put_ColWidth(qint32 index, float v)
{
    return entry([&] { setColWidth(index, v); });
}
HResult VoucherPage::get_txtTitle(qint32 index, QString *out)
{
    if (!out)
        return Status::Pointer;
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
    return entry([&] { *out = color(index); });
}
HResult VoucherPage::put_Color(qint32 index, qint32 v)
{
    return entry([&] { setColor(index, v); });
}

HResult VoucherPage::DeleteSetting(const QString &settingName, bool *result)
{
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
    if (!src)
        return Status::Pointer;
    return entry([&] { copyFrom(*src); });
}
HResult VoucherPage::ShowSetupWindow(bool bIsAdjustVoucher, bool bIsVoucherList, bool *result)
{
    if (!result)
        return Status::Pointer;
    return entry([&] { *result = showSetupWindow(bIsAdjustVoucher, bIsVoucherList); });
}
HResult VoucherPage::LoadSettings(IDispatch **out)
{
    if (!out)
        return Status::Pointer;
    *out = nullptr;
    return entry([&] { *out = loadSettings().detach(); });
}
HResult VoucherPage::get_Font(qint32 index, IDispatch **out)
{
    if (!out)
        return Status::Pointer;
    *out = nullptr;
    return entry([&] { *out = font(index).detach(); });
}
HResult VoucherPage::putref_Font(qint32 index, IDispatch **newFont)
{
    if (!newFont)
        return Status::Pointer;
    return entry([&] { setFont(index, Variant(*newFont)); });
}
ORDWEN_CAPTION(txtAdjustVoucher)
ORDWEN_CAPTION(txtAdjustPeriod)

#undef ORDWEN_GET
#undef ORDWEN_PUT
#undef ORDWEN_CAPTION
#undef ORDWEN_LENGTH
#undef ORDWEN_FONT

// ---------------------------------------------------------------------------------------------------

void registerComponentClasses()
{
    ClassRegistry::registerClass(
        VoucherPage::progId(), CLSID_VoucherPage, [] { return VoucherPage::create()->asDispatch(); });
}

QList<QUuid> voucherPageInterfaceIds()
{
    return {IID__VoucherPage_1_0, IID__VoucherPage_1_1, IID__VoucherPage};
}

} // namespace Ordwen
