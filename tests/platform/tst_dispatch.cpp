/*
 * Drives the automation dispatch layer with small classes defined here and checks what a caller
 * sees: status codes, results, argument lists and the pending error record. Probe, Named and Relay
 * each describe their members in a static dispatch table, and calls reach them either through raw
 * Invoke with a dispatch id or through AutoObject by name. ForeignObject implements IDispatch by
 * hand, so that failures without an error record can be tried. The error record is state shared by
 * all calls on a thread, so tests set or clear it before they judge it. The last tests cover the
 * boundary that turns exceptions into records, and the interface description generated from a
 * table.
 */
#include "platformtest.h"

#include "platform/collection.h"
#include "platform/dispatchcall.h"
#include "platform/dispatchtable.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

using namespace Ordwen;

namespace {

// IID_IProbe is the table's own interface id, while IID_IProbeOld goes into its alias list; the
// type information test expects the alias to be listed and to appear in the generated description.
const QUuid IID_IProbe {0x6f1d2c3b, 0x4a5e, 0x4f60, 0x81, 0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8};
const QUuid IID_IProbeOld {0x1b2c3d4e, 0x5f60, 0x4718, 0x89, 0x9a, 0xab, 0xbc, 0xcd, 0xde, 0xef, 0xf0};

namespace Id {
// The ids are spelled out because the tests invoke by number and the expected description lines
// contain the same values in hex. Changing one means changing those lines too.
constexpr DispId Value = 0x40030001;
constexpr DispId Label = 0x40030002;
constexpr DispId Child = 0x40030003;
constexpr DispId Count = 0x40030004;
constexpr DispId Add = 0x60030005;
constexpr DispId Fail = 0x60030006;
constexpr DispId Bump = 0x60030007;
constexpr DispId Cell = 0x40030008;
constexpr DispId Secret = 0x60030009;
} // namespace Id

/// A class with one member of every kind.
class Probe final : public AutomationObject<Probe>
{
public:
    // Becomes the source of an error that was raised without one: Fail(1234) with no Source
    // argument must leave a record whose source is "Probe".
    static QString errorSource() { return QStringLiteral("Probe"); }

    // The table is built on the first call and shared by every Probe. Each row pairs a member's
    // description with a getter or method body and, for writable members, a setter. Row order and
    // number matter to TypeInfoTest, which expects Child at index 2 and nine members in all, so a
    // new row has to be matched there.
    static const DispatchTable<Probe> &dispatchTable()
    {
        using P = Probe;
        static const DispatchTable<P> table(QStringLiteral("IProbe"), IID_IProbe,
            {
                {{QStringLiteral("Value"), Id::Value, MemberKind::Property, VarType::Int32},
                    [](P &p, QList<Variant> &) { return Variant(p.value); },
                    [](P &p, QList<Variant> &, const Variant &v) { p.value = v.toInt32(); }},
                {{QStringLiteral("Label"), Id::Label, MemberKind::Property, VarType::String, {}, {},
                     QStringLiteral("NewVal")},
                    [](P &p, QList<Variant> &) { return Variant(p.label); },
                    [](P &p, QList<Variant> &, const Variant &v) { p.label = v.toString(); }},
                {{QStringLiteral("Child"), Id::Child, MemberKind::ObjectProperty, VarType::Object, {},
                     QStringLiteral("IProbe")},
                    [](P &p, QList<Variant> &) { return Variant(p.child); },
                    [](P &p, QList<Variant> &, const Variant &v) { p.child = v.toObject(); }},
                {{QStringLiteral("Count"), Id::Count, MemberKind::ReadOnly, VarType::Int32},
                    [](P &p, QList<Variant> &) { return Variant(p.calls); }},
                {{QStringLiteral("Add"), Id::Add, MemberKind::Method, VarType::Int32,
                     {{QStringLiteral("A"), VarType::Int32},
                         {QStringLiteral("B"), VarType::Int32, true, false, Variant(qint32(10))}}},
                    [](P &p, QList<Variant> &a) {
                        ++p.calls;
                        // Reading a[1] without checking the size relies on the dispatch layer
                        // having filled in the omitted B. Add(5) arrives here as 5 and 10 and
                        // returns 15.
                        return Variant(a[0].toInt32() + a[1].toInt32());
                    }},
                {{QStringLiteral("Fail"), Id::Fail, MemberKind::Method, VarType::Empty,
                     {{QStringLiteral("Number"), VarType::Int32}, {QStringLiteral("Source"), VarType::String, true}}},
                    [](P &, QList<Variant> &a) -> Variant {
                        // Source is optional and has no declared default; when it is left out,
                        // a[1] still exists and reads as an empty string, which leaves the source
                        // to be filled in from errorSource().
                        throw AutomationError(a[0].toInt32(), QStringLiteral("probe failed"), a[1].toString());
                    }},
                {{QStringLiteral("Bump"), Id::Bump, MemberKind::Method, VarType::Empty,
                     {{QStringLiteral("Counter"), VarType::Int32, false, true},
                         {QStringLiteral("Step"), VarType::Int32}}},
                    [](P &, QList<Variant> &a) {
                        // Counter is the by-reference parameter, so this value has to reach the
                        // caller, and as a Long even if the caller passed text: "5" with a step of
                        // "2" comes back as the number 7.
                        a[0] = Variant(a[0].toInt32() + a[1].toInt32());
                        a[1] = Variant(qint32(0)); // by value: must not reach the caller
                        return Variant();
                    }},
                {{QStringLiteral("Cell"), Id::Cell, MemberKind::Property, VarType::Double,
                     {{QStringLiteral("Index"), VarType::Int16}}},
                    [](P &p, QList<Variant> &a) { return Variant(p.cells.value(a[0].toInt16())); },
                    [](P &p, QList<Variant> &a, const Variant &v) {
                        // The range check is in the setter alone. Indexes 1 to 3 can be stored,
                        // while the getter answers 0.0 for an index that was never set, since
                        // QHash::value returns a default for a missing key.
                        if (a[0].toInt16() < 1 || a[0].toInt16() > 3)
                            raiseError(StdError::SubscriptOutOfRange);
                        p.cells[a[0].toInt16()] = v.toDouble();
                    }},
                {{QStringLiteral("Secret"), Id::Secret, MemberKind::Method, VarType::Empty, {}, {}, {}, {}, true},
                    [](P &, QList<Variant> &) { return Variant(); }},
            },
            {IID_IProbeOld});
        return table;
    }

