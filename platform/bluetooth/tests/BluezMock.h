#pragma once

#include "platform/bluetooth/tests/DBusMockProcess.h"

#include <sdbus-c++/sdbus-c++.h>

#include <memory>
#include <string>
#include <vector>

// A private D-Bus bus with a mock BlueZ service on it (python3-dbusmock's bluez5 template
// extended with printer GATT objects). While it lives, DBUS_SYSTEM_BUS_ADDRESS points at the
// private bus, so the BlueZ backend talks to the mock.
class BluezMock {
public:
    // The template is a file of this folder; others may build on the printers' one.
    explicit BluezMock(const std::string& templateFile = "bluez_printers_template.py");
    ~BluezMock();
    BluezMock(const BluezMock&) = delete;
    BluezMock& operator=(const BluezMock&) = delete;

    // Empty when the bus and the mock are up; otherwise what went wrong.
    const std::string& failure() const { return process_.failure(); }
    // Calls a method of the mock's org.bluez.Mock interface.
    template <typename... Args> void call(const std::string& method, Args... args) {
        auto message = mock_->createMethodCall("org.bluez.Mock", method);
        (message << ... << args);
        mock_->callMethod(message);
    }
    // Every value written to the characteristic at the path, in order.
    std::vector<std::vector<uint8_t>> written(const std::string& characteristicPath);

private:
    DBusMockProcess process_;
    std::unique_ptr<sdbus::IProxy> mock_;
};
