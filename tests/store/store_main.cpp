#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/widgets/application.h"
#include "store/memberwalk.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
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

} // namespace

int main(int argc, char **argv)
{
    // Lengths in centimetres and inches go through the measuring surface, a hidden form.
    Ordwen::ensureGuiApplication();
    if (argc == 4 && std::strcmp(argv[1], "--load-scheme") == 0)
        return loadSchemeAndDump(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
