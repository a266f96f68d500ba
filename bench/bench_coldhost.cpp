// A newly started host process that creates one "Ordwen.VoucherPage" and makes one scheme call, for the
// cold-start figures; it also writes the stores those figures are measured on.
//
//   bench_coldhost populate STORE COUNT     writes a store of COUNT schemes (0: the three tables, empty)
//   bench_coldhost get STORE NAME           GetSetting(NAME) once; fails unless it returns True
//   bench_coldhost load STORE COUNT         LoadSettings once; fails unless it lists COUNT names
//
// The host is a console program with a core application object, as a service or batch host of the
// client would be; the component creates whatever else it needs on first use.

#include "storepopulate.h"

#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "settings/voucherpage.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

using namespace Ordwen;

int usage()
{
    std::fprintf(stderr, "usage: bench_coldhost populate STORE COUNT | get STORE NAME | load STORE COUNT\n");
    return 2;
}

int failed(const QString &why)
{
    std::fprintf(stderr, "bench_coldhost: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return usage();
    const QString mode = args.at(1);
    const QString store = args.at(2);
    const QString operand = args.at(3);

    QString reported;
    HostEnv::DefaultHostUtility::setReportHook([&](const ErrorRecord &e) {
        reported = QStringLiteral("error %1: %2 (%3)").arg(e.number).arg(e.description, e.source);
    });
    HostEnv::registerHostComponents();
    registerComponentClasses();
    HostEnv::setProfileStorePath(store);

    try {
        if (mode == QLatin1String("populate")) {
            if (QFile::exists(store))
                return failed(QStringLiteral("%1 exists already").arg(store));
            OrdwenBench::populate(operand.toInt());
            return 0;
        }
        const AutoObject page = AutoObject::create(VoucherPage::progId());
        if (mode == QLatin1String("get")) {
            if (!page.call(QStringLiteral("GetSetting"), {operand}).toBool())
                return failed(QStringLiteral("GetSetting returned False: ") + reported);
            return 0;
        }
        if (mode == QLatin1String("load")) {
            const AutoObject names(page.call(QStringLiteral("LoadSettings")).toObject());
            const qint32 count = names ? names.get(QStringLiteral("Count")).toInt32() : -1;
            if (count != operand.toInt())
                return failed(QStringLiteral("LoadSettings listed %1 names, not %2").arg(count).arg(operand));
            return 0;
        }
    } catch (const AutomationError &e) {
        return failed(QString::fromUtf8(e.what()));
    }
    return usage();
}
