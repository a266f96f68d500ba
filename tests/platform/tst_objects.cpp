/*
 * Checks the collection, font and error objects mainly as a script would use them, by member name
 * through AutoObject, with some calls on the early-bound classes to compare against. Failing calls
 * are wrapped in errorOf when the number matters and in recordOf when the whole error record does.
 * The later tests turn to identity and lifetime: which interface pointers belong to one object,
 * when an object dies, and how ourObject tells a real instance from a wrapper that forwards to it.
 * Each test builds its own objects, so the tests do not depend on their order.
 */
#include "platformtest.h"

#include "platform/collection.h"
#include "platform/dispatchcall.h"
#include "platform/errorobject.h"
#include "platform/forwardingwrapper.h"
#include "platform/recordset.h"
#include "platform/stdfont.h"

using namespace Ordwen;

namespace {

// The number a font property reports for a value that converts to the right type but lies outside
// what the property accepts. Values that do not convert fail earlier, with a StdError number.
constexpr qint32 InvalidPropertyValue = 380;

// Reads the collection through Count and Item alone. Positions start at 1, so the loop includes n;
// an empty collection gives an empty list.
QStringList textsOf(const AutoObject &collection)
{
    QStringList out;
    const qint32 n = collection.get(QStringLiteral("Count")).toInt32();
    for (qint32 i = 1; i <= n; ++i)
        out << collection.call(QStringLiteral("Item"), {Variant(i)}).toString();
    return out;
}

// Keys equal to the texts let a test address the same item by position or by key, for example item
// 2 of {a, b} as 2 or as "b".
AutoObject collectionOf(std::initializer_list<const char16_t *> texts)
{
    AutoObject c(Collection::create()->asDispatch());
    for (const char16_t *t : texts)
        c.call(QStringLiteral("Add"), {Variant(t), Variant(t)}); // each text is its own key
    return c;
}

} // namespace

// Add takes item, key, before and after, and an Empty argument counts as not given. The list grows
// as b; b d; a b d; a b c d; a b c d e, so the final order proves each placement.
TEST(CollectionTest, AddPlacesItemsAndKeysFindThem)
{
    AutoObject c(Collection::create()->asDispatch());
    EXPECT_EQ(c.get(QStringLiteral("Count")), Variant(qint32(0)));
    c.call(QStringLiteral("Add"), {Variant(u"b"), Variant(u"KeyB")});
    c.call(QStringLiteral("Add"), {Variant(u"d")});
    c.call(QStringLiteral("Add"), {Variant(u"a"), Variant(), Variant(qint32(1))}); // before the first
    // The item was added under "KeyB" and is found as "keyb", since keys ignore letter case. Item
    // b stands at position 2 here, so c becomes position 3, ahead of d.
    c.call(QStringLiteral("Add"), {Variant(u"c"), Variant(), Variant(), Variant(u"keyb")}); // after a key
    c.call(QStringLiteral("Add"), {Variant(u"e"), Variant(), Variant(), Variant(qint32(4))}); // after the last
    EXPECT_EQ(textsOf(c), (QStringList {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs}));
    EXPECT_EQ(c.call(QStringLiteral("Item"), {Variant(u"KEYB")}), Variant(u"b"));

    // Item is the default member, reached by dispatch id 0.
    QList<Variant> args {Variant(2.0)};
    // The index arrives as a Double, 2.0, and still counts as position 2, which holds b.
    EXPECT_EQ(c.invoke(DispIdConst::Value, InvokeFlag::PropertyGet, args), Variant(u"b"));

    // Objects are kept as references.
    ComPtr<StdFont> font = StdFont::create();
    c.call(QStringLiteral("Add"), {Variant(font->asDispatch())});
    // Five texts come before the font, so it sits at position 6. Comparing identity and not values
    // shows that no copy was stored.
    EXPECT_TRUE(sameObject(c.call(QStringLiteral("Item"), {Variant(qint32(6))}).toObject().get(), font.get()));
}

