#pragma once

#include "hostenv/hostenv_global.h"
#include "profilestore/common/storeerrors.h"

#include "platform/dispatchtable.h"

#include <QString>

#include <memory>

namespace Ordwen::HostEnv {

class ProfileDictionary;
class StoreConnection;
struct SectionKey;

/// The host's user-profile store, "TavBase.UserProfile": per user, application key and section, a
/// keyed collection of tables (ProfileDictionary of "ADODB.Recordset" objects) kept in one SQLite file.
///
/// Automation members:
/// - `Load(AppKey, Section)` — reads the tables stored for the host's current user (read at that moment
///   from "TavBase.ClientBase" as `SystemData.CurrentUserID`) under that application key and section
///   into a new `Dictionary`. Each table comes back open, client-side, positioned on its first row,
///   without filter, with its field definitions and its rows in stored order, every row marked clean.
///   Every Load hands out tables of its own; two loads never share a recordset.
/// - `Dictionary` (read-only) — the ProfileDictionary of the loaded section; Nothing before Load.
/// - `Save(AppKey, Section)` — writes the loaded section back exactly as `Dictionary` now holds it:
///   tables added, replaced, removed, and the rows added, changed and deleted in them. The key order of
///   the dictionary is kept. Only what changed is written. Fails with NotLoaded unless this object
///   loaded that application key and section (compared exactly). A Save is atomic: after a failure or
///   a crash the section is wholly as before or wholly as saved.
///
/// Read-modify-write units (used where one operation loads, changes and saves several sections and no
/// other process may save in between):
/// - `BeginTransaction([ReadOnly])` — takes the store's write lock at once (waiting up to the busy
///   timeout) on this process's connection to the store file. With ReadOnly True it takes no lock: the
///   transaction's loads all read one snapshot of the file, and a Save inside it fails with Transaction. Until the
///   transaction ends, every Load and Save of any UserProfile object of this process on that file runs inside it; a
///   Save then does not commit. A second BeginTransaction on that file while one is open fails with Transaction.
/// - `JoinTransaction([ReadOnly])` — as BeginTransaction when no transaction of this process is open on
///   the file; while one is open (another object's), opens a unit of this object nested inside it, so
///   that an operation which opens a unit of its own can run inside a host's transaction: its commit
///   keeps its writes for the enclosing transaction to commit or roll back, its rollback undoes only
///   its own. A read-write unit cannot join a read-only transaction (Transaction).
/// - `CommitTransaction()` — makes everything since BeginTransaction durable (for a joined unit: hands
///   it to the enclosing transaction). Fails with Transaction while a unit joined inside is still open.
/// - `RollbackTransaction()` — undoes everything since BeginTransaction (or JoinTransaction), together
///   with any unit joined inside it.
/// - `InTransaction` (read-only) — whether this object has a transaction or joined unit open.
///
/// Lookups that read a few rows of a large section without loading it (the section's current user,
/// application key and section as for Load; inside the process's transaction when one is open). Each
/// answers for a section that holds no table or one entry, and answers Empty otherwise (a section of
/// several tables, which Load merges; a field the table lacks; a store that cannot look up so), when the
/// caller loads the section instead:
/// - `FindRows(AppKey, Section, Field, Text)` — a new open table with the fields of the section's table
///   and, in table order, every row whose text field `Field` holds exactly `Text` (code unit by code
///   unit, as a filter with exact comparison matches), each as Load gives it; Nothing when the section
///   holds no table. Empty also when `Field` is not a text field.
/// - `ColumnValues(AppKey, Section, Field)` — a Collection of the field's value in every row of the
///   table, in table order, as the table holds them; Nothing when the section holds no table.
/// An object released with its transaction open rolls it back. A Save that fails inside a transaction
/// undoes only its own writes; the transaction stays open.
///
/// Store file: see profileStorePath(). The file is created (mode 0600, missing folders 0700) only when
/// none exists (an existing file with no content at all counts as new); an existing file that is not a
/// store of ours, or of a newer version, is never written, truncated or deleted: the call fails with
/// NotAStore or NewerVersion. Its layout is described in
/// docs/profile-store.md. The store runs in WAL mode with synchronous=FULL and a busy timeout of 10 s,
/// so processes saving at the same time wait for each other and all succeed.
class ORDWEN_HOSTENV_EXPORT UserProfile final : public AutomationObject<UserProfile>
{
public:
    UserProfile();
    ~UserProfile() override;

    static const DispatchTable<UserProfile> &dispatchTable();
    static ComPtr<UserProfile> create() { return makeObject<UserProfile>(); }
    static QString progId() { return QStringLiteral("TavBase.UserProfile"); }
    static const QUuid &classId();
    static QString errorSource() { return progId(); }

    void load(const QString &appKey, const QString &section);
    void save(const QString &appKey, const QString &section);
    /// The dictionary of the loaded section, or null before Load.
    ComPtr<ProfileDictionary> dictionary() const;

    Variant findRows(const QString &appKey, const QString &section, const QString &field, const QString &text);
    Variant columnValues(const QString &appKey, const QString &section, const QString &field);

    void beginTransaction(bool readOnly = false);
    void joinTransaction(bool readOnly = false);
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const;

private:
    struct Loaded;
    std::unique_ptr<Loaded> m_loaded;
    void openUnit(bool readOnly, bool join);
    SectionKey sectionKey(const QString &appKey, const QString &section) const;

    std::shared_ptr<StoreConnection> m_transaction; // the store whose transaction this object owns
};

/// Sets the store file for this process; an empty path goes back to the default.
ORDWEN_HOSTENV_EXPORT void setProfileStorePath(const QString &path);
/// The store file in use: the path given to setProfileStorePath(); else `$ORDWEN_PROFILE_STORE` when
/// set and not empty; else `ordwen/profile.db` under the generic data folder
/// (QStandardPaths::GenericDataLocation, normally `~/.local/share`). Read at every Load, Save and
/// BeginTransaction.
ORDWEN_HOSTENV_EXPORT QString profileStorePath();

/// Registers "TavBase.UserProfile" and "TavBase.ProfileDictionary" in this process's class registry. A
/// ProgID that is already registered in the process (a host's or a test's own class) is left as it is.
ORDWEN_HOSTENV_EXPORT void registerUserProfile();

} // namespace Ordwen::HostEnv
