/*
 * Brings up a private bus, connects to it, starts the mock and waits until the mock owns its bus
 * name. The first step that fails leaves its reason in failure_ and ends the start. The
 * connection's event loop runs on its own thread and signals the semaphore on which the
 * constructor waits.
 */
#include "platform/bluetooth/tests/DBusMockProcess.h"

#include "platform/foundation/tests/PrivateBus.h"
#include "platform/foundation/tests/TiedProcess.h"

#include <cstdlib>

namespace {
constexpr const char* kPython = "/usr/bin/python3";
constexpr auto kStartTimeout = std::chrono::seconds(30);
} // namespace

DBusMockProcess::DBusMockProcess(std::string busName, std::string templatePath, Bus bus)
    : busName_(std::move(busName)), bus_(bus) {
    startBus();
    if (failure_.empty()) {
        startMock(templatePath);
    }
}

DBusMockProcess::~DBusMockProcess() {
    // The match goes first, since its callback uses this object from the loop's thread. The
    // connection is closed while its bus still runs, and the mock is stopped before the bus it is
    // attached to.
    ownerMatch_.reset();
    if (connection_) {
        connection_->leaveEventLoop();
    }
    connection_.reset();
    platform::test::stopTiedProcess(mockPid_);
    platform::test::stopTiedProcess(busPid_);
}

void DBusMockProcess::startBus() {
    auto bus = platform::test::startPrivateBus("--session");
    if (!bus.ok()) {
        failure_ = bus.error().description;
        return;
    }
    busPid_ = bus->pid;
    // Set before the connection is opened and the mock started, as both find the bus through this
    // variable; 1 replaces a value already there.
    setenv(bus_ == Bus::System ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS",
           bus->address.c_str(), 1);
}

void DBusMockProcess::startMock(const std::string& templatePath) {
    try {
        connection_ = bus_ == Bus::System ? sdbus::createSystemBusConnection()
                                          : sdbus::createSessionBusConnection();
        // Watching starts before the mock does, so that a name taken quickly is not missed.
        ownerMatch_ = connection_->addMatch(
            "type='signal',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                busName_ + "'",
            [this](sdbus::Message&) { owned_.signal(); });
        connection_->enterEventLoopAsync();
    } catch (const sdbus::Error& e) {
        failure_ = "private bus not reachable: " + e.getMessage();
        return;
    }
    auto mock = platform::test::startTiedProcess(
        {.arguments = {kPython, "-m", "dbusmock", bus_ == Bus::System ? "--system" : "--session",
                       "--template", templatePath},
         .output = platform::test::kNullStream});
    if (!mock.ok()) {
        failure_ = "python3-dbusmock could not be started";
        return;
    }
    mockPid_ = *mock;
    if (!owned_.wait(kStartTimeout)) {
        failure_ = "the mock did not take its bus name " + busName_;
    }
}
