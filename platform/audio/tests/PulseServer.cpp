#include "platform/audio/tests/PulseServer.h"

#include "platform/audio/PulseRouteSource.h"

#include "platform/foundation/tests/TiedProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include <sys/wait.h>

extern char** environ;

namespace platform::audio::test {

namespace {

// With `home`, the program keeps its files (cookie, runtime folder) there instead of the
// user's own. It reads the first entry of a name, so the inherited ones are left out.
pid_t spawn(const std::vector<std::string>& arguments, const std::string& home = {}) {
    const std::vector<std::string> homeNames{"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                                             "PULSE_RUNTIME_PATH"};
    auto replaced = [&](std::string_view entry) {
        return !home.empty() && std::ranges::any_of(homeNames, [&](const std::string& name) {
            return entry.starts_with(name + "=");
        });
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!replaced(*entry))
            environment.emplace_back(*entry);
    if (!home.empty())
        for (const auto& name : homeNames)
            environment.push_back(name + "=" + home);
    // What pactl prints (the number of a loaded module) is no test output.
    auto pid = platform::test::startTiedProcess({.arguments = arguments,
                                                 .environment = environment,
                                                 .output = platform::test::kNullStream});
    return pid.ok() ? *pid : -1;
}

int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

PulseServer::PulseServer() {
    std::string socket = (dir_ / "native").string();
    address_ = "unix:" + socket;
    // The test's clients keep their cookie here too, not in the user's folders.
    clients_.set("PULSE_SERVER", address_);
    clients_.set("PULSE_COOKIE", (dir_ / "cookie").string());
    pid_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                  "--disable-shm=yes", "--system=no", "--log-target=stderr", "--log-level=0",
                  "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                  "--load=module-null-sink sink_name=till"},
                 dir_.path().string());
    if (pid_ <= 0) {
        problem_ = "pulseaudio could not be started (scripts/setup installs it)";
        return;
    }
    // Up once a client gets through; a server that fails exits at once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!PulseRouteSource::connect().ok()) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            problem_ = "pulseaudio exited at start";
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            problem_ = "pulseaudio did not answer";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PulseServer::~PulseServer() {
    platform::test::stopTiedProcess(pid_);
}

bool PulseServer::control(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{"pactl", "--server=" + address_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid_t pid = spawn(command);
    return pid > 0 && waitExit(pid) == 0;
}

} // namespace platform::audio::test
