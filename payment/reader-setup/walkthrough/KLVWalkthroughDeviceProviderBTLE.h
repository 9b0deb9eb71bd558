#pragma once

#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceBTLE.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProvider.h"
#include "payment/reader-setup/walkthrough/KLVWalkthroughReaderLink.h"

#include <memory>
#include <mutex>

namespace payment {

// Finds, connects and keeps the Bluetooth LE readers (Air, Duz Udoz, the DEZ+ family) through
// the reader manager and the DEZ+ facade.
class KLVWalkthroughDeviceProviderBTLE final
    : public KLVWalkthroughDeviceProviderProtocol,
      public std::enable_shared_from_this<KLVWalkthroughDeviceProviderBTLE> {
public:
    // The text a DEZ+ reader shows once it is set up.
    static constexpr const char* kDisplayText = "Kelvo";
    static constexpr double kRedetectionDelay = 0.1;

    // Without a link: the process's reader manager and facade.
    static std::shared_ptr<KLVWalkthroughDeviceProviderBTLE>
    create(std::shared_ptr<KLVWalkthroughReaderLink> link = nullptr);
    ~KLVWalkthroughDeviceProviderBTLE() override;

    unsigned compatibility() const override;
    void setup() override;
    void teardownAndDisconnect(bool disconnect) override;
    bool isAvailable() const override;
    bool supportsDiscovery() const override { return true; }
    void startDiscovery() override;
    void stopDiscovery() override;
    bool isDiscovering() const override;
    KLVWalkthroughDevices discoveredDevices() const override;
    void connectToDevice(const KLVWalkthroughDeviceProviderDevice::Ptr& device) override;
    void saveConnectedDeviceAsDefault() override;

    // The services the merchant's reader mask asks to scan for.
    static unsigned scanMaskForReaderMask(unsigned long readerMask);

private:
    explicit KLVWalkthroughDeviceProviderBTLE(std::shared_ptr<KLVWalkthroughReaderLink> link);
    void registerObservers();
    void unregisterObservers();
    void centralManagerUpdateStateNotification();
    void redetectDevice(const std::shared_ptr<KLVWalkthroughDeviceBTLE>& device);
    void didConnectToDevice(const KLVWalkthroughDeviceProviderDevice::Ptr& device, bool success,
                            std::optional<platform::Error> error);
    void setDiscovered(KLVWalkthroughDevices devices);

    std::shared_ptr<KLVWalkthroughReaderLink> link_;
    mutable std::mutex mutex_;
    KLVWalkthroughDevices internalDiscoveredDevices_;
    platform::NotificationCenter::ObserverId observer_ = 0;
    // Reports of a scan or connection asked for before a teardown are dropped.
    unsigned long generation_ = 0;
};

} // namespace payment
