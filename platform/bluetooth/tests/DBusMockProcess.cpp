#include "platform/bluetooth/tests/DBusMockProcess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {
constexpr const char* kPython = "/usr/bin/python3";
constexpr auto kStartTimeout = std::chrono::seconds(30);
} // namespace

DBusMockProcess::DBusMockProcess(std::string busName, std::string templatePath)
    : busName_(std::move(busName)) {
    startBus();
    if (failure_.empty()) {
        startMock(templatePath);
    }
}

DBusMockProcess::~DBusMockProcess() {
    ownerMatch_.reset();
    if (connection_) {
        connection_->leaveEventLoop();
    }
    connection_.reset();
    if (mockPid_ > 0) {
        kill(mockPid_, SIGTERM);
        waitpid(mockPid_, nullptr, 0);
    }
    if (busPid_ > 0) {
        kill(busPid_, SIGTERM);
    }
}

void DBusMockProcess::startBus() {
    FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!out) {
        failure_ = "dbus-daemon could not be started";
        return;
    }
    char address[512] = {};
    long pid = -1;
    bool read = fgets(address, sizeof address, out) && fscanf(out, "%ld", &pid) == 1;
    pclose(out);
    if (!read) {
        failure_ = "dbus-daemon printed no address";
        return;
    }
    busPid_ = static_cast<pid_t>(pid);
    std::string bus(address);
    bus.erase(bus.find_last_not_of("\r\n") + 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);
}

void DBusMockProcess::startMock(const std::string& templatePath) {
    try {
        connection_ = sdbus::createSystemBusConnection();
        ownerMatch_ = connection_->addMatch(
            "type='signal',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                busName_ + "'",
            [this](sdbus::Message&) { owned_.signal(); });
        connection_->enterEventLoopAsync();
    } catch (const sdbus::Error& e) {
        failure_ = "private bus not reachable: " + e.getMessage();
        return;
    }
    const char* argv[] = {kPython, "-m", "dbusmock", "--system", "--template", templatePath.c_str(),
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&mockPid_, kPython, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        failure_ = "python3-dbusmock could not be started";
        mockPid_ = -1;
        return;
    }
    if (!owned_.wait(kStartTimeout)) {
        failure_ = "the mock did not take its bus name " + busName_;
    }
}
