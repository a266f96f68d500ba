/*
 * Tests the helpers that take the session's language, properties, help, fonts and system data from
 * host components. The HostSession fixture registers fakes under the ProgIDs the helpers create;
 * these answer from the fixture's fields and record what they were asked. A translation reads the
 * language from the properties string, or from the language information if that string is empty,
 * and then asks a resource loader. Some of the objects are kept between calls, so the fixture
 * resets that state before and after each test, and the creation counts show what was reused.
 */
#include "host/mmts.h"
#include "host/mmts_p.h"
#include "host/sysobjects.h"

#include "host/fakecomponent.h"

#include "platform/errorinfo.h"
#include "platform/widgets/formobject.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

using namespace Ordwen;
using Ordwen::Testing::FakeComponent;
using Ordwen::Testing::FakeRegistration;

namespace {

// The session as the fakes present it: a properties string, the language information's answer, and a
// resource loader that answers "<language>:<text>" and records what it was asked.
class HostSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The helpers keep objects and a language between calls. Without the reset a test would
        // meet the fakes of the one before, and its creation counts would be wrong.
        detail::resetHostSessionState();
        ErrorInfo::clear();
        shareProps = std::make_unique<FakeRegistration>(QStringLiteral("PropsMgr.ShareProps"), [this] {
            return FakeComponent::make({{QStringLiteral("GetProperty"), [this](QList<Variant> &a) {
                                             ++getPropertyCalls;
                                             askedPid = a[0].toInt32();
                                             askedKey = a[1].toString();
                                             // An object set by the test takes precedence over the
                                             // string, for properties that hold an object instead
                                             // of text.
                                             if (propsObject)
                                                 return Variant(propsObject);
                                             return Variant(props);
                                         }}});
        });
        langInfo = std::make_unique<FakeRegistration>(QStringLiteral("ZelLangInfo.LangInfo"), [this] {
            // Raised inside the factory, so the registration has already counted the attempt when
            // it fails.
            if (langInfoFails)
                raiseError(StdError::CannotCreateObject);
            return FakeComponent::make(
                {{QStringLiteral("CurrentLanguage"), [this](QList<Variant> &) { return Variant(localeLanguage); }}});
        });
        registerLoader();
    }

    void TearDown() override
    {
        // Kept objects have handlers that point into this fixture, so they are let go while its
        // fields still exist.
        detail::resetHostSessionState();
        ErrorInfo::clear();
    }

    void registerLoader()
    {
        loader = std::make_unique<FakeRegistration>(QStringLiteral("ZelRESLOADER.Loader"), [this] {
            // Each loader object has a language of its own, shared by its handlers and living as
            // long as they do. A new loader would therefore start without one.
            auto language = std::make_shared<QString>();
            return FakeComponent::make({
                {QStringLiteral("ResFileBaseName="),
                    [this](QList<Variant> &a) {
                        // The value of a property put is the last argument.
                        baseName = a.last().toString();
                        return Variant();
                    }},
                {QStringLiteral("LanguageID="),
                    [language](QList<Variant> &a) {
                        *language = a.last().toString();
                        return Variant();
                    }},
                {QStringLiteral("LoadString"),
                    [this, language](QList<Variant> &a) {
                        // The key is noted before the answer is chosen, so lookups with a replaced
                        // answer are recorded too.
                        looked.append(a[0].toString());
                        if (loadStringAnswer)
                            return *loadStringAnswer;
                        return Variant(*language + QLatin1Char(':') + a[0].toString());
                    }},
            });
        });
    }

    // Empty unless a test sets it, and then the language comes from localeLanguage.
    QString props;
    ComPtr<IDispatch> propsObject;
    int getPropertyCalls = 0;
    qint32 askedPid = 0;
    QString askedKey;
    QString localeLanguage = QStringLiteral("CHT");
    bool langInfoFails = false;
    QString baseName;
    QStringList looked;
    // Unset means the usual "<language>:<text>" answer. The optional is needed because a null
    // Variant is itself an answer to be tested.
    std::optional<Variant> loadStringAnswer;

    // Held by pointer so that a test can drop a registration and thereby make the class impossible
    // to create.
    std::unique_ptr<FakeRegistration> shareProps;
    std::unique_ptr<FakeRegistration> langInfo;
    std::unique_ptr<FakeRegistration> loader;
};

