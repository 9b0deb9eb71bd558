#pragma once

#include "payment/reader-setup/walkthrough/KLVWalkthroughTypes.h"
#include "platform/foundation/Error.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// One reader a device provider found.
class KLVWalkthroughDeviceProviderDevice {
public:
    using Ptr = std::shared_ptr<KLVWalkthroughDeviceProviderDevice>;
    virtual ~KLVWalkthroughDeviceProviderDevice() = default;
    virtual unsigned type() const = 0;
    // As the reader advertises it: outside input, shown only as plain text.
    virtual std::string deviceName() const = 0;
    // "###" and three characters, as printed on the reader.
    virtual std::string printedDeviceIdentifier() const = 0;
};

using KLVWalkthroughDevices = std::vector<KLVWalkthroughDeviceProviderDevice::Ptr>;

inline constexpr const char* KLVWalkthroughDeviceProviderErrorDomain =
    "com.kelvo.walkthroughdeviceprovider.error";
// A connection or detection failed and no lower error says why.
inline constexpr long KLVWalkthroughDeviceProviderErrorFailed = 1;
// The device to connect is missing or not of the provider's own device class.
inline constexpr long KLVWalkthroughDeviceProviderErrorWrongDevice = 2;

platform::Error KLVWalkthroughDeviceProviderError(long code);

class KLVWalkthroughDeviceProviderProtocol;

// Hears a device provider, always on the main queue.
class KLVWalkthroughDeviceProviderDelegate {
public:
    virtual ~KLVWalkthroughDeviceProviderDelegate() = default;
    virtual void provider(KLVWalkthroughDeviceProviderProtocol& provider,
                          const KLVWalkthroughDevices& devices,
                          const std::optional<platform::Error>& error) = 0;
    // No error means connected.
    virtual void providerDidConnect(KLVWalkthroughDeviceProviderProtocol& provider,
                                    const KLVWalkthroughDeviceProviderDevice::Ptr& device,
                                    const std::optional<platform::Error>& error) = 0;
    // The delegate reads isAvailable itself.
    virtual void providerDidUpdateAvailability(KLVWalkthroughDeviceProviderProtocol& provider) = 0;
};

// The hardware side of a pairing walkthrough: radio, scanning, connecting and storing the
// merchant's reader.
class KLVWalkthroughDeviceProviderProtocol {
public:
    virtual ~KLVWalkthroughDeviceProviderProtocol() = default;
    virtual unsigned compatibility() const = 0;
    // Once, when the screen loads.
    virtual void setup() = 0;
    virtual void teardownAndDisconnect(bool disconnect) = 0;
    virtual bool isAvailable() const = 0;
    virtual bool supportsDiscovery() const = 0;
    virtual void startDiscovery() = 0;
    virtual void stopDiscovery() = 0;
    virtual bool isDiscovering() const = 0;
    virtual KLVWalkthroughDevices discoveredDevices() const = 0;
    virtual void connectToDevice(const KLVWalkthroughDeviceProviderDevice::Ptr& device) = 0;
    virtual void saveConnectedDeviceAsDefault() = 0;
    std::shared_ptr<KLVWalkthroughDeviceProviderDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<KLVWalkthroughDeviceProviderDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::weak_ptr<KLVWalkthroughDeviceProviderDelegate> delegate_;
};

} // namespace payment