    // The fields are public so that the tests can look at the object's state directly, without
    // going through the dispatch layer they are testing.
    qint32 value = 0;
    qint32 calls = 0;
    QString label;
    // Holds a reference to the child; putting Nothing leaves this pointer empty, which InvokeKinds
    // checks.
    ComPtr<IDispatch> child;
    QHash<qint16, double> cells;
};

/// Invokes by dispatch id and returns the status; the result lands in `*result`.
HResult invoke(IDispatch *obj, DispId id, quint16 flags, QList<Variant> args = {}, Variant *result = nullptr)
{
    // Takes the result when the caller does not ask for it. The argument list is passed by value,
    // so anything written back to it is lost here; tests about write-back call Invoke directly
    // with their own list.
    Variant scratch;
    return obj->Invoke(id, flags, args, result ? result : &scratch);
}

constexpr quint16 Get = InvokeFlag::PropertyGet;
constexpr quint16 Put = InvokeFlag::PropertyPut;
constexpr quint16 PutRef = InvokeFlag::PropertyPutRef;
constexpr quint16 Call = InvokeFlag::Method;

class DispatchTest : public ::testing::Test
{
protected:
    // The record outlives the call that set it, so it is cleared on both sides of a test: a
    // leftover from an earlier test cannot satisfy a check here, and nothing leaks into the next
    // one.
    void SetUp() override { ErrorInfo::clear(); }
    void TearDown() override { ErrorInfo::clear(); }

    // gtest builds a new fixture for each test, so every test starts with a Probe whose value is 0
    // and whose cells are empty.
    ComPtr<Probe> probe = makeObject<Probe>();
    // A borrowed pointer, valid as long as the fixture holds `probe`.
    IDispatch *disp() { return probe.get(); }
};

} // namespace

TEST_F(DispatchTest, NamesResolveWithoutRegardToCase)
{
    struct Case
    {
        const char16_t *name;
        DispId id;
    };
    const Case cases[] = {
        {u"Value", Id::Value},
        {u"value", Id::Value},
        {u"VALUE", Id::Value},
        {u"aDD", Id::Add},
        {u"cell", Id::Cell},
        {u"secret", Id::Secret},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        DispId id = 0;
        EXPECT_EQ(disp()->GetIDsOfNames(QString::fromUtf16(c.name), &id), Status::Ok);
        EXPECT_EQ(id, c.id);
    }
    DispId id = 0;
    EXPECT_EQ(disp()->GetIDsOfNames(QStringLiteral("Missing"), &id), Status::UnknownName);
    // A failed look-up must overwrite the output with Unknown as well as return a failing status;
    // the variable held 0 before the call.
    EXPECT_EQ(id, DispIdConst::Unknown);
    // A null output pointer is answered with a status even though the name itself is known.
    EXPECT_EQ(disp()->GetIDsOfNames(QStringLiteral("Value"), nullptr), Status::Pointer);
}

TEST_F(DispatchTest, InvokeKinds)
{
    Variant r;
    // The result 42 alone would also fit rounding halves up. The case 2.5 -> 2 in
    // ArgumentCountAndDefaults is the one that tells the two rules apart.
    EXPECT_EQ(invoke(disp(), Id::Value, Put, {Variant(u"41.5")}), Status::Ok); // coerced, half to even
    EXPECT_EQ(probe->value, 42);
    EXPECT_EQ(invoke(disp(), Id::Value, Get, {}, &r), Status::Ok);
    EXPECT_EQ(r, Variant(qint32(42)));
    // Callers that do not know whether a name is a property or a method ask with both flags.
    EXPECT_EQ(invoke(disp(), Id::Value, Get | Call, {}, &r), Status::Ok);
    EXPECT_EQ(r, Variant(qint32(42)));

    ComPtr<Probe> other = makeObject<Probe>();
    EXPECT_EQ(invoke(disp(), Id::Child, PutRef, {Variant(other->asDispatch())}), Status::Ok);
    // Compares identity with sameObject instead of comparing raw pointers, because the two sides
    // are held as different pointer types, IDispatch and Probe.
    EXPECT_TRUE(sameObject(probe->child.get(), other.get()));
    EXPECT_EQ(invoke(disp(), Id::Child, Get, {}, &r), Status::Ok);
    EXPECT_EQ(r, Variant(other->asDispatch()));
    // Nothing still counts as an object value, so PutRef accepts it and empties the property. A
    // plain number in the same place is a type mismatch, as WrongInvokeKindsFail shows.
    EXPECT_EQ(invoke(disp(), Id::Child, PutRef, {Variant::nothing()}), Status::Ok);
    EXPECT_FALSE(probe->child);

    // An indexed put carries the indexes first and the new value last. Both are coerced to the
    // declared types: "1.25" is stored as a Double, and the get below finds the same cell with the
    // index given as 2.0.
    EXPECT_EQ(invoke(disp(), Id::Cell, Put, {Variant(qint32(2)), Variant(u"1.25")}), Status::Ok);
    EXPECT_EQ(invoke(disp(), Id::Cell, Get, {Variant(2.0)}, &r), Status::Ok);
    EXPECT_EQ(r, Variant(1.25));

    EXPECT_EQ(invoke(disp(), Id::Add, Call, {Variant(qint32(1)), Variant(qint32(2))}, &r), Status::Ok);
    EXPECT_EQ(r, Variant(qint32(3)));
}

