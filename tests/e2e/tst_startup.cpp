// What a process loads as it starts: a host with its own core application, and a console that turns
// into a GUI application when it first needs one. Each test runs in a process of its own.

#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/consoleapplication.h"
#include "platform/dispatchcall.h"
#include "platform/errorinfo.h"
#include "platform/moduleloader.h"
#include "profilestore/common/storelocation.h"
#include "settings/voucherpage.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Ordwen;

namespace {

/// The shared libraries mapped into this process whose file names contain `part`.
QStringList mapped(const char *part)
{
    // Linux lists one mapping per line here, with the path of the mapped file at the end.
    QFile maps(QStringLiteral("/proc/self/maps"));
    // When the list cannot be read, a marker is returned instead of an empty list, so the checks
    // that expect no library fail rather than pass unseen.
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // The path starts at the first slash. Anonymous memory and entries such as [heap] have
        // none and are skipped.
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        // Only the file name is searched, so a directory whose name contains the text does not
        // count. A library is usually mapped in several pieces, hence the check for a path already
        // found.
        if (path.section(QLatin1Char('/'), -1).contains(QLatin1String(part)) && !found.contains(path))
            found.append(path);
    }
    return found;
}

// What a process that shows nothing and keeps its store in a file must not load.
const char *const displayLibraries[] = {"libQt6Gui", "libQt6Widgets", "libX11", "libxcb", "libGL", "libEGL",
    "libfontconfig", "libfreetype", "libpq", "libordwen_dialog", "libordwen_hostenv_widgets", "libordwen_hostenv_pg"};

void expectNoneMapped(const char *when)
{
    // The checks are not fatal, so one run names every unwanted library; `when` tells at which
    // point of the test it was found.
    for (const char *lib : displayLibraries)
        EXPECT_EQ(mapped(lib), QStringList()) << when;
}

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Test mode sends the standard paths to separate directories, so the tests do not touch
        // the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        // A fatal failure in SetUp keeps the test body from running without a usable directory.
        ASSERT_TRUE(m_dir.isValid());
    }

    // Not part of SetUp, because each test first makes its own kind of application and calls this
    // afterwards.
    void registerComponents()
    {
        // Collects the numbers of the reported errors. The tests expect the list to stay empty,
        // which shows that the calls succeeded without a report behind the scenes.
        HostEnv::DefaultHostUtility::setReportHook([this](const ErrorRecord &e) { m_reported.append(e.number); });
        HostEnv::registerHostComponents();
        registerComponentClasses();
        // The store is a file in the temporary directory, so each test starts without saved
        // schemes and the file goes away with the fixture.
        HostEnv::setProfileStorePath(m_dir.filePath(QStringLiteral("profile.db")));
    }

    QTemporaryDir m_dir;
    QList<qint32> m_reported;
};

TEST_F(StartupTest, AHostWithItsOwnCoreApplicationUsesSchemesWithoutDisplayLibraries)
{
    // QCoreApplication keeps a reference to argc and uses argv as long as it lives, so both are
    // local variables declared before it.
    int argc = 1;
    char name[] = "host";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    registerComponents();

    const AutoObject page = AutoObject::create(VoucherPage::progId());
    page.put(QStringLiteral("txtCaption"), Variant(QStringLiteral("记账凭证")));
    page.put(QStringLiteral("TopMargin"), Variant(1234.5f));
    EXPECT_TRUE(page.call(QStringLiteral("SaveSetting"), {QStringLiteral("甲")}).toBool());
    // A second page reads the scheme back, so the values must have come through the store and not
    // from the object that saved them.
    const AutoObject other = AutoObject::create(VoucherPage::progId());
    EXPECT_TRUE(other.call(QStringLiteral("GetSetting"), {QStringLiteral("甲")}).toBool());
    EXPECT_EQ(other.get(QStringLiteral("txtCaption")).toString(), QStringLiteral("记账凭证"));
    // 1234.5 can be held exactly in single precision, so a plain comparison is enough.
    EXPECT_EQ(other.get(QStringLiteral("TopMargin")).toSingle(), 1234.5f);
    const AutoObject names(other.call(QStringLiteral("LoadSettings")).toObject());
    // The check is fatal because the next line calls a member of the object.
    ASSERT_TRUE(names);
    EXPECT_EQ(names.get(QStringLiteral("Count")).toInt32(), 1);
    EXPECT_TRUE(m_reported.isEmpty());
    expectNoneMapped("after the scheme calls");

    // The host's own core application cannot become a GUI one: a conversion through the screen fails
    // and keeps the stored value.
    page.put(QStringLiteral("ScaleMode"), Variant(qint32(7)));
    try {
        page.put(QStringLiteral("TopMargin"), Variant(1.0f));
        ADD_FAILURE() << "a conversion in centimetres worked without a GUI application";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), StdError::Automation);
    }
    // The refused 1.0 must leave no trace: back in mode 8 the margin still reads 1234.5.
    page.put(QStringLiteral("ScaleMode"), Variant(qint32(8)));
    EXPECT_EQ(page.get(QStringLiteral("TopMargin")).toSingle(), 1234.5f);
    // The failed attempt must not have replaced the host's application either.
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
}

