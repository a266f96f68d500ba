// The table model: cursor and pending-row rules, field definitions and value types, the text limit, the
// persistence marks, and the automation members as a script uses them.

#include "tst_recordset_helpers.h"

#include "platform/classregistry.h"
#include "platform/dispatchcall.h"

#include <gtest/gtest.h>

using namespace Ordwen;
using namespace Ordwen::RecordsetTest;

namespace {

// Reported when an operation needs a row and the cursor has none: at either end, or on the place
// of a deleted row.
constexpr qint32 NoCurrentRecord = 3021;
// Reported for a field name or position that the table does not have.
constexpr qint32 ItemNotFound = 3265;

// Pos numbers the rows from 1 in the order given, so a test can tell rows with equal names apart.
// An empty list gives an open table without rows.
ComPtr<Recordset> namesTable(const QStringList &names)
{
    QList<QList<Variant>> rows;
    for (qsizetype i = 0; i < names.size(); ++i)
        rows.append({names[i], qint64(i + 1)});
    return makeTable(
        {{QStringLiteral("Name"), DataType::VarWChar, 30}, {QStringLiteral("Pos"), DataType::BigInt}}, rows);
}

QString currentName(Recordset &rs)
{
    return rs.value(Variant(u"Name")).toString();
}

// ---- cursor and pending row ------------------------------------------------------------------------------

TEST(RecordsetCursor, EmptyTableIsAtBothEnds)
{
    ComPtr<Recordset> rs = namesTable({});
    EXPECT_TRUE(rs->bof());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 0);
    // MoveFirst on an empty table is allowed and changes nothing, while MoveNext below fails,
    // because the cursor is already at the end.
    rs->moveFirst();
    EXPECT_TRUE(rs->bof() && rs->eof());
    EXPECT_EQ(errorOf([&] { rs->value(Variant(u"Name")); }), NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->setValue(Variant(u"Name"), Variant(u"x")); }), NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->moveNext(); }), NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->deleteCurrent(); }), NoCurrentRecord);
}

TEST(RecordsetCursor, WalksRowsAndFailsPastTheEnd)
{
    ComPtr<Recordset> rs = namesTable({u"a"_qs, u"b"_qs, u"c"_qs});
    rs->moveFirst();
    EXPECT_FALSE(rs->bof());
    // Collecting the column walks the cursor past the last row, as the two checks after it show.
    // The MoveNext that follows is therefore one step too many.
    EXPECT_EQ(column(*rs, u"Name"_qs), (QStringList {u"a"_qs, u"b"_qs, u"c"_qs}));
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->bof());
    // Standing at the end is a normal state that a loop can test for. Moving on from there is the
    // error.
    const ErrorRecord e = recordOf([&] { rs->moveNext(); });
    EXPECT_EQ(e.number, NoCurrentRecord);
    EXPECT_TRUE(e.description.startsWith(u"Either BOF or EOF is True, or the current record has been deleted"));
}

TEST(RecordsetPendingRow, AddNewTakesInThePreviousNewRow)
{
    ComPtr<Recordset> rs = namesTable({});
    // The new row is current at once, before any update: its fields read as Null and the cursor is
    // at neither end.
    rs->addNew();
    EXPECT_TRUE(rs->value(Variant(u"Name")).isNull());
    EXPECT_TRUE(rs->value(Variant(u"Pos")).isNull());
    EXPECT_FALSE(rs->eof() || rs->bof());
    rs->setValue(Variant(u"Name"), Variant(u"first"));
    EXPECT_EQ(rs->recordCount(), 1); // the pending row counts
    // A second AddNew does not drop the row still pending but adds it to the table first, so two
    // rows exist although Update was never called.
    rs->addNew();
    rs->setValue(Variant(u"Name"), Variant(u"second"));
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->rowCountAll(), 2);
    // MoveFirst takes in the second and stands on the first.
    rs->moveFirst();
    EXPECT_EQ(currentName(*rs), u"first");
    EXPECT_EQ(column(*rs, u"Name"_qs), (QStringList {u"first"_qs, u"second"_qs}));
}

TEST(RecordsetPendingRow, UpdateAndMoveNextTakeItIn)
{
    ComPtr<Recordset> rs = namesTable({u"a"_qs});
    rs->addNew();
    rs->setValue(Variant(u"Name"), Variant(u"b"));
    // Update turns the pending row into an ordinary one without moving the cursor. Calling it
    // again with nothing pending is harmless.
    rs->update();
    EXPECT_EQ(currentName(*rs), u"b"); // stays on the row just taken in
    rs->update(); // nothing pending: no change
    EXPECT_EQ(rs->recordCount(), 2);

    rs->addNew();
    rs->setValue(Variant(u"Name"), Variant(u"c"));
    rs->moveNext(); // takes it in and moves past it
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(column(*rs, u"Name"_qs), (QStringList {u"a"_qs, u"b"_qs, u"c"_qs}));
}

