/*
 * Exercises the host components the way client code reaches them: by program ID through the class
 * registry, through the free functions that read the session string, and through the static host
 * utility. The session properties, shared properties, registry and utility hooks are process-wide,
 * so the fixture resets session and hooks around each of its tests. Language is the recurring
 * input: it is set in the session string or on a loader and then decides the catalog, font or help
 * page. Hooks stand in for windows where a test needs to see what would be shown.
 */
#include "hostenv/clientbase.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/formresourceloader.h"
#include "hostenv/helptool.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/languageinfo.h"
#include "hostenv/resourceloader.h"
#include "hostenv/sharedpropertymanager.h"

#include "host/hostutility.h"
#include "host/mmts.h"
#include "host/mmts_p.h"
#include "host/sysobjects.h"

#include "platform/classregistry.h"
#include "platform/errorobject.h"
#include "platform/widgets/formobject.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

using namespace Ordwen;
using namespace Ordwen::HostEnv;

namespace {

// Every test starts from the components as a host registers them, with a session of its own.
class HostComponents : public ::testing::Test
{
protected:
    // Registration leaves existing entries alone, so repeating it before each test is harmless.
    // The session and shared properties are emptied afterwards, and the user ID goes back to 0.
    void SetUp() override
    {
        registerHostComponents();
        Ordwen::detail::resetHostSessionState();
        SharedPropertyManager::clear();
        setCurrentUserId(0);
    }
    void TearDown() override
    {
        // Hooks set by the tests may capture their local variables by reference. They must go
        // before the next test runs, or a later call would write into variables that no longer
        // exist.
        HelpTool::setWindowOpener({});
        DefaultHostUtility::setReportHook({});
        DefaultHostUtility::setInputHook({});
        DefaultHostUtility::setMessageHook({});
        SharedPropertyManager::clear();
        Ordwen::detail::resetHostSessionState();
    }
};

// Sets environment variables for one test and puts the old values back.
class EnvironmentOverride
{
public:
    void set(const char *name, const QByteArray &value)
    {
        // The old value is saved before the change. qgetenv gives an empty array both for an unset
        // and for an empty variable, hence the separate flag.
        m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        // A null array removes the variable, while an empty but non-null one sets it to an empty
        // value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        // Newest first, because one name can be saved several times. If LC_ALL is set three times,
        // the last entry undone is the first one saved, which holds the value from before the
        // test.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved
    {
        // Only the pointer is kept, so the name must outlive this object; string literals do.
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

TEST_F(HostComponents, RegistrationKeepsWhatIsAlreadyThere)
{
    const ComPtr<IDispatch> utility = ClassRegistry::globalObject(HostUtility::globalName());
    ASSERT_TRUE(utility);
    // This factory yields a null object, which makes the entry recognisable: creating it throws,
    // whereas the real component would be created normally.
    ClassRegistry::registerClass(LanguageInfo::progId(), QUuid::createUuid(), [] { return ComPtr<IDispatch>(); });
    registerHostComponents();
    // The same object must still be registered, not merely an equal one, since others may already
    // hold it.
    EXPECT_TRUE(ClassRegistry::globalObject(HostUtility::globalName()) == utility);
    EXPECT_THROW(AutoObject::create(LanguageInfo::progId()), AutomationError);

    // Once the entry is gone, registration fills the gap again. This also cleans up for later
    // tests, because SetUp alone would keep the null factory.
    ClassRegistry::unregisterClass(LanguageInfo::progId());
    registerHostComponents();
    for (const QString &progId : {SharedPropertyManager::progId(), LanguageInfo::progId(), ResourceLoader::progId(),
             FormResourceLoader::progId(), HelpTool::progId(), ClientBase::progId()})
        EXPECT_TRUE(AutoObject::create(progId)) << progId.toStdString();
}

TEST_F(HostComponents, SharedPropertiesArePerProcessAndKey)
{
    setSessionProperties(QStringLiteral("Language=ENG;User=7"));
    const ComPtr<IDispatch> ledger = ErrorObject::create({})->asDispatch();
    // Without a process ID the property belongs to the current process, as the lookup with its own
    // ID below shows. The next call names process 4242 explicitly.
    SharedPropertyManager::setProperty(QStringLiteral("Ledger"), Variant(ledger));
    SharedPropertyManager::setProperty(4242, QStringLiteral("PropsString"), Variant(QStringLiteral("Language=CHT;")));

    const AutoObject manager = AutoObject::create(SharedPropertyManager::progId());
    // Lookups go through the Automation object, so they cover argument passing as well as the
    // storage behind it.
    auto ask = [&](qint32 pid, const QString &key) {
        QList<Variant> args {Variant(pid), Variant(key)};
        return manager.callRef(QStringLiteral("GetProperty"), args);
    };
    const qint32 self = SharedPropertyManager::currentProcessId();
    EXPECT_EQ(ask(self, QStringLiteral("PropsString")).toString(), QStringLiteral("Language=ENG;User=7"));
    // Keys are matched without regard to case.
    EXPECT_EQ(ask(self, QStringLiteral("propsstring")).toString(), QStringLiteral("Language=ENG;User=7"));
    EXPECT_TRUE(ask(self, QStringLiteral("Ledger")).toObject() == ledger);
    EXPECT_EQ(ask(4242, QStringLiteral("PropsString")).toString(), QStringLiteral("Language=CHT;"));
    // An unknown key answers with an empty variant, not with an error.
    EXPECT_TRUE(ask(self, QStringLiteral("Missing")).isEmpty());
    // The string stored for process 4242 under the same key must not leak into this session.
    EXPECT_EQ(sessionProperties(), QStringLiteral("Language=ENG;User=7"));
    // The component reads the same string.
    EXPECT_EQ(GetSessionProperty(QStringLiteral("Language")), QStringLiteral("ENG"));
}

TEST(LanguageInfoCodes, FollowTheLocale)
{
    // The encoding after the dot and the modifier after the at sign do not count: zh_TW@euro is
    // still CHT. Locales that are not Chinese, the empty one included, fall back to ENG.
    const struct
    {
        const char *locale;
        const char *code;
    } cases[] = {
        {"zh_CN.UTF-8", "CHS"},
        {"zh_CN", "CHS"},
        {"zh_TW.UTF-8", "CHT"},
        {"zh_HK.Big5HKSCS", "CHT"},
        {"zh_TW@euro", "CHT"},
        {"en_US.UTF-8", "ENG"},
        {"C", "ENG"},
        {"POSIX", "ENG"},
        {"", "ENG"},
        {"de_DE", "ENG"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageInfo::languageForLocale(QString::fromLatin1(c.locale)), QString::fromLatin1(c.code))
            << c.locale;
}

TEST_F(HostComponents, LanguageInfoReadsTheMessageLocaleVariables)
{
    // Declared first, so the variables are restored however the test ends.
    EnvironmentOverride env;
    env.set("LC_ALL", QByteArray());
    env.set("LC_MESSAGES", "zh_TW.UTF-8");
    env.set("LANG", "zh_CN.UTF-8");
    // One object serves all three checks, so the language has to be worked out at each read and
    // not once at creation.
    const AutoObject info = AutoObject::create(LanguageInfo::progId());
    EXPECT_EQ(info.get(QStringLiteral("CurrentLanguage")).toString(), QStringLiteral("CHT"));
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. With LC_ALL set to en_GB the answer is ENG
    // although both others name Chinese locales; with the first two unset, LANG decides and gives
    // CHS.
    env.set("LC_ALL", "en_GB.UTF-8");
    EXPECT_EQ(info.get(QStringLiteral("CurrentLanguage")).toString(), QStringLiteral("ENG"));
    env.set("LC_ALL", QByteArray());
    env.set("LC_MESSAGES", QByteArray());
    EXPECT_EQ(info.get(QStringLiteral("CurrentLanguage")).toString(), QStringLiteral("CHS"));
}

// One lookup: the text asked for in a language and the answer due. Where no translation applies,
// the expected value repeats the text.
struct LoaderCase
{
    const char *language;
    const char16_t *text;
    const char16_t *expected;
};

// GoogleTest finds this by argument-dependent lookup and prints a readable case instead of raw
// bytes or pointers.
void PrintTo(const LoaderCase &c, std::ostream *os)
{
    *os << c.language << " [" << QString::fromUtf16(c.text).toStdString() << "]";
}

// Joins the fixture's reset with the parameter, so each case begins with a clean session.
class ResourceLoaderCases : public HostComponents, public ::testing::WithParamInterface<LoaderCase>
{
};

TEST_P(ResourceLoaderCases, AnswersFromTheCompiledCatalogs)
{
    const LoaderCase &c = GetParam();
    const AutoObject loader = AutoObject::create(ResourceLoader::progId());
    // Base name and language together select the catalog, so both are set before the first lookup.
    loader.put(QStringLiteral("ResFileBaseName"), QStringLiteral("oru"));
    loader.put(QStringLiteral("LanguageID"), QString::fromLatin1(c.language));
    QList<Variant> args {Variant(QString::fromUtf16(c.text))};
    EXPECT_EQ(loader.callRef(QStringLiteral("LoadString"), args).toString(), QString::fromUtf16(c.expected));
}

// The cases cover hits, language codes in lower case, and the fallbacks: a text missing from the
// catalog, the source language CHS and a language without a catalog all give the text back
// untranslated.
INSTANTIATE_TEST_SUITE_P(CompiledCatalogs, ResourceLoaderCases,
    ::testing::Values(LoaderCase {"ENG", u"取消", u"Cancel"}, LoaderCase {"eng", u"缺省设置", u"Default settings"},
        LoaderCase {"CHT", u"凭证页面设置", u"憑證頁面設定"}, LoaderCase {"CHT", u"调整期间：", u"調整期間："},
        LoaderCase {"ENG", u"没有这个文本", u"没有这个文本"}, LoaderCase {"CHS", u"取消", u"取消"},
        LoaderCase {"FRA", u"取消", u"取消"},
        // Wording in its place in the dialog: the colour of the thousands separator, the face's English name.
        LoaderCase {"ENG", u"千分位", u"Thousands separator"}, LoaderCase {"ENG", u"宋体11pt", u"SimSun 11pt"},
        LoaderCase {"ENG", u"分录数字字体", u"Entry amount font"}, LoaderCase {"CHT", u"千分位", u"千分位"},
        // A code that is not a plain name never reaches a file path.
        LoaderCase {"../ENG", u"取消", u"取消"}, LoaderCase {"ENG/x", u"取消", u"取消"},
        // Edge apostrophes are the caller's: the answer leaves them out.
        LoaderCase {"ENG", u"请不要输入无效字符 '", u"Please do not enter the invalid character "},
        LoaderCase {"ENG", u"'取消'", u"Cancel"}, LoaderCase {"FRA", u"'取消'", u"取消"}));

TEST_F(HostComponents, TranslateTextRendersThroughTheRealLoader)
{
    setSessionProperties(QStringLiteral("User=1;Language=ENG;"));
    // Surrounding blanks are not part of the lookup and return in place: two before and one after.
    EXPECT_EQ(TranslateText(QStringLiteral("  取消 ")), QStringLiteral("  Cancel "));
    // The loader alone drops the edge apostrophe, as the cases above show, yet the rendered text
    // must still end with it.
    EXPECT_EQ(TranslateText(QStringLiteral("请不要输入无效字符 '")),
        QStringLiteral("Please do not enter the invalid character '"));
    // The second language starts from the same clean state that SetUp provides.
    Ordwen::detail::resetHostSessionState();
    setSessionProperties(QStringLiteral("Language=CHT;"));
    EXPECT_EQ(TranslateText(QStringLiteral("另存为")), QStringLiteral("另存為"));
}

// A language code that is not a plain name loads no catalog at all: not the one QTranslator would make
// of an empty path ("./.qm") nor any of the shortened names it tries, wherever the process runs.
TEST_F(HostComponents, LanguageThatIsNoPlainNameLoadsNoCatalog)
{
    // The planted files are copies of a real English catalog. If one of them were loaded, the
    // lookup would answer "Cancel" instead of the Chinese text, so a wrong load cannot go
    // unnoticed.
    const QString english = ResourceLoader::catalogPath(QStringLiteral("oru"), QStringLiteral("ENG"));
    ASSERT_TRUE(QFileInfo(english).isFile()) << english.toStdString();
    QTemporaryDir planted;
    ASSERT_TRUE(planted.isValid());
    for (const char *name : {".qm", "qm", "oru.qm", "x.qm", "oru_.qm", "..qm", "_.qm"})
        ASSERT_TRUE(QFile::copy(english, planted.filePath(QLatin1String(name)))) << name;
    const QString previous = QDir::currentPath();
    // Relative file names resolve against the working directory, so the process has to stand among
    // the planted files for them to be found.
    ASSERT_TRUE(QDir::setCurrent(planted.path()));
    // Puts the working directory back even when an assertion leaves the test early. It is declared
    // after the temporary directory and so destroyed before it, which means the process has left
    // the folder when that is removed.
    struct Restore
    {
        QString path;
        ~Restore() { QDir::setCurrent(path); }
    } restore {previous};

    for (const char *code :
        {"../../x", "..", ".", "/", "./", "ENG/..", "../ENG", "ENG/x", "E NG", "x.qm", "ENG\\x", "\u4E2D\u6587"}) {
        // Adds the code to each failure message in this round, since the checks themselves do not
        // print it.
        SCOPED_TRACE(code);
        // Straight through the loader ...
        const AutoObject loader = AutoObject::create(ResourceLoader::progId());
        loader.put(QStringLiteral("ResFileBaseName"), QStringLiteral("oru"));
        // Decoded as UTF-8 because the last code consists of two Chinese characters.
        loader.put(QStringLiteral("LanguageID"), QString::fromUtf8(code));
        QList<Variant> args {Variant(QStringLiteral("取消"))};
        EXPECT_EQ(loader.callRef(QStringLiteral("LoadString"), args).toString(), QStringLiteral("取消"));
        // ... and as a session language, through TranslateText and the default scheme name.
        Ordwen::detail::resetHostSessionState();
        setSessionProperties(QStringLiteral("Language=%1;").arg(QString::fromUtf8(code)));
        // The leading blank shows that the text is still rendered around the failed lookup and
        // comes back whole.
        EXPECT_EQ(TranslateText(QStringLiteral(" 缺省设置")), QStringLiteral(" 缺省设置"));
    }
    // The planted files are not what made the difference: a plain code still finds its own catalog.
    Ordwen::detail::resetHostSessionState();
    setSessionProperties(QStringLiteral("Language=ENG;"));
    EXPECT_EQ(TranslateText(QStringLiteral("取消")), QStringLiteral("Cancel"));
}

TEST_F(HostComponents, FormFontFollowsTheLanguage)
{
    QWidget form;
    auto *label = new QLabel(QStringLiteral("凭证："), &form);
    // The label gets a size and weight of its own, so the checks below can tell a change of family
    // from a replacement of the whole font.
    QFont big = label->font();
    big.setPointSize(15);
    big.setBold(true);
    label->setFont(big);

    const QString cjk = FormResourceLoader::familyForLanguage(QStringLiteral("CHS"));
    // Installed fonts differ between machines: the exact family is required only where it exists,
    // and elsewhere any name that is not empty will do.
    if (QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei"))) {
        EXPECT_EQ(cjk, QStringLiteral("WenQuanYi Micro Hei"));
    }
    EXPECT_FALSE(cjk.isEmpty());

    const AutoObject loader = AutoObject::create(FormResourceLoader::progId());
    // The lower-case code must select the same family as CHT.
    QList<Variant> args {Variant(wrapWidget(&form)), Variant(QStringLiteral("cht"))};
    loader.callRef(QStringLiteral("SetFrmFont"), args);
    EXPECT_EQ(form.font().family(), FormResourceLoader::familyForLanguage(QStringLiteral("CHT")));
    EXPECT_EQ(label->font().family(), form.font().family());
    EXPECT_EQ(label->font().pointSize(), 15);
    EXPECT_TRUE(label->font().bold());

    args = {Variant(wrapWidget(&form)), Variant(QStringLiteral("ENG"))};
    loader.callRef(QStringLiteral("SetFrmFont"), args);
    // For English the form leaves the Chinese family and takes that of the system's general font.
    EXPECT_EQ(label->font().family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());

    // An object argument holding nothing is an Automation error, not a silent no-op.
    args = {Variant::nothing(), Variant(QStringLiteral("ENG"))};
    EXPECT_THROW(loader.callRef(QStringLiteral("SetFrmFont"), args), AutomationError);
}

TEST_F(HostComponents, SetFormFontReachesTheLoaderWithTheSessionLanguage)
{
    // SetFormFont receives no language, so the family can only follow from this session string.
    setSessionProperties(QStringLiteral("Language=CHS;"));
    QWidget form;
    SetFormFont(&form);
    EXPECT_EQ(form.font().family(), FormResourceLoader::familyForLanguage(QStringLiteral("CHS")));
}

TEST_F(HostComponents, HelpOpensTheTopicOfTheSessionLanguage)
{
    QList<HelpRequest> opened;
    // The opener records the request in place of a window, so path and topic can be checked
    // directly.
    HelpTool::setWindowOpener([&opened](const HelpRequest &r) { opened.append(r); });
    // Case is ignored, and a plain language without pages of its own, such as FRA, gets the
    // English ones. So does a blank value, unlike the values containing dots or slashes.
    const struct
    {
        const char *props;
        const char *pageLanguage; ///< null: no page opens
    } cases[] = {{"Language=CHT;", "CHT"}, {"Language=chs;", "CHS"}, {"Language=ENG;", "ENG"}, {"Language=FRA;", "ENG"},
        // A language that is not a plain name is no folder of the help pages, and gets no page at all.
        {"Language=CHT/../CHT;", nullptr}, {"Language=../ENG;", nullptr}, {"Language=ENG/..;", nullptr},
        {"Language=..;", nullptr}, {"Language= ;", "ENG"}};
    for (const auto &c : cases) {
        opened.clear();
        setSessionProperties(QString::fromLatin1(c.props));
        if (!c.pageLanguage) {
            // A plain EXPECT_THROW could not check the error number, so the exception is caught by
            // hand.
            try {
                HandleHelpKey(112, 120062, QString(), 0, QString(), 0);
                ADD_FAILURE() << c.props << ": help opened";
            } catch (const AutomationError &e) {
                EXPECT_EQ(e.number(), 53) << c.props;
            }
            EXPECT_TRUE(opened.isEmpty()) << c.props;
            // Takes the bare language out of the property: everything after the first equals sign,
            // less the final semicolon. "Language=../ENG;" becomes "../ENG", for which the path
            // lookup itself must also stay empty.
            EXPECT_TRUE(HelpTool::topicPath(120062, QString::fromLatin1(c.props).section(u'=', 1).chopped(1)).isEmpty())
                << c.props;
            continue;
        }
        EXPECT_TRUE(HandleHelpKey(112, 120062, QString(), 0, QString(), 0));
        // Fatal, because the lines below index the first element.
        ASSERT_EQ(opened.size(), 1) << c.props;
        EXPECT_EQ(opened[0].contextId, 120062);
        EXPECT_TRUE(QFileInfo(opened[0].path).isFile());
        EXPECT_TRUE(opened[0].path.endsWith(QStringLiteral("/%1/120062.html").arg(QLatin1String(c.pageLanguage))))
            << opened[0].path.toStdString();
    }

    const AutoObject help = AutoObject::create(HelpTool::progId());
    // The session still holds the blank language from the last case, which does find pages, so the
    // failure here comes from the topic and not from the language.
    QList<Variant> args {Variant(qint32(999999)), Variant(qint16(0)), Variant(QString()), Variant(qint32(0)),
        Variant(QString()), Variant(qint32(0))};
    try {
        help.callRef(QStringLiteral("ShowHELP"), args);
        ADD_FAILURE() << "a missing topic must fail";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), 53);
    }
}

TEST_F(HostComponents, HelpWindowOpensWithoutADisplay)
{
    setSessionProperties(QStringLiteral("Language=ENG;"));
    // No opener is set here, so the call creates the real window.
    HelpTool::showHelp(120062);
    QTextBrowser *window = nullptr;
    // The window is looked up by object name among all top-level widgets, as other tests may have
    // left some behind.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("ordwenHelpWindow"))
            window = qobject_cast<QTextBrowser *>(w);
    }
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // A modal help window would block the dialog it was opened from.
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Voucher Page Setup"));
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Save As")));
    window->close();
}

TEST_F(HostComponents, ClientBaseAnswersTheCurrentUser)
{
    setCurrentUserId(77);
    EXPECT_EQ(GetSystemData().get(QStringLiteral("CurrentUserID")).toInt32(), 77);
    // Negative IDs must pass through the setter, the getter and the Automation property with their
    // sign intact.
    setCurrentUserId(-3);
    EXPECT_EQ(currentUserId(), -3);
    EXPECT_EQ(GetSystemData().get(QStringLiteral("CurrentUserID")).toInt32(), -3);
}

TEST_F(HostComponents, DefaultUtilityWritesToStandardErrorWithoutADisplay)
{
    // The rest of the test expects text on standard error, which applies only while no boxes can
    // be shown.
    ASSERT_FALSE(DefaultHostUtility::canShowBoxes()) << "the tests run on the offscreen platform";
    ::testing::internal::CaptureStderr();
    HostUtility::ReportError(
        ErrorRecord {31003, QStringLiteral("store busy"), QStringLiteral("TavBase.UserProfile"), {}, 0});
    HostUtility::ShowMessage(QStringLiteral("Please do not enter the invalid character '"));
    QString text = QStringLiteral("A");
    // With nobody to ask, the input counts as cancelled: the result is false and the caller's text
    // stays as it was.
    const bool confirmed
        = HostUtility::InputText(QStringLiteral("Save Page Setup"), QStringLiteral("Scheme name"), text, 30);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(text, QStringLiteral("A"));
    // The report line puts the number first, then the description, then the source in brackets.
    EXPECT_NE(err.find("error 31003: store busy (TavBase.UserProfile)\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Please do not enter the invalid character '\n"), std::string::npos) << err;
}

TEST_F(HostComponents, DefaultUtilityHooksTakeTheBoxesPlace)
{
    QList<ErrorRecord> reports;
    QStringList messages;
    DefaultHostUtility::setReportHook([&](const ErrorRecord &e) { reports.append(e); });
    DefaultHostUtility::setMessageHook([&](const QString &m) { messages.append(m); });
    DefaultHostUtility::setInputHook([](const QString &title, const QString &, QString &text, qint32 maxLength) {
        // Builds the answer from title, limit and incoming text, so the single result "T30x"
        // proves that all three arrived and that the change reaches the caller.
        text = title + QString::number(maxLength) + text;
        return true;
    });
    const ErrorRecord error {5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("Ordwen"), {}, 0};
    HostUtility::ReportError(error);
    HostUtility::ShowMessage(QStringLiteral("m"));
    QString text = QStringLiteral("x");
    EXPECT_TRUE(HostUtility::InputText(QStringLiteral("T"), QStringLiteral("P"), text, 30));
    EXPECT_EQ(text, QStringLiteral("T30x"));
    ASSERT_EQ(reports.size(), 1);
    // Compares the whole record, so a field lost on the way to the hook would show up.
    EXPECT_EQ(reports[0], error);
    EXPECT_EQ(messages, QStringList {QStringLiteral("m")});
}

TEST(DefaultUtilityInputBox, LimitsTheLength)
{
    // Ten characters over the limit of 30, so both the field's limit and the cut of the initial
    // text are put to the test.
    const QString longName(40, QLatin1Char('n'));
    // The box is only built and inspected, never run, so nothing waits for input. The caller owns
    // it.
    std::unique_ptr<QInputDialog> box(DefaultHostUtility::createInputDialog(
        QStringLiteral("保存页面设置"), QStringLiteral("设置名称"), longName, 30));
    QLineEdit *edit = box->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->maxLength(), 30);
    // The starting text is cut to its first 30 characters rather than refused.
    EXPECT_EQ(box->textValue(), longName.left(30));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("保存页面设置"));
    EXPECT_EQ(box->labelText(), QStringLiteral("设置名称"));
}

} // namespace
