/*
 * Registers the host's utility object, its components and then the component's classes; without a
 * `store` the profile store path is left untouched.
 */
#include "hostsetup.h"

#include "host/hostutility.h"
#include "hostenv/defaulthostutility.h"
#include "hostenv/hostenvironment.h"
#include "hostenv/userprofile.h"
#include "platform/classregistry.h"
#include "profilestore/common/storelocation.h"
#include "settings/voucherpage.h"

#include <QFileInfo>

namespace Ordwen::Tools {

void setUpHost(const std::optional<QString> &store)
{
    ClassRegistry::setGlobalObject(HostUtility::globalName(), HostEnv::DefaultHostUtility::create());
    HostEnv::registerHostComponents();
    registerComponentClasses();
    // A server location is no file: QFileInfo would put the working folder before it.
    if (store)
        HostEnv::setProfileStorePath(HostEnv::isServerLocation(*store) ? *store : QFileInfo(*store).absoluteFilePath());
}

} // namespace Ordwen::Tools