// A pending row was never part of the table, so deleting it merely forgets it. The cursor ends at
// EOF and does not return to the row that was current before AddNew.
TEST(RecordsetPendingRow, DeleteDiscardsIt)
{
    ComPtr<Recordset> rs = namesTable({u"a"_qs});
    rs->addNew();
    rs->setValue(Variant(u"Name"), Variant(u"gone"));
    rs->deleteCurrent();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(column(*rs, u"Name"_qs), QStringList {u"a"_qs});
}

// Deleting leaves the cursor on a gap. That place is neither BOF nor EOF, but it has no values and
// cannot be deleted again.
TEST(RecordsetDelete, StaysOnTheDeletedPlaceAndMovesToTheNextSurvivor)
{
    ComPtr<Recordset> rs = namesTable({u"a"_qs, u"b"_qs, u"c"_qs});
    rs->moveFirst();
    rs->deleteCurrent();
    EXPECT_FALSE(rs->eof());
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(errorOf([&] { rs->value(Variant(u"Name")); }), NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->deleteCurrent(); }), NoCurrentRecord);
    EXPECT_EQ(rs->recordCount(), 2);
    // From the gap left by a, one step leads to b. If the delete had already moved the cursor on,
    // this step would land on c.
    rs->moveNext();
    EXPECT_EQ(currentName(*rs), u"b"); // not skipped
    rs->moveNext();
    rs->deleteCurrent(); // the last row: nothing survives after it
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(column(*rs, u"Name"_qs), QStringList {u"b"_qs});
}

// Of six rows the filter shows the four named x. They include neighbours as well as the first and
// last row, the places where a walk that deletes is likely to skip or overrun.
TEST(RecordsetDelete, DeletingUnderAFilterRemovesExactlyTheMatchingRows)
{
    // The way a store deletes the rows a filter selects.
    ComPtr<Recordset> rs = namesTable({u"x"_qs, u"keep1"_qs, u"x"_qs, u"x"_qs, u"keep2"_qs, u"x"_qs});
    rs->setFilter(QStringLiteral("Name='x'"));
    ASSERT_EQ(rs->recordCount(), 4);
    rs->moveFirst();
    while (!rs->eof()) {
        // Deleting the last visible row puts the cursor at EOF straight away. The test before
        // MoveNext is needed because moving on from EOF is an error.
        rs->deleteCurrent();
        if (!rs->eof())
            rs->moveNext();
    }
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->bof() && rs->eof());
    rs->setFilter(QString());
    EXPECT_EQ(column(*rs, u"Name"_qs), (QStringList {u"keep1"_qs, u"keep2"_qs}));
}

TEST(RecordsetFilterCount, CountsVisibleRowsAndNewRowsJoinTheView)
{
    ComPtr<Recordset> rs = namesTable({u"a"_qs, u"b"_qs, u"a"_qs});
    // Setting the filter also moves to the first match, so Pos reads 1 without a MoveFirst.
    rs->setFilter(QStringLiteral("Name = 'a'"));
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value(Variant(u"Pos")).toInt64(), 1);
    // The new row is counted before it has a name. It then gets "z", which does not match, and
    // still stays visible: the view admits new rows without testing them.
    rs->addNew();
    EXPECT_EQ(rs->recordCount(), 3);
    rs->setValue(Variant(u"Name"), Variant(u"z"));
    rs->update();
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(column(*rs, u"Name"_qs), (QStringList {u"a"_qs, u"a"_qs, u"z"_qs}));
    // Clearing the filter brings b back, giving four rows. The next filter matches none, and the
    // table then looks empty, with both ends true.
    rs->setFilter(QString());
    EXPECT_EQ(rs->recordCount(), 4);
    rs->setFilter(QStringLiteral("Name = 'nothing'"));
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(rs->eof() && rs->bof());
}

// Fields can be defined on a closed table, but each operation listed must fail with the same error
// until the table is opened.
TEST(RecordsetState, OperationsNeedAnOpenTable)
{
    ComPtr<Recordset> rs = Recordset::create();
    rs->appendField({QStringLiteral("Name"), DataType::VarWChar, 10});
    const std::function<void()> ops[] = {
        [&] { rs->addNew(); },
        [&] { rs->update(); },
        [&] { rs->moveFirst(); },
        [&] { rs->moveNext(); },
        [&] { rs->eof(); },
        [&] { rs->recordCount(); },
        [&] { rs->setFilter(u""_qs); },
        [&] { rs->value(Variant(qint32(0))); },
        [&] { rs->close(); },
        [&] { rs->appendRow({Variant(u"x")}); },
    };
    for (const auto &op : ops)
        EXPECT_EQ(errorOf(op), RecordsetError);
    rs->open();
    // Opening an open table is an error too, and not a silent restart that would lose rows.
    EXPECT_EQ(errorOf([&] { rs->open(); }), RecordsetError);
    rs->addNew();
    rs->setValue(Variant(u"name"), Variant(u"x"));
    // Closed while a new row is still pending, so that row has to go along with the others.
    rs->close();
    // Closing drops the rows and keeps the fields; the table opens again empty.
    rs->open();
    EXPECT_EQ(rs->fieldCount(), 1);
    EXPECT_EQ(rs->recordCount(), 0);
}

