// The profile store's row lookups (FindRows, ColumnValues) against whole loads of the same sections:
// the rows and values they give, their answers for sections they do not answer for, transactions, a
// store made without the index of text cells, and a damaged file.

#include "hostenv/userprofile.h"
#include "profilestore/common/profiledictionary.h"
#include "profilestore/common/profilestore_p.h"
#include "profilestore/fakeclientbase.h"
#include "profilestore/profiletables.h"
#include "profilestore/sqlite/sqlitefile_p.h"

#include "platform/classregistry.h"
#include "platform/collection.h"
#include "platform/dispatchcall.h"
#include "platform/platformtest.h"
#include "platform/recordset_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

using namespace Ordwen;
using namespace Ordwen::HostEnv;

namespace {

const QString kApp = QStringLiteral("ORU");
const QString kSection = QStringLiteral("S");
const QString kName = QStringLiteral("FSettingName");

using Ordwen::Test::registerFakes;

using Ordwen::Test::makeTable;

/// A table of many names: names that differ from one another only in letter case, blanks at either
/// end, Unicode form, width or a lone surrogate; a name twice; Null; the empty text; and names that
/// stand in another text field of rows named otherwise.
const QList<FieldDef> kFields = {
    {QStringLiteral("FUserID"), DataType::BigInt, 0, -1},
    {kName, DataType::VarWChar, 30, -1},
    {QStringLiteral("FIndex"), DataType::BigInt, 0, -1},
    {QStringLiteral("FNote"), DataType::VarWChar, 30, -1},
    {QStringLiteral("FSize"), DataType::Single, 0, -1},
    {QStringLiteral("FBold"), DataType::Boolean, 0, -1},
};

const QStringList &alikeNames()
{
    static const QStringList names = {
        u"Main"_qs,
        u"main"_qs,
        u"MAIN"_qs,
        u" Main"_qs,
        u"Main "_qs,
        u"Caf\u00e9"_qs,
        u"Cafe\u0301"_qs,
        u"\uff2d\uff41\uff49\uff4e"_qs,
        u"\u03a3\u03c7\u03ad\u03b4\u03b9\u03bf"_qs,
        u"\u03c3\u03c7\u03ad\u03b4\u03b9\u03bf"_qs,
        QStringLiteral("A") + QChar(0xD800),
        QStringLiteral("A") + QChar(0xDC00),
        QStringLiteral("A") + QChar(0xD83D) + QChar(0xDE00),
        u"12"_qs,
        u"it's"_qs,
        QString(),
    };
    return names;
}

/// `rounds` times every name, with its index, note and size telling the rows apart.
ComPtr<Recordset> manyNames(qint64 user = 7, int rounds = 2)
{
    QList<QList<Variant>> rows;
    qint64 index = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &name : alikeNames()) {
            ++index;
            rows.append({user, name, index, QStringLiteral("note %1").arg(index), float(index) / 4.0f, index % 2 == 0});
        }
        rows.append({user, Variant::null(), ++index, QStringLiteral("Main"), Variant::null(), Variant::null()});
        rows.append({Variant::null(), QStringLiteral("other"), ++index, u"Main"_qs, 0.5f, true});
    }
    return makeTable(kFields, rows);
}

ComPtr<UserProfile> loaded(const QString &app, const QString &section)
{
    ComPtr<UserProfile> p = UserProfile::create();
    p->load(app, section);
    return p;
}

Variant findRows(const QString &section, const QString &field, const QString &text, const QString &app = kApp)
{
    return AutoObject(UserProfile::create()->asDispatch())
        .call(QStringLiteral("FindRows"), {app, section, field, text});
}

Variant columnValues(const QString &section, const QString &field, const QString &app = kApp)
{
    return AutoObject(UserProfile::create()->asDispatch()).call(QStringLiteral("ColumnValues"), {app, section, field});
}

bool isNothing(const Variant &v)
{
    return v.isObject() && !v.toObject();
}

Recordset *tableOf(const Variant &v)
{
    Recordset *t = v.isObject() ? ourObject<Recordset>(v.toObject().get()) : nullptr;
    EXPECT_TRUE(t) << "not a table: " << v.debugText().toStdString();
    return t;
}

QList<Variant> itemsOf(const Variant &v)
{
    Collection *c = v.isObject() ? ourObject<Collection>(v.toObject().get()) : nullptr;
    EXPECT_TRUE(c) << "not a collection: " << v.debugText().toStdString();
    return c ? c->items() : QList<Variant>();
}