TEST_F(StartupTest, AConsoleTurnsIntoAGuiApplicationOnItsFirstMeasurement)
{
    // The pointer is kept for one comparison before the first measurement; afterwards another
    // application object has taken its place, and the pointer is not used again.
    QCoreApplication *console = createConsoleApplication();
    QCoreApplication::setApplicationName(QStringLiteral("console-test"));
    QCoreApplication::setOrganizationName(QStringLiteral("ledger"));
    ASSERT_TRUE(isConsoleApplication());
    registerComponents();
    EXPECT_FALSE(HostEnv::DefaultHostUtility::canShowBoxes()); // offscreen, and answered without a GUI

    const AutoObject page = AutoObject::create(VoucherPage::progId());
    EXPECT_TRUE(page.call(QStringLiteral("SaveSetting"), {QStringLiteral("乙")}).toBool());
    // This has to stand before the first value in centimetres, because that step is what brings
    // the display libraries in.
    expectNoneMapped("before the first measurement");
    EXPECT_EQ(QCoreApplication::instance(), console);

    page.put(QStringLiteral("ScaleMode"), Variant(qint32(7)));
    // Setting a value in centimetres needs the screen, and this is where the console becomes a GUI
    // application.
    page.put(QStringLiteral("TopMargin"), Variant(1.0f));
    page.put(QStringLiteral("ScaleMode"), Variant(qint32(8)));
    // One centimetre set in mode 7 reads as 1000 in mode 8, so the conversion really took place.
    EXPECT_EQ(page.get(QStringLiteral("TopMargin")).toSingle(), 1000.0f);

    // The check is fatal because the next line uses the instance.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_TRUE(QCoreApplication::instance()->inherits("QApplication"));
    EXPECT_FALSE(isConsoleApplication());
    EXPECT_EQ(guiPlatformName(), QStringLiteral("offscreen"));
    // The names were given to the console application and must still hold after the change, since
    // code may derive paths from them.
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("console-test"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("ledger"));
    // Besides the change itself, this proves that the search finds a library by this name, so the
    // empty results before it mean something.
    EXPECT_FALSE(mapped("libQt6Widgets").isEmpty());
    // The store and the objects made before go on working in the new application.
    const AutoObject other = AutoObject::create(VoucherPage::progId());
    // The scheme was saved before the change of application and is read by an object made after
    // it.
    EXPECT_TRUE(other.call(QStringLiteral("GetSetting"), {QStringLiteral("乙")}).toBool());
    EXPECT_TRUE(m_reported.isEmpty());
}

// One environment and the platform name it must lead to. A null in the display fields also means
// that the variable is unset.
struct PlatformCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char *name;
    const char *qpa; // nullptr: unset
    const char *display;
    const char *wayland;
    const char *expected;
};

class GuiPlatformName : public ::testing::TestWithParam<PlatformCase>
{
};

// Null removes the variable, which is not the same as an empty value. Setting all three for each
// row keeps the environment of the test run from leaking in.
void setOrUnset(const char *name, const char *value)
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

TEST_P(GuiPlatformName, IsKnownBeforeAnyApplicationExists)
{
    const PlatformCase c = GetParam();
    setOrUnset("QT_QPA_PLATFORM", c.qpa);
    setOrUnset("DISPLAY", c.display);
    setOrUnset("WAYLAND_DISPLAY", c.wayland);
    // The answer is wanted before there is an application to ask, so the test is worth something
    // only when none exists yet.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(guiPlatformName(), QString::fromLatin1(c.expected));
    // Boxes can be shown on any expected platform except the two without a visible screen,
    // offscreen and minimal.
    EXPECT_EQ(HostEnv::DefaultHostUtility::canShowBoxes(),
        qstrcmp(c.expected, "offscreen") != 0 && qstrcmp(c.expected, "minimal") != 0);
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the answer made an application object";
}

