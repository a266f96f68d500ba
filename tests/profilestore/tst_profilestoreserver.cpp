// The profile store on a PostgreSQL server: roles kept to their users' sections, a server restarted
// during saves, a server that is not there, and copies between files and servers. Runs against the
// throwaway cluster of tests/pgcluster.sh (ORDWEN_TEST_PG).

#include "hostenv/sharedpropertymanager.h"
#include "hostenv/userprofile.h"
#include "profilestore/admin/storeadmin.h"
#include "profilestore/common/profiledictionary.h"
#include "profilestore/common/profilestore_p.h"
#include "profilestore/exactform.h"
#include "profilestore/fakeclientbase.h"
#include "profilestore/profiletables.h"

#include "platform/classregistry.h"
#include "platform/platformtest.h"
#include "platform/recordset.h"
#include "platform/recordset_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using namespace Ordwen;
using namespace Ordwen::HostEnv;
using namespace Ordwen::Test;

namespace {

// Builds `rows` rows for the user in g_user at the time of the call, so set g_user first. Scheme
// names change after twelve rows: row 0 is "scheme 0" with index 1, and row 12 is "scheme 1" with
// index 1 again. All rows carry the same colour, which lets a test recognise a save that was
// stored only in part. With four fields, a row takes four cells in the store, so three rows make
// twelve cells.
ComPtr<Recordset> colourTable(int rows, qint64 colour)
{
    QList<QList<Variant>> values;
    for (int i = 0; i < rows; ++i)
        values.append({qint64(g_user), QStringLiteral("scheme %1").arg(i / 12), qint64(i % 12 + 1), colour});
    return makeTable(kColourFields, values);
}

// The pointer is borrowed: keep the dictionary or variant that holds the object alive while using
// it.
Recordset *tableOf(const Variant &item)
{
    IDispatch *object = item.toObject().get();
    // Type information is compared by address, which tells a recordset of this program from any
    // other automation object before the cast.
    EXPECT_TRUE(object && object->GetTypeInfo() == &Recordset::dispatchTable().typeInfo()) << "not a recordset";
    return static_cast<Recordset *>(object);
}

// Creates a new profile object for each call, so a test reads what the store holds and not what an
// earlier object still has in memory. The section is that of the user in g_user.
ComPtr<UserProfile> loaded(const QString &section)
{
    ComPtr<UserProfile> p = UserProfile::create();
    p->load(QStringLiteral("ORU"), section);
    return p;
}

// Makes `tables` the whole content of the section: it loads the section, empties the dictionary
// and fills it again, so a table that is not listed is dropped by the save. Errors of load and
// save pass through to the caller, which catches them with recordOf() where a failure is expected.
void store(const QString &section, const QList<std::pair<QString, Variant>> &tables)
{
    ComPtr<UserProfile> p = loaded(section);
    p->dictionary()->removeAll();
    for (const auto &[key, item] : tables)
        p->dictionary()->setItem(key, item);
    p->save(QStringLiteral("ORU"), section);
}

/// The colours of table "t" of `section`, as the current user loads them.
QList<qint64> colours(const QString &section)
{
    QList<qint64> out;
    // A section without table "t" gives an empty list. The tests rely on this to show that a user
    // sees nothing, which is different from an error.
    ComPtr<UserProfile> p = loaded(section);
    if (!p->dictionary()->exists(QStringLiteral("t")))
        return out;
    // Value 3 is FColor, the fourth of kColourFields, so the order of the fields there must not
    // change without this line.
    for (const RecordsetStorage::StoredRow &r :
        RecordsetStorage::allRows(*tableOf(p->dictionary()->item(QStringLiteral("t")))))
        out.append(r.values[3].toInt64());
    return out;
}

/// Everything a store holds, section by section: keys, fields and every value in exactForm().
QStringList contentOf(const QString &location)
{
    QStringList out;
    setProfileStorePath(location);
    for (const SectionKey &k : StoreAdmin::sections(location)) {
        // Loading works for the current user, so the owner of the section is made current first.
        // g_user keeps the last owner afterwards; callers that go on storing must set it again.
        g_user = qint32(k.userId);
        ComPtr<UserProfile> p = UserProfile::create();
        p->load(k.appKey, k.section);
        out.append(QStringLiteral("section %1 %2 %3").arg(k.userId).arg(k.appKey, k.section));
        for (const QString &key : p->dictionary()->keys()) {
            const Variant item = p->dictionary()->item(key);
            // A key can hold Nothing. It gets a line of its own, so a copy that loses the key or
            // turns it into an empty table is noticed.
            if (!item.toObject()) {
                out.append(QStringLiteral("  %1: Nothing").arg(key));
                continue;
            }
            const Recordset *rs = tableOf(item);
            QString fields;
            // Name, type, size and attributes are listed, so two tables with the same rows but
            // different field definitions do not compare as equal.
            for (qsizetype f = 0; f < rs->fieldCount(); ++f)
                fields += QStringLiteral("%1/%2/%3/%4 ")
                              .arg(rs->field(f).name)
                              .arg(rs->field(f).type)
                              .arg(rs->field(f).definedSize)
                              .arg(rs->field(f).attributes);
            out.append(QStringLiteral("  %1: %2").arg(key, fields));
            for (const RecordsetStorage::StoredRow &row : RecordsetStorage::allRows(*rs)) {
                QStringList cells;
                for (const Variant &v : row.values)
                    cells.append(exactForm(v));
                out.append(QStringLiteral("    ") + cells.join(QLatin1Char('|')));
            }
        }
    }
    // Leaves this process without a selected store and without idle connections, so that the next
    // step, often the tool in another process, does not meet a connection kept from here.
    setProfileStorePath({});
    closeIdleStoreConnections();
    return out;
}

// ---- the server ----

/// Runs SQL on the server as a tool would, answering the rows (one text per row, columns joined by
/// '|'), or the SQLSTATE prefixed with "error " when it fails.
QStringList sql(const QString &location, const char *statement)
{
    // Uses a connection of its own, apart from those of the profile store, and therefore sees only
    // what has been committed.
    PGconn *c = PQconnectdb(location.toUtf8().constData());
    EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    // PQexec() runs a string of several statements as one transaction, unless the string has its
    // own transaction commands, and stops at the first error. Only the result of the last
    // statement that ran is returned.
    PGresult *r = PQexec(c, statement);
    QStringList out;
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_TUPLES_OK) {
        for (int i = 0; i < PQntuples(r); ++i) {
            QStringList row;
            for (int col = 0; col < PQnfields(r); ++col)
                row.append(QString::fromUtf8(PQgetvalue(r, i, col)));
            out.append(row.join(QLatin1Char('|')));
        }
    } else if (status == PGRES_COMMAND_OK) {
        // PQcmdTuples() is empty for commands that count no rows, so CREATE DATABASE answers
        // "changed " with a trailing blank, while an UPDATE of two rows answers "changed 2".
        out.append(QStringLiteral("changed %1").arg(QString::fromLatin1(PQcmdTuples(r))));
    } else {
        out.append(QStringLiteral("error %1").arg(QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE))));
    }
    PQclear(r);
    // Closing the connection ends its session, so locks or an open transaction of the statement do
    // not outlast the call.
    PQfinish(c);
    return out;
}