// Every refused call must report its failure twice, as the returned status and as the number in
// the error record, and must leave the object unchanged.
TEST_F(DispatchTest, WrongInvokeKindsFail)
{
    struct Case
    {
        DispId id;
        quint16 flags;
        QList<Variant> args;
        qint32 error;
    };
    // The Probe made here has no other owner once the statement ends; this Variant keeps it alive
    // for the cases that pass it.
    const Variant obj(makeObject<Probe>()->asDispatch());
    // The rows fail at different stages. Some use a kind the member does not offer, some hold
    // values that do not convert (3e9 is beyond the Long maximum of 2147483647), and the Cell row
    // is refused by Probe's own setter, because 4 lies outside 1 to 3.
    const Case cases[] = {
        {Id::Count, Put, {Variant(qint32(1))}, StdError::WrongArgumentCount}, // read-only
        {Id::Value, PutRef, {obj}, StdError::WrongArgumentCount}, // value property
        {Id::Child, Put, {obj}, StdError::WrongArgumentCount}, // object property
        {Id::Add, Put, {Variant(qint32(1))}, StdError::WrongArgumentCount}, // method
        {Id::Value, Put, {}, StdError::ArgumentNotOptional}, // no value
        {Id::Child, PutRef, {Variant(qint32(1))}, StdError::TypeMismatch}, // not an object
        {Id::Value, Put, {Variant(u"many")}, StdError::TypeMismatch},
        {Id::Value, Put, {Variant(3e9)}, StdError::Overflow},
        {Id::Value, 0, {}, StdError::MemberNotSupported},
        {0x7777, Get, {}, StdError::MemberNotSupported}, // unknown id
        {Id::Cell, Put, {Variant(qint32(4)), Variant(1.0)}, StdError::SubscriptOutOfRange},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.id << " flags " << c.flags);
        EXPECT_EQ(invoke(disp(), c.id, c.flags, c.args), Status::fromErrorNumber(c.error));
        EXPECT_EQ(ErrorInfo::current().number, c.error);
    }
    // Several rows try to put something into Value; the initial 0 shows that none of them stored a
    // partial or truncated number.
    EXPECT_EQ(probe->value, 0);
}

TEST_F(DispatchTest, ArgumentCountAndDefaults)
{
    struct Case
    {
        QList<Variant> args;
        // Zero means the call is expected to succeed; `result` is compared only then.
        qint32 error;
        qint32 result;
    };
    // Add declares one required and one optional parameter, so one or two arguments are accepted,
    // none is too few and three are too many. Null has an error of its own, distinct from the type
    // mismatch given for text that is not a number.
    const Case cases[] = {
        {{Variant(qint32(5))}, 0, 15}, // B defaults to 10
        {{Variant(qint32(5)), Variant(qint32(1))}, 0, 6},
        {{Variant(u"5"), Variant(2.5)}, 0, 7}, // coerced to Long: 2.5 -> 2
        {{}, StdError::ArgumentNotOptional, 0},
        {{Variant(qint32(1)), Variant(qint32(2)), Variant(qint32(3))}, StdError::WrongArgumentCount, 0},
        {{Variant::null()}, StdError::InvalidUseOfNull, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.size());
        Variant r;
        const HResult hr = invoke(disp(), Id::Add, Call, c.args, &r);
        if (c.error) {
            EXPECT_EQ(hr, Status::fromErrorNumber(c.error));
        } else {
            EXPECT_EQ(hr, Status::Ok);
            EXPECT_EQ(r, Variant(c.result));
        }
    }
    // Index arguments of a property are required as well.
    EXPECT_EQ(invoke(disp(), Id::Cell, Get), Status::fromErrorNumber(StdError::ArgumentNotOptional));
}

