#pragma once

#include "platform/dispatch/Semaphore.h"

#include <sdbus-c++/sdbus-c++.h>

#include <memory>
#include <string>
#include <sys/types.h>

// A private D-Bus bus with one python3-dbusmock service on it, loaded from a template file.
// While it lives, DBUS_SYSTEM_BUS_ADDRESS (or, for a session service, DBUS_SESSION_BUS_ADDRESS)
// points at the private bus, so the backends under test talk to the mock.
class DBusMockProcess {
public:
    enum class Bus { System, Session };
    DBusMockProcess(std::string busName, std::string templatePath, Bus bus = Bus::System);
    ~DBusMockProcess();
    DBusMockProcess(const DBusMockProcess&) = delete;
    DBusMockProcess& operator=(const DBusMockProcess&) = delete;

    // Empty when the bus and the mock are up; otherwise what went wrong.
    const std::string& failure() const { return failure_; }
    // The test's own connection to the private bus, to call and read the mock.
    sdbus::IConnection& connection() { return *connection_; }

private:
    void startBus();
    void startMock(const std::string& templatePath);

    std::string busName_;
    Bus bus_;
    std::string failure_;
    pid_t busPid_ = -1;
    pid_t mockPid_ = -1;
    std::unique_ptr<sdbus::IConnection> connection_;
    sdbus::Slot ownerMatch_;
    platform::Semaphore owned_;
};