// ---- fields and values -----------------------------------------------------------------------------------

TEST(RecordsetFields, DefinitionsOnlyChangeWhileClosed)
{
    ComPtr<Recordset> rs = Recordset::create();
    rs->appendField({QStringLiteral("FName"), DataType::VarWChar, 30});
    rs->appendField({QStringLiteral("FSize"), DataType::Single, 0, 0x78});
    // Field names are found without regard to letter case, and an unknown name gives -1 here
    // instead of an error.
    EXPECT_EQ(rs->fieldIndex(u"fname"_qs), 0);
    EXPECT_EQ(rs->fieldIndex(u"FSIZE"_qs), 1);
    EXPECT_EQ(rs->fieldIndex(u"other"_qs), -1);
    EXPECT_EQ(rs->field(1).attributes, 0x78);

    // Each definition breaks one rule: a name already taken, an empty name, a type number the
    // table does not accept, a negative size. None of them may be added, which the later count of
    // two fields confirms.
    const QList<FieldDef> bad = {
        {QStringLiteral("fname"), DataType::Integer}, // same name in other letter case
        {QString(), DataType::Integer},
        {QStringLiteral("Odd"), 8},
        {QStringLiteral("Neg"), DataType::VarWChar, -1},
    };
    for (const FieldDef &f : bad)
        EXPECT_EQ(errorOf([&] { rs->appendField(f); }), RecordsetError) << f.name.toStdString();

    // Size and attributes of an existing field can still be changed here because the table is
    // closed. After open the same calls are refused and the size stays at 40.
    rs->setFieldDefinedSize(0, 40);
    rs->setFieldAttributes(0, FieldAttr::IsNullable);
    EXPECT_EQ(rs->field(0).definedSize, 40);
    EXPECT_EQ(rs->field(0).attributes, FieldAttr::IsNullable);

    rs->open();
    const ErrorRecord e = recordOf([&] { rs->appendField({QStringLiteral("Late"), DataType::Integer}); });
    EXPECT_EQ(e.number, RecordsetError);
    EXPECT_TRUE(e.description.contains(u"open"));
    EXPECT_EQ(errorOf([&] { rs->setFieldDefinedSize(0, 10); }), RecordsetError);
    EXPECT_EQ(errorOf([&] { rs->setFieldAttributes(0, 0); }), RecordsetError);
    EXPECT_EQ(rs->fieldCount(), 2);
    EXPECT_EQ(rs->field(0).definedSize, 40);
}

// One assignment and its outcome. The field type decides the type of the value read back, whatever
// type was assigned.
struct ValueCase
{
    qint32 type;
    Variant assigned;
    Variant stored; // Empty: the assignment fails with `error`
    qint32 error = 0;
};