// Gives each test a database of its own in the shared cluster, plus a temporary folder for file
// stores. The store path, the idle connections and g_user are global to the process, so SetUp()
// and TearDown() bring them back to a known state between tests.
class ServerStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt's standard locations point to test folders from here on, so nothing lands in the real
        // settings of the user who runs the tests.
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(m_dir.isValid());
        m_server = qgetenv("ORDWEN_TEST_PG");
        ASSERT_FALSE(m_server.isEmpty()) << "run through tests/pgcluster.sh";
        static int counter = 0;
        // The process id keeps runs at the same time apart, and the counter does the same for the
        // tests within one run; a database name can be used only once in a cluster.
        const QString name = QStringLiteral("server_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        ASSERT_EQ(
            sql(m_server, ("CREATE DATABASE " + name.toUtf8()).constData()), QStringList {QStringLiteral("changed ")});
        m_admin = m_server + QStringLiteral(" dbname=") + name;
        registerFakes();
        // Tests change this global, so it must not carry over from the one before.
        g_user = 7;
    }
    void TearDown() override
    {
        // The path goes first and the idle connections after it, so the next test starts without a
        // connection to this test's database.
        setProfileStorePath({});
        closeIdleStoreConnections();
    }

    /// The store as `role` connects to it.
    QString as(const char *role) const { return m_admin + QStringLiteral(" user=") + QLatin1String(role); }

    QTemporaryDir m_dir;
    // Connection string of the cluster, without a database of this test.
    QString m_server;
    // The same connection, pointed at the test's own database; as() appends a role to it.
    QString m_admin;
};

// Checks the separation twice: through the profile store, with a role and a user id that do not
// belong together, and then with plain SQL as bob, where nothing but the server's own rules stands
// in the way.
TEST_F(ServerStoreTest, EachRoleReadsAndChangesOnlyTheSectionsOfItsUser)
{
    StoreAdmin::initServer(m_admin, {{QStringLiteral("alice"), 7}, {QStringLiteral("bob"), 8}});
    setProfileStorePath(as("alice"));
    g_user = 7;
    store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(3, 111)->asDispatch())}});
    // Closes alice's connection before the store is opened as bob.
    closeIdleStoreConnections();
    setProfileStorePath(as("bob"));
    g_user = 8;
    store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(2, 222)->asDispatch())}});
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {222, 222}));

    // Through the component: bob's role with alice's user id sees nothing and can store nothing.
    g_user = 7;
    // Reading under a user id that is not the role's own gives an empty section, whereas the save
    // below is refused with an error.
    EXPECT_EQ(colours(QStringLiteral("S")), QList<qint64> {});
    const ErrorRecord refused = recordOf([&] {
        store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(1, 333)->asDispatch())}});
    });
    EXPECT_EQ(refused.number, ProfileStoreError::Io);
    EXPECT_TRUE(refused.description.contains(QStringLiteral("user=bob"))) << refused.description.toStdString();
    closeIdleStoreConnections();

    // By hand-written statements as bob: alice's rows are neither seen nor touched.
    const QString bob = as("bob");
    // The ids are read as the administrator, since bob cannot see alice's rows. He is then given
    // real ids, so a refusal cannot come from an id that does not exist.
    const QString aliceTable = sql(m_admin, "SELECT table_id FROM ordwen.profile_table WHERE user_id = 7").value(0);
    const QString aliceRow = sql(m_admin, "SELECT row_id FROM ordwen.profile_row WHERE user_id = 7 LIMIT 1").value(0);
    const QString bobTable = sql(m_admin, "SELECT table_id FROM ordwen.profile_table WHERE user_id = 8").value(0);
    struct Case
    {
        const char *what;
        QByteArray statement;
        QString expected;
    };
    // The statements run in this order and their changes stay, so the counts come first: bob's two
    // rows of four fields are 8 cells. Updating position 3 changes 2 cells, his own colours, and
    // leaves alice's three alone. Among the errors, 42501 is a missing privilege and 23503 a
    // foreign key violation: the table exists, but not for user 8. A deletion request naming
    // alice's table may be accepted, since what counts is that her data is still there at the end.
    const Case cases[] = {
        {"cells seen", "SELECT count(*) FROM ordwen.profile_cell", QStringLiteral("8")},
        {"sections seen", "SELECT DISTINCT user_id FROM ordwen.profile_section", QStringLiteral("8")},
        {"mappings seen", "SELECT role_name FROM ordwen.user_map", QStringLiteral("bob")},
        {"update of every cell", "UPDATE ordwen.profile_cell SET int_value = 0 WHERE position = 3",
            QStringLiteral("changed 2")},
        {"update moving a section to alice", "UPDATE ordwen.profile_section SET user_id = 7",
            QStringLiteral("error 42501")},
        {"delete of every row", "DELETE FROM ordwen.profile_row WHERE user_id = 7", QStringLiteral("error 42501")},
        {"table emptied", "TRUNCATE ordwen.profile_cell", QStringLiteral("error 42501")},
        {"deletion asked for alice's table as bob",
            "INSERT INTO ordwen.profile_discard(user_id, table_id, what) VALUES (8, " + aliceTable.toUtf8()
                + ", 'table')",
            QStringLiteral("changed 1")},
        {"deletion asked for alice's table as alice",
            "INSERT INTO ordwen.profile_discard(user_id, table_id, what) VALUES (7, " + aliceTable.toUtf8()
                + ", 'table')",
            QStringLiteral("error 42501")},
        {"deletion of alice's row asked as bob",
            "INSERT INTO ordwen.profile_discard(user_id, table_id, what, row_ids) VALUES (8, " + aliceTable.toUtf8()
                + ", 'rows', ARRAY[" + aliceRow.toUtf8() + "]::bigint[])",
            QStringLiteral("error XX001")},
        {"the trigger called by hand", "SELECT ordwen.discard()", QStringLiteral("error 42501")},
        {"section with an id of bob's choosing",
            "INSERT INTO ordwen.profile_section(section_id, user_id, app_key, name, version) "
            "VALUES (100000, 8, 'ORU', 'X', 0)",
            QStringLiteral("error 42501")},
        {"row with an id ahead of the server's",
            "INSERT INTO ordwen.profile_row(row_id, table_id, user_id) VALUES (100000, " + bobTable.toUtf8() + ", 8)",
            QStringLiteral("error 42501")},
        {"row with an id handed out",
            "INSERT INTO ordwen.profile_row(table_id, user_id) VALUES (" + bobTable.toUtf8() + ", 8)",
            QStringLiteral("changed 1")},
        {"requests read", "SELECT count(*) FROM ordwen.profile_discard", QStringLiteral("error 42501")},
        {"row put into alice's table as bob",
            "INSERT INTO ordwen.profile_row(table_id, user_id) VALUES (" + aliceTable.toUtf8() + ", 8)",
            QStringLiteral("error 23503")},
        {"row put into alice's table as alice",
            "INSERT INTO ordwen.profile_row(table_id, user_id) VALUES (" + aliceTable.toUtf8() + ", 7)",
            QStringLiteral("error 42501")},
        {"cell put into alice's row",
            "INSERT INTO ordwen.profile_cell(row_id, user_id, position, value_type) VALUES (" + aliceRow.toUtf8()
                + ", 8, 9, 1)",
            QStringLiteral("error 23503")},
        {"mapping changed", "UPDATE ordwen.user_map SET user_id = 7", QStringLiteral("error 42501")},
        {"mapping added", "INSERT INTO ordwen.user_map VALUES ('bob2', 7)", QStringLiteral("error 42501")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sql(bob, c.statement.constData()).join(QLatin1Char(',')), c.expected) << c.what;

    setProfileStorePath(as("alice"));
    g_user = 7;
    // The check that gives the accepted statements above their meaning: after all of them, alice
    // still has her three rows, with 3 x 4 = 12 cells.
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {111, 111, 111})) << "alice's scheme as she left it";
    EXPECT_EQ(
        sql(m_admin, "SELECT count(*) FROM ordwen.profile_cell WHERE user_id = 7").value(0), QStringLiteral("12"));
}

