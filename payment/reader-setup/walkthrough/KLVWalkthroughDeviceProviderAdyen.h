#pragma once

#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProvider.h"

namespace payment {

// The terminal walkthrough's hardware side: there is no radio to reach such a terminal here, so
// it reports itself unavailable and everything else does nothing.
class KLVWalkthroughDeviceProviderAdyen final : public KLVWalkthroughDeviceProviderProtocol {
public:
    unsigned compatibility() const override { return KLVWalkthroughDeviceCompatibilityNoRadio; }
    void setup() override {}
    void teardownAndDisconnect(bool) override {}
    bool isAvailable() const override { return false; }
    bool supportsDiscovery() const override { return true; }
    void startDiscovery() override {}
    void stopDiscovery() override {}
    bool isDiscovering() const override { return false; }
    KLVWalkthroughDevices discoveredDevices() const override { return {}; }
    void connectToDevice(const KLVWalkthroughDeviceProviderDevice::Ptr&) override {}
    void saveConnectedDeviceAsDefault() override {}
};

} // namespace payment
