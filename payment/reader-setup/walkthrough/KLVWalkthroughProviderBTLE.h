#pragma once

#include "payment/reader-setup/walkthrough/KLVWalkthroughProvider.h"

#include <functional>

namespace payment {

// The walkthrough of the Bluetooth LE readers (Air, Duz Udoz, the DEZ+ family).
class KLVWalkthroughProviderBTLE final : public KLVWalkthroughProviderProtocol {
public:
    // The merchant's supported-readers mask (the reader manager's by default).
    using ReaderMask = std::function<unsigned long()>;

    explicit KLVWalkthroughProviderBTLE(
        std::shared_ptr<KLVWalkthroughDeviceProviderProtocol> deviceProvider = nullptr,
        ReaderMask readerMask = nullptr);

    std::shared_ptr<KLVWalkthroughDeviceProviderProtocol> deviceProvider() const override {
        return internalDeviceProvider_;
    }
    KLVWalkthroughStateConfiguration::Ptr
    configurationForState(unsigned state, long repeatCount,
                          const KLVWalkthroughDeviceProviderDevice::Ptr& device) const override;
    std::string imageNameForDevice(const KLVWalkthroughDeviceProviderDevice::Ptr& device,
                                   unsigned appearance) const override;
    double carouselItemSpacingInset() const override { return 0.0; }
    double scanInterval() const override { return 4.0; }
    unsigned long maxScanCount() const override { return 3; }
    unsigned long maxErrorCount() const override { return 2; }

    // The merchant may also set up the DEZ+ reader over the audio cable.
    bool supportsAudioConnection() const;

private:
    std::shared_ptr<KLVWalkthroughDeviceProviderProtocol> internalDeviceProvider_;
    ReaderMask readerMask_;
};

} // namespace payment