// A role that could take a strong table lock could stop all other users by keeping a transaction
// open. The test finds the strongest lock bob can get on each listed table, holds them all and
// lets alice work at the same time.
TEST_F(ServerStoreTest, NoWorkstationRoleCanLockATableAgainstOtherUsers)
{
    StoreAdmin::initServer(m_admin, {{QStringLiteral("alice"), 7}, {QStringLiteral("bob"), 8}});
    setProfileStorePath(as("alice"));
    g_user = 7;
    store(QStringLiteral("S"),
        {{QStringLiteral("t"), Variant(colourTable(3, 1)->asDispatch())},
            {QStringLiteral("u"), Variant(colourTable(2, 1)->asDispatch())}});
    closeIdleStoreConnections();

    // Bob, in a transaction he keeps open, takes on every table of the schema the strongest lock he is
    // granted, and locks his own rows for update.
    PGconn *bob = PQconnectdb(as("bob").toUtf8().constData());
    ASSERT_EQ(PQstatus(bob), CONNECTION_OK);
    // Answers only whether the statement went through, because refused locks are an expected
    // result here.
    const auto run = [&](const QByteArray &statement) {
        PGresult *r = PQexec(bob, statement.constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    };
    ASSERT_TRUE(run("BEGIN"));
    // Ordered from strongest to weakest, so the first mode that is granted is the strongest one
    // bob can have.
    const char *const modes[] = {"ACCESS EXCLUSIVE", "EXCLUSIVE", "SHARE ROW EXCLUSIVE", "SHARE",
        "SHARE UPDATE EXCLUSIVE", "ROW EXCLUSIVE", "ROW SHARE", "ACCESS SHARE"};
    const char *const tables[] = {"store_meta", "user_map", "profile_section", "profile_table", "profile_field",
        "profile_row", "profile_cell", "profile_discard"};
    QStringList held;
    for (const char *table : tables) {
        for (const char *mode : modes) {
            // A refused LOCK aborts the transaction. Going back to the savepoint makes it usable
            // again and keeps the locks that were taken before it.
            ASSERT_TRUE(run("SAVEPOINT p"));
            // NOWAIT makes a lock that is held by someone else fail at once, so the loop cannot
            // hang.
            if (run(QByteArray("LOCK TABLE ordwen.") + table + " IN " + mode + " MODE NOWAIT")) {
                held.append(QStringLiteral("%1 %2").arg(QLatin1String(table), QLatin1String(mode)));
                // Leaves without rolling back to the savepoint, since that would give up the lock
                // just taken. It stays until bob's transaction ends.
                break;
            }
            ASSERT_TRUE(run("ROLLBACK TO SAVEPOINT p"));
        }
    }
    // The two modes found here, ACCESS SHARE and ROW EXCLUSIVE, are those of plain reads and
    // writes and do not conflict with each other. Anything stronger, starting with SHARE, would
    // block alice's writes.
    EXPECT_EQ(held,
        QStringList({"store_meta ACCESS SHARE", "user_map ACCESS SHARE", "profile_section ACCESS SHARE",
            "profile_table ACCESS SHARE", "profile_field ROW EXCLUSIVE", "profile_row ROW EXCLUSIVE",
            "profile_cell ROW EXCLUSIVE", "profile_discard ROW EXCLUSIVE"}));
    // Bob has stored nothing in this test, so these row locks could only get in alice's way if his
    // query reached her rows.
    EXPECT_TRUE(run("SELECT * FROM ordwen.profile_cell FOR UPDATE"));

    // Meanwhile alice loads, changes, drops a table and saves as a whole (waiting for a lock of bob's would
    // fail them with 31003).
    setProfileStorePath(as("alice"));
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {1, 1, 1}));
    ComPtr<UserProfile> p = loaded(QStringLiteral("S"));
    // The save below covers three kinds of change at once: a dropped table, a changed row and a
    // deleted row.
    p->dictionary()->remove(QStringLiteral("u"));
    Recordset *t = tableOf(p->dictionary()->item(QStringLiteral("t")));
    t->setValue(QStringLiteral("FColor"), qint64(2));
    t->moveNext();
    t->deleteCurrent();
    p->save(QStringLiteral("ORU"), QStringLiteral("S"));
    store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(4, 3)->asDispatch())}});
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {3, 3, 3, 3}));
    // Ends bob's transaction, and with it his locks, only after alice has finished.
    PQfinish(bob);
    closeIdleStoreConnections();
    // Only the four rows of the last save are left. No deletion request remains either, so
    // requests do not pile up in their table.
    EXPECT_EQ(sql(m_admin, "SELECT count(*) FROM ordwen.profile_row").value(0), QStringLiteral("4"));
    EXPECT_EQ(sql(m_admin, "SELECT count(*) FROM ordwen.profile_discard").value(0), QStringLiteral("0"));
}

// Stores rows in the current schema, takes the schema back to version 1 by hand, and then checks
// three things: a workstation role is refused, the tool's init migrates the store, and a version
// above the known one is refused.
TEST_F(ServerStoreTest, AStoreOfSchemaVersionOneIsBroughtUpByInitAgainWithEveryRowKept)
{
    StoreAdmin::initServer(m_admin, {{QStringLiteral("alice"), 7}});
    setProfileStorePath(as("alice"));
    store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(3, 5)->asDispatch())}});
    closeIdleStoreConnections();
    // The store as the first version laid it down: whole-table rights, no request table.
    for (const char *step : {"DROP TABLE ordwen.profile_discard", "DROP FUNCTION ordwen.discard()",
             "DROP POLICY handed_out_ids ON ordwen.profile_row",
             "REVOKE INSERT ON ordwen.profile_section, ordwen.profile_table FROM ordwen_user",
             "GRANT INSERT ON ordwen.profile_section, ordwen.profile_table TO ordwen_user",
             "REVOKE UPDATE ON ordwen.profile_section, ordwen.profile_table, ordwen.profile_cell FROM ordwen_user",
             "GRANT UPDATE, DELETE ON ordwen.profile_section, ordwen.profile_table, ordwen.profile_field, "
             "ordwen.profile_row, ordwen.profile_cell TO ordwen_user",
             "UPDATE ordwen.store_meta SET value = '1' WHERE key = 'schema_version'"})
        ASSERT_EQ(sql(m_admin, step).value(0).left(7), QStringLiteral("changed")) << step;

    // A workstation role may not bring it up itself and is told what to run.
    const ErrorRecord refused = recordOf([&] { (void)colours(QStringLiteral("S")); });
    // The store needs the administrator here, so the load fails, and the message must name the
    // command to run.
    EXPECT_EQ(refused.number, ProfileStoreError::Io);
    EXPECT_TRUE(refused.description.contains(QStringLiteral("ordwen-store init"))) << refused.description.toStdString();
    closeIdleStoreConnections();

    const QString tool = qEnvironmentVariable("ORDWEN_STORE_TOOL");
    ASSERT_FALSE(tool.isEmpty());
    QProcess init;
    init.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // init is run without a mapping this time. Alice can still load her rows afterwards, so the
    // existing mapping survives the migration.
    init.start(tool, {QStringLiteral("init"), m_admin});
    ASSERT_TRUE(init.waitForFinished(60000));
    EXPECT_EQ(init.exitCode(), 0);
    EXPECT_TRUE(init.readAllStandardOutput().endsWith(": schema version 1 migrated to 2\n"));
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {5, 5, 5})) << "the rows of version 1 are kept";
    store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(2, 6)->asDispatch())}});
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {6, 6}));
    closeIdleStoreConnections();
    // Shows that the rights were migrated too, and not just the version number: the strongest
    // table lock is now refused. LOCK TABLE needs a transaction block, hence the BEGIN.
    EXPECT_EQ(sql(as("alice"), "BEGIN; LOCK TABLE ordwen.profile_row IN ACCESS EXCLUSIVE MODE").value(0),
        QStringLiteral("error 42501"));

    // A program that knows an older schema than the store's refuses it, and changes nothing.
    sql(m_admin, "UPDATE ordwen.store_meta SET value = '3' WHERE key = 'schema_version'");
    const ErrorRecord newer = recordOf([&] { (void)colours(QStringLiteral("S")); });
    // A newer version has an error number of its own, apart from the general Io error above.
    EXPECT_EQ(newer.number, ProfileStoreError::NewerVersion);
    EXPECT_TRUE(newer.description.contains(QStringLiteral(" 3"))) << newer.description.toStdString();
    // The two rows of the last save, with four cells each, are still there after the refused load.
    EXPECT_EQ(sql(m_admin, "SELECT count(*) FROM ordwen.profile_cell").value(0), QStringLiteral("8"));
}