// One translation: the properties string of the session, the text, the expected result and the key
// the loader must see.
struct TranslateCase
{
    const char *props;
    const char16_t *text;
    const char16_t *expected;
    const char16_t *lookedUp; ///< what the loader receives; null when no loader may be created
};

// Gives a failed case a readable name in the test output.
void PrintTo(const TranslateCase &c, std::ostream *os)
{
    *os << c.props << " [" << QString::fromUtf16(c.text).toStdString() << "]";
}

class TranslateTextCases : public HostSession, public ::testing::WithParamInterface<TranslateCase>
{
};

TEST_P(TranslateTextCases, RendersInTheSessionLanguage)
{
    const TranslateCase &c = GetParam();
    // Set before the first call, because the loader takes its language when it is created.
    props = QString::fromUtf8(c.props);
    EXPECT_EQ(TranslateText(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected));
    if (c.lookedUp) {
        // Comparing the whole list also shows that the loader was asked only once.
        EXPECT_EQ(looked, QStringList {QString::fromUtf16(c.lookedUp)});
        EXPECT_EQ(baseName, QStringLiteral("oru"));
        EXPECT_EQ(loader->created(), 1);
    } else {
        // A session in the language of the source texts needs no lookup, so not even the loader is
        // created.
        EXPECT_EQ(loader->created(), 0);
        EXPECT_TRUE(looked.isEmpty());
    }
}

// CHS, in either case, returns the text as it is, blanks included. For " '取消'" the blank is set
// aside, the key '取消' brings back ENG:'取消', an apostrophe is added at both ends and the blank
// returns in front. A text with an apostrophe only at its end gets one only there.
INSTANTIATE_TEST_SUITE_P(Languages, TranslateTextCases,
    ::testing::Values(TranslateCase {"Language=CHS;", u"取消", u"取消", nullptr},
        TranslateCase {"User=3;Language=chs", u"  取消 ", u"  取消 ", nullptr},
        TranslateCase {"Language=ENG;", u"取消", u"ENG:取消", u"取消"},
        // Edge blanks are taken off for the lookup and put back around the answer.
        TranslateCase {"Language=CHT;", u"  取消 ", u"  CHT:取消 ", u"取消"},
        // The key keeps its apostrophes; one is put before and one after whatever comes back.
        TranslateCase {"Language=ENG;", u" '取消'", u" 'ENG:'取消''", u"'取消'"},
        TranslateCase {"Language=ENG;", u"请不要输入无效字符 '", u"ENG:请不要输入无效字符 ''", u"请不要输入无效字符 '"},
        // Only U+0020 is a blank.
        TranslateCase {"Language=ENG;", u"\t取消\u3000", u"ENG:\t取消\u3000", u"\t取消\u3000"}));

TEST_F(HostSession, BlankTextsDoNotAskForTheLanguage)
{
    props = QStringLiteral("Language=ENG;");
    // A null string and one of blanks alone come back unchanged.
    for (const QString &text : {QString(), QStringLiteral("   ")})
        EXPECT_EQ(TranslateText(text), text);
    // No component at all was created, so such texts cost nothing and cannot fail.
    EXPECT_EQ(shareProps->created(), 0);
    EXPECT_EQ(langInfo->created(), 0);
    EXPECT_EQ(loader->created(), 0);
}

TEST_F(HostSession, LoaderKeepsTheLanguageOfItsCreation)
{
    props = QStringLiteral("Language=ENG;");
    EXPECT_EQ(TranslateText(QStringLiteral("确定")), QStringLiteral("ENG:确定"));
    props = QStringLiteral("Language=CHT;");
    // The session now says CHT, but the loader made for ENG is still in use and answers in its own
    // language.
    EXPECT_EQ(TranslateText(QStringLiteral("确定")), QStringLiteral("ENG:确定"));
    // The language itself is read on every call.
    props = QStringLiteral("Language=CHS;");
    EXPECT_EQ(TranslateText(QStringLiteral("确定")), QStringLiteral("确定"));
    // All three calls together made one loader; the last one did not need it.
    EXPECT_EQ(loader->created(), 1);
}

TEST_F(HostSession, EmptyPropertiesFallBackToTheLanguageInformation)
{
    props.clear();
    // The properties string is empty, so the CHT of the language information decides.
    EXPECT_EQ(TranslateText(QStringLiteral("删除")), QStringLiteral("CHT:删除"));
}