TEST_F(DispatchTest, OnlyByRefArgumentsAreWrittenBack)
{
    // Invoke is called directly because the helper works on a copy of the list. Both arguments are
    // text on purpose: the by-reference one must come back as a Long, the by-value one must still
    // be text, although the callee saw a number and then overwrote it with 0.
    QList<Variant> args {Variant(u"5"), Variant(u"2")};
    Variant r;
    ASSERT_EQ(disp()->Invoke(Id::Bump, Call, args, &r), Status::Ok);
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], Variant(qint32(7)));
    EXPECT_EQ(args[1], Variant(u"2")); // by value: left as the caller gave it

    // Defaults of left-out parameters do not grow the caller's list, nor does a coercion change it.
    QList<Variant> one {Variant(u"5")};
    // Add ran with two arguments, 5 and the default 10, yet the caller's list must still have its
    // single text element.
    ASSERT_EQ(disp()->Invoke(Id::Add, Call, one, &r), Status::Ok);
    EXPECT_EQ(one, QList<Variant> {Variant(u"5")});
    QList<Variant> put {Variant(qint32(1)), Variant(u"2.5")};
    ASSERT_EQ(disp()->Invoke(Id::Cell, Put, put, &r), Status::Ok);
    EXPECT_EQ(put, (QList<Variant> {Variant(qint32(1)), Variant(u"2.5")}));

    // AutoObject::callRef hands back what the callee wrote.
    QList<Variant> viaAuto {Variant(qint32(1)), Variant(qint32(4))};
    // The name is given in lower case, so this path covers the look-up by name together with the
    // write-back: 1 plus a step of 4 gives 5 in the first element, while the step stays 4.
    AutoObject(probe->asDispatch()).callRef(QStringLiteral("bump"), viaAuto);
    EXPECT_EQ(viaAuto[0], Variant(qint32(5)));
    EXPECT_EQ(viaAuto[1], Variant(qint32(4)));
}

