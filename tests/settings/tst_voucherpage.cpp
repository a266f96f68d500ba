// The settings object through automation: defaults, indexed members, fonts, copying, identities.

#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "platform/stdfont.h"
#include "settings/voucherpage.h"

#include "platform/platformtest.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Ordwen;

namespace {

// A fresh page seen only through its dispatch interface, so the tests reach its members by name or
// id as a late-bound client does.
AutoObject newPage()
{
    return AutoObject(VoucherPage::create()->asDispatch());
}

// A new page must read these values before anything is written to it. The expected Variants carry
// the member's own type, such as a double 10.0 for the scale and a float 0 for the lengths.
TEST(VoucherPageDefaults, NewObjectReadsItsDefaults)
{
    const AutoObject p = newPage();
    const struct
    {
        const char *name;
        Variant expected;
    } cases[] = {
        {"ScaleMode", Variant(qint32(8))},
        {"UserDefinedScale", Variant(10.0)},
        {"AllowAutoPrintCyAndQty", Variant(true)},
        {"ReturnOK", Variant(false)},
        {"SettingName", Variant(QString())},
        {"DetailMode", Variant(qint32(0))},
        {"PrintCy", Variant(qint32(0))},
        {"PrintQty", Variant(qint32(0))},
        {"ViewRmb", Variant(qint32(0))},
        {"LinesPerNote", Variant(qint32(0))},
        {"txtCaption", Variant(QString())},
        {"TxtTransNo", Variant(QString())},
        {"txtAdjustPeriod", Variant(QString())},
        {"TopMargin", Variant(0.0f)},
        {"h1", Variant(0.0f)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(p.get(QString::fromLatin1(c.name)), c.expected) << c.name;
    // Indexes start at 1. The loops run through the highest valid index, 10 for the titles and 12
    // for the colours.
    for (qint32 i = 1; i <= 10; ++i)
        EXPECT_EQ(p.get(QStringLiteral("txtTitle"), {i}).toString(), QString());
    for (qint32 i = 1; i <= 12; ++i)
        EXPECT_EQ(p.get(QStringLiteral("Color"), {i}).toInt32(), 0);
}

// The members come from the type information, so a newly added plain property is covered without a
// change here. For each one the test writes a sample by name, then reads it by name and by id.
TEST(VoucherPageMembers, EveryStoredValueRoundTripsByNameAndById)
{
    const AutoObject p = newPage();
    const TypeInfo &ti = VoucherPage::dispatchTable().typeInfo();
    int checked = 0;
    for (const MemberInfo &m : ti.members()) {
        // Indexed members and those that are not plain properties need other calls. ScaleMode is
        // left out because its sample would be 0x2A, that is 42, which is no valid mode and would
        // make lengths read after it fail.
        if (m.kind != MemberKind::Property || !m.params.isEmpty() || m.name == QLatin1String("ScaleMode"))
            continue;
        // An integer sample is the low byte of the member's id, so DetailMode gets 4 and PrintCy
        // 38. A Bool gets the opposite of its present value, so a put that did nothing would show.
        // 2.5 and 12.75 are exact in binary and compare equal after the round trip. Types without
        // a sample, such as objects, are skipped.
        Variant sample;
        if (m.type == VarType::String)
            sample = Variant(QStringLiteral("值 ") + m.name);
        else if (m.type == VarType::Int32)
            sample = Variant(qint32(m.dispId & 0xFF));
        else if (m.type == VarType::Double)
            sample = Variant(2.5);
        else if (m.type == VarType::Bool)
            sample = Variant(!p.get(m.name).toBool());
        else if (m.type == VarType::Single)
            sample = Variant(12.75f);
        else
            continue;
        p.put(m.name, sample);
        EXPECT_EQ(p.get(m.name), sample) << qPrintable(m.name);
        // A property get by id takes an argument list even when the member has no parameters, and
        // the list must be empty.
        QList<Variant> none;
        EXPECT_EQ(p.invoke(m.dispId, InvokeFlag::PropertyGet, none), sample) << qPrintable(m.name);
        ++checked;
    }
    // Without this floor the test would also pass if the filter above skipped nearly everything.
    EXPECT_GE(checked, 40);
}

// Clients may bind to these numbers once and call by them later, so a changed id breaks them even
// when the name still works. The last entry differs from txtCaption in case alone and must find
// the same id.
TEST(VoucherPageMembers, DispatchIdsFollowTheInterface)
{
    const AutoObject p = newPage();
    const struct
    {
        const char *name;
        quint32 id;
    } ids[] = {
        {"UserDefinedScale", 0x40030001},
        {"DetailMode", 0x40030004},
        {"txtCaption", 0x40030007},
        {"txtFootNote", 0x4003001B},
        {"PrintCy", 0x40030026},
        {"ScaleMode", 0x4003002A},
        {"MoneyFont", 0x4003002F},
        {"NoteWidth", 0x6803000E},
        {"SetPrintSetting", 0x6003000F},
        {"RightMargin", 0x68030004},
        {"Color", 0x68030001},
        {"LoadSettings", 0x60030017},
        {"Font", 0x68030000},
        {"txtAdjustPeriod", 0x4003003E},
        {"txtcaption", 0x40030007},
    };
    for (const auto &c : ids)
        EXPECT_EQ(quint32(p.dispId(QString::fromLatin1(c.name))), c.id) << c.name;
    EXPECT_EQ(errorOf([&] { p.dispId(QStringLiteral("NoSuchMember")); }), StdError::MemberNotSupported);
}

// The cases sit on both sides of the limits: titles run from 1 to 10, column widths from 1 to 7,
// colours up to 12. A put and a get with the same bad index must fail alike.
TEST(VoucherPageIndexes, OutOfRangeFailsWithNineAndChangesNothing)
{
    const AutoObject p = newPage();
    const struct
    {
        const char *member;
        qint32 index;
        bool valid;
        Variant value;
    } cases[] = {
        {"txtTitle", 1, true, Variant(QStringLiteral("a"))},
        {"txtTitle", 10, true, Variant(QStringLiteral("b"))},
        {"txtTitle", 0, false, Variant(QStringLiteral("c"))},
        {"txtTitle", 11, false, Variant(QStringLiteral("d"))},
        {"ColWidth", 7, true, Variant(3.0f)},
        {"ColWidth", 8, false, Variant(3.0f)},
        {"ColWidth", 0, false, Variant(3.0f)},
        {"Color", 12, true, Variant(qint32(0xFF00))},
        {"Color", 13, false, Variant(qint32(1))},
        {"Color", -1, false, Variant(qint32(1))},
    };
    for (const auto &c : cases) {
        const QString m = QString::fromLatin1(c.member);
        // Each case makes both calls, since an accepted put must not hide a refused get or the
        // reverse. The value has the member's own type, which leaves the index as the one possible
        // cause of an error.
        const qint32 put = errorOf([&] { p.put(m, {c.index}, c.value); });
        const qint32 get = errorOf([&] { p.get(m, {c.index}); });
        EXPECT_EQ(put, c.valid ? 0 : StdError::SubscriptOutOfRange) << c.member << c.index;
        EXPECT_EQ(get, c.valid ? 0 : StdError::SubscriptOutOfRange) << c.member << c.index;
        // Only a valid index can be read back; for the others this get would throw out of the
        // test.
        if (c.valid) {
            EXPECT_EQ(p.get(m, {c.index}), c.value);
        }
    }
}

// Font indexes 1 to 4 stand for TitleFont, TabHeadFont, TextFont and MoneyFont in that order, and
// an index and its name must return the same object, not equal copies.
TEST(VoucherPageFonts, IndexesMapToSlotsAndPutsCloneOrShare)
{
    const AutoObject p = newPage();
    EXPECT_TRUE(sameObject(
        p.get(QStringLiteral("Font"), {2}).toObject().get(), p.get(QStringLiteral("TabHeadFont")).toObject().get()));
    EXPECT_TRUE(sameObject(
        p.get(QStringLiteral("Font"), {3}).toObject().get(), p.get(QStringLiteral("TextFont")).toObject().get()));
    EXPECT_TRUE(sameObject(
        p.get(QStringLiteral("Font"), {1}).toObject().get(), p.get(QStringLiteral("TitleFont")).toObject().get()));
    EXPECT_TRUE(sameObject(
        p.get(QStringLiteral("Font"), {4}).toObject().get(), p.get(QStringLiteral("MoneyFont")).toObject().get()));
    // Unlike the other indexed members, a font index outside 1 to 4 is no error: a read gives no
    // object.
    EXPECT_FALSE(p.get(QStringLiteral("Font"), {5}).toObject());
    EXPECT_FALSE(p.get(QStringLiteral("Font"), {0}).toObject());

    const AutoObject f(StdFont::create()->asDispatch());
    // Currency holds ten-thousandths, so this is size 12. The indexed assignment copies the font
    // at that moment, so the later change of f to 20 leaves the title font at 12.
    f.put(QStringLiteral("Size"), Variant(Currency {120000}));
    p.putRef(QStringLiteral("Font"), {1}, f.toVariant());
    f.put(QStringLiteral("Size"), Variant(Currency {200000}));
    const AutoObject title(p.get(QStringLiteral("TitleFont")).toObject());
    EXPECT_EQ(title.get(QStringLiteral("Size")).toCurrency().scaled, 120000) << "Font(Index) stores a clone";

    // Assigning through the named property keeps the caller's object itself, so changing f to 14
    // afterwards is visible in the slot.
    p.putRef(QStringLiteral("TitleFont"), f.toVariant());
    f.put(QStringLiteral("Size"), Variant(Currency {140000}));
    EXPECT_EQ(AutoObject(p.get(QStringLiteral("TitleFont")).toObject()).get(QStringLiteral("Size")).toCurrency().scaled,
        140000)
        << "the slot shares the caller's font";

    // An assignment to index 5 is dropped without an error. The object in slot 3 is compared
    // before and after to show that it was not replaced.
    const ComPtr<IDispatch> before = p.get(QStringLiteral("Font"), {3}).toObject();
    p.putRef(QStringLiteral("Font"), {5}, f.toVariant()); // ignored
    EXPECT_TRUE(sameObject(before.get(), p.get(QStringLiteral("Font"), {3}).toObject().get()));
}

// Each refused assignment must leave the font already in slot 2 in place, checked by object
// identity after every case.
TEST(VoucherPageFonts, PutRefErrors)
{
    const AutoObject p = newPage();
    const ComPtr<IDispatch> before = p.get(QStringLiteral("Font"), {2}).toObject();
    // A page is a valid object without being a font, so it shows that the type is checked beyond
    // whether the value is an object at all.
    const AutoObject notAFont = newPage();
    // The cases fix the order of the checks. A value that is no font fails with TypeMismatch even
    // for index 9. Nothing passes that step and then depends on the index: slot 2 reports
    // ObjectNotSet, while index 9 is ignored and gives 0.
    const struct
    {
        qint32 index;
        Variant value;
        qint32 error;
    } cases[] = {
        {2, Variant(QStringLiteral("Arial")), StdError::TypeMismatch},
        {9, Variant(qint32(5)), StdError::TypeMismatch}, // the value is looked at before the index
        {9, notAFont.toVariant(), StdError::TypeMismatch},
        {2, Variant::nothing(), StdError::ObjectNotSet},
        {9, Variant::nothing(), 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(errorOf([&] { p.putRef(QStringLiteral("Font"), {c.index}, c.value); }), c.error) << c.index;
        EXPECT_TRUE(sameObject(before.get(), p.get(QStringLiteral("Font"), {2}).toObject().get()));
    }
    EXPECT_EQ(errorOf([&] { p.put(QStringLiteral("TitleFont"), Variant(before)); }), StdError::WrongArgumentCount)
        << "fonts are assigned by reference only";
    // The reverse case: a string property has no assignment by reference and reports the same
    // error number.
    EXPECT_EQ(errorOf([&] { p.putRef(QStringLiteral("txtCaption"), Variant(QStringLiteral("x"))); }),
        StdError::WrongArgumentCount);
}

// CopyFrom takes over a fixed set of members. The source gets values that differ from the
// defaults, both for members that are copied and for members that must stay behind.
TEST(VoucherPageCopy, CopiesTheListedMembersAndLeavesTheRest)
{
    const AutoObject src = newPage();
    const AutoObject dst = newPage();
    src.put(QStringLiteral("UserDefinedScale"), Variant(4.0));
    src.put(QStringLiteral("SettingName"), Variant(QStringLiteral("方案")));
    src.put(QStringLiteral("TxtTransNo"), Variant(QStringLiteral("往来")));
    src.put(QStringLiteral("txtAdjustVoucher"), Variant(QStringLiteral("调整")));
    src.put(QStringLiteral("PrintQty"), Variant(qint32(2)));
    src.put(QStringLiteral("TopMargin"), Variant(0.1f));
    src.put(QStringLiteral("ColWidth"), {7}, Variant(1234.567f));
    src.put(QStringLiteral("Color"), {12}, Variant(qint32(0x123456)));
    src.put(QStringLiteral("txtTitle"), {10}, Variant(QStringLiteral("数量")));
    src.put(QStringLiteral("DetailMode"), Variant(qint32(3)));
    src.put(QStringLiteral("h1"), Variant(7.0f));
    src.put(QStringLiteral("ReturnOK"), Variant(true));
    src.put(QStringLiteral("AllowAutoPrintCyAndQty"), Variant(false));
    // The font in slot 4 is changed in place through the object the getter returns, so the copy
    // has something to carry over besides default fonts.
    AutoObject(src.get(QStringLiteral("Font"), {4}).toObject())
        .put(QStringLiteral("Name"), Variant(QStringLiteral("宋体")));
    // The target gets its own h2 and DetailMode, so the checks below can tell a kept value from
    // one that was overwritten or reset.
    dst.put(QStringLiteral("h2"), Variant(9.0f));
    dst.put(QStringLiteral("DetailMode"), Variant(qint32(1)));

    dst.call(QStringLiteral("CopyFrom"), {src.toVariant()});

    for (const char *name :
        {"UserDefinedScale", "ScaleMode", "SettingName", "TxtTransNo", "txtAdjustVoucher", "PrintQty", "TopMargin"})
        EXPECT_EQ(dst.get(QString::fromLatin1(name)), src.get(QString::fromLatin1(name))) << name;
    // 1234.567 has no exact binary form, so a conversion to another unit and back during the copy
    // could change its last bit and fail this exact comparison.
    EXPECT_EQ(dst.get(QStringLiteral("ColWidth"), {7}).toSingle(), 1234.567f) << "HIMETRIC copies bit for bit";
    EXPECT_EQ(dst.get(QStringLiteral("Color"), {12}).toInt32(), 0x123456);
    EXPECT_EQ(dst.get(QStringLiteral("txtTitle"), {10}).toString(), QStringLiteral("数量"));
    // From here on the members are ones the copy leaves out. DetailMode stays 1 and not 3, h1
    // stays 0 and not 7, and the two flags keep their defaults although the source has the
    // opposite values.
    EXPECT_EQ(dst.get(QStringLiteral("DetailMode")).toInt32(), 1);
    EXPECT_EQ(dst.get(QStringLiteral("h1")).toSingle(), 0.0f);
    EXPECT_EQ(dst.get(QStringLiteral("h2")).toSingle(), 9.0f);
    EXPECT_FALSE(dst.get(QStringLiteral("ReturnOK")).toBool());
    EXPECT_TRUE(dst.get(QStringLiteral("AllowAutoPrintCyAndQty")).toBool());
    // For each slot the objects must differ while the names agree, so later changes to one page's
    // font do not reach the other page.
    for (qint32 i = 1; i <= 4; ++i) {
        const ComPtr<IDispatch> a = src.get(QStringLiteral("Font"), {i}).toObject();
        const ComPtr<IDispatch> b = dst.get(QStringLiteral("Font"), {i}).toObject();
        EXPECT_FALSE(sameObject(a.get(), b.get())) << "fonts are cloned, never shared";
        EXPECT_EQ(AutoObject(a).get(QStringLiteral("Name")), AutoObject(b).get(QStringLiteral("Name")));
    }
    // Nothing and an object of the wrong class are told apart: the first reports ObjectNotSet, the
    // second TypeMismatch.
    EXPECT_EQ(errorOf([&] { dst.call(QStringLiteral("CopyFrom"), {Variant::nothing()}); }), StdError::ObjectNotSet);
    EXPECT_EQ(errorOf([&] { dst.call(QStringLiteral("CopyFrom"), {Variant(StdFont::create()->asDispatch())}); }),
        StdError::TypeMismatch);
}

// Clients built against an earlier interface ask for its id, so a query for each listed id must
// succeed and lead back to the same object. The current id has to be the last in the list.
TEST(VoucherPageIdentity, AnswersTheEarlierInterfaceIdsWithTheSameObject)
{
    const ComPtr<VoucherPage> page = VoucherPage::create();
    const ComPtr<IDispatch> d = page->asDispatch();
    for (const QUuid &iid : voucherPageInterfaceIds()) {
        const ComPtr<IVoucherPage> vp = d.query<IVoucherPage>(iid);
        ASSERT_TRUE(vp) << qPrintable(iid.toString());
        EXPECT_TRUE(sameObject(vp.get(), d.get()));
    }
    EXPECT_EQ(voucherPageInterfaceIds().last(), IID__VoucherPage);

    // The function table reports failures through status codes and the thread's error record.
    const ComPtr<IVoucherPage> vp = d.query<IVoucherPage>(IID__VoucherPage);
    // The record belongs to the thread and may still hold an earlier failure. It is cleared first
    // so that the number read below comes from put_Color, whose index 13 is one past the end.
    ErrorInfo::clear();
    EXPECT_EQ(vp->put_Color(13, 1), Status::fromErrorNumber(StdError::SubscriptOutOfRange));
    EXPECT_EQ(ErrorInfo::current().number, StdError::SubscriptOutOfRange);
    QString caption;
    EXPECT_EQ(vp->put_txtTotal(QStringLiteral("合计")), Status::Ok);
    EXPECT_EQ(vp->get_txtTotal(&caption), Status::Ok);
    EXPECT_EQ(caption, QStringLiteral("合计"));
}

// The generated description must name each member of the type information and still carry the id
// of the 1.0 interface.
TEST(VoucherPageDescription, ListsEveryMemberWithItsIdentifiers)
{
    const TypeInfo &ti = VoucherPage::dispatchTable().typeInfo();
    const QString idl = ti.describe(QStringLiteral("Ordwen"), LIBID_Ordwen, QStringLiteral("1.2"),
        QStringLiteral("VoucherPage"), CLSID_VoucherPage);
    // The sum is written group by group and comes to 59. Adding or removing a member means
    // changing its term here.
    EXPECT_EQ(ti.members().size(), 4 + 21 + 6 + 4 + 3 + 9 + 3 + 3 + 1 + 1 + 1 + 1 + 2);
    // The space before the name and the bracket after it make the search match whole names;
    // without them Font would also be found inside TitleFont.
    for (const MemberInfo &m : ti.members())
        EXPECT_TRUE(idl.contains(QLatin1Char(' ') + m.name + QLatin1Char('('))) << qPrintable(m.name);
    EXPECT_TRUE(idl.contains(IID__VoucherPage_1_0.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_TRUE(idl.contains(QStringLiteral("propputref")));
}

} // namespace

extern "C" {
// Declared by hand with C linkage so that the linker finds the unmangled names the module exports.
HResult DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **out);
HResult DllCanUnloadNow();
}

namespace {

TEST(VoucherPageModule, ExportsItsInterfaceListAndClassObject)
{
    // The module's list of interface identifiers, oldest first, as an exported text.
    const auto *list = static_cast<const char *>(dlsym(RTLD_DEFAULT, "_IID_VOUCHERPAGE"));
    // dlsym returns the address of the exported symbol itself, so the text has to be a character
    // array; an exported pointer would need one more step to reach the characters.
    ASSERT_NE(list, nullptr);
    // The ids are compared as lists, so their order counts as well as their content. Each is in
    // upper case with braces, one to a line, and a line break at the end does no harm because
    // empty parts are skipped.
    QStringList expected;
    for (const QUuid &iid : voucherPageInterfaceIds())
        expected << iid.toString(QUuid::WithBraces).toUpper();
    EXPECT_EQ(QString::fromLatin1(list).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);

    // The class object makes pages; the module cannot unload while one lives.
    void *out = nullptr;
    // A valid interface id does not help when the class id is unknown: the class is looked at and
    // refused.
    EXPECT_EQ(DllGetClassObject(&IID_IUnknown, &IID_IClassFactory, &out), Status::ClassNotAvailable);
    ASSERT_EQ(DllGetClassObject(&CLSID_VoucherPage, &IID_IClassFactory, &out), Status::Ok);
    // The call returns a pointer that already carries one reference. Adopting it takes that
    // reference over, so the object is released once when the ComPtr goes.
    const auto factory = ComPtr<IClassFactory>::adopt(static_cast<IClassFactory *>(out));
    // A class object that is still held does not keep the module loaded; only the page made below
    // changes the answer.
    EXPECT_EQ(DllCanUnloadNow(), Status::Ok);
    out = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID__VoucherPage_1_0, &out), Status::Ok);
    auto page = ComPtr<IVoucherPage>::adopt(static_cast<IVoucherPage *>(out));
    EXPECT_EQ(DllCanUnloadNow(), Status::False);
    // The last reference to the page has to go before the next check, because the answer depends
    // on whether a page is still alive.
    page.reset();
    EXPECT_EQ(DllCanUnloadNow(), Status::Ok);
}

} // namespace