TEST(RecordsetValues, KeepTheirFieldType)
{
    // 3.5 in a SmallInt rounds to 4, and 1.23456 in a Currency is kept as 12346 ten-thousandths,
    // which is 1.2346. Both byte-sized types read back as 16-bit numbers but keep their own
    // limits, so 128 overflows TinyInt and -1 overflows UnsignedTinyInt. Null and Empty are both
    // stored as Null.
    const ValueCase cases[] = {
        {DataType::SmallInt, Variant(3.5), Variant(qint16(4))},
        {DataType::SmallInt, Variant(qint32(40000)), {}, StdError::Overflow},
        {DataType::Integer, Variant(u"12"), Variant(qint32(12))},
        {DataType::Integer, Variant(u"abc"), {}, StdError::TypeMismatch},
        {DataType::Integer, Variant(3e10), {}, StdError::Overflow},
        {DataType::TinyInt, Variant(qint32(-128)), Variant(qint16(-128))},
        {DataType::TinyInt, Variant(qint32(128)), {}, StdError::Overflow},
        {DataType::UnsignedTinyInt, Variant(qint32(255)), Variant(qint16(255))},
        {DataType::UnsignedTinyInt, Variant(qint32(-1)), {}, StdError::Overflow},
        {DataType::BigInt, Variant(qint64(1) << 40), Variant(qint64(1) << 40)},
        {DataType::BigInt, Variant(qint32(7)), Variant(qint64(7))},
        {DataType::Single, Variant(0.1), Variant(0.1f)},
        {DataType::Double, Variant(qint32(1)), Variant(1.0)},
        {DataType::Currency, Variant(1.23456), Variant(Currency {12346})},
        {DataType::Numeric, Variant(Currency {25000}), Variant(2.5)},
        {DataType::Date, Variant(45000.5), Variant(45000.5)},
        {DataType::Boolean, Variant(qint32(1)), Variant(true)},
        {DataType::Boolean, Variant(u"False"), Variant(false)},
        {DataType::VarWChar, Variant(qint32(12)), Variant(u"12")},
        {DataType::LongVarChar, Variant(true), Variant(u"True")},
        {DataType::Integer, Variant::null(), Variant::null()},
        {DataType::VarWChar, Variant(), Variant::null()},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 from %2").arg(c.type).arg(c.assigned.debugText()).toStdString());
        // The row starts out as Null, so a failed assignment that stored something after all would
        // be noticed.
        ComPtr<Recordset> rs = makeTable({{QStringLiteral("F"), c.type}}, {{Variant::null()}});
        rs->moveFirst();
        if (c.error) {
            EXPECT_EQ(errorOf([&] { rs->setValue(Variant(u"F"), c.assigned); }), c.error);
            EXPECT_TRUE(rs->value(Variant(u"F")).isNull());
        } else {
            rs->setValue(Variant(u"F"), c.assigned);
            EXPECT_EQ(rs->value(Variant(u"F")), c.stored) << rs->value(Variant(u"F")).debugText().toStdString();
        }
    }
}

