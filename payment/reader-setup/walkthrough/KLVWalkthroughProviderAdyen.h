/*
 * Describes the terminal flavour of the walkthrough policy: fixed timing and limits are answered
 * inline, while texts and pictures are worked out per call from the arguments and one shared
 * device provider.
 */
#pragma once

#include "payment/reader-setup/walkthrough/KLVWalkthroughProvider.h"

namespace payment {

// The walkthrough of merchants whose checkout preference is a card terminal.
class KLVWalkthroughProviderAdyen final : public KLVWalkthroughProviderProtocol {
public:
    explicit KLVWalkthroughProviderAdyen(
        std::shared_ptr<KLVWalkthroughDeviceProviderProtocol> deviceProvider = nullptr);

    // Hands out the same object that configurationForState queries, so what a caller discovers
    // through it shows up in the next configuration.
    std::shared_ptr<KLVWalkthroughDeviceProviderProtocol> deviceProvider() const override {
        return internalDeviceProvider_;
    }
    KLVWalkthroughStateConfiguration::Ptr
    configurationForState(unsigned state, long repeatCount,
                          const KLVWalkthroughDeviceProviderDevice::Ptr& device) const override;
    std::string imageNameForDevice(const KLVWalkthroughDeviceProviderDevice::Ptr& device,
                                   unsigned appearance) const override;
    double carouselItemSpacingInset() const override { return 30.0; }
    double scanInterval() const override { return 3.0; }
    unsigned long maxScanCount() const override { return 2; }
    unsigned long maxErrorCount() const override { return 2; }

    static std::string localizedMessageUnsupported();

private:
    // Set once in the constructor, which substitutes a default for null.
    std::shared_ptr<KLVWalkthroughDeviceProviderProtocol> internalDeviceProvider_;
};

} // namespace payment