// The ways a lookup can go wrong: no loader, a loader that raises, and two answers that are not
// text.
enum class LoaderFault { CannotCreate, LoadStringRaises, AnswerIsObject, AnswerIsNull };

void PrintTo(LoaderFault f, std::ostream *os)
{
    switch (f) {
    case LoaderFault::CannotCreate:
        *os << "CannotCreate";
        break;
    case LoaderFault::LoadStringRaises:
        *os << "LoadStringRaises";
        break;
    case LoaderFault::AnswerIsObject:
        *os << "AnswerIsObject";
        break;
    case LoaderFault::AnswerIsNull:
        *os << "AnswerIsNull";
        break;
    }
}

class TranslateTextFailures : public HostSession, public ::testing::WithParamInterface<LoaderFault>
{
protected:
    void breakLoader()
    {
        switch (GetParam()) {
        case LoaderFault::CannotCreate:
            // Dropping the registration takes the ProgID away, so creating the loader fails.
            loader.reset();
            break;
        case LoaderFault::LoadStringRaises:
            loader = std::make_unique<FakeRegistration>(QStringLiteral("ZelRESLOADER.Loader"), [] {
                auto ignore = [](QList<Variant> &) { return Variant(); };
                return FakeComponent::make(
                    {{QStringLiteral("ResFileBaseName="), ignore}, {QStringLiteral("LanguageID="), ignore},
                        {QStringLiteral("LoadString"), [](QList<Variant> &) -> Variant {
                             raiseError(7001, QStringLiteral("no resource"), QStringLiteral("Loader"));
                         }}});
            });
            break;
        case LoaderFault::AnswerIsObject:
            // An object without a single member, from which no text can be had.
            loadStringAnswer = Variant(FakeComponent::make({}));
            break;
        case LoaderFault::AnswerIsNull:
            // Null is not the same as an empty string: it counts as a failed lookup.
            loadStringAnswer = Variant::null();
            break;
        }
    }
};

TEST_P(TranslateTextFailures, ReturnTheSourceAndKeepThePendingError)
{
    props = QStringLiteral("Language=ENG;");
    breakLoader();
    // Every field is filled, so a record that was only partly restored would be noticed.
    const ErrorRecord pending {
        1234, QStringLiteral("disk full"), QStringLiteral("Store"), QStringLiteral("store.hlp"), 77};
    ErrorInfo::set(pending);
    // The source text comes back whole, with the leading blank that was taken off for the lookup.
    EXPECT_EQ(TranslateText(QStringLiteral(" 取消")), QStringLiteral(" 取消"));
    // A translation may be needed while an error is being shown, so its own failure must not
    // replace the pending one.
    EXPECT_EQ(ErrorInfo::current(), pending);

    // Without a pending error, the failure leaves none behind either.
    ErrorInfo::clear();
    EXPECT_EQ(TranslateText(QStringLiteral("取消")), QStringLiteral("取消"));
    EXPECT_FALSE(ErrorInfo::pending());
}

INSTANTIATE_TEST_SUITE_P(Faults, TranslateTextFailures,
    ::testing::Values(LoaderFault::CannotCreate, LoaderFault::LoadStringRaises, LoaderFault::AnswerIsObject,
        LoaderFault::AnswerIsNull));

// A lookup that works must not clear the pending error either.
TEST_F(HostSession, SuccessfulTranslationKeepsThePendingError)
{
    props = QStringLiteral("Language=ENG;");
    const ErrorRecord pending {9, QStringLiteral("Subscript out of range"), QStringLiteral("Ordwen"), {}, 0};
    ErrorInfo::set(pending);
    EXPECT_EQ(TranslateText(QStringLiteral("取消")), QStringLiteral("ENG:取消"));
    EXPECT_EQ(ErrorInfo::current(), pending);
}

// The function returns the number of blanks and also takes them off the string it is given, so
// both are checked.
TEST(CountEdgeSpaces, CountsAndRemovesBlanksAtOneEnd)
{
    struct Case
    {
        const char16_t *text;
        bool fromStart;
        // Blanks at the chosen end only: "  a b " has 2 at the start and 1 at the end, and the one
        // in the middle is not counted.
        qint32 count;
        const char16_t *rest;
    } cases[] = {
        {u"  a b ", true, 2, u"a b "},
        {u"  a b ", false, 1, u"  a b"},
        {u"   ", true, 3, u""},
        {u"   ", false, 3, u""},
        {u"", true, 0, u""},
        {u"\ta ", true, 0, u"\ta "},
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf16(c.text);
        // A text of blanks alone is used up from either end and leaves an empty string. A tab
        // stops the count at once, so "\ta " gives 0.
        EXPECT_EQ(CountEdgeSpaces(text, c.fromStart), c.count) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(text, QString::fromUtf16(c.rest));
    }
}