/// How a value is written in a failure message: its type and its code units, so that texts that look
/// alike are told apart.
std::string shown(const Variant &v)
{
    std::string out = std::to_string(int(v.type())) + ":";
    if (v.type() != VarType::String)
        return out + v.debugText().toStdString();
    for (const QChar c : v.toString())
        out += QString::number(c.unicode(), 16).toStdString() + " ";
    return out;
}

std::string shown(const QList<QList<Variant>> &rows)
{
    std::string out;
    for (const QList<Variant> &r : rows) {
        out += "[";
        for (const Variant &v : r)
            out += shown(v) + ", ";
        out += "]\n";
    }
    return out;
}

/// The rows of `table` that a filter `field = 'text'` with exact comparison admits, in table order.
QList<QList<Variant>> filtered(Recordset &table, const QString &field, const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    table.setFilter(QStringLiteral("%1 = '%2'").arg(field, quoted), TextComparison::Exact);
    QList<QList<Variant>> rows;
    for (table.moveFirst(); !table.eof(); table.moveNext()) {
        QList<Variant> row;
        for (qsizetype i = 0; i < table.fieldCount(); ++i)
            row.append(table.value(qint32(i)));
        rows.append(row);
    }
    table.setFilter(QString());
    return rows;
}

/// Every row of a table regardless of filter and position.
QList<QList<Variant>> allRows(const Recordset &table)
{
    return table.rowValues();
}

/// The rows FindRows gives.
QList<QList<Variant>> foundRows(const QString &text, const QString &field = kName, const QString &section = kSection)
{
    const Variant found = findRows(section, field, text);
    const Recordset *t = tableOf(found);
    return t ? t->rowValues() : QList<QList<Variant>>();
}

void expectSameFields(const Recordset &a, const Recordset &b)
{
    ASSERT_EQ(a.fieldCount(), b.fieldCount());
    for (qsizetype i = 0; i < a.fieldCount(); ++i) {
        EXPECT_EQ(a.field(i).name, b.field(i).name) << i;
        EXPECT_EQ(a.field(i).type, b.field(i).type) << i;
        EXPECT_EQ(a.field(i).definedSize, b.field(i).definedSize) << i;
        EXPECT_EQ(a.field(i).attributes, b.field(i).attributes) << i;
    }
}

/// What FindRows gives must be what a whole load gives once filtered: the same fields, and the same
/// rows in the same order with the same values. The table stands open on its first row.
void expectFoundAsLoaded(const QString &section, const QString &field, const QString &text)
{
    SCOPED_TRACE(shown(Variant(text)) + " in " + field.toStdString());
    const Variant found = findRows(section, field, text);
    Recordset *rows = tableOf(found);
    ASSERT_TRUE(rows);
    const ComPtr<UserProfile> profile = loaded(kApp, section);
    Recordset *whole = tableOf(profile->dictionary()->item(QStringLiteral("t")));
    ASSERT_TRUE(whole);
    expectSameFields(*rows, *whole);
    const QList<QList<Variant>> expected = filtered(*whole, field, text);
    EXPECT_EQ(allRows(*rows), expected) << "found:\n" << shown(allRows(*rows)) << "loaded:\n" << shown(expected);
    EXPECT_EQ(rows->recordCount(), expected.size());
    EXPECT_EQ(rows->eof(), expected.isEmpty());
    if (!expected.isEmpty()) {
        EXPECT_EQ(rows->value(qint32(2)), expected[0][2]) << "the table stands on its first row";
    }
    // A table of its own: changing it leaves the next answer alone.
    if (!expected.isEmpty()) {
        rows->setValue(QStringLiteral("FNote"), QStringLiteral("changed"));
        EXPECT_EQ(foundRows(text, field, section), expected);
    }
}

/// The column of a whole load of the section's one table, in table order.
QList<Variant> loadedColumn(const QString &section, const QString &field)
{
    const ComPtr<ProfileDictionary> d = loaded(kApp, section)->dictionary();
    EXPECT_EQ(d->count(), 1);
    Recordset *t = tableOf(d->items().value(0));
    if (!t)
        return {};
    const qsizetype at = t->fieldIndex(field);
    EXPECT_GE(at, 0) << field.toStdString();
    QList<Variant> out;
    for (const QList<Variant> &r : t->rowValues())
        out.append(r.value(at));
    return out;
}

