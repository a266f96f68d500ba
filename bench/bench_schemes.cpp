// The scheme operations as a host calls them: late-bound calls on an "Ordwen.VoucherPage" object, on a
// profile store file on disk that already holds 10, 1,000 or 10,000 schemes.

#include "schemedata.h"
#include "storepopulate.h"

#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "platform/dispatchcall.h"
#include "platform/recordset.h"
#include "platform/widgets/application.h"
#include "profilestore/common/profiledictionary.h"
#include "schemes/settingstables.h"
#include "settings/voucherpage.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace Ordwen;
using namespace OrdwenBench;
using OrdwenBench::ColorCount; // the bench data keeps its own counts beside the component's
using OrdwenBench::FontCount;

// The last error the component reported through the host utility, for the benchmark's error message.
QString &lastReport()
{
    static QString text;
    return text;
}

[[noreturn]] void die(const QString &why)
{
    std::fprintf(stderr, "bench_schemes: %s\n", qPrintable(why));
    std::exit(1);
}

// One store file per size in a fresh folder, populated once; the previous size's folder goes when the
// next size starts (benchmarks run grouped by size).
class SizedStore
{
public:
    explicit SizedStore(int size) : m_dir(baseFolder() + QStringLiteral("/ordwen-schemes-XXXXXX"))
    {
        if (!m_dir.isValid())
            die(QStringLiteral("cannot create a temporary folder: ") + m_dir.errorString());
        m_path = m_dir.filePath(QStringLiteral("profile.db"));
        // With ORDWEN_BENCH_PG (a keyword string of a server, as tests/pgcluster.sh gives it), each size
        // gets a database of its own on that server instead.
        const QByteArray server = qgetenv("ORDWEN_BENCH_PG");
        if (!server.isEmpty()) {
            const QByteArray db
                = "bench_" + QByteArray::number(QCoreApplication::applicationPid()) + "_" + QByteArray::number(size);
            PGconn *c = PQconnectdb(server.constData());
            PGresult *r = PQexec(c, ("CREATE DATABASE " + db).constData());
            const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            PQfinish(c);
            if (!made)
                die(QStringLiteral("cannot create the database ") + QString::fromLatin1(db));
            m_path = QString::fromUtf8(server + " dbname=" + db);
        }
        HostEnv::setProfileStorePath(m_path);
        populate(size);
        check(size);
    }

    // Every benchmark starts as a newly started host would: the process's connection to the store file
    // is closed (switching to another file and loading there closes idle connections), so nothing the
    // benchmarks before it left in memory counts for or against it.
    void startCold() const
    {
        HostEnv::setProfileStorePath(m_dir.filePath(QStringLiteral("other.db")));
        HostEnv::UserProfile::create()->load(SettingsStore::appKey(), SettingsStore::mainSection());
        HostEnv::setProfileStorePath(m_path);
    }

private:
    static QString baseFolder()
    {
        const QString base = qEnvironmentVariable("ORDWEN_BENCH_DIR");
        return base.isEmpty() ? QDir::tempPath() : base;
    }

    // The component must read what was populated, or every figure would measure a failure path.
    static void check(int size)
    {
        AutoObject page = AutoObject::create(VoucherPage::progId());
        const AutoObject names(page.call(QStringLiteral("LoadSettings")).toObject());
        if (!names || names.get(QStringLiteral("Count")).toInt32() != size)
            die(QStringLiteral("the populated store does not list %1 schemes").arg(size));
        if (!page.call(QStringLiteral("GetSetting"), {qs(schemeName(size / 2 + 1))}).toBool())
            die(QStringLiteral("a populated scheme does not load: ") + lastReport());
    }

    QTemporaryDir m_dir;
    QString m_path;
};

bool callName(const AutoObject &page, const char *method, const QString &name)
{
    lastReport().clear();
    return page.call(QString::fromLatin1(method), {name}).toBool();
}

void fail(benchmark::State &state, const char *method)
{
    const QString why = QStringLiteral("%1 returned False: %2").arg(QString::fromLatin1(method), lastReport());
    state.SkipWithError(qPrintable(why));
}