TEST(CollectionTest, RemoveByPositionOrKey)
{
    AutoObject c = collectionOf({u"a", u"b", u"c", u"d"});
    // Removing position 1 moves the rest up and leaves b, c, d. The next call removes by key,
    // where "C" matches the key "c", so b and d remain.
    c.call(QStringLiteral("Remove"), {Variant(qint32(1))});
    c.call(QStringLiteral("Remove"), {Variant(u"C")});
    EXPECT_EQ(textsOf(c), (QStringList {u"b"_qs, u"d"_qs}));
    // A removed key can be used again.
    c.call(QStringLiteral("Add"), {Variant(u"c2"), Variant(u"c")});
    EXPECT_EQ(c.call(QStringLiteral("Item"), {Variant(u"c")}), Variant(u"c2"));
}

// The kind of index decides the error: a number outside 1 to Count is out of range, an unknown key
// is an invalid call, and a value that can be neither gives a type, Null or missing-argument
// error.
TEST(CollectionTest, BadIndexesFail)
{
    AutoObject c = collectionOf({u"a", u"b"});
    struct Case
    {
        const char *what;
        QString member;
        QList<Variant> args;
        qint32 error;
    };
    // The collection holds a and b under keys of the same names, so 3 is the first position past
    // the end and the key "A" collides with "a" despite its letter case.
    const Case cases[] = {
        {"position 0", u"Item"_qs, {Variant(qint32(0))}, StdError::SubscriptOutOfRange},
        {"past the end", u"Item"_qs, {Variant(qint32(3))}, StdError::SubscriptOutOfRange},
        {"absent key", u"Item"_qs, {Variant(u"zz")}, StdError::InvalidCall},
        {"empty key", u"Item"_qs, {Variant(u"")}, StdError::InvalidCall},
        {"object index", u"Item"_qs, {Variant(Collection::create()->asDispatch())}, StdError::TypeMismatch},
        {"null index", u"Item"_qs, {Variant::null()}, StdError::InvalidUseOfNull},
        {"no index", u"Item"_qs, {}, StdError::ArgumentNotOptional},
        {"remove past the end", u"Remove"_qs, {Variant(qint32(3))}, StdError::SubscriptOutOfRange},
        {"duplicate key", u"Add"_qs, {Variant(u"x"), Variant(u"A")}, 457},
        {"before and after", u"Add"_qs, {Variant(u"x"), Variant(), Variant(qint32(1)), Variant(qint32(1))},
            StdError::InvalidCall},
        {"before nothing", u"Add"_qs, {Variant(u"x"), Variant(), Variant(qint32(9))}, StdError::SubscriptOutOfRange},
    };
    // The cases share one collection on purpose. A refused Add or Remove that still altered it
    // would show up in the cases after it or in the final comparison.
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.what);
        EXPECT_EQ(errorOf([&] { c.call(cs.member, cs.args); }), cs.error);
    }
    EXPECT_EQ(textsOf(c), (QStringList {u"a"_qs, u"b"_qs})); // failures change nothing
}

