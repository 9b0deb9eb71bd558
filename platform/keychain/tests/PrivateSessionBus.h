#pragma once

#include "platform/foundation/tests/PrivateBus.h"
#include "platform/foundation/tests/ScopedEnvironment.h"

#include <string>
#include <sys/types.h>

namespace platform::test {

// Starts a dbus-daemon of the test's own from `configurationFile` and makes it this process's
// session bus for as long as `environment` lives. Its id, for the caller to end it by
// (stopTiedProcess); -1 when it did not start, and then no session bus at all, so that nothing
// reaches the user's own.
inline pid_t startPrivateSessionBus(const std::string& configurationFile,
                                    ScopedEnvironment& environment) {
    auto bus = startPrivateBus("--config-file=" + configurationFile);
    environment.set("DBUS_SESSION_BUS_ADDRESS", bus.ok() ? bus->address : "");
    return bus.ok() ? bus->pid : -1;
}

} // namespace platform::test