// Repeats the same edits twelve times and compares the row counts of four tables after every
// round. Rows left behind by a rewrite, a deletion or a dropped table would make a count grow.
TEST_F(ServerStoreTest, RepeatedSavesAndDeletionsOfTheSameRowsKeepTheStoreAtOneSize)
{
    setProfileStorePath(m_admin);
    // Answers tables/rows/cells/fields as one text, so a failure shows at once which of the counts
    // moved.
    const auto size = [&] {
        return sql(m_admin,
            "SELECT (SELECT count(*) FROM ordwen.profile_table) || '/' || (SELECT count(*) FROM ordwen.profile_row) "
            "|| '/' || (SELECT count(*) FROM ordwen.profile_cell) || '/' || (SELECT count(*) FROM "
            "ordwen.profile_field)")
            .value(0);
    };
    QString steady;
    for (int round = 0; round < 12; ++round) {
        // Every other round as a new process would, with nothing remembered.
        if (round % 2 == 0)
            closeIdleStoreConnections();
        // A whole rewrite, a row deleted and one added in place, a table dropped and put back.
        store(QStringLiteral("S"),
            {{QStringLiteral("t"), Variant(colourTable(12, round)->asDispatch())},
                {QStringLiteral("u"), Variant(colourTable(4, round)->asDispatch())}});
        ComPtr<UserProfile> p = loaded(QStringLiteral("S"));
        Recordset *t = tableOf(p->dictionary()->item(QStringLiteral("t")));
        // Deletes the first row and adds one with the same user, scheme name and index, so the
        // number of rows is the same after the save as before it.
        t->moveFirst();
        t->deleteCurrent();
        t->addNew();
        for (const auto &[field, value] : {std::pair {QStringLiteral("FUserID"), qint64(g_user)},
                 std::pair {QStringLiteral("FIndex"), qint64(1)}, std::pair {QStringLiteral("FColor"), qint64(round)}})
            t->setValue(field, value);
        t->setValue(QStringLiteral("FSettingName"), QStringLiteral("scheme 0"));
        // Completes the row begun by addNew() before the table is saved.
        t->update();
        p->dictionary()->remove(QStringLiteral("u"));
        // Saved once without "u" and once with it again, so the store really drops the table and
        // creates it anew; a single save would show no change of that kind.
        p->save(QStringLiteral("ORU"), QStringLiteral("S"));
        p->dictionary()->setItem(QStringLiteral("u"), Variant(colourTable(4, round)->asDispatch()));
        p->save(QStringLiteral("ORU"), QStringLiteral("S"));
        // The first round sets the measure, and the later ones must reach exactly the same counts.
        if (round == 0)
            steady = size();
        EXPECT_EQ(size(), steady) << "round " << round;
    }
    // Two tables, 12 + 4 = 16 rows, 16 x 4 = 64 cells and 2 x 4 = 8 fields: just the live content
    // and nothing left over.
    EXPECT_EQ(steady, QStringLiteral("2/16/64/8"));
}

// The same user on two workstations shares one section, while another user gets an empty one under
// the same section name.
TEST_F(ServerStoreTest, TwoWorkstationsOfOneUserShareSchemesThatAnotherUserDoesNotSee)
{
    StoreAdmin::initServer(m_admin, {{QStringLiteral("carol"), 9}, {QStringLiteral("dave"), 10}});
    // The second workstation is another process of its own.
    setProfileStorePath(as("carol"));
    g_user = 9;
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this test program again; main() recognises the first argument and calls
    // runSaveColour() instead of running the tests.
    other.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--save-colour"), as("carol"), QStringLiteral("9"), QStringLiteral("S"), QStringLiteral("4")});
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0);
    // Two rows, because runSaveColour() stores two. They were written by the other process, so
    // they can only have come from the server.
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {4, 4}));
    closeIdleStoreConnections();
    setProfileStorePath(as("dave"));
    g_user = 10;
    EXPECT_EQ(colours(QStringLiteral("S")), QList<qint64> {});
}

