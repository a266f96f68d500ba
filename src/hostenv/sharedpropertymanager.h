#pragma once

#include "hostenv/hostenv_global.h"

#include "platform/dispatchtable.h"

namespace Ordwen::HostEnv {

/// The host's shared-property manager, "PropsMgr.ShareProps": values that the host publishes per process
/// and key, for every module of the process to read.
///
/// Member: `GetProperty(ProcessID As Long by reference, Key As String by reference)` returns the value
/// published for that process and key (keys match without regard to letter case), or Empty when there
/// is none.
class ORDWEN_HOSTENV_EXPORT SharedPropertyManager final : public AutomationObject<SharedPropertyManager>
{
public:
    static const DispatchTable<SharedPropertyManager> &dispatchTable();
    static QString progId() { return QStringLiteral("PropsMgr.ShareProps"); }
    static const QUuid &classId();
    static QString errorSource() { return progId(); }

    /// Publishes `value` (a plain value or an object) for process `pid`; an Empty value removes it.
    static void setProperty(qint32 pid, const QString &key, const Variant &value);
    /// Publishes `value` for this process.
    static void setProperty(const QString &key, const Variant &value);
    static Variant property(qint32 pid, const QString &key);
    /// Removes everything published.
    static void clear();
    /// The id of this process as the manager keys it.
    static qint32 currentProcessId();
};

} // namespace Ordwen::HostEnv