// A properties string, the name looked for and the value expected.
struct PropertyCase
{
    const char *props;
    const char *name;
    const char *expected;
};

void PrintTo(const PropertyCase &c, std::ostream *os)
{
    *os << c.name << " in " << c.props;
}

class SessionPropertyCases : public HostSession, public ::testing::WithParamInterface<PropertyCase>
{
};

TEST_P(SessionPropertyCases, FindsTheFirstMatchAnywhere)
{
    props = QString::fromUtf8(GetParam().props);
    EXPECT_EQ(GetSessionProperty(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().expected));
    // A string that is not empty is the only source, even if the name is not in it: "User" alone
    // gives an empty language and the language information is not asked.
    EXPECT_EQ(langInfo->created(), 0);
}

// Names match in any case, and a value runs to the next semicolon or the end with its blanks kept.
// The name is found anywhere, even inside another: in "XLanguage=ENG;Language=CHS;" the first hit
// lies within XLanguage and gives ENG.
INSTANTIATE_TEST_SUITE_P(Strings, SessionPropertyCases,
    ::testing::Values(PropertyCase {"User=7;Language=CHS", "Language", "CHS"},
        PropertyCase {"language=CHS;User=7;", "Language", "CHS"},
        PropertyCase {"User=7;Language=ENG;", "LANGUAGE", "ENG"},
        PropertyCase {"XLanguage=ENG;Language=CHS;", "Language", "ENG"}, PropertyCase {"User=7;", "Language", ""},
        PropertyCase {"Language=;User=7", "Language", ""}, PropertyCase {"Language= CHT ;", "Language", " CHT "}));

TEST_F(HostSession, EmptyPropertiesAnswerTheLanguageForAnyName)
{
    props.clear();
    // With no properties the name plays no part, so even "User" is answered with the language.
    EXPECT_EQ(GetSessionProperty(QStringLiteral("User")), QStringLiteral("CHT"));
    EXPECT_EQ(GetSessionProperty(QStringLiteral("Language")), QStringLiteral("CHT"));
    // The object made for the first question also serves the second.
    EXPECT_EQ(langInfo->created(), 1);
}

TEST_F(HostSession, LanguageInformationThatCannotBeCreatedIsTriedAgain)
{
    props.clear();
    langInfoFails = true;
    // The failure does not reach the caller; the answer is just empty.
    EXPECT_EQ(GetSessionProperty(QStringLiteral("Language")), QString());
    langInfoFails = false;
    EXPECT_EQ(GetSessionProperty(QStringLiteral("Language")), QStringLiteral("CHT"));
    // The failed attempt counts as well, so 2 means that the failure was not remembered and the
    // second call tried afresh.
    EXPECT_EQ(langInfo->created(), 2);
}

TEST_F(HostSession, UnreadablePropertiesCountAsEmpty)
{
    // Without this registration the properties cannot be read at all.
    shareProps.reset();
    EXPECT_EQ(GetSessionProperty(QStringLiteral("Language")), QStringLiteral("CHT"));
    // The plain read passes the error on; only the property lookup above treats it as an empty
    // string.
    EXPECT_THROW(GetPropsString(), AutomationError);
}

TEST_F(HostSession, SharedPropertyIsAskedTwiceForThisProcess)
{
    props = QStringLiteral("Language=ENG;");
    EXPECT_EQ(GetPropsString(), props);
    // One read of the string asks the component twice, but on the same object.
    EXPECT_EQ(getPropertyCalls, 2);
    EXPECT_EQ(shareProps->created(), 1);
    // Properties are shared between processes, so the process id goes along with the key.
    EXPECT_EQ(askedPid, qint32(QCoreApplication::applicationPid()));
    EXPECT_EQ(askedKey, QStringLiteral("PropsString"));

    propsObject = FakeComponent::make({});
    QString key = QStringLiteral("Ledger");
    const Variant v = GetSharedProperty(key);
    ASSERT_TRUE(v.isObject());
    // The very same object has to come back, not one that merely looks like it.
    EXPECT_TRUE(v.toObject() == propsObject);
    // An object is asked for twice as well, which makes four calls with the two from before.
    EXPECT_EQ(getPropertyCalls, 4);
}

