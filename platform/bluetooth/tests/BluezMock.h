#pragma once

#include "platform/dispatch/Semaphore.h"

#include <sdbus-c++/sdbus-c++.h>

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// A private D-Bus bus with a mock BlueZ service on it (python3-dbusmock's bluez5 template
// extended with printer GATT objects). While it lives, DBUS_SYSTEM_BUS_ADDRESS points at the
// private bus, so the BlueZ backend talks to the mock.
class BluezMock {
public:
    // The template is a file of this folder; others may build on the printers' one.
    explicit BluezMock(std::string templateFile = "bluez_printers_template.py");
    ~BluezMock();
    BluezMock(const BluezMock&) = delete;
    BluezMock& operator=(const BluezMock&) = delete;

    // Empty when the bus and the mock are up; otherwise what went wrong.
    const std::string& failure() const { return failure_; }
    // Calls a method of the mock's org.bluez.Mock interface.
    template <typename... Args> void call(const std::string& method, Args... args) {
        auto message = mock_->createMethodCall("org.bluez.Mock", method);
        (message << ... << args);
        mock_->callMethod(message);
    }
    // Every value written to the characteristic at the path, in order.
    std::vector<std::vector<uint8_t>> written(const std::string& characteristicPath);

private:
    void startBus();
    void startMock();

    std::string templateFile_;
    std::string failure_;
    pid_t busPid_ = -1;
    pid_t mockPid_ = -1;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> mock_;
    sdbus::Slot ownerMatch_;
    platform::Semaphore owned_;
};
