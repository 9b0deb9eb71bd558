#pragma once

#include "platform/dispatch/Semaphore.h"

#include <sdbus-c++/sdbus-c++.h>

#include <memory>
#include <string>
#include <sys/types.h>

// A private D-Bus bus with a mock GeoClue2 service on it (python3-dbusmock with the template of
// this folder). While it lives, DBUS_SYSTEM_BUS_ADDRESS points at the private bus, so the
// GeoClue2 backend talks to the mock.
class GeoClueMock {
public:
    GeoClueMock();
    ~GeoClueMock();
    GeoClueMock(const GeoClueMock&) = delete;
    GeoClueMock& operator=(const GeoClueMock&) = delete;

    // Empty when the bus and the mock are up; otherwise what went wrong.
    const std::string& failure() const { return failure_; }
    // Calls a method of the mock's control interface.
    template <typename... Args> void call(const std::string& method, Args... args) {
        auto message = manager_->createMethodCall("org.freedesktop.GeoClue2.Mock", method);
        (message << ... << args);
        manager_->callMethod(message);
    }
    // A property of the one client the manager hands out.
    sdbus::Variant clientProperty(const std::string& name);

private:
    void startBus();
    void startMock();

    std::string failure_;
    pid_t busPid_ = -1;
    pid_t mockPid_ = -1;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> manager_;
    std::unique_ptr<sdbus::IProxy> client_;
    sdbus::Slot ownerMatch_;
    platform::Semaphore owned_;
};