TEST(CollectionTest, EnumerationWalksASnapshot)
{
    AutoObject c = collectionOf({u"a", u"b", u"c"});
    // The enumerator is taken while the collection holds a, b, c. The removal of b that follows
    // must not reach it, so b is still counted by Skip and returned by the clone.
    const AutoObject e(c.call(QStringLiteral("_NewEnum")).toObject());
    c.call(QStringLiteral("Remove"), {Variant(qint32(2))}); // the enumerator keeps what it started with

    EXPECT_EQ(e.call(QStringLiteral("Next")), Variant(u"a"));
    // Cloned after a was returned, so the copy stands before b. From here the two positions move
    // separately.
    const AutoObject clone(e.call(QStringLiteral("Clone")).toObject());
    // Skipping one item passes over b, which is why the next call returns c and leaves nothing
    // more.
    EXPECT_EQ(e.call(QStringLiteral("Skip"), {Variant(qint32(1))}), Variant(true));
    EXPECT_EQ(e.call(QStringLiteral("Next")), Variant(u"c"));
    EXPECT_EQ(e.get(QStringLiteral("HasMore")), Variant(false));
    // Running off the end is not an error: Next gives Empty, and Skip returns False when fewer
    // items remain than were asked for. A negative count is refused as an invalid call.
    EXPECT_TRUE(e.call(QStringLiteral("Next")).isEmpty());
    EXPECT_EQ(e.call(QStringLiteral("Skip"), {Variant(qint32(5))}), Variant(false));
    EXPECT_EQ(errorOf([&] { e.call(QStringLiteral("Skip"), {Variant(qint32(-1))}); }), StdError::InvalidCall);

    // The clone goes on from where the original stood when it was made.
    EXPECT_EQ(clone.call(QStringLiteral("Next")), Variant(u"b"));
    e.call(QStringLiteral("Reset"));
    EXPECT_EQ(e.call(QStringLiteral("Next")), Variant(u"a"));

    // The member that walkers look for is hidden from the description but present.
    const MemberInfo *m = c.get()->GetTypeInfo()->findById(DispIdConst::NewEnum);
    // The pointer is used on the next line, so a missing member has to stop the test here.
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->hidden);
}

// Size is a Currency, a whole number of ten-thousandths: 90000 reads as 9 and 105000 as 10.5. The
// typed comparisons also fix the variant type each property returns, such as a 16-bit Weight and
// Charset.
TEST(StdFontTest, NewFontAndProperties)
{
    const AutoObject f = AutoObject::create(QStringLiteral("StdFont"));
    EXPECT_EQ(f.get(QStringLiteral("Name")), Variant(u"Sans Serif"));
    EXPECT_EQ(f.get(QStringLiteral("Size")), Variant(Currency {90000}));
    EXPECT_EQ(f.get(QStringLiteral("Weight")), Variant(qint16(400)));
    EXPECT_EQ(f.get(QStringLiteral("Charset")), Variant(qint16(1)));
    for (const char *flag : {"Bold", "Italic", "Underline", "Strikethrough"})
        EXPECT_EQ(f.get(QString::fromLatin1(flag)), Variant(false)) << flag;

    f.put(QStringLiteral("Name"), Variant(u"宋体"));
    f.put(QStringLiteral("Size"), Variant(10.5));
    f.put(QStringLiteral("Italic"), Variant(true));
    // The flags accept whatever converts to Boolean: a nonzero number such as -1 and the text
    // "True" both switch them on.
    f.put(QStringLiteral("Underline"), Variant(qint32(-1)));
    f.put(QStringLiteral("Strikethrough"), Variant(u"True"));
    f.put(QStringLiteral("Charset"), Variant(qint32(134)));
    EXPECT_EQ(f.get(QStringLiteral("Name")), Variant(u"宋体"));
    EXPECT_EQ(f.get(QStringLiteral("Size")), Variant(Currency {105000}));
    EXPECT_EQ(f.get(QStringLiteral("Size")).toString(), QStringLiteral("10.5"));
    // Written as a 32-bit number and read back as a 16-bit one: the property keeps its own type
    // and not that of the value assigned.
    EXPECT_EQ(f.get(QStringLiteral("Charset")), Variant(qint16(134)));

    // The conversion must carry across every property set above that QFont is checked for, while
    // Bold, left alone, stays off.
    const QFont q = qFontOf(f.get());
    EXPECT_EQ(q.family(), QStringLiteral("宋体"));
    EXPECT_DOUBLE_EQ(q.pointSizeF(), 10.5);
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_TRUE(q.strikeOut());
    EXPECT_FALSE(q.bold());
}