TEST_F(DispatchTest, ErrorsSurfaceThroughStatusAndRecord)
{
    struct Case
    {
        qint32 number;
        QString source;
        HResult status;
        QString expectedSource;
    };
    // This is 0x80040201, which is negative as a qint32. Such a number is not turned into a status
    // of its own: the call returns Status::Exception, and the number can be read only from the
    // record.
    const qint32 objectError = qint32(0x80040000u + 513); // numbers outside the control facility
    const Case cases[] = {
        {1234, QString(), Status::fromErrorNumber(1234), QStringLiteral("Probe")},
        {13, QStringLiteral("Elsewhere"), Status::fromErrorNumber(13), QStringLiteral("Elsewhere")},
        {objectError, QString(), Status::Exception, QStringLiteral("Probe")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        ErrorInfo::clear();
        QList<Variant> args {Variant(c.number)};
        // An empty source is left out of the call instead of being passed as empty text, so these
        // rows also exercise the omitted optional parameter.
        if (!c.source.isEmpty())
            args << Variant(c.source);
        EXPECT_EQ(invoke(disp(), Id::Fail, Call, args), c.status);
        ASSERT_TRUE(ErrorInfo::pending());
        const ErrorRecord rec = ErrorInfo::current();
        EXPECT_EQ(rec.number, c.number);
        EXPECT_EQ(rec.description, QStringLiteral("probe failed"));
        EXPECT_EQ(rec.source, c.expectedSource);

        // A late-bound caller gets the same record back as an exception.
        const ErrorRecord thrown
            = recordOf([&] { AutoObject(probe->asDispatch()).call(QStringLiteral("Fail"), args); });
        // The whole record has to survive the trip from exception to status and record and back to
        // an exception, not just its number.
        EXPECT_EQ(thrown, rec);
    }
}

TEST_F(DispatchTest, AutoObjectCalls)
{
    const AutoObject o(probe->asDispatch());
    // Label is declared as a string, so the number 12 is converted when it is put and reads back
    // as the text "12".
    o.put(QStringLiteral("label"), Variant(qint32(12)));
    EXPECT_EQ(o.get(QStringLiteral("Label")), Variant(u"12"));
    o.put(QStringLiteral("Cell"), {Variant(qint32(3))}, Variant(0.5));
    EXPECT_EQ(o.get(QStringLiteral("Cell"), {Variant(qint32(3))}), Variant(0.5));
    // Only A is given, so B takes its default: 2 + 10 = 12.
    EXPECT_EQ(o.call(QStringLiteral("Add"), {Variant(qint32(2))}), Variant(qint32(12)));
    const AutoObject child(makeObject<Probe>()->asDispatch());
    o.putRef(QStringLiteral("Child"), child.toVariant());
    EXPECT_TRUE(sameObject(o.get(QStringLiteral("Child")).toObject().get(), child.get()));
    EXPECT_EQ(o.dispId(QStringLiteral("COUNT")), Id::Count);

    // An unknown name arrives as "member not supported", although GetIDsOfNames itself reports
    // UnknownName; StaleRecordIsNotBlamedForAnotherFailure has a row for the same translation.
    EXPECT_EQ(errorOf([&] { o.get(QStringLiteral("NoSuchMember")); }), StdError::MemberNotSupported);
    EXPECT_EQ(errorOf([&] { o.put(QStringLiteral("Count"), Variant(qint32(1))); }), StdError::WrongArgumentCount);
    // An empty AutoObject has nothing to call, and this must surface as an automation error.
    EXPECT_EQ(errorOf([] { AutoObject().get(QStringLiteral("Value")); }), StdError::ObjectNotSet);
}

namespace {

/// An object of somebody else's making: it fails with a bare status and sets no error record.
class ForeignObject final : public IDispatch
{
public:
    HResult QueryInterface(const QUuid &iid, void **out) override
    {
        *out = nullptr;
        // Only the two interfaces implemented here are granted. The output is set to null
        // beforehand, so a refused caller is not left with an old pointer.
        if (iid != IID_IUnknown && iid != IID_IDispatch)
            return Status::NoInterface;
        *out = static_cast<IDispatch *>(this);
        // The pointer handed out carries a reference that the caller must release.
        AddRef();
        return Status::Ok;
    }
    quint32 AddRef() override { return ++refs; }
    // Only counts and never deletes, because the test keeps this object on the stack.
    quint32 Release() override { return --refs; }
    const TypeInfo *GetTypeInfo() const override { return nullptr; }
    HResult GetIDsOfNames(const QString &, DispId *id) override
    {
        *id = 1;
        return Status::Ok;
    }
    HResult Invoke(DispId, quint16, QList<Variant> &, Variant *) override { return status; }

    // Starts at one for the owner on the stack, so balanced AddRef and Release calls by others do
    // not bring the count to zero.
    quint32 refs = 1;
    HResult status = Status::Fail;
};

} // namespace

TEST_F(DispatchTest, StaleRecordIsNotBlamedForAnotherFailure)
{
    ForeignObject foreign;
    // Declared after `foreign`, hence destroyed before it: the reference held here is released
    // while the object still exists.
    const AutoObject o {ComPtr<IDispatch>(&foreign)};
    // Its number 13 is deliberately also the number of the second case. There the numbers agree,
    // and only the description can show whether the old record was wrongly reused.
    const ErrorRecord stale {13, QStringLiteral("an earlier failure"), QStringLiteral("Earlier"), {}, 0};

    struct Case
    {
        HResult status;
        qint32 number;
    };
    const Case cases[] = {
        {Status::Fail, StdError::Automation},
        {Status::fromErrorNumber(13), 13},
        {Status::UnknownName, StdError::MemberNotSupported},
        {Status::OutOfMemory, StdError::OutOfMemory},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        foreign.status = c.status;
        // Set again for each case, since a failed call may replace the record.
        ErrorInfo::set(stale);
        const ErrorRecord rec = recordOf([&] { o.call(QStringLiteral("Anything")); });
        EXPECT_EQ(rec.number, c.number);
        EXPECT_NE(rec.description, stale.description);
    }
    // A call that succeeds leaves the record of an earlier failure as it was.
    foreign.status = Status::Ok;
    // Here the stale record must survive: success is reported by the status alone, so a record
    // that is present does not mean the latest call failed.
    ErrorInfo::set(stale);
    o.call(QStringLiteral("Anything"));
    EXPECT_EQ(ErrorInfo::current(), stale);
}

namespace {

/// A class whose member names are given at run time, for the name look-up.
class Named final : public AutomationObject<Named>
{
public:
    // The list has to be complete before the dispatch table is first used. The table is built from
    // it once, and names added later would not be found.
    static QList<QString> &names()
    {
        static QList<QString> n;
        return n;
    }
    static const DispatchTable<Named> &dispatchTable()
    {
        static const DispatchTable<Named> table = [] {
            QList<Member<Named>> m;
            // The id encodes the position in the list, 0x100 + i, and the body returns i. The
            // look-up test turns an id back into a position by subtracting 0x100.
            for (int i = 0; i < names().size(); ++i)
                m.append({{names()[i], DispId(0x100 + i), MemberKind::Method, VarType::Int32},
                    [i](Named &, QList<Variant> &) { return Variant(qint32(i)); }});
            return DispatchTable<Named>(QStringLiteral("INamed"), QUuid::createUuid(), std::move(m));
        }();
        return table;
    }
};

} // namespace

TEST(DispatchNamesTest, LookUpFoldsCaseAsUnicodeDoes)
{
    // Many members, so that the look-up table grows several times while it is built; a few names outside
    // ASCII, one whose folded form is ASCII (KELVIN SIGN folds to "k"), and two that fold alike.
    QList<QString> &names = Named::names();
    for (int i = 0; i < 100; ++i)
        names << QStringLiteral("Member%1").arg(i);
    // These follow the 100 numbered names, so their positions run from 100 for "Größe" to 106 for
    // "TWICE". The expected positions below depend on this order.
    names << QString::fromUtf16(u"Größe") << QString::fromUtf16(u"\u212Aelvin") << QStringLiteral("Is_Ok")
          << QStringLiteral("Is@Ok") << QStringLiteral("Scale") << QStringLiteral("Twice") << QStringLiteral("TWICE");
    const ComPtr<Named> object = makeObject<Named>();
    auto positionOf = [&](const QString &name) -> int {
        DispId id = 0;
        // Any failing status counts as "not found". Real positions start at 0, so -1 cannot be
        // mistaken for one.
        if (object->GetIDsOfNames(name, &id) != Status::Ok)
            return -1;
        return int(id - 0x100);
    };
    struct Case
    {
        const char16_t *query;
        int position; // -1: unknown
    };
    // The punctuation rows guard against folding ASCII by simply setting bit 0x20. That works for
    // letters, but would also make "@" (0x40) equal to "`" (0x60). "Member" and the empty query
    // check that a mere prefix of a name does not match.
    const Case cases[] = {
        {u"member0", 0}, {u"MEMBER57", 57}, {u"mEmBeR99", 99}, {u"Member100", -1}, {u"Member", -1}, {u"", -1},
        {u"GRÖSSE", -1}, // full folding would need two units for ß; simple folding does not match
        {u"GRÖßE", 100}, {u"größe", 100}, {u"KELVIN", 101}, // ASCII query, member named outside ASCII
        {u"\u212AELVIN", 101}, {u"is_ok", 102},
        {u"IS\u007FOK", -1}, // differs from "_" only in the bit that folds letters
        {u"is@ok", 103}, {u"is`ok", -1}, {u"\u017Fcale", 104}, // LONG S folds to "s"
        {u"twice", 106}, // the later of two members that fold alike
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.query).toStdString());
        EXPECT_EQ(positionOf(QString::fromUtf16(c.query)), c.position);
    }
}

