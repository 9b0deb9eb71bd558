#pragma once

#include "platform/foundation/tests/PrivateBus.h"

#include <cstdlib>
#include <string>
#include <sys/types.h>

namespace platform::test {

// Starts a dbus-daemon of the test's own from `configurationFile` and makes it this process's
// session bus. Its id, for the caller to end it by (stopTiedProcess); -1 when it did not start,
// and then no session bus at all, so that nothing reaches the user's own.
inline pid_t startPrivateSessionBus(const std::string& configurationFile) {
    auto bus = startPrivateBus("--config-file=" + configurationFile);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.ok() ? bus->address.c_str() : "", 1);
    return bus.ok() ? bus->pid : -1;
}

} // namespace platform::test