/// Runs SQL on a store file through a plain connection of its own, without the store's safeguards;
/// the first column of every row, as text.
QStringList plainSql(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    QStringList out;
    const char *tail = sql;
    while (tail && *tail) {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &s, &tail) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db);
            break;
        }
        if (!s)
            break;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))));
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const char *const kIndexSql = "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'profile_cell_by_text'";

/// A fresh store file for each test, with a section of many names.
class LookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("data/ordwen/profile.db"));
        setProfileStorePath(m_path);
        Ordwen::Test::g_user = 7;
        registerFakes();
    }
    void TearDown() override
    {
        setProfileStorePath({});
        closeIdleStoreConnections();
    }

    /// Forgets what the process remembers of the store: the next read opens the file again.
    static void reopen() { closeIdleStoreConnections(); }

    /// Replaces the tables of a section with `tables` (key, item), in order.
    static void store(const QString &section, const QList<std::pair<QString, Variant>> &tables)
    {
        ComPtr<UserProfile> p = loaded(kApp, section);
        p->dictionary()->removeAll();
        for (const auto &[key, item] : tables)
            p->dictionary()->setItem(key, item);
        p->save(kApp, section);
    }
    static void storeTable(const QString &section, const ComPtr<Recordset> &table)
    {
        store(section, {{QStringLiteral("t"), Variant(table->asDispatch())}});
    }

    /// A copy of the store, checkpointed, at a path this process has never opened.
    QString copyOfStore(const QString &name)
    {
        reopen(); // the last connection checkpoints the log into the file
        const QString copy = m_dir.filePath(name);
        EXPECT_TRUE(QFile::copy(m_path, copy));
        return copy;
    }

    QTemporaryDir m_dir;
    QString m_path;
};

// ---- the rows found ----

TEST_F(LookupTest, FindRowsGivesTheRowsAnExactFilterOfAWholeLoadGives)
{
    storeTable(kSection, manyNames());
    // The same names in another section, and in another user's section of the same name with other
    // rows: never found in this one.
    storeTable(QStringLiteral("Elsewhere"), manyNames());
    Ordwen::Test::g_user = 8;
    storeTable(kSection, manyNames(8, 3));
    Ordwen::Test::g_user = 7;

    QStringList texts = alikeNames();
    texts << u"nowhere"_qs << u"MAIN "_qs << u"Main\u0000"_qs << u"note 3"_qs;
    for (const QString &text : std::as_const(texts))
        expectFoundAsLoaded(kSection, kName, text);
    // Another text field, and a field named in other letter case, as filters name fields.
    for (const QString &text : {u"Main"_qs, u"note 3"_qs, u"note 30"_qs})
        expectFoundAsLoaded(kSection, QStringLiteral("FNote"), text);
    expectFoundAsLoaded(kSection, QStringLiteral("fsettingname"), u"Main"_qs);

    // Each user's own rows, asked in turn; and the same answers once the process reads the file anew.
    for (const qint32 user : {8, 7, 8}) {
        Ordwen::Test::g_user = user;
        expectFoundAsLoaded(kSection, kName, u"Main"_qs);
        EXPECT_EQ(foundRows(u"Main"_qs).size(), user == 8 ? 3 : 2) << user;
        EXPECT_EQ(itemsOf(columnValues(kSection, kName)), loadedColumn(kSection, kName)) << user;
    }
    Ordwen::Test::g_user = 7;
    reopen();
    for (const QString &text : std::as_const(texts))
        expectFoundAsLoaded(kSection, kName, text);
}

TEST_F(LookupTest, RowsChangedByASaveAreFoundByTheirNewNames)
{
    storeTable(kSection, manyNames());
    ComPtr<UserProfile> p = loaded(kApp, kSection);
    Recordset *t = tableOf(p->dictionary()->item(QStringLiteral("t")));
    ASSERT_TRUE(t);
    // Rename the first "Main", delete the second "MAIN", add a "Main" at the end.
    t->setFilter(QStringLiteral("FSettingName = 'Main'"), TextComparison::Exact);
    t->setValue(kName, QStringLiteral("Renamed"));
    t->setFilter(QStringLiteral("FSettingName = 'MAIN'"), TextComparison::Exact);
    t->moveNext();
    t->deleteCurrent();
    t->setFilter(QString());
    t->appendRow({qint64(9), QStringLiteral("Main"), qint64(99), QStringLiteral("added"), 1.0f, false});
    p->save(kApp, kSection);

    for (const QString &text : {u"Main"_qs, u"MAIN"_qs, u"Renamed"_qs})
        expectFoundAsLoaded(kSection, kName, text);
    const QList<QList<Variant>> main = foundRows(u"Main"_qs);
    ASSERT_EQ(main.size(), 2);
    EXPECT_EQ(main.last()[3], Variant(QStringLiteral("added")));
}

