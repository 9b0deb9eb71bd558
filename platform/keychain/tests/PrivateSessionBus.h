#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>

namespace platform::test {

// Starts a dbus-daemon of the test's own from `configurationFile` and makes it this process's
// session bus. Its id, for the caller to end it by; -1 when it did not start.
inline pid_t startPrivateSessionBus(const std::string& configurationFile) {
    std::string command = "dbus-daemon --config-file=" + configurationFile +
                          " --fork --print-address=1 --print-pid=1";
    FILE* out = popen(command.c_str(), "r");
    char address[512] = {};
    long pid = -1;
    if (!out || !fgets(address, sizeof address, out) || fscanf(out, "%ld", &pid) != 1) {
        pid = -1;
    }
    if (out) {
        pclose(out);
    }
    std::string bus(address);
    bus.erase(bus.find_last_not_of("\r\n") + 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    return pid_t(pid);
}

} // namespace platform::test
