/*
 * Checks how calls to HostUtility reach the object the host has installed, and what happens when
 * there is none or it fails. The fixture installs a fake global object whose handlers record their
 * arguments and can answer, write back or raise. Reports never fail towards the caller and fall
 * back to standard error, while failures of input and message calls are passed on. The global
 * object belongs to the whole process, so each test ends by removing it.
 */
#include "host/hostutility.h"

#include "host/fakecomponent.h"

#include "platform/errorobject.h"

#include <gtest/gtest.h>

using namespace Ordwen;
using Ordwen::Testing::FakeComponent;

namespace {

class HostUtilityCalls : public ::testing::Test
{
protected:
    // The handlers of the fake point into this fixture, so the object must be out of the registry
    // before the fixture is gone.
    void TearDown() override { ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr); }

    // With reportFails the handler still records the call and raises only afterwards, so a test
    // can see that the host was tried first.
    void installFake(bool reportFails = false)
    {
        ClassRegistry::setGlobalObject(HostUtility::globalName(),
            FakeComponent::make({
                {QStringLiteral("ReportError"),
                    [this, reportFails](QList<Variant> &a) -> Variant {
                        // The error arrives as an object; it is turned back into a record so that
                        // it can be compared with the one sent.
                        reported.append(recordOfErrorObject(a[0].toObject().get()));
                        reportArgs = a[1];
                        if (reportFails)
                            raiseError(StdError::InvalidCall);
                        return Variant();
                    }},
                {QStringLiteral("InputText"),
                    [this](QList<Variant> &a) {
                        inputArgs = a;
                        // The arguments are passed by reference, so this is how the text typed by
                        // the user gets back to the caller.
                        a[2] = Variant(QStringLiteral("方案二"));
                        return Variant(true);
                    }},
                {QStringLiteral("ShowMessage"),
                    [this](QList<Variant> &a) {
                        messages.append(a[0].toString());
                        return Variant();
                    }},
            }));
    }

    QList<ErrorRecord> reported;
    Variant reportArgs;
    QList<Variant> inputArgs;
    QStringList messages;
};

// Every field is filled, so one that gets lost on the way shows up in the comparison.
const ErrorRecord SampleError {-2147467259, QStringLiteral("database is locked"), QStringLiteral("TavBase.UserProfile"),
    QStringLiteral("profile.hlp"), 12};

TEST_F(HostUtilityCalls, RoutedToTheHostsObject)
{
    installFake();
    HostUtility::ReportError(SampleError);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], SampleError);
    // The caller gives only the record, yet the host receives a second argument: an array without
    // elements.
    ASSERT_EQ(reportArgs.type(), VarType::Array);
    EXPECT_TRUE(reportArgs.toArray().isEmpty());

    QString text = QStringLiteral("方案一");
    EXPECT_TRUE(HostUtility::InputText(QStringLiteral("保存页面设置"), QStringLiteral("设置名称"), text, 30));
    EXPECT_EQ(text, QStringLiteral("方案二"));
    const QList<Variant> expected {Variant(QStringLiteral("保存页面设置")), Variant(QStringLiteral("设置名称")),
        Variant(QStringLiteral("方案一")), Variant(qint32(30))};
    // Only the first four arguments are compared, since the fake declares six optional ones and
    // the list may be longer. The size is checked first because of that.
    ASSERT_GE(inputArgs.size(), 4);
    EXPECT_EQ(inputArgs.mid(0, 4), expected);

    HostUtility::ShowMessage(QStringLiteral("请不要输入无效字符 '"));
    EXPECT_EQ(messages, QStringList {QStringLiteral("请不要输入无效字符 '")});
}

TEST_F(HostUtilityCalls, FailingReportStillReachesStandardError)
{
    installFake(true);
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(HostUtility::ReportError(SampleError));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The host was asked once and not tried again after its failure.
    EXPECT_EQ(reported.size(), 1);
    // The fallback line holds the number, the description and, in brackets, the source; the help
    // file and context are left out.
    EXPECT_EQ(err, "error -2147467259: database is locked (TavBase.UserProfile)\n");
}

TEST_F(HostUtilityCalls, WithoutHostObjectNothingBlocks)
{
    ::testing::internal::CaptureStderr();
    HostUtility::ReportError(
        ErrorRecord {9, QStringLiteral("Subscript out of range"), QStringLiteral("Ordwen"), {}, 0});
    HostUtility::ShowMessage(QStringLiteral("请不要输入无效字符 '"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Both lines come out in the order of the calls: a report has the "error" prefix, a message is
    // written as it is. The bytes are in the local encoding and are decoded before the comparison.
    EXPECT_EQ(QString::fromLocal8Bit(err.c_str()),
        QStringLiteral("error 9: Subscript out of range (Ordwen)\n请不要输入无效字符 '\n"));

    QString text = QStringLiteral("A");
    // With nobody to ask, the input counts as cancelled: the answer is false and the text stays as
    // it was.
    EXPECT_FALSE(HostUtility::InputText(QStringLiteral("t"), QStringLiteral("p"), text, 30));
    EXPECT_EQ(text, QStringLiteral("A"));
}

TEST_F(HostUtilityCalls, InputAndMessageFailuresPassOn)
{
    // An object without handlers refuses each member. Unlike a missing object, this is an error
    // the caller gets to see.
    ClassRegistry::setGlobalObject(HostUtility::globalName(), FakeComponent::make({}));
    QString text;
    EXPECT_THROW(HostUtility::InputText(QStringLiteral("t"), QStringLiteral("p"), text, 30), AutomationError);
    EXPECT_THROW(HostUtility::ShowMessage(QStringLiteral("m")), AutomationError);
}

} // namespace
