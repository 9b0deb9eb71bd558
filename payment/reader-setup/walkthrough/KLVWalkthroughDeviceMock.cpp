/*
 * Plays a device provider without hardware. Scan and connect requests each post a delayed task to
 * the main queue, which then calls the delegate with made-up results and no error. The tasks hold
 * the provider weakly, so one that is destroyed in the meantime reports nothing.
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceMock.h"

#include "platform/dispatch/MainQueue.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace payment {

namespace {

// Both bounds can be drawn. The generator is seeded once and shared by all mock devices.
unsigned drawn(unsigned low, unsigned high) {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<unsigned>(low, high)(generator);
}

platform::Duration mockDelay() {
    return std::chrono::duration_cast<platform::Duration>(
        std::chrono::duration<double>(KLVWalkthroughDeviceMock::kDelay));
}

} // namespace

unsigned KLVMockDevice::type() const {
    // A type set through setType before the first read is kept, and nothing is drawn.
    if (!type_) {
        type_ = drawn(KLVWalkthroughDeviceTypeAir, KLVWalkthroughDeviceTypePinPlus);
    }
    return *type_;
}

std::string KLVMockDevice::printedDeviceIdentifier() const {
    if (!identifier_) {
        char text[16];
        // Padding keeps the number at three digits, so 7 becomes "###007"; the six characters and
        // the terminator fit the buffer.
        std::snprintf(text, sizeof text, "###%03u", drawn(0, 998));
        identifier_ = text;
    }
    return *identifier_;
}

std::string KLVMockDevice::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "<KLVMockDevice: %p>", static_cast<const void*>(this));
    return std::string(address) + " - " + name_ + " - " + printedDeviceIdentifier();
}

KLVWalkthroughDevices KLVWalkthroughDeviceMock::fakedDevices() {
    // Each call makes new objects with their own draws, so discoveredDevices() does not return the
    // devices handed to the delegate.
    return {std::make_shared<KLVMockDevice>("test1"), std::make_shared<KLVMockDevice>("test2"),
            std::make_shared<KLVMockDevice>("test3")};
}

void KLVWalkthroughDeviceMock::startDiscovery() {
    discovering_ = true;
    std::weak_ptr<KLVWalkthroughDeviceMock> weak = weak_from_this();
    platform::mainQueue().after(mockDelay(), [weak] {
        auto self = weak.lock();
        // Checked when the delay ends, so a scan stopped by then reports nothing. A report does
        // not end the scan; the flag stays set until stopDiscovery.
        if (self && self->isDiscovering() && self->isAvailable()) {
            if (auto listener = self->delegate()) {
                listener->provider(*self, fakedDevices(), std::nullopt);
            }
        }
    });
}

void KLVWalkthroughDeviceMock::connectToDevice(
    const KLVWalkthroughDeviceProviderDevice::Ptr& device) {
    std::weak_ptr<KLVWalkthroughDeviceMock> weak = weak_from_this();
    // The captured pointer keeps the device alive through the delay, and it is handed back as
    // given, even if null.
    platform::mainQueue().after(mockDelay(), [weak, device] {
        if (auto self = weak.lock()) {
            if (auto listener = self->delegate()) {
                listener->providerDidConnect(*self, device, std::nullopt);
            }
        }
    });
}

} // namespace payment
