#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/dispatchcall.h"
#include "platform/widgets/application.h"
#include "schemes/memberwalk.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

/// `--load-scheme STORE NAME`: loads the scheme in this process, as another process of a host would,
/// and prints every persisted member (see memberwalk.h). Exit status 0 when it loaded.
int loadSchemeAndDump(const char *store, const char *name)
{
    using namespace Ordwen;
    QStandardPaths::setTestModeEnabled(true);
    HostEnv::registerHostComponents();
    HostEnv::setProfileStorePath(QString::fromLocal8Bit(store));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    if (!page->getSetting(QString::fromUtf8(name)))
        return 2;
    const QByteArray out = StoreTest::dumpMembers(*page, StoreTest::isPersisted).join(QLatin1Char('\n')).toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

/// `--save-scheme STORE NAME MARKER`: saves a page of distinct values `MARKER` under NAME, as another
/// process would. Exit status 0 when it was saved.
int saveScheme(const char *store, const char *name, const char *marker)
{
    using namespace Ordwen;
    QStandardPaths::setTestModeEnabled(true);
    HostEnv::registerHostComponents();
    HostEnv::setProfileStorePath(QString::fromLocal8Bit(store));
    const ComPtr<VoucherPage> page = VoucherPage::create();
    StoreTest::setDistinctValues(*page, std::atoi(marker));
    return page->saveSetting(QString::fromUtf8(name)) ? 0 : 2;
}

/// `--list-schemes STORE`: prints the stored names, one a line. Exit status 0 when listed.
int listSchemes(const char *store)
{
    using namespace Ordwen;
    QStandardPaths::setTestModeEnabled(true);
    HostEnv::registerHostComponents();
    HostEnv::setProfileStorePath(QString::fromLocal8Bit(store));
    try {
        const AutoObject names(VoucherPage::create()->loadSettings());
        const qint32 count = names ? names.get(QStringLiteral("Count")).toInt32() : 0;
        for (qint32 i = 1; i <= count; ++i)
            std::printf("%s\n", names.call(QStringLiteral("Item"), {i}).toString().toUtf8().constData());
    } catch (const AutomationError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Lengths in centimetres and inches go through the measuring surface, a hidden form.
    Ordwen::ensureGuiApplication();
    if (argc == 4 && std::strcmp(argv[1], "--load-scheme") == 0)
        return loadSchemeAndDump(argv[2], argv[3]);
    if (argc == 5 && std::strcmp(argv[1], "--save-scheme") == 0)
        return saveScheme(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "--list-schemes") == 0)
        return listSchemes(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