namespace {

/// Members that call back into the dispatch layer while their own call runs, and one that keeps nothing.
class Relay final : public AutomationObject<Relay>
{
public:
    // The members have the ids 1, 2 and 3, which the tests below pass as plain numbers. Sum calls
    // itself through Invoke, Item is a property with two indexes, and Look only reports whether it
    // was given an object.
    static const DispatchTable<Relay> &dispatchTable()
    {
        static const DispatchTable<Relay> table(QStringLiteral("IRelay"), QUuid::createUuid(),
            {
                {{QStringLiteral("Sum"), 1, MemberKind::Method, VarType::Int32,
                     {{QStringLiteral("A"), VarType::Int32}, {QStringLiteral("Depth"), VarType::Int32}}},
                    [](Relay &r, QList<Variant> &a) {
                        // Copied out before the nested call, so that there is something
                        // independent to compare the argument list with afterwards.
                        const qint32 value = a[0].toInt32();
                        const qint32 depth = a[1].toInt32();
                        qint32 inner = 0;
                        // Each level adds its value to the sum of the deeper ones, and depth 0
                        // ends the recursion. Sum(1, 2) calls Sum(2, 1), which calls Sum(3, 0),
                        // giving 1 + 2 + 3 = 6.
                        if (depth > 0) {
                            QList<Variant> args {Variant(qint32(value + 1)), Variant(qint32(depth - 1))};
                            Variant result;
                            if (r.Invoke(1, InvokeFlag::Method, args, &result) != Status::Ok)
                                raiseError(StdError::Automation);
                            inner = result.toInt32();
                        }
                        // The nested call must not have touched this call's arguments.
                        if (a.size() != 2 || a[0].toInt32() != value || a[1].toInt32() != depth)
                            raiseError(StdError::InvalidCall);
                        return Variant(value + inner);
                    }},
                {{QStringLiteral("Item"), 2, MemberKind::Property, VarType::Int32,
                     {{QStringLiteral("Index"), VarType::Int32}, {QStringLiteral("Sub"), VarType::Int32}}},
                    [](Relay &r, QList<Variant> &a) {
                        // Both indexes are folded into one key, so (2, 3) is stored under 203.
                        // Keys stay distinct as long as Sub is between 0 and 99.
                        return Variant(r.cells.value(a[0].toInt32() * 100 + a[1].toInt32()));
                    },
                    [](Relay &r, QList<Variant> &a, const Variant &v) {
                        // The setter must see the two indexes only. The new value travels at the
                        // end of the caller's list but is delivered separately as `v`.
                        if (a.size() != 2)
                            raiseError(StdError::InvalidCall);
                        r.cells[a[0].toInt32() * 100 + a[1].toInt32()] = v.toInt32();
                    }},
                {{QStringLiteral("Look"), 3, MemberKind::Method, VarType::Bool,
                     {{QStringLiteral("Target"), VarType::Object}}},
                    [](Relay &, QList<Variant> &a) { return Variant(bool(a[0].toObject())); }},
            });
        return table;
    }

    QHash<qint32, qint32> cells;
};

} // namespace

TEST(DispatchArgumentsTest, CallsInsideACallKeepTheirOwnArguments)
{
    const ComPtr<Relay> relay = makeObject<Relay>();
    // At depth 40 there are 41 calls of Sum active at once, each needing its own arguments; the
    // expected total is 41 * 42 / 2 = 861.
    for (qint32 depth : {0, 1, 5, 40}) {
        SCOPED_TRACE(depth);
        QList<Variant> args {Variant(qint32(1)), Variant(depth)};
        Variant r;
        ASSERT_EQ(relay->Invoke(1, InvokeFlag::Method, args, &r), Status::Ok);
        const qint32 expected = (depth + 1) * (depth + 2) / 2; // 1 + 2 + ... + (depth + 1)
        EXPECT_EQ(r.toInt32(), expected);
        // The caller's list must come back unchanged, whatever the nested calls did with theirs.
        EXPECT_EQ(args, (QList<Variant> {Variant(qint32(1)), Variant(depth)}));
    }
}

