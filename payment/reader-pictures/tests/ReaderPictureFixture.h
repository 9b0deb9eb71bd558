#pragma once

#include "payment/reader-pictures/KLVReaderPictureStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/MainScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace payment::test {

// A headless window on virtual time, the device under test as the main screen, and the reader
// facts the pictures ask for held in plain fields that a test sets.
class ReaderPictureFixture {
public:
    explicit ReaderPictureFixture(
        platform::ui::DeviceProfile profile = platform::ui::DeviceProfile::phone568())
        : host(profile), saved_(KLVReaderPictureStatus::current()) {
        platform::ui::setMainScreen(profile);
        auto& status = KLVReaderPictureStatus::current();
        status.bluetoothReaderIsConnected = [this] {
            return connected;
        };
        status.currentBluetoothReaderType = [this] {
            return readerType;
        };
        status.isConnectionTypeBluetooth = [this] {
            return bluetooth;
        };
        status.isBluetoothPoweredOn = [this] {
            return poweredOn;
        };
        status.notifications = &notifications;
    }
    ~ReaderPictureFixture() {
        KLVReaderPictureStatus::current() = saved_;
        platform::ui::setMainScreen(platform::ui::DeviceProfile::phone568());
    }
    ReaderPictureFixture(const ReaderPictureFixture&) = delete;
    ReaderPictureFixture& operator=(const ReaderPictureFixture&) = delete;

    void advance(double seconds) {
        host.advance(
            std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
    }

    platform::ui::HeadlessHost host;
    platform::NotificationCenter notifications;
    bool connected = true;
    KLVBluetoothReaderType readerType = KLVBluetoothReaderTypeAir;
    bool bluetooth = true;
    bool poweredOn = true;

private:
    KLVReaderPictureStatus saved_;
};

// The turn (degrees) and uniform scale of a rotation-then-scale transform.
inline double degreesOf(const platform::ui::AffineTransform& t) {
    return std::atan2(t.b, t.a) * 180 / std::numbers::pi;
}
inline double scaleOf(const platform::ui::AffineTransform& t) {
    return std::hypot(t.a, t.b);
}

} // namespace payment::test