// Follows one transaction from two sides: through profile objects inside it, and through sql(),
// whose separate session sees only what is committed and can test whether the user's lock is free.
TEST_F(ServerStoreTest, TransactionsAreTheServersAndHoldTheLockOfTheirUser)
{
    setProfileStorePath(m_admin);
    store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(1, 0)->asDispatch())}});
    // Changes the current row, which after a load is the first one, and the table here has no
    // other.
    const auto setColour = [&](qint64 v) {
        ComPtr<UserProfile> p = loaded(QStringLiteral("S"));
        tableOf(p->dictionary()->item(QStringLiteral("t")))->setValue(QStringLiteral("FColor"), v);
        p->save(QStringLiteral("ORU"), QStringLiteral("S"));
    };
    // What another session sees: committed data only.
    const auto onServer
        = [&] { return sql(m_admin, "SELECT int_value FROM ordwen.profile_cell WHERE position = 3").value(0); };
    // Whether another session could take the lock of a user's scheme operations now.
    const auto lockFree = [&](int user) {
        // The try form answers at once instead of waiting. A lock it does get belongs to the
        // transaction of this single statement and is gone when that ends, so testing does not
        // block the store. The second key is the hash of the user id, which gives different users
        // different locks.
        const QByteArray q
            = "SELECT pg_try_advisory_xact_lock(1330794572, hashint8(" + QByteArray::number(user) + "::bigint))";
        return sql(m_admin, q.constData()).value(0) == QLatin1String("t");
    };

    ComPtr<UserProfile> host = UserProfile::create();
    // Profile objects created afterwards, as in setColour() and colours(), work inside this
    // transaction without being told about it.
    host->beginTransaction();
    EXPECT_TRUE(lockFree(7)) << "the lock is taken by the first scheme operation";
    setColour(1);
    EXPECT_EQ(colours(QStringLiteral("S")), QList<qint64> {1}) << "the transaction sees its own writes";
    EXPECT_EQ(onServer(), QStringLiteral("0")) << "nothing is visible outside before commit";
    EXPECT_FALSE(lockFree(7)) << "other writers of user 7 wait until the end";
    EXPECT_TRUE(lockFree(8)) << "writers of other users do not";
    host->rollbackTransaction();
    EXPECT_EQ(colours(QStringLiteral("S")), QList<qint64> {0});
    EXPECT_TRUE(lockFree(7));

    // Joined units: the host's commit decides; a unit's rollback undoes its own writes only.
    host->beginTransaction();
    ComPtr<UserProfile> unit = UserProfile::create();
    unit->joinTransaction();
    setColour(2);
    // The host cannot commit while a joined unit is still open. The refusal leaves the transaction
    // as it was: the unit can commit, and so can the host later.
    EXPECT_EQ(recordOf([&] { host->commitTransaction(); }).number, ProfileStoreError::Transaction);
    unit->commitTransaction();
    unit->joinTransaction();
    setColour(3);
    // Takes back colour 3 but not colour 2, which came from the unit that committed before.
    unit->rollbackTransaction();
    EXPECT_EQ(colours(QStringLiteral("S")), QList<qint64> {2});
    host->commitTransaction();
    EXPECT_EQ(onServer(), QStringLiteral("2"));

    // The lock is taken once a transaction. One first taken in a unit goes with the unit's rollback, and
    // the next operation takes it again; one taken in a unit that commits stays with the transaction.
    host->beginTransaction();
    // No scheme operation has run in this transaction yet, so the lock will first be taken inside
    // the unit.
    unit->joinTransaction();
    setColour(5);
    EXPECT_FALSE(lockFree(7));
    unit->rollbackTransaction();
    EXPECT_TRUE(lockFree(7)) << "the unit's rollback gave the lock up";
    setColour(6);
    EXPECT_FALSE(lockFree(7)) << "the next operation takes it again";
    host->rollbackTransaction();
    host->beginTransaction();
    unit->joinTransaction();
    setColour(7);
    unit->commitTransaction();
    EXPECT_FALSE(lockFree(7)) << "a committed unit's lock is the transaction's";
    setColour(8);
    host->commitTransaction();
    EXPECT_TRUE(lockFree(7));
    EXPECT_EQ(onServer(), QStringLiteral("8"));

    // Released without commit: rolled back.
    {
        // The inner block matters: at its end the last reference goes, with the transaction still
        // open.
        ComPtr<UserProfile> dropped = UserProfile::create();
        dropped->beginTransaction();
        setColour(4);
    }
    EXPECT_EQ(onServer(), QStringLiteral("8"));
    EXPECT_TRUE(lockFree(7));

    // A read-only transaction reads one snapshot, takes no lock and saves nothing.
    ComPtr<UserProfile> reader = UserProfile::create();
    // The argument asks for a read-only transaction.
    reader->beginTransaction(true);
    // This load must come before the outside change. PostgreSQL fixes the snapshot of such a
    // transaction at its first query and not at BEGIN, so without it the later load could rightly
    // see 9.
    EXPECT_EQ(colours(QStringLiteral("S")), QList<qint64> {8});
    EXPECT_TRUE(lockFree(7));
    // Another writer changes the row, as a save does with a new version.
    sql(m_admin,
        "UPDATE ordwen.profile_cell SET int_value = 9 WHERE position = 3; "
        "UPDATE ordwen.profile_section SET version = nextval('ordwen.profile_version'); "
        "UPDATE ordwen.profile_table SET version = (SELECT version FROM ordwen.profile_section)");
    EXPECT_EQ(colours(QStringLiteral("S")), QList<qint64> {8}) << "the snapshot holds to the end";
    // Refused with the error number for misuse of a transaction, and not with an Io error from the
    // server.
    EXPECT_EQ(recordOf([&] { setColour(5); }).number, ProfileStoreError::Transaction);
    EXPECT_EQ(recordOf([&] { unit->joinTransaction(); }).number, ProfileStoreError::Transaction)
        << "a read-write unit cannot join a read-only transaction";
    reader->commitTransaction();
    // The same load gives 9 once the transaction has ended, so the 8 above came from the snapshot
    // and the outside change did take place.
    EXPECT_EQ(colours(QStringLiteral("S")), QList<qint64> {9});
}

// A save's writes go to the server together with its commit; one the server refuses fails that save
// alone, whether on its own or inside the host's transaction, and nothing after it in the same round
// trip is kept.
TEST_F(ServerStoreTest, AWriteTheServerRefusesFailsOnlyItsSaveAndLeavesTheTransactionUsable)
{
    setProfileStorePath(m_admin);
    store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(2, 1)->asDispatch())}});
    sql(m_admin,
        "CREATE FUNCTION tst_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.int_value = 666 THEN RAISE EXCEPTION 'refused for the test'; END IF; RETURN NEW; END $$; "
        "CREATE TRIGGER tst_refuse BEFORE INSERT OR UPDATE ON ordwen.profile_cell "
        "FOR EACH ROW EXECUTE FUNCTION tst_refuse()");
    // Changes only the first of the two rows, so the lists expected below end with an unchanged 1.
    const auto setColour = [&](qint64 v) {
        ComPtr<UserProfile> p = loaded(QStringLiteral("S"));
        tableOf(p->dictionary()->item(QStringLiteral("t")))->setValue(QStringLiteral("FColor"), v);
        p->save(QStringLiteral("ORU"), QStringLiteral("S"));
    };
    // The text raised by the trigger must reach the caller, so the message shows what the server
    // objected to.
    const ErrorRecord lone = recordOf([&] { setColour(666); });
    EXPECT_EQ(lone.number, ProfileStoreError::Io);
    EXPECT_TRUE(lone.description.contains(QStringLiteral("refused for the test"))) << lone.description.toStdString();
    // The next save uses the store straight after the failure, so the connection must not be left
    // in an aborted state.
    setColour(3);
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {3, 1}));

    ComPtr<UserProfile> host = UserProfile::create();
    host->beginTransaction();
    setColour(4);
    EXPECT_EQ(recordOf([&] { setColour(666); }).number, ProfileStoreError::Io);
    // PostgreSQL aborts a whole transaction at the first error unless there is a savepoint to
    // return to. The host's transaction stays open here, and colour 4 from before the failure is
    // still in it.
    EXPECT_TRUE(host->inTransaction());
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {4, 1})) << "the failed save went back to its savepoint";
    setColour(5);
    host->commitTransaction();
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {5, 1}));
    EXPECT_EQ(
        sql(m_admin, "SELECT count(*) FROM ordwen.profile_cell WHERE int_value = 666").value(0), QStringLiteral("0"));

    // A save longer than one pipeline goes in several, and is still whole or not there at all.
    constexpr int kRows = 600;
    store(QStringLiteral("B"), {{QStringLiteral("t"), Variant(colourTable(kRows, 1)->asDispatch())}});
    // Gives all rows colour `v`, except that `refusedRow` gets the value the trigger refuses. With
    // -1 no row matches, so the save goes through.
    const auto setAll = [&](qint64 v, int refusedRow) {
        ComPtr<UserProfile> p = loaded(QStringLiteral("B"));
        Recordset *t = tableOf(p->dictionary()->item(QStringLiteral("t")));
        t->moveFirst();
        for (int row = 0; !t->eof(); ++row, t->moveNext())
            t->setValue(QStringLiteral("FColor"), row == refusedRow ? qint64(666) : v);
        p->save(QStringLiteral("ORU"), QStringLiteral("B"));
    };
    // Row 500 of 600 is refused, when many changes have already been sent. All rows must still
    // have colour 1 afterwards, including those ahead of the refused one.
    EXPECT_EQ(recordOf([&] { setAll(2, 500); }).number, ProfileStoreError::Io);
    EXPECT_EQ(colours(QStringLiteral("B")), QList<qint64>(kRows, 1));
    setAll(3, -1);
    EXPECT_EQ(colours(QStringLiteral("B")), QList<qint64>(kRows, 3));
}