// ---- what the lookups answer ----

TEST_F(LookupTest, SectionsWithoutATableAnswerNothingAndOthersEmpty)
{
    const ComPtr<Recordset> two = makeTable(kFields, {{qint64(1), u"a"_qs, qint64(1), u"x"_qs, 1.0f, true}});
    store(QStringLiteral("OnlyNothing"), {{QStringLiteral("t"), Variant::nothing()}});
    store(QStringLiteral("TwoTables"),
        {{QStringLiteral("t"), Variant(two->asDispatch())},
            {QStringLiteral("u"), Variant(two->cloneTable()->asDispatch())}});
    store(QStringLiteral("TableAndNothing"),
        {{QStringLiteral("t"), Variant(two->asDispatch())}, {QStringLiteral("u"), Variant::nothing()}});
    storeTable(QStringLiteral("One"), two);

    struct Case
    {
        const char *what;
        QString app;
        QString section;
        QString field;
        const char *find; // what FindRows answers: "Nothing" or "Empty"
        const char *column; // what ColumnValues answers: "Nothing", "Empty" or "values"
    };
    const Case cases[] = {
        {"no such section", kApp, u"Absent"_qs, kName, "Nothing", "Nothing"},
        {"the section of another application", u"XYZ"_qs, u"One"_qs, kName, "Nothing", "Nothing"},
        {"a section whose only entry holds Nothing", kApp, u"OnlyNothing"_qs, kName, "Nothing", "Nothing"},
        {"a section of two tables", kApp, u"TwoTables"_qs, kName, "Empty", "Empty"},
        {"a section of a table and Nothing", kApp, u"TableAndNothing"_qs, kName, "Empty", "Empty"},
        {"a field the table lacks", kApp, u"One"_qs, u"FMissing"_qs, "Empty", "Empty"},
        {"an integer field", kApp, u"One"_qs, u"FIndex"_qs, "Empty", "values"},
        {"a Boolean field", kApp, u"One"_qs, u"FBold"_qs, "Empty", "values"},
    };
    const auto answer = [](const Variant &v) -> std::string {
        if (isNothing(v))
            return "Nothing";
        if (v.isEmpty())
            return "Empty";
        return v.isObject() ? "values" : v.debugText().toStdString();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(answer(findRows(c.section, c.field, u"a"_qs, c.app)), c.find);
        const Variant column = columnValues(c.section, c.field, c.app);
        EXPECT_EQ(answer(column), c.column);
        if (answer(column) == "values") {
            EXPECT_EQ(itemsOf(column), loadedColumn(c.section, c.field));
        }
    }

    // Section names are checked as Load checks them.
    const QString lone = QStringLiteral("S") + QChar(0xD800);
    EXPECT_EQ(recordOf([&] { (void)findRows(lone, kName, u"a"_qs); }).number, ProfileStoreError::BadItem);
    EXPECT_EQ(recordOf([&] { (void)columnValues(kSection, kName, lone); }).number, ProfileStoreError::BadItem);
}

TEST_F(LookupTest, AnEmptyTableGivesAnEmptyAnswer)
{
    storeTable(kSection, makeTable(kFields));
    const Variant found = findRows(kSection, kName, u"Main"_qs);
    Recordset *rows = tableOf(found);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->fieldCount(), kFields.size());
    EXPECT_EQ(rows->rowCountAll(), 0);
    EXPECT_TRUE(rows->eof());
    EXPECT_TRUE(itemsOf(columnValues(kSection, kName)).isEmpty());
}

