/*
 * Implements an automation object that loads and saves per-user sections of tables in a SQLite
 * store, and decides which file that store is. load() builds a key from the current user and the
 * two names, looks up the connection for the current path, and keeps both with the dictionary so
 * that save() can write back through them. The lookups take the same steps but keep nothing. An
 * open transaction is remembered as the connection it was opened on, and must be ended through the
 * object that opened it. Loads, saves, lookups and transaction changes run under storeMutex().
 */
#include "hostenv/userprofile.h"
#include "profilestore/common/texts_p.h"

#include "profilestore/common/cells_p.h"
#include "profilestore/common/profiledictionary.h"
#include "profilestore/common/profilestore_p.h"

#include "platform/classregistry.h"
#include "platform/collection.h"
#include "platform/dispatchcall.h"

#include <QDir>
#include <QMutex>
#include <QRecursiveMutex>
#include <QStandardPaths>

namespace Ordwen::HostEnv {

namespace {
const QUuid CLSID_UserProfile {0x0b7e93d2, 0x5c4a, 0x4e18, 0x9f, 0x61, 0x3a, 0xd8, 0x24, 0x7b, 0xe0, 0x95};
const QUuid IID_IUserProfile {0xe3a61f07, 0x8b2d, 0x4c5e, 0xb7, 0x19, 0x6f, 0x40, 0x92, 0xc8, 0x5d, 0x31};

// Guards g_path only. profileStorePath() takes it while its callers here hold storeMutex(), so
// code holding this lock must not go on to take storeMutex(), or two threads could deadlock.
QMutex g_pathMutex;
QString g_path;

// Asks the host afresh on each call, so a change of user shows in the next key built. An
// AutomationError from any of the steps becomes NoUser with the host's description kept in the
// text; other exceptions pass through.
qint64 currentUserId()
{
    try {
        const AutoObject clientBase = AutoObject::create(QStringLiteral("TavBase.ClientBase"));
        const AutoObject systemData(clientBase.get(QStringLiteral("SystemData")).toObject());
        return systemData.get(QStringLiteral("CurrentUserID")).toInt64();
    } catch (const AutomationError &e) {
        throw AutomationError(ProfileStoreError::NoUser,
            storeText(QT_TRANSLATE_NOOP("oru", "无法从 TavBase.ClientBase 读取当前用户：%1"))
                .arg(e.record().description),
            UserProfile::progId());
    }
}

[[noreturn]] void transactionError(const QString &description)
{
    throw AutomationError(ProfileStoreError::Transaction, description, UserProfile::progId());
}
} // namespace

// What a load produced and a save needs. Because the connection and key are kept here, a save goes
// to the file and user of the load, even if the path setting or the current user has changed
// since.
struct UserProfile::Loaded
{
    std::shared_ptr<StoreConnection> store;
    SectionKey key;
    ComPtr<ProfileDictionary> dictionary;
};

// Defaulted here and not in the header, where Loaded is only declared: std::unique_ptr needs the
// complete type to destroy it.
UserProfile::UserProfile() = default;

UserProfile::~UserProfile()
{
    if (!inTransaction())
        return;
    QMutexLocker lock(&storeMutex());
    m_transaction->rollbackTransaction(this);
}

const QUuid &UserProfile::classId()
{
    return CLSID_UserProfile;
}

const DispatchTable<UserProfile> &UserProfile::dispatchTable()
{
    using U = UserProfile;
    const auto names = [] {
        return QList<ParamInfo> {
            {QStringLiteral("AppKey"), VarType::String}, {QStringLiteral("Section"), VarType::String}};
    };
    // Built once, on the first call. Each entry writes out its dispatch id, so JoinTransaction is
    // 8 although it stands after 9 and 10; callers bound by id depend on these numbers staying.
    static const DispatchTable<U> table(QStringLiteral("IUserProfile"), IID_IUserProfile,
        {
            {{QStringLiteral("Load"), 1, MemberKind::Method, VarType::Empty, names()},
                [](U &u, QList<Variant> &a) {
                    u.load(a[0].toString(), a[1].toString());
                    return Variant();
                }},
            {{QStringLiteral("Save"), 2, MemberKind::Method, VarType::Empty, names()},
                [](U &u, QList<Variant> &a) {
                    u.save(a[0].toString(), a[1].toString());
                    return Variant();
                }},
            {{QStringLiteral("Dictionary"), 3, MemberKind::ReadOnly, VarType::Object, {},
                 QStringLiteral("IProfileDictionary")},
                [](U &u, QList<Variant> &) {
                    const ComPtr<ProfileDictionary> d = u.dictionary();
                    return d ? Variant(d->asDispatch()) : Variant::nothing();
                }},
            {{QStringLiteral("BeginTransaction"), 4, MemberKind::Method, VarType::Empty,
                 {{QStringLiteral("ReadOnly"), VarType::Bool, true, false, Variant(false)}}},
                [](U &u, QList<Variant> &a) {
                    u.beginTransaction(a[0].toBool());
                    return Variant();
                }},
            {{QStringLiteral("CommitTransaction"), 5, MemberKind::Method},
                [](U &u, QList<Variant> &) {
                    u.commitTransaction();
                    return Variant();
                }},
            {{QStringLiteral("RollbackTransaction"), 6, MemberKind::Method},
                [](U &u, QList<Variant> &) {
                    u.rollbackTransaction();
                    return Variant();
                }},
            {{QStringLiteral("InTransaction"), 7, MemberKind::ReadOnly, VarType::Bool},
                [](U &u, QList<Variant> &) { return Variant(u.inTransaction()); }},
            {{QStringLiteral("FindRows"), 9, MemberKind::Method, VarType::Variant,
                 {{QStringLiteral("AppKey"), VarType::String}, {QStringLiteral("Section"), VarType::String},
                     {QStringLiteral("Field"), VarType::String}, {QStringLiteral("Text"), VarType::String}}},
                [](U &u, QList<Variant> &a) {
                    return u.findRows(a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString());
                }},
            {{QStringLiteral("ColumnValues"), 10, MemberKind::Method, VarType::Variant,
                 {{QStringLiteral("AppKey"), VarType::String}, {QStringLiteral("Section"), VarType::String},
                     {QStringLiteral("Field"), VarType::String}}},
                [](U &u, QList<Variant> &a) {
                    return u.columnValues(a[0].toString(), a[1].toString(), a[2].toString());
                }},
            {{QStringLiteral("JoinTransaction"), 8, MemberKind::Method, VarType::Empty,
                 {{QStringLiteral("ReadOnly"), VarType::Bool, true, false, Variant(false)}}},
                [](U &u, QList<Variant> &a) {
                    u.joinTransaction(a[0].toBool());
                    return Variant();
                }},
        });
    return table;
}

void UserProfile::load(const QString &appKey, const QString &section)
{
    // Dropped before anything can throw, so a failed load leaves no earlier section behind:
    // dictionary() is then null and save() reports NotLoaded.
    m_loaded.reset();
    auto loaded = std::make_unique<Loaded>();
    // Built before the lock is taken, because it calls out to the host for the user id.
    loaded->key = sectionKey(appKey, section);
    QMutexLocker lock(&storeMutex());
    loaded->store = StoreConnection::forPath(profileStorePath());
    loaded->dictionary = loaded->store->loadSection(loaded->key);
    m_loaded = std::move(loaded);
}

SectionKey UserProfile::sectionKey(const QString &appKey, const QString &section) const
{
    // A name SQLite would change on the way could reach the section of another name.
    for (const QString &name : {appKey, section}) {
        if (hasLoneSurrogate(name))
            throw AutomationError(ProfileStoreError::BadItem,
                storeText(QT_TRANSLATE_NOOP("oru", "名称“%1”含有不成对的 UTF-16 代理项，不能用作节名")).arg(name),
                progId());
    }
    return SectionKey {currentUserId(), appKey, section};
}

Variant UserProfile::findRows(const QString &appKey, const QString &section, const QString &field, const QString &text)
{
    const SectionKey key = sectionKey(appKey, section);
    QMutexLocker lock(&storeMutex());
    const SectionLookup found = StoreConnection::forPath(profileStorePath())->findRows(key, field, text);
    // Tested first: an unanswered lookup must give Empty, which tells the caller to load the
    // section, and must not pass for a section without a table, which gives Nothing.
    if (!found.answered)
        return Variant();
    return found.rows ? Variant(found.rows->asDispatch()) : Variant::nothing();
}

Variant UserProfile::columnValues(const QString &appKey, const QString &section, const QString &field)
{
    const SectionKey key = sectionKey(appKey, section);
    QMutexLocker lock(&storeMutex());
    const SectionLookup found = StoreConnection::forPath(profileStorePath())->columnValues(key, field);
    if (!found.answered)
        return Variant();
    // Told by a flag and not by the values, because a table without rows has no values either;
    // that case returns an empty Collection.
    if (!found.hasTable)
        return Variant::nothing();
    return Variant(Collection::create(found.values)->asDispatch());
}

void UserProfile::save(const QString &appKey, const QString &section)
{
    // The comparison is case-sensitive: after loading section "Print", saving "print" is refused.
    // The user is not compared; the write uses the id in the stored key.
    if (!m_loaded || m_loaded->key.appKey != appKey || m_loaded->key.section != section)
        throw AutomationError(ProfileStoreError::NotLoaded,
            storeText(QT_TRANSLATE_NOOP("oru", "无法保存“%2”中的节“%1”：此对象没有加载它")).arg(section, appKey),
            progId());
    QMutexLocker lock(&storeMutex());
    m_loaded->store->saveSection(m_loaded->key, *m_loaded->dictionary);
}

ComPtr<ProfileDictionary> UserProfile::dictionary() const
{
    return m_loaded ? m_loaded->dictionary : ComPtr<ProfileDictionary>();
}

void UserProfile::beginTransaction(bool readOnly)
{
    openUnit(readOnly, false);
}

void UserProfile::joinTransaction(bool readOnly)
{
    openUnit(readOnly, true);
}

// Shared by begin and join, which differ only in the call on the connection. The guard covers this
// object's own unit; a transaction of another object on the file is left to the connection.
void UserProfile::openUnit(bool readOnly, bool join)
{
    if (inTransaction())
        transactionError(storeText(QT_TRANSLATE_NOOP("oru", "用户配置存储 %1 上的事务已经打开"))
                             .arg(QDir::toNativeSeparators(m_transaction->path())));
    QMutexLocker lock(&storeMutex());
    std::shared_ptr<StoreConnection> store = StoreConnection::forPath(profileStorePath());
    if (join)
        store->joinTransaction(this, readOnly);
    else
        store->beginTransaction(this, readOnly);
    // Stored only once the connection has accepted the unit, so if begin or join throws, this
    // object does not take itself for an owner.
    m_transaction = std::move(store);
}

void UserProfile::commitTransaction()
{
    if (!inTransaction())
        transactionError(storeText(QT_TRANSLATE_NOOP("oru", "没有可提交的事务")));
    QMutexLocker lock(&storeMutex());
    m_transaction->commitTransaction(this);
    // Reached only after a successful commit. If the commit throws, for example because a joined
    // unit is still open, the pointer stays and the transaction can still be ended through this
    // object.
    m_transaction.reset();
}

void UserProfile::rollbackTransaction()
{
    if (!inTransaction())
        transactionError(storeText(QT_TRANSLATE_NOOP("oru", "没有可回滚的事务")));
    QMutexLocker lock(&storeMutex());
    // Moved out first, unlike in commit: even if the rollback throws, this object no longer holds
    // the transaction. The local pointer keeps the connection alive during the call.
    std::shared_ptr<StoreConnection> store = std::move(m_transaction);
    store->rollbackTransaction(this);
}

bool UserProfile::inTransaction() const
{
    // The pointer alone is no proof, so the connection is asked too. A unit undone by the rollback
    // of its enclosing transaction can leave the pointer set here.
    return m_transaction && m_transaction->ownsTransaction(this);
}

// Affects connections looked up from now on; a loaded section or an open transaction keeps the
// connection it has.
void setProfileStorePath(const QString &path)
{
    QMutexLocker lock(&g_pathMutex);
    g_path = path;
}

QString profileStorePath()
{
    {
        QMutexLocker lock(&g_pathMutex);
        if (!g_path.isEmpty())
            return g_path;
    }
    QString fromEnvironment = qEnvironmentVariable("ORDWEN_PROFILE_STORE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ordwen/profile.db");
}

void registerUserProfile()
{
    // Each ProgID is tested by itself, so a host that supplies one of the two classes still gets
    // the other from here.
    if (!ClassRegistry::isRegisteredInProcess(UserProfile::progId()))
        ClassRegistry::registerClass(
            UserProfile::progId(), UserProfile::classId(), [] { return UserProfile::create()->asDispatch(); });
    if (!ClassRegistry::isRegisteredInProcess(ProfileDictionary::progId()))
        ClassRegistry::registerClass(ProfileDictionary::progId(), ProfileDictionary::classId(),
            [] { return ProfileDictionary::create()->asDispatch(); });
}

} // namespace Ordwen::HostEnv