// The size limits characters and not bytes: the five Chinese characters fit a field of size 5,
// while six Latin letters do not. Size 0 means no limit, and the two long text types take longer
// text whatever their size.
TEST(RecordsetValues, TextLongerThanItsFieldFailsAndNothingIsCut)
{
    const struct
    {
        qint32 type;
        qint32 size;
        bool limited;
    } cases[] = {
        {DataType::VarWChar, 5, true},
        {DataType::VarChar, 5, true},
        {DataType::WChar, 5, true},
        {DataType::Char, 5, true},
        {DataType::VarWChar, 0, false},
        {DataType::LongVarWChar, 5, false},
        {DataType::LongVarChar, 5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        ComPtr<Recordset> rs = makeTable({{QStringLiteral("FCaption"), c.type, c.size}}, {{u"old"}});
        rs->moveFirst();
        rs->setValue(Variant(u"FCaption"), Variant(u"凭证标题五")); // five characters fit
        // recordOf is used for both outcomes. A call that succeeds leaves the number at 0, which
        // the unlimited cases check for.
        const ErrorRecord e = recordOf([&] { rs->setValue(Variant(u"FCaption"), Variant(u"abcdef")); });
        if (c.limited) {
            EXPECT_EQ(e.number, RecordsetError);
            // The message has to name the field and its limit, so that the user can tell which
            // text was too long.
            EXPECT_TRUE(e.description.contains(u"FCaption") && e.description.contains(u"5"))
                << e.description.toStdString();
            EXPECT_EQ(rs->value(Variant(u"FCaption")).toString(), u"凭证标题五");
            // A new row and a loaded row are held to the same limit.
            rs->addNew();
            EXPECT_EQ(errorOf([&] { rs->setValue(Variant(u"FCaption"), Variant(u"abcdef")); }), RecordsetError);
            EXPECT_EQ(errorOf([&] { rs->appendRow({Variant(u"abcdef")}); }), RecordsetError);
            // The loaded row and the new row make two. The refused appendRow must not leave a
            // third one, filled or empty.
            EXPECT_EQ(rs->rowCountAll(), 2);
        } else {
            EXPECT_EQ(e.number, 0);
            EXPECT_EQ(rs->value(Variant(u"FCaption")).toString(), u"abcdef");
        }
    }
}

// Positions start at 0 here, so 1 is the Pos field. A Double is accepted when it is a whole
// number: 1.0 works, while 0.5 is refused and not rounded.
TEST(RecordsetValues, FieldsByPositionOrName)
{
    ComPtr<Recordset> rs = namesTable({u"a"_qs});
    EXPECT_EQ(rs->value(Variant(qint32(1))).toInt64(), 1);
    EXPECT_EQ(rs->value(Variant(1.0)).toInt64(), 1);
    EXPECT_EQ(rs->value(Variant(u"NAME")).toString(), u"a");
    for (const Variant &bad : {Variant(qint32(2)), Variant(qint32(-1)), Variant(0.5), Variant(u"Nope"), Variant()})
        EXPECT_EQ(errorOf([&] { rs->value(bad); }), ItemNotFound) << bad.debugText().toStdString();
}

// ---- persistence marks -----------------------------------------------------------------------------------

ComPtr<Recordset> loadedTable()
{
    ComPtr<Recordset> rs
        = makeTable({{QStringLiteral("FName"), DataType::VarWChar, 30}, {QStringLiteral("FIndex"), DataType::BigInt}});
    RecordsetStorage::appendRow(*rs, {Variant(u"a"), Variant(u"1")}, 11); // coerced like an assignment
    RecordsetStorage::appendRow(*rs, {Variant(u"b"), Variant(qint32(2))}, 12);
    RecordsetStorage::appendRow(*rs, {Variant(u"c"), Variant::null()}, 13);
    return rs;
}

// Starts from stored rows a, b and c, edits b, deletes c, adds d and leaves e pending. The store
// must then be told of b, d and e as rows to write and of key 13 as one to remove, until
// acceptChanges settles it all.
TEST(RecordsetPersistence, TracksDirtyAddedAndDeletedRowsUntilAccepted)
{
    ComPtr<Recordset> rs = loadedTable();
    // A table loaded into an empty view stands on its first row.
    EXPECT_EQ(rs->value(Variant(u"FName")).toString(), u"a");
    EXPECT_EQ(rs->value(Variant(u"FIndex")), Variant(qint64(1)));
    for (const auto &r : RecordsetStorage::allRows(*rs))
        EXPECT_FALSE(r.dirty);

    rs->setFilter(QStringLiteral("FName = 'b'"));
    rs->setValue(Variant(u"FIndex"), Variant(qint64(2))); // assigned, even if equal: dirty
    // The filter moves to c, so the delete below hits the row with key 13. That row leaves the
    // list, and its key is remembered for the store.
    rs->setFilter(QStringLiteral("FName = 'c'"));
    rs->deleteCurrent();
    rs->addNew();
    rs->setValue(Variant(u"FName"), Variant(u"d"));
    rs->update();
    rs->addNew(); // pending, listed last
    rs->setValue(Variant(u"FName"), Variant(u"e"));

    // The stored rows keep their order, the added ones follow, and the pending row comes last. The
    // added ones have key 0 because the store has not given them a key yet.
    const QList<RecordsetStorage::StoredRow> rows = RecordsetStorage::allRows(*rs);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rs->rowCountAll(), 4);
    const struct
    {
        qint64 key;
        bool dirty;
        const char16_t *name;
    } expected[] = {{11, false, u"a"}, {12, true, u"b"}, {0, true, u"d"}, {0, true, u"e"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].storeKey, expected[i].key) << i;
        EXPECT_EQ(rows[i].dirty, expected[i].dirty) << i;
        EXPECT_EQ(rows[i].values[0].toString(), QString::fromUtf16(expected[i].name)) << i;
    }
    EXPECT_EQ(RecordsetStorage::deletedStoreKeys(*rs), QList<qint64> {13});

    // Wrong key counts or a zero key change nothing.
    EXPECT_EQ(errorOf([&] { RecordsetStorage::acceptChanges(*rs, {21}); }), RecordsetError);
    EXPECT_EQ(errorOf([&] { RecordsetStorage::acceptChanges(*rs, {21, 0}); }), RecordsetError);
    EXPECT_EQ(RecordsetStorage::allRows(*rs)[1].dirty, true);

    // The keys go to the added rows in their order: d gets 21 and e gets 22. Rows a and b keep 11
    // and 12, the marks are cleared, and the deleted key is forgotten.
    RecordsetStorage::acceptChanges(*rs, {21, 22});
    const QList<RecordsetStorage::StoredRow> after = RecordsetStorage::allRows(*rs);
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[2].storeKey, 21);
    EXPECT_EQ(after[3].storeKey, 22);
    for (const auto &r : after)
        EXPECT_FALSE(r.dirty);
    EXPECT_TRUE(RecordsetStorage::deletedStoreKeys(*rs).isEmpty());
}

TEST(RecordsetPersistence, AppendRowRejectsRowsThatDoNotFit)
{
    ComPtr<Recordset> rs = loadedTable();
    // One value for a table of two fields. The next call has the right number, but "many" does not
    // convert to BigInt. Neither may leave a partial row behind.
    EXPECT_EQ(errorOf([&] { RecordsetStorage::appendRow(*rs, {Variant(u"x")}, 20); }), RecordsetError);
    EXPECT_EQ(errorOf([&] {
        RecordsetStorage::appendRow(*rs, {Variant(u"x"), Variant(u"many")}, 20);
    }),
        StdError::TypeMismatch);
    EXPECT_EQ(rs->rowCountAll(), 3);
    rs->appendRow({Variant(u"x"), Variant()}); // key 0: an added row
    EXPECT_TRUE(RecordsetStorage::allRows(*rs).last().dirty);
}

