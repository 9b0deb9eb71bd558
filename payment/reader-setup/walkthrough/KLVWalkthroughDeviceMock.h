#pragma once

#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProvider.h"

#include <atomic>
#include <memory>
#include <optional>

namespace payment {

// A made-up reader: its type and printed identifier are drawn once, on first read.
class KLVMockDevice final : public KLVWalkthroughDeviceProviderDevice {
public:
    explicit KLVMockDevice(std::string name) : name_(std::move(name)) {}
    unsigned type() const override;
    std::string deviceName() const override { return name_; }
    std::string printedDeviceIdentifier() const override;
    std::string description() const;
    void setType(unsigned type) { type_ = type; }
    void setDeviceName(std::string name) { name_ = std::move(name); }
    void setPrintedDeviceIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

private:
    std::string name_;
    mutable std::optional<unsigned> type_;
    mutable std::optional<std::string> identifier_;
};

// A stand-alone fake device provider that always finds three readers, 2 s after a scan starts,
// and connects to any of them 2 s after being asked. Nothing in the app makes one.
class KLVWalkthroughDeviceMock final
    : public KLVWalkthroughDeviceProviderProtocol,
      public std::enable_shared_from_this<KLVWalkthroughDeviceMock> {
public:
    static constexpr double kDelay = 2.0;

    unsigned compatibility() const override { return KLVWalkthroughDeviceCompatibilityCompatible; }
    void setup() override {}
    void teardownAndDisconnect(bool) override {}
    bool isAvailable() const override { return true; }
    bool supportsDiscovery() const override { return true; }
    void startDiscovery() override;
    void stopDiscovery() override { discovering_ = false; }
    bool isDiscovering() const override { return discovering_; }
    KLVWalkthroughDevices discoveredDevices() const override { return fakedDevices(); }
    void connectToDevice(const KLVWalkthroughDeviceProviderDevice::Ptr& device) override;
    void saveConnectedDeviceAsDefault() override {}

    static KLVWalkthroughDevices fakedDevices();

private:
    std::atomic<bool> discovering_{false};
};

} // namespace payment