void SaveSetting(benchmark::State &state, int size)
{
    storeOfSize<SizedStore>(size).startCold();
    AutoObject page = AutoObject::create(VoucherPage::progId());
    const QString name = qs(schemeName(size / 2 + 1));
    if (!callName(page, "GetSetting", name))
        return fail(state, "GetSetting");
    // One untimed save first, so that the figure is not the first read of the file.
    if (!callName(page, "SaveSetting", name))
        return fail(state, "SaveSetting");
    qint32 colour = page.get(QStringLiteral("Color"), {qint32(1)}).toInt32();
    for (auto _ : state) {
        // A real edit each time, as in the floor.
        colour = (colour + 1) & 0xFFFFFF;
        page.put(QStringLiteral("Color"), {qint32(1)}, colour);
        if (!callName(page, "SaveSetting", name))
            return fail(state, "SaveSetting");
    }
}

void GetSetting(benchmark::State &state, int size)
{
    storeOfSize<SizedStore>(size).startCold();
    AutoObject page = AutoObject::create(VoucherPage::progId());
    const QString name = qs(schemeName(size / 2 + 1));
    // One untimed call first, so that the figure is not the first read of the file.
    if (!callName(page, "GetSetting", name))
        return fail(state, "GetSetting");
    for (auto _ : state) {
        if (!callName(page, "GetSetting", name))
            return fail(state, "GetSetting");
    }
}

void DeleteSetting(benchmark::State &state, int size)
{
    storeOfSize<SizedStore>(size).startCold();
    AutoObject page = AutoObject::create(VoucherPage::progId());
    const QString extra = qs(extraSchemeName());
    // One untimed round first, so that the figure is not the first read of the file.
    if (!callName(page, "SaveSetting", extra) || !callName(page, "DeleteSetting", extra))
        return fail(state, "DeleteSetting");
    for (auto _ : state) {
        state.PauseTiming();
        const bool saved = callName(page, "SaveSetting", extra);
        state.ResumeTiming();
        if (!saved)
            return fail(state, "SaveSetting");
        if (!callName(page, "DeleteSetting", extra))
            return fail(state, "DeleteSetting");
    }
}

void LoadSettings(benchmark::State &state, int size)
{
    storeOfSize<SizedStore>(size).startCold();
    AutoObject page = AutoObject::create(VoucherPage::progId());
    page.call(QStringLiteral("LoadSettings")); // untimed: not the first read of the file
    for (auto _ : state) {
        const AutoObject names(page.call(QStringLiteral("LoadSettings")).toObject());
        if (!names || names.get(QStringLiteral("Count")).toInt32() != size) {
            state.SkipWithError("LoadSettings did not list every scheme");
            return;
        }
    }
}

// The layers under the scheme operations, measured on their own to show where an operation's time
// goes: the store's load of the three sections, the table model's filters on the loaded tables, and
// a load, change and save of the three sections in one store transaction.

const std::array<QString, 3> &sections()
{
    static const std::array<QString, 3> s {
        SettingsStore::mainSection(), SettingsStore::colorSection(), SettingsStore::fontSection()};
    return s;
}

Recordset *loadedTable(const ComPtr<HostEnv::UserProfile> &profile, const QString &section)
{
    profile->load(SettingsStore::appKey(), section);
    const Variant item = profile->dictionary()->value(section);
    Recordset *table = ourObject<Recordset>(item.isObject() ? item.toObject().get() : nullptr);
    if (!table)
        die(QStringLiteral("the section %1 holds no table of ours").arg(section));
    return table;
}

void LayerStoreLoad(benchmark::State &state, int size)
{
    storeOfSize<SizedStore>(size).startCold();
    for (const QString &section : sections()) // untimed: not the first read of the file
        loadedTable(HostEnv::UserProfile::create(), section);
    for (auto _ : state) {
        for (const QString &section : sections()) {
            ComPtr<HostEnv::UserProfile> profile = HostEnv::UserProfile::create();
            benchmark::DoNotOptimize(loadedTable(profile, section));
        }
    }
}