// Bold is a view of Weight and not a separate flag. Among the weights tried, 550 still reads as
// not bold and 600 as bold, so the switch lies above 550 and at or below 600.
TEST(StdFontTest, BoldFollowsWeight)
{
    ComPtr<StdFont> font = StdFont::create();
    const AutoObject f(font->asDispatch());
    struct Case
    {
        qint16 weight;
        bool bold;
    };
    for (const Case &c : {Case {100, false}, Case {400, false}, Case {550, false}, Case {600, true}, Case {700, true},
             Case {1000, true}}) {
        SCOPED_TRACE(c.weight);
        f.put(QStringLiteral("Weight"), Variant(c.weight));
        EXPECT_EQ(f.get(QStringLiteral("Bold")), Variant(c.bold));
    }
    // The loop ended at weight 1000, so clearing Bold has something to change: it sets the weight
    // to 400, and setting Bold gives 700. The earlier weight of 1000 is not restored.
    f.put(QStringLiteral("Bold"), Variant(false));
    EXPECT_EQ(f.get(QStringLiteral("Weight")), Variant(qint16(400)));
    f.put(QStringLiteral("Bold"), Variant(true));
    EXPECT_EQ(f.get(QStringLiteral("Weight")), Variant(qint16(700)));
    EXPECT_EQ(font->toQFont().weight(), QFont::Bold);
}

