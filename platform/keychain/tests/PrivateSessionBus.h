#pragma once

#include "platform/foundation/tests/PrivateBus.h"
#include "platform/foundation/tests/ScopedEnvironment.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform::test {

// Starts a dbus-daemon of the test's own, its configuration written into `folder`, and makes it
// this process's session bus for as long as `environment` lives. Every client may own and reach
// every name; the bus starts only the services described in `serviceFolder`, none without one.
// Its id, for the caller to end it by (stopTiedProcess); -1 when it did not start, and then no
// session bus at all, so that nothing reaches the user's own.
inline pid_t
startPrivateSessionBus(const std::filesystem::path& folder, ScopedEnvironment& environment,
                       const std::optional<std::filesystem::path>& serviceFolder = {}) {
    auto configuration = folder / "bus.conf";
    std::ofstream(configuration)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
        << (serviceFolder ? "<servicedir>" + serviceFolder->string() + "</servicedir>" : "")
        << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    auto bus = startPrivateBus("--config-file=" + configuration.string());
    environment.set("DBUS_SESSION_BUS_ADDRESS", bus.ok() ? bus->address : "");
    return bus.ok() ? bus->pid : -1;
}

} // namespace platform::test
