/*
 * Makes a font's attributes readable and writable through late binding, and turns font objects
 * into plain descriptions. A dispatched call lands in a table row, whose lambdas convert the
 * Variant and then use the ordinary getters and setters, so the range checks hold on both routes.
 * A refused value raises error 380 before the field changes. A description comes straight from the
 * fields for a StdFont, and member by member through dispatch for other fonts.
 */
#include "stdfont.h"

#include "classregistry.h"
#include "dispatchcall.h"

namespace Ordwen {

namespace {
constexpr qint32 InvalidPropertyValue = 380;
const QUuid CLSID_StdFont {0x3cbfa4ac, 0x7a38, 0x4bd6, 0x9c, 0x54, 0x21, 0x6e, 0x0b, 0x3f, 0x51, 0x0d};

[[noreturn]] void invalidValue()
{
    raiseError(InvalidPropertyValue, QStringLiteral("Invalid property value"), QString());
}
} // namespace

const QUuid &StdFont::classId()
{
    return CLSID_StdFont;
}

void StdFont::registerClass()
{
    ClassRegistry::registerClass(progId(), classId(), [] { return create()->asDispatch(); });
}

const DispatchTable<StdFont> &StdFont::dispatchTable()
{
    using F = StdFont;
    auto prop = [](const char16_t *name, DispId id, VarType t) {
        return MemberInfo {QString::fromUtf16(name), id, MemberKind::Property, t};
    };
    // Built once, on the first call, and shared by all fonts, so the rows receive the font as a
    // parameter instead of capturing one. Conversion comes before the setter: a Weight of 40000
    // overflows in toInt16() and does not reach the range check.
    static const DispatchTable<F> table(QStringLiteral("IFontDisp"), IID_IFontDisp,
        {
            {prop(u"Name", 0, VarType::String), [](F &f, QList<Variant> &) { return Variant(f.name()); },
                [](F &f, QList<Variant> &, const Variant &v) { f.setName(v.toString()); }},
            {prop(u"Size", 2, VarType::Currency), [](F &f, QList<Variant> &) { return Variant(f.size()); },
                [](F &f, QList<Variant> &, const Variant &v) { f.setSize(v.toCurrency()); }},
            {prop(u"Bold", 3, VarType::Bool), [](F &f, QList<Variant> &) { return Variant(f.bold()); },
                [](F &f, QList<Variant> &, const Variant &v) { f.setBold(v.toBool()); }},
            {prop(u"Italic", 4, VarType::Bool), [](F &f, QList<Variant> &) { return Variant(f.italic()); },
                [](F &f, QList<Variant> &, const Variant &v) { f.setItalic(v.toBool()); }},
            {prop(u"Underline", 5, VarType::Bool), [](F &f, QList<Variant> &) { return Variant(f.underline()); },
                [](F &f, QList<Variant> &, const Variant &v) { f.setUnderline(v.toBool()); }},
            {prop(u"Strikethrough", 6, VarType::Bool),
                [](F &f, QList<Variant> &) { return Variant(f.strikethrough()); },
                [](F &f, QList<Variant> &, const Variant &v) { f.setStrikethrough(v.toBool()); }},
            {prop(u"Weight", 7, VarType::Int16), [](F &f, QList<Variant> &) { return Variant(f.weight()); },
                [](F &f, QList<Variant> &, const Variant &v) { f.setWeight(v.toInt16()); }},
            {prop(u"Charset", 8, VarType::Int16), [](F &f, QList<Variant> &) { return Variant(f.charset()); },
                [](F &f, QList<Variant> &, const Variant &v) { f.setCharset(v.toInt16()); }},
            {{QStringLiteral("Clone"), 9, MemberKind::Method, VarType::Object, {}, QStringLiteral("IFontDisp")},
                [](F &f, QList<Variant> &) { return Variant(f.clone()->asDispatch()); }},
        });
    return table;
}

// The cast selects the IFont part before the type is lost in the void pointer, because the
// receiver casts it straight back to IFont.
bool StdFont::queryExtra(const QUuid &iid, void **out)
{
    if (iid != IID_IFont)
        return false;
    *out = static_cast<IFont *>(this);
    return true;
}

// The new font's reference passes to the caller through detach(), so the caller has to release it.
HResult StdFont::Clone(IFont **out)
{
    if (!out)
        return Status::Pointer;
    *out = clone().detach();
    return Status::Ok;
}

// Fields are copied directly because the source's values were already accepted; a new field must
// be added here too. Copying the weight keeps 650 as 650, which setBold() could not.
ComPtr<StdFont> StdFont::clone() const
{
    ComPtr<StdFont> c = create();
    c->m_name = m_name;
    c->m_size = m_size;
    c->m_weight = m_weight;
    c->m_charset = m_charset;
    c->m_italic = m_italic;
    c->m_underline = m_underline;
    c->m_strike = m_strike;
    return c;
}

void StdFont::setName(const QString &name)
{
    if (name.trimmed().isEmpty())
        invalidValue();
    m_name = name;
}

// Currency counts ten-thousandths of a point: 9 points are 90000, and exactly 16380 points is
// still accepted.
void StdFont::setSize(Currency size)
{
    // Sizes above a few thousand points describe no font a voucher can print.
    if (size.scaled <= 0 || size.scaled > 16380 * 10000LL)
        invalidValue();
    m_size = size;
}

// Weight 0 is accepted here although Qt's scale starts at 1; toQFont() raises it to 1.
void StdFont::setWeight(qint16 w)
{
    if (w < 0 || w > 1000)
        invalidValue();
    m_weight = w;
}

FontDescription StdFont::description() const
{
    return {m_name, m_size.toDouble(), m_weight, m_italic, m_underline, m_strike};
}

StdFont *asStdFont(IDispatch *object)
{
    // Other fonts are used through dispatch.
    return ourObject<StdFont>(object);
}

FontDescription fontDescriptionOf(IDispatch *font)
{
    if (StdFont *f = asStdFont(font))
        return f->description();
    AutoObject o {ComPtr<IDispatch>(font)};
    FontDescription d;
    d.name = o.get(QStringLiteral("Name")).toString();
    d.points = o.get(QStringLiteral("Size")).toDouble();
    // Only Bold is read from other fonts, so a weight of 650 there arrives as 700 or 400, while a
    // StdFont reports 650.
    d.weight = o.get(QStringLiteral("Bold")).toBool() ? 700 : 400;
    d.italic = o.get(QStringLiteral("Italic")).toBool();
    d.underline = o.get(QStringLiteral("Underline")).toBool();
    d.strikethrough = o.get(QStringLiteral("Strikethrough")).toBool();
    return d;
}

} // namespace Ordwen
