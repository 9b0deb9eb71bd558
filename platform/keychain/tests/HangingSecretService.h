#pragma once

#include "platform/foundation/tests/TempDir.h"
#include "platform/foundation/tests/TiedProcess.h"
#include "platform/keychain/tests/PrivateSessionBus.h"

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::test {

// A private session bus on which the Secret Service's name can be activated, by a service
// whose program never takes the name: asking for it waits on the bus's activation. The bus is
// started here and ended by its own id.
class HangingSecretService {
public:
    HangingSecretService() {
        std::filesystem::create_directories(dir_ / "services");
        std::ofstream(dir_ / "services" / "org.freedesktop.secrets.service")
            << "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sleep 30\n";
        busPid_ = startPrivateSessionBus(dir_.path(), environment_, dir_ / "services");
        if (busPid_ < 0) {
            failure = "no private session bus";
        }
    }
    ~HangingSecretService() { stopTiedProcess(busPid_); }

    std::string failure;

private:
    ScopedEnvironment environment_;
    platform::test::TempDir dir_;
    pid_t busPid_ = -1;
};

} // namespace platform::test