TEST_F(LookupTest, ColumnValuesAreTheColumnOfAWholeLoad)
{
    // Null cells, a row of Nulls only, exact floats and every field of a wide table.
    ComPtr<Recordset> wide = manyNames();
    wide->appendRow(
        {Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null()});
    wide->appendRow({qint64(-1), u""_qs, qint64(0), u"x"_qs, 1.0e-40f, false});
    storeTable(kSection, wide);
    // A narrow table: its one field.
    const QList<FieldDef> narrow = {{kName, DataType::VarWChar, 30, -1}};
    storeTable(QStringLiteral("Narrow"), makeTable(narrow, {{u"b"_qs}, {Variant::null()}, {u"a"_qs}, {u"b"_qs}}));

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "remembered" : "read again");
        for (const FieldDef &f : kFields) {
            SCOPED_TRACE(f.name.toStdString());
            const QList<Variant> values = itemsOf(columnValues(kSection, f.name));
            EXPECT_EQ(values, loadedColumn(kSection, f.name));
            EXPECT_EQ(values.size(), wide->rowCountAll());
        }
        EXPECT_EQ(itemsOf(columnValues(QStringLiteral("Narrow"), QStringLiteral("fsettingname"))),
            QList<Variant>({u"b"_qs, Variant::null(), u"a"_qs, u"b"_qs}));
        // A collection of its own: changing it leaves the next answer alone.
        const Variant mine = columnValues(QStringLiteral("Narrow"), kName);
        ASSERT_TRUE(ourObject<Collection>(mine.toObject().get()));
        ourObject<Collection>(mine.toObject().get())->add(u"added"_qs);
        EXPECT_EQ(itemsOf(columnValues(QStringLiteral("Narrow"), kName)).size(), 4);
        reopen();
    }
}

TEST_F(LookupTest, ARowCountThatDiffersFromTheRowsIsRefusedAsAWholeLoadRefusesIt)
{
    storeTable(kSection, manyNames());
    reopen();
    plainSql(m_path, "UPDATE profile_table SET row_count = row_count + 1");

    const ErrorRecord column = recordOf([] { (void)columnValues(kSection, kName); });
    EXPECT_EQ(column.number, ProfileStoreError::NotAStore) << column.description.toStdString();
    EXPECT_EQ(column.source, UserProfile::progId());
    EXPECT_TRUE(column.description.contains(QFileInfo(m_path).absoluteFilePath())) << column.description.toStdString();
    const ErrorRecord load = recordOf([] { (void)loaded(kApp, kSection); });
    EXPECT_EQ(load.number, ProfileStoreError::NotAStore) << load.description.toStdString();
    EXPECT_EQ(recordOf([] { (void)columnValues(kSection, kName); }).number, ProfileStoreError::NotAStore)
        << "refused again after a whole load";
}

TEST_F(LookupTest, ATextAnotherProgramWroteWithBytesThatAreNotUtf8IsFoundByTheLoad)
{
    // One row named with U+FFFD by the store, two whose name another program wrote as "Main" and a
    // byte that is not UTF-8, which loads as the same name.
    const QString replaced = u"Main\ufffd"_qs;
    ComPtr<Recordset> table = manyNames();
    table->appendRow({qint64(7), replaced, qint64(99), u"stored"_qs, 1.0f, true});
    storeTable(kSection, table);
    reopen();
    plainSql(m_path, "UPDATE profile_cell SET value = CAST(x'4d61696eff' AS TEXT) WHERE value = 'main'");
    ASSERT_EQ(
        filtered(*tableOf(loaded(kApp, kSection)->dictionary()->item(QStringLiteral("t"))), kName, replaced).size(), 3);

    // The lookup leaves such a name to the load, whose rows it cannot all find; every other name is
    // found as the load gives it.
    EXPECT_TRUE(findRows(kSection, kName, replaced).isEmpty());
    for (const QString &text : {u"Main"_qs, u"main"_qs, u"MAIN"_qs})
        expectFoundAsLoaded(kSection, kName, text);
    EXPECT_EQ(itemsOf(columnValues(kSection, kName)), loadedColumn(kSection, kName));
}

// ---- transactions ----

/// Adds a row named `name` to the section's table and saves it.
void saveARow(const QString &name)
{
    ComPtr<UserProfile> p = loaded(kApp, kSection);
    tableOf(p->dictionary()->item(QStringLiteral("t")))
        ->appendRow({qint64(7), name, qint64(100), u"new"_qs, 2.0f, true});
    p->save(kApp, kSection);
}

/// Both lookups agree with a whole load about the rows named `name`; true when there are any.
bool foundAndListed(const QString &name)
{
    expectFoundAsLoaded(kSection, kName, name);
    const QList<Variant> column = itemsOf(columnValues(kSection, kName));
    EXPECT_EQ(column, loadedColumn(kSection, kName));
    const bool found = !foundRows(name).isEmpty();
    EXPECT_EQ(column.contains(Variant(name)), found);
    return found;
}

