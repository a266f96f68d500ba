#pragma once

#include "automation_global.h"
#include "unknown.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace Ordwen {

/// Identifier of the class-factory interface that DllGetClassObject hands out.
inline const QUuid IID_IClassFactory {0x8e1ac082, 0xc6fc, 0x435f, 0x83, 0x62, 0xc7, 0xd1, 0xa9, 0x46, 0xbb, 0x29};

/// Makes objects of one class.
class IClassFactory : public IUnknown
{
public:
    /// `outer` must be null: no class of ours supports aggregation.
    virtual HResult CreateInstance(IUnknown *outer, const QUuid &iid, void **out) = 0;
    virtual HResult LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

/// The library entry points, as a component library exports them with C linkage.
extern "C" {
using DllGetClassObjectFn = HResult (*)(const QUuid *clsid, const QUuid *iid, void **out);
using DllCanUnloadNowFn = HResult (*)();
using DllRegisterServerFn = HResult (*)();
using DllUnregisterServerFn = HResult (*)();
}

/// What registering a class records in the per-user registry file.
struct ORDWEN_PLATFORM_EXPORT ClassRegistration
{
    QUuid clsid;
    QString progId;
    QString className;
    QString libraryPath; ///< absolute path of the component library
    QUuid iid;
    QString interfaceName;
    QList<QUuid> aliasIids; ///< earlier identifiers of the interface
    QUuid typeLibId;
    QString typeLibName;
    QString typeLibVersion;
};

/// Resolves ProgIDs and class identifiers to objects.
///
/// Classes registered in the process (host components, the standard font, the recordset) come first and
/// can be replaced by a host or a test at any time. Anything else is looked up in the per-user registry
/// file and created through the DllGetClassObject export of the library recorded there.
///
/// The registry file is `$ORDWEN_REGISTRY` when that is set, else `ordwen/registry.ini` under the user's
/// configuration folder (`$XDG_CONFIG_HOME`, normally `~/.config`).
///
/// The libraries the file names are loaded into the process, so the file is trusted only as far as no
/// one else can change it: the file and its folder must belong to the user (or to root) and must not be
/// writable by the group or by others, and the file must be registry text (at most 4 MiB). A refused
/// registry is neither read nor rewritten. Writing creates a missing folder with mode 0700 and a missing
/// file with mode 0600, whatever the umask. Only absolute library paths are registered and loaded.
class ORDWEN_PLATFORM_EXPORT ClassRegistry
{
public:
    using Factory = std::function<ComPtr<IDispatch>()>;

    /// Registers a class for this process; a later registration of the same ProgID replaces it.
    static void registerClass(const QString &progId, const QUuid &clsid, Factory factory);
    static void unregisterClass(const QString &progId);
    static bool isRegisteredInProcess(const QString &progId);

    /// Creates an object; error 429 (with the reason) when the ProgID is unknown or creation fails.
    static ComPtr<IDispatch> createObject(const QString &progId);
    static ComPtr<IDispatch> createInstance(const QUuid &clsid);

    static QString registryFilePath();
    /// Why the registry file or its folder is refused; empty when they may be used or do not exist yet.
    static QString registryProblem();
    /// Records a class in the registry file; false when the file cannot be written, is refused, or the
    /// library path is not absolute.
    static bool addRegistration(const ClassRegistration &reg);
    /// Removes the class, its ProgID, interface and type library entries; false when the file cannot be
    /// written or is refused.
    static bool removeRegistration(const ClassRegistration &reg);
    /// The registration of a ProgID or class; none when the registry file does not exist or lacks it.
    /// Error 429 naming the reason when the registry file is refused.
    static std::optional<ClassRegistration> lookupProgId(const QString &progId);
    static std::optional<ClassRegistration> lookupClass(const QUuid &clsid);

    /// Process-wide named objects that a host provides for components to use (such as "HostUtility").
    /// Setting a null reference removes the entry.
    static void setGlobalObject(const QString &name, const ComPtr<IDispatch> &object);
    /// The object set under `name`, or null.
    static ComPtr<IDispatch> globalObject(const QString &name);
};

/// Creates an object by ProgID, as a script's CreateObject does.
ORDWEN_PLATFORM_EXPORT ComPtr<IDispatch> CreateObject(const QString &progId);

/// A class factory over a creation function, for DllGetClassObject.
ORDWEN_PLATFORM_EXPORT ComPtr<IClassFactory> makeClassFactory(ClassRegistry::Factory factory);

/// Count of server locks taken through IClassFactory::LockServer.
ORDWEN_PLATFORM_EXPORT qint64 serverLockCount();

} // namespace Ordwen
