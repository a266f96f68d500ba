// A profile store file of arbitrary bytes: loading the scheme sections from it, changing a table and
// saving it back either works or fails with the store's error, never crashes. The bytes are written to a
// private temporary file that the store opens as the user's profile store.

#include "fuzzsupport.h"

#include "hostenv/hostenvironment.h"
#include "hostenv/profiledictionary.h"
#include "hostenv/profilestore_p.h"
#include "hostenv/userprofile.h"

#include "platform/recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Ordwen;
using namespace Ordwen::HostEnv;

namespace {

QTemporaryDir *g_dir = nullptr;

QString storePath()
{
    return g_dir->filePath(QStringLiteral("profile.db"));
}

void removeStoreFiles()
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(storePath() + QLatin1String(suffix));
}

Recordset *tableOf(const Variant &item)
{
    if (!item.isObject())
        return nullptr;
    IDispatch *object = item.toObject().get();
    if (!object || object->GetTypeInfo() != &Recordset::dispatchTable().typeInfo())
        return nullptr;
    return static_cast<Recordset *>(object);
}

// Reads every value of every table, as the scheme operations do when they fill a layout.
void readAll(const ProfileDictionary &dict)
{
    for (const Variant &item : dict.items()) {
        Recordset *rs = tableOf(item);
        if (!rs)
            continue;
        for (const Recordset::StoredRow &row : rs->allRows())
            for (const Variant &v : row.values)
                (void)v.debugText();
        OrdwenFuzz::refusedCleanly([&] {
            rs->setFilter(QStringLiteral("FSettingName = 'x' Or FIndex > 1"));
            rs->setFilter(QString());
        });
    }
}

// A change that a save must write: the last row of the first table that has rows goes, and a row is added
// to it with the first row's values.
void changeSomething(ProfileDictionary &dict)
{
    for (const Variant &item : dict.items()) {
        Recordset *rs = tableOf(item);
        if (!rs || rs->recordCount() == 0)
            continue;
        OrdwenFuzz::refusedCleanly([&] {
            const QList<Recordset::StoredRow> rows = rs->allRows();
            rs->moveFirst();
            rs->addNew();
            for (qsizetype i = 0; i < rows.first().values.size(); ++i)
                rs->setValue(Variant(qint32(i)), rows.first().values[i]);
            rs->update();
            rs->moveFirst();
            rs->deleteCurrent();
        });
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // Under /dev/shm when there is one: the store syncs every save, and the fuzzer saves often.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_dir = new QTemporaryDir(base + QStringLiteral("/ordwen-fuzz-store-XXXXXX"));
    if (!g_dir->isValid())
        OrdwenFuzz::fail("no temporary folder");
    registerHostComponents();
    setCurrentUserId(0);
    setProfileStorePath(storePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    removeStoreFiles();
    {
        QFile f(storePath());
        if (!f.open(QIODevice::WriteOnly)
            || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            OrdwenFuzz::fail("cannot write the store file");
    }

    static const QString appKey = QStringLiteral("ORU");
    static const QString sections[]
        = {QStringLiteral("VoucherPage"), QStringLiteral("VoucherPageColor"), QStringLiteral("VoucherPageFont")};
    for (const QString &section : sections) {
        ComPtr<UserProfile> profile = UserProfile::create();
        if (OrdwenFuzz::refusedCleanly([&] { profile->load(appKey, section); }))
            break; // the file was refused; the other sections would be refused the same way
        ComPtr<ProfileDictionary> dict = profile->dictionary();
        if (!dict)
            OrdwenFuzz::fail("a load that succeeded left no dictionary");
        readAll(*dict);
        changeSomething(*dict);
        if (OrdwenFuzz::refusedCleanly([&] { profile->save(appKey, section); }))
            continue;
        // What was saved loads again.
        ComPtr<UserProfile> again = UserProfile::create();
        OrdwenFuzz::refusedCleanly([&] {
            again->load(appKey, section);
            readAll(*again->dictionary());
        });
    }
    closeIdleStoreConnections();
    removeStoreFiles();
    return 0;
}
