#pragma once

#include "platform/bluetooth/tests/DBusMockProcess.h"

#include <sdbus-c++/sdbus-c++.h>

#include <memory>
#include <string>

// A private D-Bus bus with a mock GeoClue2 service on it (python3-dbusmock with the template of
// this folder), which the GeoClue2 backend reaches as its system bus while the mock lives.
class GeoClueMock {
public:
    GeoClueMock();
    ~GeoClueMock();
    GeoClueMock(const GeoClueMock&) = delete;
    GeoClueMock& operator=(const GeoClueMock&) = delete;

    // Empty when the bus and the mock are up; otherwise what went wrong.
    const std::string& failure() const { return process_.failure(); }
    // Calls a method of the mock's control interface.
    template <typename... Args> void call(const std::string& method, Args... args) {
        auto message = manager_->createMethodCall("org.freedesktop.GeoClue2.Mock", method);
        (message << ... << args);
        manager_->callMethod(message);
    }
    // A property of the one client the manager hands out.
    sdbus::Variant clientProperty(const std::string& name);

private:
    DBusMockProcess process_;
    std::unique_ptr<sdbus::IProxy> manager_;
    std::unique_ptr<sdbus::IProxy> client_;
};
