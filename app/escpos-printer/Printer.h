#pragma once

#include "platform/bluetooth/Peripheral.h"

#include <memory>
#include <optional>
#include <string>

// One Bluetooth LE printer found by a scan.
class Printer {
public:
    explicit Printer(std::shared_ptr<platform::bluetooth::Peripheral> peripheral)
        : peripheral_(std::move(peripheral)) {}

    const std::shared_ptr<platform::bluetooth::Peripheral>& peripheral() const {
        return peripheral_;
    }
    // The name the printer advertises, if any.
    std::optional<std::string> name() const { return peripheral_->name(); }
    std::string UUIDString() const { return peripheral_->identifier(); }

private:
    std::shared_ptr<platform::bluetooth::Peripheral> peripheral_;
};