void LayerTableFilter(benchmark::State &state, int size)
{
    storeOfSize<SizedStore>(size).startCold();
    ComPtr<HostEnv::UserProfile> profiles[3]
        = {HostEnv::UserProfile::create(), HostEnv::UserProfile::create(), HostEnv::UserProfile::create()};
    Recordset *main = loadedTable(profiles[0], SettingsStore::mainSection());
    Recordset *colors = loadedTable(profiles[1], SettingsStore::colorSection());
    Recordset *fonts = loadedTable(profiles[2], SettingsStore::fontSection());
    const QString name = qs(schemeName(size / 2 + 1));
    for (auto _ : state) {
        // The filters of one save: the main row, then each colour and font index of the user.
        main->setFilter(mainSavingFilter(name));
        qint32 found = main->recordCount();
        main->setFilter(QString());
        for (qint32 i = 1; i <= ColorCount; ++i) {
            colors->setFilter(indexSavingFilter(0, name, i));
            found += colors->recordCount();
        }
        colors->setFilter(QString());
        for (qint32 i = 1; i <= FontCount; ++i) {
            fonts->setFilter(indexSavingFilter(0, name, i));
            found += fonts->recordCount();
        }
        fonts->setFilter(QString());
        if (found != 1 + ColorCount + FontCount) {
            state.SkipWithError("the filters did not find the scheme's rows");
            return;
        }
    }
}

void LayerStoreSave(benchmark::State &state, int size)
{
    storeOfSize<SizedStore>(size).startCold();
    const QString name = qs(schemeName(size / 2 + 1));
    const QString column[3] = {QStringLiteral("FViewRmb"), QStringLiteral("FColor"), QStringLiteral("FFontBold")};
    qint64 edit = 0;
    const auto round = [&] {
        ComPtr<HostEnv::UserProfile> unit = HostEnv::UserProfile::create();
        unit->beginTransaction();
        for (int t = 0; t < 3; ++t) {
            ComPtr<HostEnv::UserProfile> profile = HostEnv::UserProfile::create();
            Recordset *table = loadedTable(profile, sections()[size_t(t)]);
            // One changed row per table, as an upsert of an existing scheme leaves it.
            table->setFilter(mainLoadingFilter(name));
            table->setValue(column[t], t == 2 ? Variant(bool(++edit % 2)) : Variant(qint64(++edit % 2)));
            table->update();
            table->setFilter(QString());
            profile->save(SettingsStore::appKey(), sections()[size_t(t)]);
        }
        unit->commitTransaction();
    };
    // One untimed round first, as in every other benchmark here: without it a size whose round takes
    // long runs it once, and that one round is the first read of the whole file.
    round();
    for (auto _ : state)
        round();
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    if (!ensureGuiApplication())
        die(QStringLiteral("no GUI application"));
    HostEnv::registerHostComponents();
    registerComponentClasses();
    HostEnv::DefaultHostUtility::setReportHook([](const ErrorRecord &e) {
        lastReport() = QStringLiteral("error %1: %2 (%3)").arg(e.number).arg(e.description, e.source);
    });

    for (int size : StoreSizes) {
        for (auto [name, fn] : {std::pair {"SaveSetting", &SaveSetting}, std::pair {"GetSetting", &GetSetting},
                 std::pair {"DeleteSetting", &DeleteSetting}, std::pair {"LoadSettings", &LoadSettings},
                 std::pair {"Layer.StoreLoad", &LayerStoreLoad}, std::pair {"Layer.TableFilter", &LayerTableFilter},
                 std::pair {"Layer.StoreSave", &LayerStoreSave}}) {
            std::string full = name;
            full += '/';
            full += std::to_string(size);
            auto guarded = [fn = fn, size](benchmark::State &state) {
                try {
                    fn(state, size);
                } catch (const std::exception &e) {
                    state.SkipWithError(e.what());
                }
            };
            benchmark::RegisterBenchmark(full.c_str(), guarded)->UseRealTime()->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