TEST(StdFontTest, InvalidValuesFailAndChangeNothing)
{
    const AutoObject f(StdFont::create()->asDispatch());
    struct Case
    {
        const char *member;
        Variant value;
        qint32 error;
    };
    // Conversion comes before the range check. 40000 does not fit 16 bits and so fails with
    // Overflow, while 1001 fits but lies above the greatest weight and gets the property's own
    // error. A name made of blanks is refused like an empty one.
    const Case cases[] = {
        {"Name", Variant(u""), InvalidPropertyValue},
        {"Name", Variant(u"   "), InvalidPropertyValue},
        {"Size", Variant(0.0), InvalidPropertyValue},
        {"Size", Variant(-1.0), InvalidPropertyValue},
        {"Size", Variant(1e9), InvalidPropertyValue},
        {"Weight", Variant(qint32(1001)), InvalidPropertyValue},
        {"Weight", Variant(qint32(-1)), InvalidPropertyValue},
        {"Weight", Variant(qint32(40000)), StdError::Overflow},
        {"Size", Variant(u"big"), StdError::TypeMismatch},
        {"Bold", Variant::null(), StdError::InvalidUseOfNull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        // The same font takes every case in turn, so it must still have its default values when
        // the loop is done.
        const ErrorRecord rec = recordOf([&] { f.put(QString::fromLatin1(c.member), c.value); });
        EXPECT_EQ(rec.number, c.error);
        if (c.error == InvalidPropertyValue) {
            EXPECT_EQ(rec.description, QStringLiteral("Invalid property value"));
        }
    }
    EXPECT_EQ(f.get(QStringLiteral("Name")), Variant(u"Sans Serif"));
    EXPECT_EQ(f.get(QStringLiteral("Size")), Variant(Currency {90000}));
    EXPECT_EQ(f.get(QStringLiteral("Weight")), Variant(qint16(400)));
}

// Makes one clone by member name and one through IFont, then holds both to the same checks. The
// values all differ from a new font's, so a property left out of the copy would show.
TEST(StdFontTest, CloneIsIndependent)
{
    ComPtr<StdFont> font = StdFont::create();
    font->setName(QStringLiteral("Serif"));
    font->setSize(Currency {125000});
    font->setWeight(800);
    font->setItalic(true);
    font->setCharset(134);

    // Through the late-bound member and through the early-bound interface.
    const AutoObject viaDispatch(AutoObject(font->asDispatch()).call(QStringLiteral("Clone")).toObject());
    // Clone hands back a pointer that already carries a reference. adopt takes that reference
    // over; taking another one would keep the clone alive after the test.
    IFont *raw = nullptr;
    ASSERT_EQ(font->Clone(&raw), Status::Ok);
    const AutoObject viaInterface {ComPtr<IDispatch>::adopt(raw)};
    // Without a place to put the result the call reports a bad pointer and creates nothing for the
    // caller to release.
    EXPECT_EQ(font->Clone(nullptr), Status::Pointer);

    for (const AutoObject *c : {&viaDispatch, &viaInterface}) {
        EXPECT_FALSE(sameObject(c->get(), font.get()));
        EXPECT_EQ(c->get(QStringLiteral("Name")), Variant(u"Serif"));
        EXPECT_EQ(c->get(QStringLiteral("Size")), Variant(Currency {125000}));
        EXPECT_EQ(c->get(QStringLiteral("Weight")), Variant(qint16(800)));
        EXPECT_EQ(c->get(QStringLiteral("Italic")), Variant(true));
        EXPECT_EQ(c->get(QStringLiteral("Charset")), Variant(qint16(134)));
        ASSERT_TRUE(asStdFont(c->get()));
    }
    // Each side is changed in turn. Clearing Bold takes the first clone from 800 to 400 while the
    // original stays at 800, and underlining the original does not reach that clone.
    viaDispatch.put(QStringLiteral("Name"), Variant(u"Mono"));
    viaDispatch.put(QStringLiteral("Bold"), Variant(false));
    font->setUnderline(true);
    EXPECT_EQ(font->name(), QStringLiteral("Serif"));
    EXPECT_EQ(font->weight(), 800);
    EXPECT_EQ(viaDispatch.get(QStringLiteral("Underline")), Variant(false));
    EXPECT_EQ(viaInterface.get(QStringLiteral("Name")), Variant(u"Serif"));
}

// Different interfaces of one object may have different addresses, so comparing raw pointers
// proves nothing. sameObject compares what identityOf gives, which is the pointer a query for
// IUnknown returns.
TEST(IdentityTest, InterfacesOfOneObjectShareItsIdentity)
{
    ComPtr<StdFont> font = StdFont::create();
    const ComPtr<IDispatch> disp = font->asDispatch();
    const ComPtr<IFont> early = disp.query<IFont>(IID_IFont);
    const ComPtr<IDispatch> late = disp.query<IDispatch>(IID_IFontDisp);
    const ComPtr<IUnknown> unknown = disp.query<IUnknown>(IID_IUnknown);
    ASSERT_TRUE(early);
    ASSERT_TRUE(late);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(sameObject(early.get(), disp.get()));
    EXPECT_TRUE(sameObject(late.get(), unknown.get()));
    EXPECT_EQ(identityOf(early.get()), unknown.get());
    // The second font is a temporary that lives until the end of this statement, so both objects
    // exist while they are compared and cannot share an address.
    EXPECT_FALSE(sameObject(disp.get(), StdFont::create().get()));
    EXPECT_FALSE(sameObject(disp.get(), nullptr));
    // Two null pointers count as the same object, while null and a real object do not.
    EXPECT_TRUE(sameObject(nullptr, nullptr));

    // Interfaces the object lacks: no pointer, a failure status.
    void *out = reinterpret_cast<void *>(1);
    // The output starts as a non-null value, so the check after this call proves that a failed
    // query clears it and that the caller is not left with a stale pointer.
    EXPECT_EQ(disp->QueryInterface(IID_ICollection, &out), Status::NoInterface);
    EXPECT_EQ(out, nullptr);
    // A missing output pointer is reported even though the interface asked for is one the object
    // has.
    EXPECT_EQ(disp->QueryInterface(IID_IUnknown, nullptr), Status::Pointer);
    const ComPtr<Collection> c = Collection::create();
    EXPECT_FALSE(ComPtr<IDispatch>(c.get()).query<IFont>(IID_IFont));
    EXPECT_EQ(asStdFont(c.get()), nullptr);
}

TEST(IdentityTest, ObjectsLiveAsLongAsTheirReferences)
{
    // The counter covers the whole process, so the test works with differences from this value and
    // not with absolute numbers.
    const qint64 before = ObjectCounter::count();
    ComPtr<IDispatch> a = StdFont::create()->asDispatch();
    // Copying the pointer adds a reference and no object, so the count stays one above the start.
    // Dropping a leaves b holding the font; clearing b destroys it.
    ComPtr<IDispatch> b = a;
    EXPECT_EQ(ObjectCounter::count(), before + 1);
    a.reset();
    EXPECT_EQ(ObjectCounter::count(), before + 1);
    b = nullptr;
    EXPECT_EQ(ObjectCounter::count(), before);
}

// Follows one error object through reading, raising, clearing and writing. Its state is shared by
// all these steps: Raise fills gaps from what the object holds at that moment, so the order of the
// blocks matters.
TEST(ErrorObjectTest, PropertiesAndRaise)
{
    const ErrorRecord rec {13, QStringLiteral("Type mismatch"), QStringLiteral("Mod"), QStringLiteral("h.chm"), 42};
    const AutoObject err(ErrorObject::create(rec)->asDispatch());
    EXPECT_EQ(err.get(QStringLiteral("Number")), Variant(qint32(13)));
    // The lower-case name is deliberate: members are found without regard to letter case.
    EXPECT_EQ(err.get(QStringLiteral("description")), Variant(u"Type mismatch"));
    EXPECT_EQ(err.get(QStringLiteral("Source")), Variant(u"Mod"));
    EXPECT_EQ(err.get(QStringLiteral("HelpFile")), Variant(u"h.chm"));
    EXPECT_EQ(err.get(QStringLiteral("HelpContext")), Variant(qint32(42)));
    EXPECT_EQ(recordOfErrorObject(err.get()), rec);
    // With no error object the result is a default record, so a caller does not need to test for
    // null first.
    EXPECT_EQ(recordOfErrorObject(nullptr), ErrorRecord {});

    // Raise keeps what it is not given; a new number without a description takes the standard one.
    EXPECT_EQ(recordOf([&] { err.call(QStringLiteral("Raise"), {Variant(qint32(13))}); }), rec);
    ErrorRecord raised = recordOf([&] {
        err.call(QStringLiteral("Raise"), {Variant(qint32(5)), Variant(u"Other"), Variant(u"why")});
    });
    // Raise takes number, source and description in that order. Those three come from the call,
    // while the help file and context were not passed and stay as the object had them.
    EXPECT_EQ(raised, (ErrorRecord {5, QStringLiteral("why"), QStringLiteral("Other"), QStringLiteral("h.chm"), 42}));

    // After Clear nothing is left to fill gaps from. Raising 9 therefore takes the standard text
    // for that number and the default source, and not "Mod" or the old description.
    err.call(QStringLiteral("Clear"));
    EXPECT_EQ(err.get(QStringLiteral("Number")), Variant(qint32(0)));
    EXPECT_EQ(err.get(QStringLiteral("Description")), Variant(QString()));
    raised = recordOf([&] { err.call(QStringLiteral("Raise"), {Variant(qint32(9))}); });
    EXPECT_EQ(raised.number, 9);
    EXPECT_EQ(raised.description, QStringLiteral("Subscript out of range"));
    EXPECT_EQ(raised.source, QStringLiteral("Ordwen"));

    // Raising "no error" is itself a bad call.
    EXPECT_EQ(errorOf([&] { err.call(QStringLiteral("Raise"), {Variant(qint32(0))}); }), StdError::InvalidCall);

    // Properties written one at a time must reach the record as well, since recordOfErrorObject
    // reads the current state and not the record the object was created from.
    err.put(QStringLiteral("Number"), Variant(qint32(424)));
    err.put(QStringLiteral("Description"), Variant(u"needs an object"));
    EXPECT_EQ(recordOfErrorObject(err.get()).number, 424);
    EXPECT_EQ(recordOfErrorObject(err.get()).description, QStringLiteral("needs an object"));
}

namespace {

/// ourObject<T> answers for `object` itself and for nothing that merely forwards to it.
template<class T> void expectOnlyTheObjectItself(T *object)
{
    // AddRef followed by Release leaves the count as it was, and Release returns it. This reads
    // the number of references without changing it.
    const auto references = [object] {
        object->AddRef();
        return object->Release();
    };
    // Taken before dispatch exists, so the one reference dispatch holds is the whole difference
    // expected at the end.
    const quint32 before = references();
    const ComPtr<IDispatch> dispatch = object->asDispatch();
    EXPECT_EQ(ourObject<T>(dispatch.get()), object);
    EXPECT_EQ(ourObject<T>(nullptr), nullptr);
    // A wrapper may answer interface queries itself or pass them to the object inside. In the
    // second case a query reaches the real object, yet the wrapper must still not be taken for it.
    for (const bool forwardQueries : {false, true}) {
        SCOPED_TRACE(forwardQueries);
        const ComPtr<IDispatch> wrapper = TestObjects::ForwardingWrapper::wrap(dispatch, forwardQueries);
        // The wrapper shows the very same type information as the object, so a match on type
        // information would not be enough to tell them apart.
        ASSERT_EQ(wrapper->GetTypeInfo(), dispatch->GetTypeInfo());
        EXPECT_EQ(ourObject<T>(wrapper.get()), nullptr);
    }
    // Neither the query nor the answer keeps a reference.
    EXPECT_EQ(references(), before + 1); // the one `dispatch` holds
}

} // namespace

// Runs the same check on three classes, then crosses them in a ring so that each is offered an
// object of another class.
TEST(OurObjectTest, AnswersOnlyForTheRealClass)
{
    const ComPtr<Recordset> table = Recordset::create();
    const ComPtr<StdFont> font = StdFont::create();
    const ComPtr<Collection> collection = Collection::create();
    expectOnlyTheObjectItself(table.get());
    expectOnlyTheObjectItself(font.get());
    expectOnlyTheObjectItself(collection.get());
    // An object of another class of ours is not taken for this one.
    EXPECT_EQ(ourObject<Recordset>(font->asDispatch().get()), nullptr);
    EXPECT_EQ(ourObject<StdFont>(collection->asDispatch().get()), nullptr);
    EXPECT_EQ(ourObject<Collection>(table->asDispatch().get()), nullptr);
}

// asStdFont finds no font of ours behind a wrapper, so qFontOf and recordOfErrorObject must fall
// back to reading the properties by name. A caller gets the same values either way, without access
// to the object's fields.
TEST(OurObjectTest, WrappedFontsAndErrorObjectsAreUsedThroughDispatch)
{
    const ComPtr<StdFont> font = StdFont::create();
    AutoObject(font->asDispatch()).put(QStringLiteral("Name"), QStringLiteral("Wrapped Face"));
    AutoObject(font->asDispatch()).put(QStringLiteral("Size"), Currency::fromDouble(13.5));
    const ComPtr<IDispatch> wrappedFont = TestObjects::ForwardingWrapper::wrap(font->asDispatch());
    EXPECT_EQ(asStdFont(wrappedFont.get()), nullptr);
    EXPECT_EQ(asStdFont(font->asDispatch().get()), font.get());
    const QFont q = qFontOf(wrappedFont.get());
    EXPECT_EQ(q.family(), QStringLiteral("Wrapped Face"));
    EXPECT_EQ(q.pointSizeF(), 13.5);

    ErrorRecord record;
    record.number = 31006;
    record.description = QStringLiteral("described");
    record.source = QStringLiteral("Somewhere");
    const ComPtr<IDispatch> error = ErrorObject::create(record)->asDispatch();
    // The wrapper is a temporary, alive until the end of this statement. That is long enough,
    // because the result is a record of its own and not a pointer into the wrapper.
    const ErrorRecord through = recordOfErrorObject(TestObjects::ForwardingWrapper::wrap(error).get());
    EXPECT_EQ(through.number, 31006);
    EXPECT_EQ(through.description, QStringLiteral("described"));
    EXPECT_EQ(through.source, QStringLiteral("Somewhere"));
}