// An explicit choice wins over the displays: "offscreen" holds although DISPLAY is set. Of the
// list "wayland;xcb" the first entry counts, and "offscreen:fontengine=freetype" is cut at the
// colon.
INSTANTIATE_TEST_SUITE_P(Environment, GuiPlatformName,
    ::testing::Values(PlatformCase {"NoDisplay", nullptr, nullptr, nullptr, "offscreen"},
        PlatformCase {"X11", nullptr, ":0", nullptr, "xcb"},
        PlatformCase {"Wayland", nullptr, nullptr, "wayland-0", "wayland"},
        PlatformCase {"OffscreenChosenOnADisplay", "offscreen", ":0", nullptr, "offscreen"},
        PlatformCase {"Minimal", "minimal", nullptr, nullptr, "minimal"},
        PlatformCase {"FirstOfAList", "wayland;xcb", ":0", "wayland-0", "wayland"},
        PlatformCase {"WithOptions", "offscreen:fontengine=freetype", nullptr, nullptr, "offscreen"},
        PlatformCase {"X11Chosen", "xcb", ":0", nullptr, "xcb"}),
    [](const ::testing::TestParamInfo<PlatformCase> &c) { return std::string(c.param.name); });

// A store location and whether it names a database server rather than a file.
struct LocationCase
{
    const char *location;
    bool server;
};

// The order matters: the file names come first, because a library that has been loaded would spoil
// the check that they need no server backend.
TEST(StoreLocation, OnlyAServerLocationLoadsTheServerBackend)
{
    // File names, some of which look like a keyword string at first sight.
    const LocationCase files[] = {{"/home/user/.local/share/ordwen/profile.db", false}, {"profile.db", false},
        {"", false}, {"=ledger.db", false}, {"./host=a.db", false}, {"postgresql.db", false}, {"host", false},
        {"host-name=a.db", false}, {"  ", false}};
    for (const LocationCase &c : files)
        EXPECT_EQ(HostEnv::isServerLocation(QString::fromUtf8(c.location)), c.server) << c.location;
    // All the names above had to be judged without the client library, including those that
    // contain "host" or an equals sign.
    EXPECT_EQ(mapped("libpq"), QStringList());
    EXPECT_EQ(mapped("libordwen_hostenv_pg"), QStringList());

    // Blanks, tabs and line breaks round a keyword are allowed. A string with a keyword the server
    // library does not know is taken as a file name, so "bogus=1" turns the whole last entry into
    // one.
    const LocationCase others[] = {{"postgresql://db.example/ledger", true}, {"postgres://u@h:5433/ledger", true},
        {"host=/run/postgresql dbname=ledger", true}, {" dbname = ledger", true}, {"\tdbname\n=ledger", true},
        {"colour=red", false}, {"profile=1.db", false}, {"host=/tmp dbname=ledger bogus=1", false}};
    for (const LocationCase &c : others)
        EXPECT_EQ(HostEnv::isServerLocation(QString::fromUtf8(c.location)), c.server) << c.location;
    EXPECT_FALSE(mapped("libpq").isEmpty());
    // The name meant for display leaves the password out and puts the database before the host,
    // whatever their order in the location.
    EXPECT_EQ(HostEnv::serverDisplayName(QStringLiteral("host=/tmp dbname=ledger password=secret")),
        QStringLiteral("dbname=ledger host=/tmp"));
}

TEST(ModuleLoader, AMissingLibraryIsAClearError)
{
    try {
        // The call must throw; if it returns, the next line records the failure.
        loadModule("libordwen_no_such_module.so");
        ADD_FAILURE() << "a missing library loaded";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.number(), StdError::Automation);
        // The text has to name the library, or the user could not tell which one is absent.
        EXPECT_TRUE(e.record().description.contains(QLatin1String("libordwen_no_such_module.so")))
            << qPrintable(e.record().description);
    }
    // This library does exist, so the failure below can come only from the symbol.
    void *platform = loadModule("libordwen_platform.so");
    ASSERT_NE(platform, nullptr);
    try {
        moduleSymbol(platform, "libordwen_platform.so", "ordwen_no_such_symbol");
        ADD_FAILURE() << "a missing symbol was found";
    } catch (const AutomationError &e) {
        EXPECT_TRUE(e.record().description.contains(QLatin1String("ordwen_no_such_symbol")));
    }
}

} // namespace