TEST(DispatchArgumentsTest, IndexedPutsAndGetsLeaveTheCallersList)
{
    const ComPtr<Relay> relay = makeObject<Relay>();
    struct Case
    {
        QList<Variant> put; // indexes, then the value
        QList<Variant> get;
        qint32 stored;
    };
    // The second row mixes types: "4" and 1.0 on the put, a Short 4 and "1" on the get. Both have
    // to be coerced to the same cell, key 401, yet each list must keep its original types.
    const Case cases[] = {
        {{Variant(qint32(2)), Variant(qint32(3)), Variant(qint32(7))}, {Variant(qint32(2)), Variant(qint32(3))}, 7},
        {{Variant(u"4"), Variant(1.0), Variant(u"9")}, {Variant(qint16(4)), Variant(u"1")}, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        QList<Variant> put = c.put;
        ASSERT_EQ(relay->Invoke(2, InvokeFlag::PropertyPut, put, nullptr), Status::Ok);
        EXPECT_EQ(put, c.put);
        QList<Variant> get = c.get;
        Variant r;
        ASSERT_EQ(relay->Invoke(2, InvokeFlag::PropertyGet, get, &r), Status::Ok);
        EXPECT_EQ(r, Variant(c.stored));
        EXPECT_EQ(get, c.get);
    }
    // A failed put leaves the list as well.
    QList<Variant> bad {Variant(qint32(1)), Variant(u"x"), Variant(qint32(1))};
    const QList<Variant> before = bad;
    EXPECT_EQ(relay->Invoke(2, InvokeFlag::PropertyPut, bad, nullptr), Status::fromErrorNumber(StdError::TypeMismatch));
    EXPECT_EQ(bad, before);
}

TEST(DispatchArgumentsTest, AnObjectArgumentIsReleasedWhenItsCallEnds)
{
    const ComPtr<Relay> relay = makeObject<Relay>();
    // Counted after the relay exists, so the relay is part of both sides of the comparison and
    // only the Probe made below can make a difference.
    const qint64 before = ObjectCounter::count();
    {
        QList<Variant> args {Variant(makeObject<Probe>()->asDispatch())};
        Variant r;
        ASSERT_EQ(relay->Invoke(3, InvokeFlag::Method, args, &r), Status::Ok);
        EXPECT_EQ(r, Variant(true));
        EXPECT_EQ(ObjectCounter::count(), before + 1); // the caller's list still holds it
    }
    // The list was the Probe's last owner. Had the dispatch layer kept its own copy of the
    // arguments after the call, the Probe would outlive this block and the count would stay one
    // too high.
    EXPECT_EQ(ObjectCounter::count(), before);
}

TEST(ErrorRecordTest, BoundaryTurnsFailuresIntoRecords)
{
    struct Case
    {
        const char *name;
        std::function<void()> fn;
        qint32 number;
        QString description;
        QString source;
    };
    // An error without a source takes the one given to the boundary, and one that names its source
    // keeps it. std::bad_alloc is itself a std::exception, so it has to be told apart from the
    // general case, where the text of what() becomes the description. A thrown int carries no text
    // and gets the generic wording.
    const Case cases[] = {
        {"automation", [] { raiseError(StdError::DivisionByZero); }, 11, QStringLiteral("Division by zero"),
            QStringLiteral("Here")},
        {"with source", [] { raiseError(91, QStringLiteral("Mine")); }, 91,
            QStringLiteral("Object variable or With block variable not set"), QStringLiteral("Mine")},
        {"no memory", [] { throw std::bad_alloc(); }, StdError::OutOfMemory, QStringLiteral("Out of memory"),
            QStringLiteral("Here")},
        {"std", [] { throw std::runtime_error("disk on fire"); }, StdError::Automation, QStringLiteral("disk on fire"),
            QStringLiteral("Here")},
        {"other", [] { throw 42; }, StdError::Automation, QStringLiteral("Automation error"), QStringLiteral("Here")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorInfo::clear();
        const HResult hr = callAtBoundary(QStringLiteral("Here"), c.fn);
        EXPECT_EQ(hr, Status::fromErrorNumber(c.number));
        const ErrorRecord rec = ErrorInfo::current();
        EXPECT_EQ(rec.number, c.number);
        EXPECT_EQ(rec.description, c.description);
        EXPECT_EQ(rec.source, c.source);
    }
    ErrorInfo::clear();
    // When nothing is thrown, the boundary returns Ok and does not create a record.
    EXPECT_EQ(callAtBoundary(QStringLiteral("Here"), [] {}), Status::Ok);
    EXPECT_FALSE(ErrorInfo::pending());
}

TEST(ErrorRecordTest, SaverPutsTheRecordBack)
{
    // All five fields are filled, so a saver that restored only some of them would fail the
    // comparison.
    const ErrorRecord outer {429, QStringLiteral("outer"), QStringLiteral("A"), QStringLiteral("help.chm"), 7};
    ErrorInfo::set(outer);
    {
        // Remembers the record now and puts it back at the end of the block, whatever is cleared
        // or set in between.
        ErrorRecordSaver saver;
        ErrorInfo::clear();
        EXPECT_FALSE(ErrorInfo::pending());
        callAtBoundary(QString(), [] { raiseError(StdError::TypeMismatch); });
        EXPECT_EQ(ErrorInfo::current().number, StdError::TypeMismatch);
    }
    EXPECT_EQ(ErrorInfo::current(), outer);
    {
        ErrorRecordSaver saver;
        try {
            raiseError(StdError::Overflow);
        } catch (const AutomationError &) {
            // Overwrites the record while an exception is being handled, as clean-up code might;
            // the saver still brings the outer record back.
            ErrorInfo::set(ErrorRecord {6, QStringLiteral("inner"), {}, {}, 0});
        }
    }
    EXPECT_EQ(ErrorInfo::current(), outer);
    ErrorInfo::clear();
}

TEST(ErrorRecordTest, RecordIsPerThread)
{
    ErrorInfo::set(ErrorRecord {5, QStringLiteral("main"), {}, {}, 0});
    // Starts with a number that is not zero, so the later check shows that the thread really read
    // an empty record of its own.
    ErrorRecord seen {1, {}, {}, {}, 0};
    std::thread([&] {
        // Writing to `seen` from the other thread needs no lock, because join() finishes before
        // the main thread reads it.
        seen = ErrorInfo::current();
        ErrorInfo::set(ErrorRecord {6, {}, {}, {}, 0});
    }).join();
    EXPECT_FALSE(seen.isSet());
    EXPECT_EQ(ErrorInfo::current().description, QStringLiteral("main"));
    ErrorInfo::clear();
}

TEST(ErrorRecordTest, StandardErrors)
{
    struct Case
    {
        qint32 number;
        const char *description;
    };
    const Case cases[] = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {9, "Subscript out of range"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {91, "Object variable or With block variable not set"},
        {94, "Invalid use of Null"},
        {424, "Object required"},
        {429, "Can't create object"},
        {438, "Object doesn't support this property or method"},
        {449, "Argument not optional"},
        {450, "Wrong number of arguments or invalid property assignment"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(standardErrorDescription(c.number), QString::fromLatin1(c.description));
        const AutomationError e(c.number, QStringLiteral("Src"));
        EXPECT_EQ(e.record().description, QString::fromLatin1(c.description));
        EXPECT_EQ(e.record().source, QStringLiteral("Src"));
        // what() may hold more than the description, so the test only asks that the description
        // occurs in it.
        EXPECT_NE(QByteArray(e.what()).indexOf(c.description), -1);
    }
    // A number outside the standard list still gets a description, the generic one.
    EXPECT_EQ(
        AutomationError(31000).record().description, QStringLiteral("Application-defined or object-defined error"));
}

TEST(TypeInfoTest, DescribeListsEveryMember)
{
    // The Probe is a temporary that is gone after this statement, so the reference is valid only
    // because the type information does not live inside the object.
    const TypeInfo &ti = *makeObject<Probe>()->GetTypeInfo();
    EXPECT_EQ(ti.members().size(), 9);
    ASSERT_TRUE(ti.findByName(QStringLiteral("bump")));
    EXPECT_EQ(ti.findByName(QStringLiteral("bump"))->dispId, Id::Bump);
    EXPECT_EQ(ti.findById(Id::Cell)->name, QStringLiteral("Cell"));
    // An index is the member's row in the table counted from 0, and Child is the third row.
    EXPECT_EQ(ti.indexOf(Id::Child), 2);
    EXPECT_EQ(ti.indexOf(0x7777), -1);
    EXPECT_EQ(ti.aliasIids(), QList<QUuid> {IID_IProbeOld});

    const QUuid lib {0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    const QUuid cls {0x66666666, 0x7777, 0x8888, 0x99, 0x99, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};
    const QString idl
        = ti.describe(QStringLiteral("ProbeLib"), lib, QStringLiteral("1.2"), QStringLiteral("Probe"), cls);
    EXPECT_TRUE(idl.contains(QStringLiteral("library ProbeLib")));
    EXPECT_TRUE(idl.contains(QStringLiteral("uuid(11111111-2222-3333-4444-555555555555)")));
    EXPECT_TRUE(idl.contains(QStringLiteral("version(1.2)")));
    EXPECT_TRUE(idl.contains(QStringLiteral("interface IProbe : IDispatch")));
    EXPECT_TRUE(idl.contains(QStringLiteral("coclass Probe")));
    // The class id contains letters, so this line also pins the upper-case spelling, which the
    // all-digit library id cannot show.
    EXPECT_TRUE(idl.contains(QStringLiteral("uuid(66666666-7777-8888-9999-AAAAAAAAAAAA)")));
    EXPECT_TRUE(idl.contains(IID_IProbeOld.toString(QUuid::WithoutBraces).toUpper()));

    // Lines are matched whole, parameter names included: a put parameter is called "rhs" unless
    // the table names it, as Label does with "NewVal". The last entry stops after the id and so
    // checks only that Secret is listed at all.
    const struct
    {
        const char *line;
    } lines[] = {
        {"[id(0x40030001), propget] HRESULT Value([out, retval] long* result);"},
        {"[id(0x40030001), propput] HRESULT Value([in] long rhs);"},
        {"[id(0x40030002), propput] HRESULT Label([in] BSTR NewVal);"},
        {"[id(0x40030003), propget] HRESULT Child([out, retval] IProbe** result);"},
        {"[id(0x40030003), propputref] HRESULT Child([in] IProbe* rhs);"},
        {"[id(0x40030004), propget] HRESULT Count([out, retval] long* result);"},
        {"[id(0x60030005)] HRESULT Add([in] long A, [in, optional, defaultvalue(10)] long B, [out, retval] long* "
         "result);"},
        {"[id(0x60030007)] HRESULT Bump([in, out] long* Counter, [in] long Step);"},
        {"[id(0x40030008), propget] HRESULT Cell([in] short Index, [out, retval] double* result);"},
        {"[id(0x40030008), propput] HRESULT Cell([in] short Index, [in] double rhs);"},
        {"[id(0x60030009)"},
    };
    for (const auto &l : lines) {
        SCOPED_TRACE(l.line);
        EXPECT_TRUE(idl.contains(QString::fromLatin1(l.line))) << idl.toStdString();
    }
    // A read-only property has no put.
    EXPECT_FALSE(idl.contains(QStringLiteral("propput] HRESULT Count")));

    // Hidden members say so.
    const QString collection = Collection::dispatchTable().typeInfo().describe(
        QStringLiteral("ProbeLib"), lib, QStringLiteral("1.2"), QStringLiteral("Collection"), cls);
    // 0xfffffffc is -4 as a signed 32-bit id, the dispatch id COM reserves for a collection's
    // enumerator.
    EXPECT_TRUE(collection.contains(QStringLiteral("[id(0xfffffffc), hidden] HRESULT _NewEnum(")))
        << collection.toStdString();
    EXPECT_FALSE(collection.contains(QStringLiteral("hidden] HRESULT Count")));
}