// Another session keeps the user's lock until the store gives up waiting. The error must be Busy
// and must leave both the connection and an open host transaction fit for use.
TEST_F(ServerStoreTest, AnOperationThatWaitsTooLongForItsUsersLockIsBusyAndLeavesTheConnectionUsable)
{
    setProfileStorePath(m_admin);
    // Sets the session language to Chinese, which the check of the message text below depends on.
    SharedPropertyManager::setProperty(QStringLiteral("PropsString"), QStringLiteral("Language=CHS;"));
    store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(2, 1)->asDispatch())}});
    struct Case
    {
        const char *what;
        bool inHostTransaction;
    };
    const Case cases[] = {
        {"a save on its own", false},
        {"a load in the host's read-write transaction", true},
    };
    qint64 colour = 1;
    for (const Case &c : cases) {
        ComPtr<UserProfile> host = UserProfile::create();
        // Beginning a transaction does not take the user's lock yet; the first scheme operation
        // does. The other session can therefore still get it below.
        if (c.inHostTransaction)
            host->beginTransaction();
        // Another session holds the lock of user 7's scheme operations beyond the lock timeout.
        PGconn *holder = PQconnectdb(m_admin.toUtf8().constData());
        ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
        // A lock of the session, not of a transaction: it outlasts the statement and is held until
        // the connection is closed. The keys must be the same as those the store uses for user 7.
        PQclear(PQexec(holder, "SELECT pg_advisory_lock(1330794572, hashint8(7::bigint))"));
        const ErrorRecord busy = recordOf([&] {
            if (c.inHostTransaction)
                (void)loaded(QStringLiteral("S"));
            else
                store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(2, 99)->asDispatch())}});
        });
        EXPECT_EQ(busy.number, ProfileStoreError::Busy) << c.what << ": " << busy.description.toStdString();
        // The SQLSTATE for a lock that was not available in time; it must stay visible in the
        // message.
        EXPECT_TRUE(busy.description.contains(QStringLiteral("55P03")))
            << c.what << ": " << busy.description.toStdString();
        // What failed is said in the session language, as in the file backend's errors.
        EXPECT_TRUE(busy.description.contains(QStringLiteral("无法锁定以写入")))
            << c.what << ": " << busy.description.toStdString();
        // Closing the connection releases the lock, so the save that follows does not have to
        // wait.
        PQfinish(holder);
        // Neither the connection nor the host's transaction is left aborted: the next save goes through.
        ++colour;
        store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(2, colour)->asDispatch())}});
        if (c.inHostTransaction)
            host->commitTransaction();
        EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {colour, colour})) << c.what;
    }
    // The properties are shared by the process, and the language would otherwise carry over into
    // later tests.
    SharedPropertyManager::clear();
}

TEST_F(ServerStoreTest, LoneSavesOfOneUsersNewSectionsFromManyProcessesTakeTurns)
{
    // Every process creates the same sections at the same time: without the user's lock two of them
    // would both find a section missing and insert it.
    StoreAdmin::initServer(m_admin, {{QStringLiteral("alice"), 7}});
    constexpr int kProcesses = 8;
    constexpr int kSections = 20;
    // Held through pointers, because a QProcess can be neither copied nor moved when the vector
    // grows.
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < kProcesses; ++i) {
        workers.push_back(std::make_unique<QProcess>());
        workers.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // start() returns without waiting for the work, so the processes run side by side. Waiting
        // inside this loop would put them one after another and remove the contention.
        workers.back()->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--save-sections"), as("alice"), QStringLiteral("7"), QStringLiteral("N"),
                QString::number(kSections)});
    }
    for (auto &w : workers) {
        ASSERT_TRUE(w->waitForFinished(120000));
        // The exit code means something only after a normal exit, so a crash is checked for
        // separately.
        EXPECT_EQ(w->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(w->exitCode(), 0) << "saves of one worker failed";
    }
    // Counting all names and the different ones gives "20|20" only if each section exists exactly
    // once; a duplicate would raise the first number.
    EXPECT_EQ(sql(m_admin, "SELECT count(*), count(DISTINCT name) FROM ordwen.profile_section").value(0),
        QStringLiteral("%1|%1").arg(kSections));
    setProfileStorePath(as("alice"));
    // All workers write colour i into section i, so the result is the same whichever of them came
    // last.
    for (int i = 0; i < kSections; ++i)
        EXPECT_EQ(colours(QStringLiteral("N%1").arg(i)), (QList<qint64> {i, i})) << i;
}

