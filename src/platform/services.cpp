// The accessors of the services that tests replace: each hands out the
// provider's implementation, the system's own until a test sets another.

#include "desktop_notice.h"
#include "monitor_power.h"
#include "neighbour_table.h"
#include "network_host.h"
#include "process_table.h"
#include "provider.h"
#include "share_path.h"
#include "shell_menu.h"
#include "system_info.h"

namespace platform {

// Each use declares the makeNative specialization for the service, defined in the system's folder,
// and defines the getter and setter that the service's header declares, both going through the one
// provider. The getter builds the native service on first use. The setter returns the previous
// service, which is null when none was built yet.
#define QARN_PLATFORM_SERVICE(Service, getter, setter)                  \
    template <>                                                         \
    std::unique_ptr<Service> makeNative<Service>();                     \
    Service& getter() { return providerOf<Service>().get(); }           \
    std::unique_ptr<Service> setter(std::unique_ptr<Service> service) { \
        return providerOf<Service>().set(std::move(service));           \
    }

// The getter and setter names here must match the ones the headers declare, or those declarations
// stay undefined at link time.
QARN_PLATFORM_SERVICE(DesktopNotices, desktopNotices, setDesktopNotices)
QARN_PLATFORM_SERVICE(MonitorPower, monitorPower, setMonitorPower)
QARN_PLATFORM_SERVICE(NeighbourTable, neighbourTable, setNeighbourTable)
QARN_PLATFORM_SERVICE(NetworkHost, networkHost, setNetworkHost)
QARN_PLATFORM_SERVICE(ProcessTable, processTable, setProcessTable)
QARN_PLATFORM_SERVICE(SharePaths, sharePaths, setSharePaths)
QARN_PLATFORM_SERVICE(ShellMenu, shellMenu, setShellMenu)
QARN_PLATFORM_SERVICE(SystemInfo, systemInfo, setSystemInfo)

#undef QARN_PLATFORM_SERVICE

}  // namespace platform