TEST(RecordsetPersistence, CloneIsIndependentAndKeepsFilterAndPosition)
{
    ComPtr<Recordset> rs = loadedTable();
    // Matches a with 1 and b with 2. The index of c is Null, which does not satisfy the
    // comparison. MoveNext then puts the cursor on b before the clone is made.
    rs->setFilter(QStringLiteral("FIndex >= 1"));
    rs->moveNext();
    ComPtr<Recordset> copy = rs->cloneTable();
    EXPECT_EQ(copy->filter(), u"FIndex >= 1");
    EXPECT_EQ(copy->recordCount(), 2);
    EXPECT_EQ(copy->value(Variant(u"FName")).toString(), u"b");

    // The clone has its current row changed and deleted and a new one added. The original must
    // keep its name, row count and marks throughout.
    copy->setValue(Variant(u"FName"), Variant(u"changed"));
    copy->deleteCurrent();
    copy->addNew();
    EXPECT_EQ(rs->value(Variant(u"FName")).toString(), u"b");
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_FALSE(RecordsetStorage::allRows(*rs)[1].dirty);
    EXPECT_TRUE(RecordsetStorage::deletedStoreKeys(*rs).isEmpty());

    rs->setValue(Variant(u"FName"), Variant(u"mine"));
    copy->setFilter(QString());
    // Without the filter the clone shows a, c and its unnamed new row. Row b is gone, and its key
    // 12 is listed as deleted even though the row was edited first.
    EXPECT_EQ(column(*copy, u"FName"_qs), (QStringList {u"a"_qs, u"c"_qs, u"<null>"_qs}));
    EXPECT_EQ(RecordsetStorage::deletedStoreKeys(*copy), QList<qint64> {12});
    rs->setFilter(QString());
    EXPECT_EQ(column(*rs, u"FName"_qs), (QStringList {u"a"_qs, u"mine"_qs, u"c"_qs}));
}

// ---- automation members ----------------------------------------------------------------------------------

