#include "platform/foundation/tests/PrivateBus.h"

#include "platform/foundation/tests/TiedProcess.h"

#include <unistd.h>

namespace platform::test {

namespace {

std::string firstLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    return line;
}

} // namespace

Result<PrivateBus> startPrivateBus(const std::string& configuration) {
    int out[2];
    if (::pipe(out) != 0) {
        return Error("private-bus", 1, "no pipe for the bus address");
    }
    // The bus's messages and those of the services it activates stay out of the test's output,
    // as they did when the daemon forked itself away from it. A daemon that fails to start
    // closes the address's pipe, so the read of the address ends either way.
    auto pid = startTiedProcess({.arguments = {"dbus-daemon", configuration, "--nofork",
                                               "--print-address=" + std::to_string(out[1])},
                                 .output = kNullStream,
                                 .errors = kNullStream,
                                 .passed = {out[1]}});
    ::close(out[1]);
    std::string address = pid.ok() ? firstLine(out[0]) : "";
    ::close(out[0]);
    if (!pid.ok()) {
        return pid.error();
    }
    if (address.empty()) {
        stopTiedProcess(*pid);
        return Error("private-bus", 2, "dbus-daemon printed no address");
    }
    return PrivateBus{*pid, address};
}

} // namespace platform::test
