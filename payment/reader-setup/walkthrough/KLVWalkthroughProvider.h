#pragma once

#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProvider.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughStateConfiguration.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// The policy behind a pairing walkthrough: its device provider, its timing and limits, and
// what the merchant sees in each state.
class KLVWalkthroughProviderProtocol {
public:
    virtual ~KLVWalkthroughProviderProtocol() = default;
    virtual std::shared_ptr<KLVWalkthroughDeviceProviderProtocol> deviceProvider() const = 0;
    virtual KLVWalkthroughStateConfiguration::Ptr
    configurationForState(unsigned state, long repeatCount,
                          const KLVWalkthroughDeviceProviderDevice::Ptr& device) const = 0;
    // The picture of imageNameForDevice.
    virtual platform::ui::Image::Ptr
    imageForDevice(const KLVWalkthroughDeviceProviderDevice::Ptr& device,
                   unsigned appearance) const {
        return walkthroughImageWithShortName(imageNameForDevice(device, appearance));
    }
    // The short picture name behind imageForDevice; empty for none.
    virtual std::string imageNameForDevice(const KLVWalkthroughDeviceProviderDevice::Ptr& device,
                                           unsigned appearance) const = 0;
    virtual std::optional<std::string> localizedTitleForAction(unsigned action,
                                                               unsigned state) const {
        return KLVWalkthroughStateConfiguration::defaultLocalizedTitleForAction(action, state);
    }
    virtual double iconWidth() const {
        return KLVWalkthroughStateConfiguration::isLargeWindow()
                   ? KLVWalkthroughStateConfigurationIconSizeLarge
                   : KLVWalkthroughStateConfigurationIconSizeSmall;
    }
    virtual double carouselItemSpacingInset() const = 0;
    virtual double scanInterval() const = 0;
    virtual unsigned long maxScanCount() const = 0;
    virtual unsigned long maxErrorCount() const = 0;
};

// The bits every provider's configurations share: a new configuration with the Cancel button,
// its icon loaded by short name.
KLVWalkthroughStateConfiguration::Ptr KLVWalkthroughNewConfiguration();
void KLVWalkthroughSetIcon(KLVWalkthroughStateConfiguration& configuration,
                           const std::string& shortName);
// The devices-found state of both providers: the choice message, the found icon, rescan and
// connect.
void KLVWalkthroughShowDevicesFound(KLVWalkthroughStateConfiguration& configuration,
                                    size_t deviceCount);
// The failure state with the merchant's support number: call support and rescan.
void KLVWalkthroughShowSupport(KLVWalkthroughStateConfiguration& configuration);
// A package text used as a format with one text argument.
std::string KLVWalkthroughFormat(const std::string& key, const std::string& argument);

} // namespace payment