TEST(RecordsetAutomation, ScriptBuildsFillsAndFiltersATable)
{
    // Built in: no registration needed.
    const AutoObject rs = AutoObject::create(QStringLiteral("ADODB.Recordset"));
    rs.put(u"CursorLocation"_qs, qint32(3));
    EXPECT_EQ(rs.get(u"CursorLocation"_qs), Variant(qint32(3)));
    // This one field list is used both before and after Open, so it must follow the table's
    // current state and not a copy made here.
    const AutoObject fields(rs.get(u"Fields"_qs).toObject());
    fields.call(u"Append"_qs, {Variant(u"FUserID"), qint32(DataType::BigInt)});
    // Append takes name, type, size and attributes, as the field object read back below shows.
    // Size and attributes may be left out.
    fields.call(u"Append"_qs, {Variant(u"FSettingName"), qint32(DataType::VarWChar), qint32(30), qint32(-1)});
    fields.call(u"Append"_qs, {Variant(u"FFontSize"), qint32(DataType::Single), qint32(0), qint32(-1)});
    EXPECT_EQ(rs.get(u"State"_qs), Variant(qint32(0)));
    rs.call(u"Open"_qs);
    EXPECT_EQ(rs.get(u"State"_qs), Variant(qint32(1)));
    EXPECT_EQ(fields.get(u"Count"_qs), Variant(qint32(3)));

    const AutoObject f1(fields.get(u"Item"_qs, {qint32(1)}).toObject());
    EXPECT_EQ(f1.get(u"Name"_qs), Variant(u"FSettingName"));
    // The type reads back as a plain number; 202 is the value of the VarWChar type this field was
    // appended with.
    EXPECT_EQ(f1.get(u"Type"_qs), Variant(qint32(202)));
    EXPECT_EQ(f1.get(u"DefinedSize"_qs), Variant(qint32(30)));
    EXPECT_EQ(f1.get(u"Attributes"_qs), Variant(qint32(-1)));
    EXPECT_EQ(errorOf([&] { f1.put(u"DefinedSize"_qs, qint32(10)); }), RecordsetError);
    EXPECT_EQ(errorOf([&] { fields.call(u"Append"_qs, {Variant(u"Late"), qint32(3)}); }), RecordsetError);

    // The second AddNew takes in the row for user 0, and the Update after the loop takes in the
    // row for user 7.
    for (qint32 user : {0, 7}) {
        rs.call(u"AddNew"_qs);
        rs.put(u"Collect"_qs, {Variant(u"fuserid")}, qint32(user));
        rs.put(u"Collect"_qs, {Variant(u"FSettingName")}, Variant(u"A'B"));
        // Through the field object and its default member.
        const AutoObject size(fields.get(u"Item"_qs, {Variant(u"FFONTSIZE")}).toObject());
        // Writing to the field object changes the current row of the table. The text "10.5"
        // becomes a Single there, and Collect reads that same value by position.
        size.put(u"Value"_qs, Variant(u"10.5"));
        EXPECT_EQ(rs.get(u"Collect"_qs, {qint32(2)}), Variant(10.5f));
    }
    rs.call(u"Update"_qs);
    EXPECT_EQ(rs.get(u"RecordCount"_qs), Variant(qint32(2)));

    // Inside a quoted text two quotes stand for one, so the condition looks for A'B. Both rows
    // carry that name, and the user number narrows the result to one.
    rs.put(u"Filter"_qs, Variant(u"FUserID =7 And FSettingName ='A''B'"));
    EXPECT_EQ(rs.get(u"Filter"_qs), Variant(u"FUserID =7 And FSettingName ='A''B'"));
    EXPECT_EQ(rs.get(u"RecordCount"_qs), Variant(qint32(1)));
    EXPECT_EQ(rs.get(u"EOF"_qs), Variant(false));
    EXPECT_EQ(rs.get(u"BOF"_qs), Variant(false));
    // rs("FUserID") reaches the field, as a script's default member chain does.
    EXPECT_EQ(AutoObject(rs.get(u"Fields"_qs, {Variant(u"FUserID")}).toObject()).get(u"Value"_qs), Variant(qint64(7)));

    // A filter that cannot be parsed is refused as a whole. The earlier filter stays in force,
    // which the unchanged count of 1 shows.
    const ErrorRecord bad = recordOf([&] { rs.put(u"Filter"_qs, Variant(u"FUserID = = 7")); });
    EXPECT_EQ(bad.number, RecordsetError);
    EXPECT_TRUE(bad.description.startsWith(u"Filter: "));
    EXPECT_EQ(rs.get(u"RecordCount"_qs), Variant(qint32(1)));

    rs.put(u"Filter"_qs, qint32(0)); // the numeric "no filter"
    EXPECT_EQ(rs.get(u"RecordCount"_qs), Variant(qint32(2)));
    rs.call(u"MoveFirst"_qs);
    // Removes the row of user 0. MoveNext must then reach user 7, and the step after that must
    // reach the end.
    rs.call(u"Delete"_qs);
    rs.call(u"MoveNext"_qs);
    EXPECT_EQ(rs.get(u"Collect"_qs, {Variant(u"FUserID")}), Variant(qint64(7)));
    rs.call(u"MoveNext"_qs);
    EXPECT_EQ(rs.get(u"EOF"_qs), Variant(true));
    EXPECT_EQ(errorOf([&] { rs.get(u"Collect"_qs, {qint32(0)}); }), NoCurrentRecord);
    rs.call(u"Close"_qs);
    EXPECT_EQ(rs.get(u"State"_qs), Variant(qint32(0)));
}

// The field list and both directions of Collect are separate ways to a field. All three must
// report the same number, text and source.
TEST(RecordsetAutomation, UnknownFieldsReportItemNotFound)
{
    const AutoObject rs(namesTable({u"a"_qs})->asDispatch());
    const AutoObject fields(rs.get(u"Fields"_qs).toObject());
    // The table has the fields Name and Pos, so 2 is the first position past the end.
    for (const Variant &index : {Variant(qint32(2)), Variant(u"Missing")}) {
        for (const auto &call : std::initializer_list<std::function<void()>> {
                 [&] { fields.get(u"Item"_qs, {index}); },
                 [&] { rs.get(u"Collect"_qs, {index}); },
                 [&] { rs.put(u"Collect"_qs, {index}, Variant(u"x")); },
             }) {
            const ErrorRecord e = recordOf(call);
            EXPECT_EQ(e.number, ItemNotFound);
            EXPECT_EQ(e.description,
                u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
            EXPECT_EQ(e.source, u"ADODB.Recordset");
        }
    }
}

} // namespace