TEST_F(HostSession, HelpOpensOnF1Only)
{
    QList<QList<Variant>> calls;
    FakeRegistration help(QStringLiteral("ZelCHMResTool.ClsCHMHelp"), [&calls] {
        return FakeComponent::make({{QStringLiteral("ShowHELP"), [&calls](QList<Variant> &a) {
                                         // The arguments are copied before the handler writes into
                                         // one of them, so the list shows what was sent.
                                         calls.append(a);
                                         a[2] = Variant(QStringLiteral("written back"));
                                         return Variant();
                                     }}});
    });
    // 112 is the key code of F1 and 113 that of F2, so this key is left to others and no help
    // object is made.
    EXPECT_FALSE(HandleHelpKey(113, 120062, QString(), 0, QString(), 0));
    EXPECT_EQ(help.created(), 0);

    EXPECT_TRUE(HandleHelpKey(112, 120062, QStringLiteral("t1"), 5, QString(), 0));
    EXPECT_TRUE(HandleHelpKey(112, 120062, QString(), 0, QString(), 0));
    // Both F1 calls share one help object.
    EXPECT_EQ(help.created(), 1);
    ASSERT_EQ(calls.size(), 2);
    // The help component takes one argument more than the caller gives: a 16-bit 0 in second
    // place, after the topic number.
    const QList<Variant> expected {Variant(qint32(120062)), Variant(qint16(0)), Variant(QStringLiteral("t1")),
        Variant(qint32(5)), Variant(QString()), Variant(qint32(0))};
    EXPECT_EQ(calls[0], expected);
}

TEST_F(HostSession, HelpFailuresPassOn)
{
    // No help class is registered in this test, so the creation fails and the caller is told.
    EXPECT_THROW(HandleHelpKey(112, 120062, QString(), 0, QString(), 0), AutomationError);
}

TEST_F(HostSession, FormFontUsesTheLanguageOfTheFirstCall)
{
    QList<QPair<QWidget *, QString>> calls;
    FakeRegistration frmRes(QStringLiteral("FrmRes.FrmResLoader"), [&calls] {
        return FakeComponent::make({{QStringLiteral("SetFrmFont"), [&calls](QList<Variant> &a) {
                                         // The form arrives as an object; its widget is taken out
                                         // again so that it can be compared with the one passed
                                         // in.
                                         calls.append({widgetOf(a[0].toObject().get()), a[1].toString()});
                                         return Variant();
                                     }}});
    });
    QWidget form;
    props = QStringLiteral("Language=CHT;");
    SetFormFont(&form);
    props = QStringLiteral("Language=ENG;");
    SetFormFont(&form);
    EXPECT_EQ(frmRes.created(), 1);
    // The check is fatal because both entries are read below.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].first, &form);
    EXPECT_EQ(calls[0].second, QStringLiteral("CHT"));
    // The session has changed to ENG in between, but the language of the first call stays in
    // force.
    EXPECT_EQ(calls[1].second, QStringLiteral("CHT"));
}

TEST_F(HostSession, SystemDataComesFromANewClientBase)
{
    // No client base is registered yet, so the call has to throw.
    EXPECT_THROW(GetSystemData(), AutomationError);
    // Captured by reference, so a later change shows up in the next answer.
    qint32 user = 42;
    FakeRegistration clientBase(QStringLiteral("TavBase.ClientBase"), [&user] {
        return FakeComponent::make({{QStringLiteral("SystemData"), [&user](QList<Variant> &) {
                                         // The client base hands out a second object, and that one
                                         // knows the user.
                                         return Variant(FakeComponent::make({{QStringLiteral("CurrentUserID"),
                                             [&user](QList<Variant> &) { return Variant(user); }}}));
                                     }}});
    });
    EXPECT_EQ(GetSystemData().get(QStringLiteral("CurrentUserID")).toInt32(), 42);
    // A new value tells whether the data is fetched again or kept from the first call; negative
    // ids come through unchanged.
    user = -5;
    EXPECT_EQ(GetSystemData().get(QStringLiteral("CurrentUserID")).toInt32(), -5);
    // One client base for each of the two calls that succeeded, so nothing is kept between them.
    EXPECT_EQ(clientBase.created(), 2);
}

} // namespace
