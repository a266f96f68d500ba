#pragma once

#include "schemes/storetest.h"
#include "serverstore.h"

#include "host/hostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "profilestore/common/profiledictionary.h"
#include "schemes/profiletablecache.h"
#include "schemes/settingstables.h"
#include "settings/sessionuser.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace Ordwen::StoreTest {

/// A fresh profile store in a temporary folder, a host utility that records reports, an empty table
/// cache and the user id 0, for every test.
class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        HostEnv::registerHostComponents();
        useRealProfile();
        ASSERT_TRUE(m_dir.isValid());
        const QByteArray server = Ordwen::Test::serverUnderTest();
        m_location = server.isEmpty() ? m_dir.filePath(QStringLiteral("profile.db"))
                                      : Ordwen::Test::freshServerDatabase(server);
        HostEnv::setProfileStorePath(m_location);
        m_utility = makeObject<RecordingHostUtility>();
        ClassRegistry::setGlobalObject(HostUtility::globalName(), m_utility->asDispatch());
        InvalidateProfileCache(QString(), QString());
        setSessionUserID(0);
        ErrorInfo::clear();
    }

    void TearDown() override
    {
        InvalidateProfileCache(QString(), QString());
        useRealProfile();
        ClassRegistry::setGlobalObject(HostUtility::globalName(), nullptr);
        HostEnv::setProfileStorePath(QString());
    }

    static void useRealProfile()
    {
        ClassRegistry::registerClass(HostEnv::UserProfile::progId(), HostEnv::UserProfile::classId(),
            [] { return HostEnv::UserProfile::create()->asDispatch(); });
    }

    /// From now on every "TavBase.UserProfile" the component creates fails the calls `rule` picks.
    static void injectFault(
        FaultyObject::Rule rule, QStringList hidden = {}, ErrorRecord failure = FaultyObject::defaultFailure())
    {
        ClassRegistry::registerClass(
            HostEnv::UserProfile::progId(), HostEnv::UserProfile::classId(), [rule, hidden, failure] {
                return ComPtr<IDispatch>(
                    makeObject<FaultyObject>(HostEnv::UserProfile::create()->asDispatch(), rule, hidden, failure));
            });
    }
    /// A fault on every call of one member; with `section`, only on calls for that section.
    static void failOn(const QString &member, const QString &section = {})
    {
        injectFault([member, section](const QString &m, const QList<Variant> &args) {
            return m.compare(member, Qt::CaseInsensitive) == 0
                && (section.isEmpty() || (args.size() >= 2 && args[1].toString() == section));
        });
    }

    /// The tables stored in a section, as a new load gives them.
    static ComPtr<HostEnv::ProfileDictionary> storedSection(
        const QString &section, const QString &appKey = QStringLiteral("ORU"))
    {
        ComPtr<HostEnv::UserProfile> p = HostEnv::UserProfile::create();
        p->load(appKey, section);
        return p->dictionary();
    }

    /// Replaces the tables of a section with `tables` (key, table), in order.
    static void storeSection(const QString &section, const QList<std::pair<QString, ComPtr<Recordset>>> &tables,
        const QString &appKey = QStringLiteral("ORU"))
    {
        ComPtr<HostEnv::UserProfile> p = HostEnv::UserProfile::create();
        p->load(appKey, section);
        p->dictionary()->removeAll();
        for (const auto &[key, table] : tables)
            p->dictionary()->setItem(key, Variant(table->asDispatch()));
        p->save(appKey, section);
    }

    /// The table stored under `key` in a section (null when absent).
    static ComPtr<IDispatch> storedTable(const QString &section, const QString &key)
    {
        const ComPtr<HostEnv::ProfileDictionary> d = storedSection(section);
        const Variant v = d->value(key);
        return v.isObject() ? v.toObject() : ComPtr<IDispatch>();
    }

    const QList<ErrorRecord> &reports() const { return m_utility->reports; }
    /// The store of this test: a file in the temporary folder, or a fresh database on the server the
    /// program runs against.
    QString storeFile() const { return m_location; }

private:
    QTemporaryDir m_dir;
    QString m_location;
    ComPtr<RecordingHostUtility> m_utility;
};

/// A table of `columns` with a row for each scheme name: every other text cell empty, the integer cells
/// named in `filled` with their value, the others 0, the user id left empty.
inline ComPtr<Recordset> tableOfSchemes(
    const QList<SettingsColumn> &columns, const QStringList &names, const QHash<QString, qint32> &filled = {})
{
    ComPtr<Recordset> t = Recordset::create();
    for (const SettingsColumn &c : columns)
        t->appendField(FieldDef {c.name, c.type, c.definedSize, c.attributes});
    t->open();
    for (const QString &name : names) {
        t->addNew();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const SettingsColumn &c = columns[i];
            if (c.name == QLatin1String("FSettingName"))
                t->setValue(qint32(i), name);
            else if (c.type == DataType::VarWChar)
                t->setValue(qint32(i), QString());
            else if (c.name != QLatin1String("FUserID"))
                t->setValue(qint32(i), filled.value(c.name, 0));
        }
        t->update();
    }
    return t;
}

} // namespace Ordwen::StoreTest