TEST(RecordsetChangeMarks, ChangedRowsAndKeySummaryFollowEditsAddsDeletesAndAcceptance)
{
    using namespace Ordwen::RecordsetTest;
    ComPtr<Recordset> rs = makeTable({{QStringLiteral("FName"), DataType::VarWChar, 20}});
    for (qint64 key : {1, 2, 3, 4, 5})
        RecordsetStorage::appendRow(*rs, {QStringLiteral("r%1").arg(key)}, key);
    // Builds the expected checksum from a plain list of keys. It is a sum of mixed keys, so it
    // does not depend on their order; whether the keys rise is reported separately in the ordered
    // flag.
    auto checksum = [](std::initializer_list<qint64> keys) {
        quint64 sum = 0;
        for (qint64 k : keys)
            sum += RecordsetStorage::mixStoreKey(k);
        return sum;
    };
    RecordsetStorage::StoreKeySummary s = RecordsetStorage::storeKeySummary(*rs);
    EXPECT_EQ(s.count, 5);
    EXPECT_EQ(s.checksum, checksum({1, 2, 3, 4, 5}));
    EXPECT_TRUE(s.ordered);
    EXPECT_TRUE(RecordsetStorage::changedRows(*rs).isEmpty());

    rs->setFilter(QStringLiteral("FName = 'r2'"));
    rs->setValue(Variant(u"FName"), Variant(u"two"));
    // The filter picked this row while it was still named r2, and it stays current after the first
    // rename, so the second assignment hits the same row. It must be listed once, with the later
    // text.
    rs->setValue(Variant(u"FName"), Variant(u"deux")); // marked once
    rs->setFilter(QStringLiteral("FName = 'r4'"));
    rs->deleteCurrent();
    rs->setFilter(QString());
    rs->addNew();
    rs->setValue(Variant(u"FName"), Variant(u"new"));

    // The edited row and the pending one are listed. The deleted row is not: it is reported
    // through its key instead.
    const QList<RecordsetStorage::StoredRow> changed = RecordsetStorage::changedRows(*rs);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0].storeKey, 2);
    EXPECT_EQ(changed[0].values[0].toString(), QStringLiteral("deux"));
    EXPECT_EQ(changed[1].storeKey, 0) << "the pending row comes last";
    EXPECT_EQ(RecordsetStorage::storeKeySummary(*rs).count, 5) << "a deleted key counts until the changes are accepted";

    // One row waits for a key, so one key is given. The summary drops 4 and gains 10, and the
    // count stays at 5 because one row left and one came.
    RecordsetStorage::acceptChanges(*rs, {10});
    s = RecordsetStorage::storeKeySummary(*rs);
    EXPECT_EQ(s.count, 5);
    EXPECT_EQ(s.checksum, checksum({1, 2, 3, 5, 10}));
    EXPECT_TRUE(s.ordered);
    EXPECT_TRUE(RecordsetStorage::changedRows(*rs).isEmpty());
    EXPECT_TRUE(RecordsetStorage::deletedStoreKeys(*rs).isEmpty());

    // A clone keeps its own marks.
    ComPtr<Recordset> copy = rs->cloneTable();
    copy->moveFirst();
    copy->setValue(Variant(u"FName"), Variant(u"changed in the copy"));
    // The change in the copy is marked there alone. Shared marks would make the original report a
    // row it never changed.
    EXPECT_EQ(RecordsetStorage::changedRows(*copy).size(), 1);
    EXPECT_TRUE(RecordsetStorage::changedRows(*rs).isEmpty());

    // Keys that do not rise, or a loaded row after an added one, break the order.
    ComPtr<Recordset> odd = makeTable({{QStringLiteral("FName"), DataType::VarWChar, 20}});
    // Key 7 comes before key 3, so the keys fall and the ordered flag must be off.
    RecordsetStorage::appendRow(*odd, {QStringLiteral("a")}, 7);
    RecordsetStorage::appendRow(*odd, {QStringLiteral("b")}, 3);
    EXPECT_FALSE(RecordsetStorage::storeKeySummary(*odd).ordered);
}

// A token identifies a table more reliably than its address, because memory can be reused after a
// table is gone. A clone gets a token of its own, while closing and reopening a table keeps the
// one it had.
TEST(RecordsetStorageToken, NamesOneTableForTheLifeOfTheProcess)
{
    ComPtr<Recordset> first = makeTable({{QStringLiteral("A"), DataType::VarWChar, 10}}, {{Variant(u"x")}});
    const quint64 firstToken = RecordsetStorage::token(*first);
    // Kept for comparing addresses and not for access, since the table is released below.
    const Recordset *firstAddress = first.get();
    const ComPtr<Recordset> clone = first->cloneTable();
    EXPECT_NE(RecordsetStorage::token(*clone), firstToken);
    first->close();
    first->open();
    EXPECT_EQ(RecordsetStorage::token(*first), firstToken);

    // A table made where a released one lived does not inherit its token.
    first.reset();
    bool sawReusedAddress = false;
    // Holds on to each new table, so every round has to get a different block of memory, which
    // gives the old address a chance to come up. The loop ends when it does, or after 64 tables.
    QList<ComPtr<Recordset>> later;
    for (int i = 0; i < 64 && !sawReusedAddress; ++i) {
        later.append(Recordset::create());
        EXPECT_NE(RecordsetStorage::token(*later.last()), firstToken);
        EXPECT_NE(RecordsetStorage::token(*later.last()), RecordsetStorage::token(*clone));
        sawReusedAddress = later.last().get() == firstAddress;
    }
}