TEST_F(LookupTest, LookupsInsideATransactionSeeItsOwnWritesAndNoneRolledBack)
{
    // A rollback takes back the versions handed out inside it: the next save gives the same versions
    // to other rows, and no answer remembered from before may stand for them, whether or not the
    // lookups were asked in between.
    for (const bool joined : {false, true}) {
        for (const bool askedBetween : {false, true}) {
            SCOPED_TRACE(joined ? "a joined unit rolled back" : "the transaction rolled back");
            SCOPED_TRACE(askedBetween ? "asked after the rollback" : "asked after the next save");
            storeTable(kSection, manyNames());
            ComPtr<UserProfile> host = UserProfile::create();
            ComPtr<UserProfile> unit = UserProfile::create();
            if (joined)
                host->beginTransaction();
            unit->joinTransaction();
            EXPECT_FALSE(foundAndListed(u"Fresh"_qs));
            saveARow(u"Fresh"_qs);
            EXPECT_TRUE(foundAndListed(u"Fresh"_qs));
            EXPECT_EQ(foundRows(u"Fresh"_qs).size(), 1);
            EXPECT_EQ(plainSql(m_path, "SELECT count(*) FROM profile_cell WHERE value = 'Fresh'"), QStringList({"0"}))
                << "nothing is in the file before commit";

            unit->rollbackTransaction();
            if (askedBetween) {
                EXPECT_FALSE(foundAndListed(u"Fresh"_qs));
            }
            saveARow(u"Later"_qs);
            EXPECT_FALSE(foundAndListed(u"Fresh"_qs));
            EXPECT_TRUE(foundAndListed(u"Later"_qs));
            if (joined)
                host->commitTransaction();
            EXPECT_FALSE(foundAndListed(u"Fresh"_qs));
            EXPECT_TRUE(foundAndListed(u"Later"_qs));
            reopen();
            EXPECT_FALSE(foundAndListed(u"Fresh"_qs));
            EXPECT_TRUE(foundAndListed(u"Later"_qs));
        }
    }
}

/// In another process: renames the rows named `from` to `to` through the store.
int runRename(const QString &path, const QString &from, const QString &to)
{
    registerFakes();
    setProfileStorePath(path);
    try {
        ComPtr<UserProfile> p = loaded(kApp, kSection);
        Recordset *t = ourObject<Recordset>(p->dictionary()->item(QStringLiteral("t")).toObject().get());
        if (!t)
            return 2;
        for (t->moveFirst(); !t->eof(); t->moveNext()) {
            if (t->value(kName) == Variant(from))
                t->setValue(kName, to);
        }
        p->save(kApp, kSection);
    } catch (const AutomationError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

void renameInAnotherProcess(const QString &path, const QString &from, const QString &to)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--lookup-rename"), path, from, to});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);
}

TEST_F(LookupTest, LookupsSeeWhatAnotherProcessSaved)
{
    storeTable(kSection, manyNames());
    EXPECT_TRUE(foundAndListed(u"Main"_qs));
    EXPECT_FALSE(foundAndListed(u"Moved"_qs));
    renameInAnotherProcess(m_path, u"Main"_qs, u"Moved"_qs);
    EXPECT_FALSE(foundAndListed(u"Main"_qs));
    EXPECT_TRUE(foundAndListed(u"Moved"_qs));
    renameInAnotherProcess(m_path, u"Moved"_qs, u"Main"_qs);
    EXPECT_TRUE(foundAndListed(u"Main"_qs));
    EXPECT_FALSE(foundAndListed(u"Moved"_qs));
}

TEST_F(LookupTest, LookupsInsideAReadOnlyTransactionReadItsSnapshot)
{
    storeTable(kSection, manyNames());
    const qsizetype mains = foundRows(u"Main"_qs).size();
    ASSERT_GT(mains, 0);
    // Another writer renames every "Main", uncommitted, as a save would (new versions included).
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(m_path).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                  "BEGIN IMMEDIATE; UPDATE profile_cell SET value = 'Moved' WHERE value_type = 8 AND value = 'Main';"
                  "UPDATE profile_section SET version = 1000000; UPDATE profile_table SET version = 1000000;"
                  "UPDATE store_meta SET value = 1000000 WHERE key = 'last_version';",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);

    ComPtr<UserProfile> reader = UserProfile::create();
    reader->beginTransaction(true);
    EXPECT_EQ(foundRows(u"Main"_qs).size(), mains);
    ASSERT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    EXPECT_EQ(foundRows(u"Main"_qs).size(), mains) << "the snapshot of the first read holds to the end";
    EXPECT_EQ(foundRows(u"Moved"_qs).size(), 0);
    EXPECT_FALSE(itemsOf(columnValues(kSection, kName)).contains(Variant(u"Moved"_qs)));
    expectFoundAsLoaded(kSection, kName, u"Main"_qs);
    reader->commitTransaction();

    EXPECT_EQ(foundRows(u"Main"_qs).size(), 0);
    EXPECT_EQ(foundRows(u"Moved"_qs).size(), mains);
    expectFoundAsLoaded(kSection, kName, u"Moved"_qs);
}