TEST_F(ServerStoreTest, ALoneSaveIsTriedAgainAfterADroppedConnectionAndADeadlock)
{
    setProfileStorePath(m_admin);
    store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(3, 1)->asDispatch())}});
    // Returns the changed profile without saving it, so the test can disturb the server between
    // the load and the save.
    const auto setColours = [&](qint64 v) {
        ComPtr<UserProfile> p = loaded(QStringLiteral("S"));
        Recordset *t = tableOf(p->dictionary()->item(QStringLiteral("t")));
        t->moveFirst();
        while (!t->eof()) {
            t->setValue(QStringLiteral("FColor"), v);
            t->moveNext();
        }
        return p;
    };

    // The server drops the connection between the load and the save.
    ComPtr<UserProfile> p = setColours(2);
    // Ends all other sessions of this database; the one that asks leaves itself out. The count of
    // 1 shows that there was just the store's kept connection and that it is gone.
    EXPECT_EQ(sql(m_admin,
                  "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                  "WHERE datname = current_database() AND pid <> pg_backend_pid()")
                  .value(0),
        QStringLiteral("1"));
    // Has to find the dead connection, open a new one and repeat the save, without the caller
    // seeing an error.
    p->save(QStringLiteral("ORU"), QStringLiteral("S"));
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {2, 2, 2}));

    // Another session holds the rows the save writes and then waits for the user's lock that the save
    // holds: the server ends the save's transaction as a deadlock (the other session waits longer before
    // it looks for one), and the save runs again once the other session is done.
    p = setColours(3);
    PGconn *other = PQconnectdb(m_admin.toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    const auto run = [&](const char *statement) {
        PGresult *r = PQexec(other, statement);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    };
    // PostgreSQL looks for a deadlock only after a session has waited this long, and ends the
    // session that finds it. The long time here leaves that to the session of the save.
    ASSERT_TRUE(run("SET deadlock_timeout = '20s'"));
    ASSERT_TRUE(run("BEGIN"));
    // Writes the old values back: nothing changes, but the rows stay locked until the commit.
    ASSERT_TRUE(run("UPDATE ordwen.profile_cell SET int_value = int_value"));
    std::atomic<bool> otherDone {false};
    std::thread waiter([&] {
        // Once the save waits for the rows, wait for its lock.
        QElapsedTimer waited;
        waited.start();
        // Looks every 20 ms for exactly one session waiting for a lock, which is the save waiting
        // for the rows. After 20 seconds the loop ends anyway, so a save that does not block
        // cannot hang the test.
        while (sql(m_admin, "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'").value(0)
                != QLatin1String("1")
            && waited.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Closes the circle: the save holds the user's lock and waits for the rows, while this
        // session holds the rows and waits for the user's lock.
        EXPECT_TRUE(run("SELECT pg_advisory_xact_lock(1330794572, hashint8(7::bigint))"));
        // Keeps the rows locked a little longer, so the repeated save has to wait as well.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(run("COMMIT"));
        otherDone = true;
    });
    const ErrorRecord saved = recordOf([&] { p->save(QStringLiteral("ORU"), QStringLiteral("S")); });
    // The thread uses the connection `other`, which may be closed only once the thread has ended.
    waiter.join();
    PQfinish(other);
    EXPECT_EQ(saved.number, 0) << saved.description.toStdString();
    // The save succeeded and the other session could commit too, so both sides of the deadlock
    // finished their work.
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(colours(QStringLiteral("S")), (QList<qint64> {3, 3, 3}));
}

// Saves one colour after another while a second thread restarts the server, and checks at each
// load that the table holds a known colour. The loop runs until three saves that began after the
// restart have succeeded.
TEST_F(ServerStoreTest, LoneSavesDuringAServerRestartAreTriedAgainUntilItIsBackAndEachIsWhole)
{
    setProfileStorePath(m_admin);
    constexpr int kRows = 240;
    store(QStringLiteral("S"), {{QStringLiteral("t"), Variant(colourTable(kRows, 0)->asDispatch())}});

    std::atomic<bool> restarted {false};
    std::thread restarter([&] {
        // Lets some saves go through first, so that the restart falls into running work.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const QByteArray command = qgetenv("ORDWEN_TEST_PG_CTL") + " restart -m fast >/dev/null 2>&1";
        // Returns only when the command has finished, so the flag below is set after the restart
        // and not at its beginning. The fast mode ends open sessions instead of waiting for them.
        EXPECT_EQ(std::system(command.constData()), 0);
        restarted = true;
    });
    // Starts at 0, the colour stored above, so the very first check already has a value to compare
    // with.
    qint64 acknowledged = 0;
    // Colours whose saves reported an error. Such a save may still have been committed, so the
    // last of them is accepted as the content too.
    QList<qint64> failed;
    int failures = 0;
    int savesAfterRestart = 0;
    // The limit on `colour` ends the loop even if saves never succeed again.
    for (qint64 colour = 1; savesAfterRestart < 3 && colour < 100000; ++colour) {
        // Read before the load and the save, so a save that was under way during the restart does
        // not count as one after it.
        const bool afterRestart = restarted;
        try {
            ComPtr<UserProfile> p = loaded(QStringLiteral("S"));
            Recordset *t = tableOf(p->dictionary()->item(QStringLiteral("t")));
            // What the server holds now: the last acknowledged save, or wholly a failed one.
            for (const RecordsetStorage::StoredRow &r : RecordsetStorage::allRows(*t)) {
                const qint64 held = r.values[3].toInt64();
                ASSERT_TRUE(held == acknowledged || (!failed.isEmpty() && held == failed.constLast()))
                    << "row holds " << held << ", last acknowledged " << acknowledged;
            }
            t->moveFirst();
            while (!t->eof()) {
                t->setValue(QStringLiteral("FColor"), colour);
                t->moveNext();
            }
            p->save(QStringLiteral("ORU"), QStringLiteral("S"));
            // Reached only if save() did not throw, so this is the last colour that the store
            // confirmed.
            acknowledged = colour;
            if (afterRestart)
                ++savesAfterRestart;
        } catch (const AutomationError &e) {
            // A lone save is tried again until the server is back. Only one whose commit was on its way
            // when the server went down fails, reported as one whose outcome is not known.
            ++failures;
            failed.append(colour);
            const QString d = e.record().description;
            // The message is accepted in English or Chinese, depending on the session language.
            EXPECT_TRUE(d.contains(QStringLiteral("is not known")) || d.contains(QStringLiteral("无法确定")))
                << "a lone save must survive the restart: " << e.what();
        }
    }
    restarter.join();
    EXPECT_EQ(savesAfterRestart, 3);
    std::printf("%d saves failed during the restart\n", failures);
    // Each save is whole or absent: every row holds the colour of the last acknowledged save.
    closeIdleStoreConnections();
    const QList<qint64> back = colours(QStringLiteral("S"));
    ASSERT_EQ(back.size(), kRows);
    // The last saves came after the restart and succeeded, so here only the confirmed colour will
    // do, without the allowance for a failed save.
    for (qint64 c : back)
        ASSERT_EQ(c, acknowledged) << failures << " saves failed during the restart";
}

TEST_F(ServerStoreTest, AServerThatIsNotThereGivesAClearErrorWithinTheConnectTimeout)
{
    const QString empty = m_dir.path();
    struct Case
    {
        const char *what;
        QString location;
        // A part of the location that the message must show, so that a user can tell which store
        // was meant.
        QString shown;
    };
    // The password is given both in the keyword form and in a URI. For the URI the message is
    // expected to show dbname=x, so the location is reported in keyword form and not as it was
    // typed.
    const Case cases[] = {
        {"no socket in the folder", QStringLiteral("host=%1 dbname=x user=u password=hunter2").arg(empty),
            QStringLiteral("host=%1").arg(empty)},
        {"a URI with a password", QStringLiteral("postgresql://u:hunter2@/x?host=%1&connect_timeout=2").arg(empty),
            QStringLiteral("dbname=x")},
        {"nothing listening on the port", QStringLiteral("host=127.0.0.1 port=1 dbname=x password=hunter2"),
            QStringLiteral("port=1")},
    };
    registerFakes();
    for (const Case &c : cases) {
        setProfileStorePath(c.location);
        QElapsedTimer took;
        took.start();
        const ErrorRecord r = recordOf([&] { (void)loaded(QStringLiteral("S")); });
        // A generous limit: it only has to tell a connection timeout from an endless wait.
        EXPECT_LT(took.elapsed(), 30000) << c.what << ": must not hang";
        EXPECT_EQ(r.number, ProfileStoreError::Io) << c.what;
        EXPECT_EQ(r.source, QStringLiteral("TavBase.UserProfile")) << c.what;
        EXPECT_TRUE(r.description.contains(c.shown)) << c.what << ": " << r.description.toStdString();
        // The location appears in the message, so this checks that its password was left out.
        EXPECT_FALSE(r.description.contains(QStringLiteral("hunter2")))
            << c.what << ": " << r.description.toStdString();
    }
}

TEST_F(ServerStoreTest, CopiesFromFileToServerToFileKeepEverySchemeBitForBit)
{
    // A file store with two users' sections, a table holding Nothing and values at every edge.
    const QString first = m_dir.filePath(QStringLiteral("first.db"));
    const QString second = m_dir.filePath(QStringLiteral("second.db"));
    setProfileStorePath(first);
    const FieldDef fields[] = {
        {QStringLiteral("FDouble"), DataType::Double, 0, -1},
        {QStringLiteral("FSingle"), DataType::Single, 0, -1},
        {QStringLiteral("FText"), DataType::VarWChar, 40, -1},
        {QStringLiteral("FBig"), DataType::BigInt, 0, -1},
        {QStringLiteral("FMoney"), DataType::Currency, 0, -1},
        {QStringLiteral("FFlag"), DataType::Boolean, 0, -1},
    };
    // A NaN with bits of its own choosing, set by copying them in. It is not equal even to itself,
    // so only the bit form in exactForm() can show whether it came through unchanged.
    double nan;
    const quint64 nanBits = 0x7ff8000000000123;
    std::memcpy(&nan, &nanBits, sizeof nan);
    // Values that a detour through text or another type would damage: a lone surrogate, which has
    // no valid UTF-8 form, a text with a zero character inside, negative zero, infinity, the
    // smallest double and the ends of the 64-bit range. The third row holds Null and Empty side by
    // side, which must stay different.
    const QList<QList<Variant>> rows = {
        {nan, -0.0f, QString::fromUtf16(u"a\xD800"), std::numeric_limits<qint64>::min(), Currency {-1}, true},
        {-0.0, std::numeric_limits<float>::infinity(), QString(QStringLiteral("x\0y").data(), 3),
            std::numeric_limits<qint64>::max(), Currency {std::numeric_limits<qint64>::max()}, false},
        {std::numeric_limits<double>::denorm_min(), 16777216.0f, QStringLiteral("  凭证\t\"'\\{},  "), qint64(0),
            Variant::null(), Variant()},
        {0.1, std::nextafter(1.0f, 2.0f), QString(), qint64(-1), Currency {0}, true},
    };
    g_user = 7;
    store(QStringLiteral("VoucherPage"),
        {{QStringLiteral("main"),
             Variant(makeTable(QList<FieldDef>(std::begin(fields), std::end(fields)), rows)->asDispatch())},
            {QStringLiteral("none"), Variant::nothing()},
            {QStringLiteral("colours"), Variant(colourTable(30, 5)->asDispatch())}});
    // A second user, so that the copy has to keep owners apart and the --user option below has
    // something to leave out.
    g_user = 8;
    store(QStringLiteral("VoucherPageColor"), {{QStringLiteral("t"), Variant(colourTable(2, 6)->asDispatch())}});
    setProfileStorePath({});
    closeIdleStoreConnections();
    const QStringList original = contentOf(first);
    // Guards against comparing two nearly empty lists. The content makes 42 lines: 2 sections, 5
    // lines for "main", 1 for "none", 31 for "colours" and 3 for the second user's table.
    ASSERT_GT(original.size(), 40);

    // Through the tool, as an administrator moves layouts.
    const QString tool = qEnvironmentVariable("ORDWEN_STORE_TOOL");
    ASSERT_FALSE(tool.isEmpty());
    // Runs the tool, expects success and returns its standard output. Its error output goes
    // straight to that of the test.
    const auto run = [&](const QStringList &args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(tool, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << args.join(QLatin1Char(' ')).toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The new database has no tables yet, so init must come before the first copy.
    run({QStringLiteral("init"), m_admin});
    EXPECT_EQ(run({QStringLiteral("copy"), first, m_admin}), QStringLiteral("2 sections copied\n"));
    EXPECT_EQ(contentOf(m_admin), original);
    // Copies on from the server and not from the first file, so the second file shows what both
    // directions together preserve.
    EXPECT_EQ(run({QStringLiteral("copy"), m_admin, second}), QStringLiteral("2 sections copied\n"));
    EXPECT_EQ(contentOf(second), original);
    const QString checked = run({QStringLiteral("check"), m_admin});
    EXPECT_TRUE(checked.contains(QStringLiteral("sections: 2\n"))) << checked.toStdString();
    EXPECT_TRUE(checked.contains(QStringLiteral("problems: none\n"))) << checked.toStdString();

    // One user's sections only, into a store that has them already: replaced, not doubled.
    const QString third = m_dir.filePath(QStringLiteral("third.db"));
    EXPECT_EQ(run({QStringLiteral("copy"), m_admin, third, QStringLiteral("--user"), QStringLiteral("8")}),
        QStringLiteral("1 sections copied\n"));
    // The same copy once more: a second set of rows would show in the comparison below.
    EXPECT_EQ(run({QStringLiteral("copy"), m_admin, third, QStringLiteral("--user"), QStringLiteral("8")}),
        QStringLiteral("1 sections copied\n"));
    // The sections of user 8 stand last in the list, so everything from their heading on is what
    // the third store must hold.
    EXPECT_EQ(contentOf(third), original.mid(original.indexOf(QStringLiteral("section 8 ORU VoucherPageColor"))));
}

TEST_F(ServerStoreTest, ToolCommandsRefuseWhatTheyCannotDoWithAClearError)
{
    const QString tool = qEnvironmentVariable("ORDWEN_STORE_TOOL");
    ASSERT_FALSE(tool.isEmpty());
    struct Case
    {
        const char *what;
        QStringList args;
        // Two for a command line that is wrong in itself, one for a proper command that fails
        // while it runs.
        int exitCode;
        QString message;
    };
    const QString missing = m_dir.filePath(QStringLiteral("missing.db"));
    const Case cases[] = {
        {"no command", {}, 2, QStringLiteral("a command is needed")},
        {"unknown command", {QStringLiteral("move")}, 2, QStringLiteral("unknown command \"move\"")},
        {"copy with one store", {QStringLiteral("copy"), missing}, 2, QStringLiteral("copy needs FROM and TO")},
        {"copy from a missing file", {QStringLiteral("copy"), missing, m_admin}, 1, missing},
        {"init of a file", {QStringLiteral("init"), missing}, 2, QStringLiteral("init is for server stores")},
        {"init with a bad mapping", {QStringLiteral("init"), m_admin, QStringLiteral("--map"), QStringLiteral("x")}, 2,
            QStringLiteral("--map needs ROLE=USERID")},
        {"check of a server not there",
            {QStringLiteral("check"), QStringLiteral("host=%1 dbname=x password=hunter2").arg(m_dir.path())}, 1,
            QStringLiteral("error 31004")},
    };
    for (const Case &c : cases) {
        QProcess p;
        // The error output is not forwarded here, because the checks below read it.
        p.start(tool, c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.what << ": " << err.toStdString();
        EXPECT_TRUE(err.contains(c.message)) << c.what << ": " << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("hunter2"))) << c.what;
    }
    // Help that was asked for is no error: it exits with 0 and goes to standard output.
    for (const char *command : {"init", "copy", "check"}) {
        QProcess p;
        p.start(tool, {QLatin1String(command), QStringLiteral("--help")});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << command;
        EXPECT_TRUE(p.readAllStandardOutput().startsWith(QByteArray("usage: ordwen-store ") + command)) << command;
    }
}

/// The second workstation: saves table "t" of `section` with two rows of `colour` as `user`.
int runSaveColour(const QString &location, qint32 user, const QString &section, qint64 colour)
{
    // Runs in a process of its own, which has none of the registrations of the test that started
    // it.
    registerFakes();
    setProfileStorePath(location);
    g_user = user;
    try {
        store(section, {{QStringLiteral("t"), Variant(colourTable(2, colour)->asDispatch())}});
    } catch (const AutomationError &e) {
        // The starting test forwards this output and sees the failure itself in the exit code.
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

/// Another workstation of the same user: saves sections PREFIX0 to PREFIX<count - 1>, one save each
/// (the first save of each creates the section and its table); the exit code is the number that failed.
int runSaveSections(const QString &location, qint32 user, const QString &prefix, int count)
{
    registerFakes();
    setProfileStorePath(location);
    g_user = user;
    // Goes on after a failed save, so the count covers all sections. It becomes an exit code, of
    // which POSIX systems keep only eight bits, so `count` must stay below 256; the test uses 20.
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        try {
            // The number of the section is also its colour, which is what the test compares after
            // all processes have finished.
            store(prefix + QString::number(i), {{QStringLiteral("t"), Variant(colourTable(2, i)->asDispatch())}});
        } catch (const AutomationError &e) {
            fprintf(stderr, "%s\n", e.what());
            ++failed;
        }
    }
    return failed;
}

} // namespace

// One program with three roles: with the matching first argument it acts as a workstation for a
// test that started it, otherwise it runs the tests.
int main(int argc, char **argv)
{
    // Must exist first, since the tests ask it for the path of the program and its process id and
    // start other processes.
    QCoreApplication app(argc, argv);
    // Checked before GoogleTest sees the arguments. Six of them are the program, the mode and four
    // values: location, user, section and colour here, or location, user, prefix and count below.
    if (argc == 6 && QByteArray(argv[1]) == "--save-colour")
        return runSaveColour(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
            QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]).toLongLong());
    if (argc == 6 && QByteArray(argv[1]) == "--save-sections")
        return runSaveSections(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
            QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]).toInt());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
