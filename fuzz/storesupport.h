#pragma once

// What the store targets do with a store file once it is in place: load the scheme sections, read every
// value, change a table, save it and load it again, as the scheme operations would. Clean errors are fine.

#include "fuzzsupport.h"

#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "profilestore/common/profiledictionary.h"
#include "profilestore/common/profilestore_p.h"

#include "platform/recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace OrdwenFuzz {

inline QString &storeFileName()
{
    static QString name = QStringLiteral("profile.db");
    return name;
}

/// The private store file of this fuzz process, under /dev/shm when there is one: the store syncs every
/// save, and the fuzzer saves often.
inline QString storePath()
{
    static QTemporaryDir *dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto *d = new QTemporaryDir(base + QStringLiteral("/ordwen-fuzz-store-XXXXXX"));
        if (!d->isValid())
            fail("no temporary folder");
        return d;
    }();
    return dir->filePath(storeFileName());
}

inline void removeStoreFiles()
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(storePath() + QLatin1String(suffix));
}

/// Gives the process's store file a name not used before in this process, so that nothing the store
/// remembers of a file an earlier input put at the old name applies to this input's; the profile store
/// path follows.
inline void useFreshStoreFile()
{
    static quint64 count = 0;
    removeStoreFiles();
    storeFileName() = QStringLiteral("profile-%1.db").arg(++count);
    Ordwen::HostEnv::setProfileStorePath(storePath());
}

/// A Qt application, the host components, user 0 and the private store file.
inline void initStoreTarget(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    Ordwen::HostEnv::registerHostComponents();
    Ordwen::HostEnv::setCurrentUserId(0);
    Ordwen::HostEnv::setProfileStorePath(storePath());
}

inline Ordwen::Recordset *tableOf(const Ordwen::Variant &item)
{
    if (!item.isObject())
        return nullptr;
    Ordwen::IDispatch *object = item.toObject().get();
    if (!object || object->GetTypeInfo() != &Ordwen::Recordset::dispatchTable().typeInfo())
        return nullptr;
    return static_cast<Ordwen::Recordset *>(object);
}

// Reads every value of every table, as the scheme operations do when they fill a layout.
inline void readAll(const Ordwen::HostEnv::ProfileDictionary &dict)
{
    for (const Ordwen::Variant &item : dict.items()) {
        Ordwen::Recordset *rs = tableOf(item);
        if (!rs)
            continue;
        refusedCleanly([&] {
            if (rs->recordCount() == 0)
                return;
            for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                for (qint32 i = 0; i < qint32(rs->fieldCount()); ++i)
                    (void)rs->value(Ordwen::Variant(i)).debugText();
        });
        refusedCleanly([&] {
            rs->setFilter(QStringLiteral("FSettingName = 'x' Or FIndex > 1"));
            rs->setFilter(QString());
        });
    }
}

// A change that a save must write: a copy of the first row of the first table that has rows is added,
// and the first row is deleted.
inline void changeSomething(Ordwen::HostEnv::ProfileDictionary &dict)
{
    for (const Ordwen::Variant &item : dict.items()) {
        Ordwen::Recordset *rs = tableOf(item);
        if (!rs || rs->recordCount() == 0)
            continue;
        refusedCleanly([&] {
            rs->moveFirst();
            QList<Ordwen::Variant> first;
            for (qint32 i = 0; i < qint32(rs->fieldCount()); ++i)
                first.append(rs->value(Ordwen::Variant(i)));
            rs->addNew();
            for (qint32 i = 0; i < qint32(first.size()); ++i)
                rs->setValue(Ordwen::Variant(i), first[i]);
            rs->update();
            rs->moveFirst();
            rs->deleteCurrent();
        });
        return;
    }
}

/// Loads, reads, changes, saves and loads again each scheme section of the store file in place, then
/// closes the store and removes the file.
inline void exerciseStore()
{
    using namespace Ordwen;
    using namespace Ordwen::HostEnv;
    static const QString appKey = QStringLiteral("ORU");
    static const QString sections[]
        = {QStringLiteral("VoucherPage"), QStringLiteral("VoucherPageColor"), QStringLiteral("VoucherPageFont")};
    for (const QString &section : sections) {
        ComPtr<UserProfile> profile = UserProfile::create();
        if (refusedCleanly([&] { profile->load(appKey, section); }))
            break; // the file was refused; the other sections would be refused the same way
        ComPtr<ProfileDictionary> dict = profile->dictionary();
        if (!dict)
            fail("a load that succeeded left no dictionary");
        readAll(*dict);
        changeSomething(*dict);
        if (refusedCleanly([&] { profile->save(appKey, section); }))
            continue;
        // What was saved loads again.
        ComPtr<UserProfile> again = UserProfile::create();
        refusedCleanly([&] {
            again->load(appKey, section);
            readAll(*again->dictionary());
        });
    }
    closeIdleStoreConnections();
    removeStoreFiles();
}

} // namespace OrdwenFuzz