// ---- a store made without the index of text cells ----

/// In another process: loads the section and looks its "Main" rows up; prints how many there are.
int runLookup(const QString &path)
{
    registerFakes();
    setProfileStorePath(path);
    try {
        (void)loaded(kApp, kSection);
        const Variant found = findRows(kSection, kName, u"Main"_qs);
        Recordset *rows = found.isObject() ? ourObject<Recordset>(found.toObject().get()) : nullptr;
        if (!rows)
            return 2;
        std::printf("%lld\n", static_cast<long long>(rows->rowCountAll()));
    } catch (const AutomationError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

/// What another process's lookup of "Main" rows finds, or -1 when it fails.
int foundByAnotherProcess(const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--lookup-main"), path});
    EXPECT_TRUE(child.waitForFinished(60000));
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed().toInt();
}

TEST_F(LookupTest, AStoreWithoutTheIndexIsReadAndGetsTheIndexWithItsFirstSave)
{
    storeTable(kSection, manyNames());
    const QStringList indexSql = plainSql(m_path, kIndexSql);
    ASSERT_EQ(indexSql.size(), 1) << "a new store has the index";
    const QList<QList<Variant>> mains = foundRows(u"Main"_qs);
    const QList<Variant> names = itemsOf(columnValues(kSection, kName));

    const QString copy = copyOfStore(QStringLiteral("older.db"));
    plainSql(copy, "DROP INDEX profile_cell_by_text");
    ASSERT_TRUE(plainSql(copy, kIndexSql).isEmpty());
    setProfileStorePath(copy);

    // Read as it is: the lookups scan and answer the same, a whole load agrees, and reading adds nothing.
    EXPECT_EQ(foundRows(u"Main"_qs), mains);
    EXPECT_EQ(itemsOf(columnValues(kSection, kName)), names);
    for (const QString &text : alikeNames())
        expectFoundAsLoaded(kSection, kName, text);
    EXPECT_TRUE(plainSql(copy, kIndexSql).isEmpty()) << "a read changes nothing in the file";

    // A save that is rolled back takes the index away with it; the next save adds it for good.
    const auto saveARow = [](const QString &name) {
        ComPtr<UserProfile> p = loaded(kApp, kSection);
        tableOf(p->dictionary()->item(QStringLiteral("t")))
            ->appendRow({qint64(7), name, qint64(200), u"n"_qs, 1.0f, false});
        p->save(kApp, kSection);
    };
    ComPtr<UserProfile> unit = UserProfile::create();
    unit->beginTransaction();
    saveARow(u"Main"_qs);
    unit->rollbackTransaction();
    EXPECT_TRUE(plainSql(copy, kIndexSql).isEmpty());
    EXPECT_EQ(foundRows(u"Main"_qs), mains);

    saveARow(u"Main"_qs);
    EXPECT_EQ(plainSql(copy, kIndexSql), indexSql) << "the index as a new store lays it down";
    EXPECT_EQ(plainSql(copy, "PRAGMA quick_check"), QStringList({"ok"}));
    expectFoundAsLoaded(kSection, kName, u"Main"_qs);
    EXPECT_EQ(foundRows(u"Main"_qs).size(), mains.size() + 1);

    // Another process checks the schema of the file afresh and takes it.
    reopen();
    EXPECT_EQ(foundByAnotherProcess(copy), mains.size() + 1);
    EXPECT_EQ(foundByAnotherProcess(m_path), mains.size()) << "the original is untouched";
}

TEST_F(LookupTest, AnIndexUnderTheNameOfTheTextIndexButOfOtherColumnsIsRefused)
{
    storeTable(kSection, manyNames());
    const QString copy = copyOfStore(QStringLiteral("other-index.db"));
    plainSql(copy, "DROP INDEX profile_cell_by_text; CREATE INDEX profile_cell_by_text ON profile_cell(value);");
    const QByteArray before = contentOf(copy);
    setProfileStorePath(copy);

    for (const auto &call : {std::function<void()>([] { (void)findRows(kSection, kName, u"Main"_qs); }),
             std::function<void()>([] { (void)columnValues(kSection, kName); }),
             std::function<void()>([] { (void)loaded(kApp, kSection); })}) {
        const ErrorRecord r = recordOf(call);
        EXPECT_EQ(r.number, ProfileStoreError::NotAStore) << r.description.toStdString();
    }
    reopen();
    EXPECT_EQ(contentOf(copy), before);
}

// ---- a damaged file ----

TEST_F(LookupTest, ADamagedFileIsRefusedBeforeAnyWholeLoadOrSaveWhateverTheLookupsRead)
{
    storeTable(kSection, manyNames());
    const QString damaged = copyOfStore(QStringLiteral("damaged.db"));
    // An index over another table's pages: only SQLite's check of every page sees it.
    plainSql(damaged,
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = "
        "'sqlite_autoindex_profile_section_1') WHERE name = 'profile_row_by_table';");
    const QByteArray before = contentOf(damaged);
    setProfileStorePath(damaged);

    // A lookup reads a few rows and leaves the check of the whole file to the first whole load or
    // save: it may answer (from what SQLite and the value checks let through) or refuse the file, but
    // it must not do anything else.
    for (const auto &lookup : {std::function<void()>([] { (void)findRows(kSection, kName, u"Main"_qs); }),
             std::function<void()>([] { (void)columnValues(kSection, kName); })}) {
        const ErrorRecord r = recordOf(lookup);
        EXPECT_TRUE(r.number == 0 || r.number == ProfileStoreError::NotAStore) << r.description.toStdString();
    }

    // A section the file does not hold loads empty without reading a table; saving it is refused.
    ComPtr<UserProfile> p = loaded(kApp, QStringLiteral("New"));
    p->dictionary()->setItem(QStringLiteral("t"), Variant(manyNames()->asDispatch()));
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const ErrorRecord save = recordOf([&] { p->save(kApp, QStringLiteral("New")); });
        EXPECT_EQ(save.number, ProfileStoreError::NotAStore) << save.description.toStdString();
        EXPECT_TRUE(save.description.contains(QFileInfo(damaged).absoluteFilePath())) << save.description.toStdString();
        const ErrorRecord load = recordOf([] { (void)loaded(kApp, kSection); });
        EXPECT_EQ(load.number, ProfileStoreError::NotAStore) << load.description.toStdString();
    }
    // Inside a transaction too.
    ComPtr<UserProfile> unit = UserProfile::create();
    const ErrorRecord begin = recordOf([&] { unit->beginTransaction(); });
    if (begin.number == 0) {
        EXPECT_EQ(recordOf([&] { p->save(kApp, QStringLiteral("New")); }).number, ProfileStoreError::NotAStore);
        unit->rollbackTransaction();
    } else {
        EXPECT_EQ(begin.number, ProfileStoreError::NotAStore) << begin.description.toStdString();
    }
    reopen();
    EXPECT_EQ(contentOf(damaged), before) << "the file was changed";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--lookup-main")
        return runLookup(QString::fromLocal8Bit(argv[2]));
    if (argc == 5 && QByteArray(argv[1]) == "--lookup-rename")
        return runRename(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST(StoreSchemaTest, TheObjectsReadFromTheSchemaTextAreTheOnesSqliteRecords)
{
    // The check of an opened file compares its objects with the ones read from the schema's text; they
    // must be exactly what SQLite records when it lays the schema down.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, Ordwen::HostEnv::kStoreSchema, nullptr, nullptr, nullptr), SQLITE_OK);
    const QList<Ordwen::HostEnv::SchemaObject> recorded
        = Ordwen::HostEnv::recordedSchemaObjects(db, QStringLiteral(":memory:"));
    sqlite3_close(db);
    const QList<Ordwen::HostEnv::SchemaObject> read = Ordwen::HostEnv::storeSchemaObjects();
    EXPECT_EQ(recorded.size(), read.size());
    for (const Ordwen::HostEnv::SchemaObject &o : read)
        EXPECT_TRUE(recorded.contains(o)) << o.name.toStdString() << ": " << o.sql.toStdString();
    EXPECT_GE(read.size(), 8);
}
