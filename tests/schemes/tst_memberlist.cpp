// The member list of VoucherPage against the function table, the member table and the main table, and
// one round trip of every member through CopyFrom and through the store of another process.

#include "schemes/memberwalk.h"
#include "schemes/storefixture.h"

#include "schemes/settingstables.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>

#include <gmock/gmock.h>

using namespace Ordwen;
using namespace Ordwen::StoreTest;

namespace {

TEST(MemberList, FollowsTheFunctionTableEntryByEntry)
{
    // The function table is written out by hand; the list must name its members in the same order.
    const auto members = voucherPageMembers();
    ASSERT_FALSE(members.empty());
    qsizetype expected = members.front().firstEntry();
    for (const VoucherPageMember &m : members) {
        EXPECT_EQ(m.firstEntry(), expected) << m.memberName().toStdString();
        expected = m.firstEntry() + m.functionTableEntries();
    }
    // The first member follows the entries of IDispatch.
    EXPECT_EQ(members.front().firstEntry(), detail::functionTableEntry<&IVoucherPage::get_UserDefinedScale>());
}

TEST(MemberList, IsTheMemberTable)
{
    const TypeInfo &info = VoucherPage::dispatchTable().typeInfo();
    const auto members = voucherPageMembers();
    ASSERT_EQ(info.members().size(), qsizetype(members.size()));
    for (qsizetype i = 0; i < info.members().size(); ++i) {
        EXPECT_EQ(info.members()[i].name, members[size_t(i)].memberName());
        EXPECT_EQ(info.members()[i].dispId, members[size_t(i)].dispId) << members[size_t(i)].memberName().toStdString();
    }
}

TEST(MemberList, GivesEveryMainColumnAndStepOnce)
{
    QSet<int> copySteps, storeSteps;
    QSet<QString> columns;
    for (const VoucherPageMember &m : voucherPageMembers()) {
        if (m.copyOrder > 0) {
            EXPECT_FALSE(copySteps.contains(m.copyOrder)) << m.memberName().toStdString();
            copySteps.insert(m.copyOrder);
        }
        if (m.storeOrder > 0) {
            EXPECT_FALSE(storeSteps.contains(m.storeOrder)) << m.memberName().toStdString();
            storeSteps.insert(m.storeOrder);
            EXPECT_NE(m.column, nullptr);
        }
        if (m.column)
            for (qint32 i = m.firstIndex(); i <= m.lastIndex(); ++i)
                columns.insert(m.columnName(i));
    }
    QSet<QString> expected;
    for (const SettingsColumn &c : mainTableColumns())
        expected.insert(c.name);
    expected.remove(QStringLiteral("FUserID"));
    EXPECT_EQ(columns, expected);
}

class MemberRoundTrip : public StoreFixture
{
};

TEST_F(MemberRoundTrip, EveryMemberSurvivesCopyFromAndTheStoreOfAnotherProcess)
{
    const ComPtr<VoucherPage> source = VoucherPage::create();
    setDistinctValues(*source, 3);

    // CopyFrom: every member it copies, exactly; the others as the target had them.
    const ComPtr<VoucherPage> copy = VoucherPage::create();
    copy->setDetailMode(-5);
    copy->setReturnOK(true);
    copy->setAllowAutoPrintCyAndQty(false);
    copy->copyFrom(source.get());
    const auto copied = [](const VoucherPageMember &m) { return m.copyOrder > 0; };
    EXPECT_EQ(dumpMembers(*copy, copied), dumpMembers(*source, copied));
    EXPECT_EQ(copy->detailMode(), -5);
    EXPECT_TRUE(copy->returnOK());
    EXPECT_FALSE(copy->allowAutoPrintCyAndQty());
    for (qint32 i = 1; i <= FontCount; ++i)
        EXPECT_FALSE(sameObject(copy->font(i).get(), source->font(i).get())) << "font " << i;

    // The store: saved here, loaded by another process, every persisted member exactly.
    const QString name = QStringLiteral("round trip");
    ASSERT_TRUE(source->saveSetting(name));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-scheme"), storeFile(), name});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QStringList loaded
        = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList saved = dumpMembers(*source, isPersisted);
    EXPECT_EQ(loaded, saved);
    EXPECT_THAT(reports(), ::testing::IsEmpty());
}

} // namespace
