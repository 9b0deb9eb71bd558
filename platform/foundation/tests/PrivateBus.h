#pragma once

#include "platform/foundation/Result.h"

#include <string>
#include <sys/types.h>

namespace platform::test {

struct PrivateBus {
    pid_t pid = -1;
    std::string address;
};

// A D-Bus daemon of the test's own, tied to the test program (see TiedProcess.h): it stays in
// the foreground, since a daemon that forks itself away would not keep the tie. `configuration`
// is "--session", "--system" or "--config-file=PATH". End it with stopTiedProcess.
Result<PrivateBus> startPrivateBus(const std::string& configuration);

} // namespace platform::test
