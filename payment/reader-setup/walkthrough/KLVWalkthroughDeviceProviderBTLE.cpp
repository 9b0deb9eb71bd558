/*
 * Turns walkthrough requests into calls on link_ and reports the outcomes to the delegate. A
 * pairing runs from connectToDevice through a short delay to redetectDevice and finishes in
 * didConnectToDevice. Scan and connect callbacks carry a weak pointer and the generation_ value of
 * their request, so results that arrive after a teardown are ignored. setup opens a trial on the
 * link, saveConnectedDeviceAsDefault can commit it, and teardownAndDisconnect or the destructor
 * ends it.
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughDeviceProviderBTLE.h"

#include "payment/model/ZUDReaderMask.h"
#include "platform/dispatch/MainQueue.h"

#include <chrono>

namespace payment {

namespace {

constexpr unsigned kScanPinPlusFamily = 4;
constexpr unsigned kScanAir = 2;
constexpr unsigned kScanDuzUdoz = 8;

} // namespace

std::shared_ptr<KLVWalkthroughDeviceProviderBTLE>
KLVWalkthroughDeviceProviderBTLE::create(std::shared_ptr<KLVWalkthroughReaderLink> link) {
    if (!link) {
        link = std::make_shared<KLVWalkthroughReaderLinkStandard>();
    }
    // The constructor is private, so make_shared cannot be used. Creating the object here
    // guarantees a shared_ptr owner, without which weak_from_this would give the callbacks below
    // an empty pointer.
    return std::shared_ptr<KLVWalkthroughDeviceProviderBTLE>(
        new KLVWalkthroughDeviceProviderBTLE(std::move(link)));
}

KLVWalkthroughDeviceProviderBTLE::KLVWalkthroughDeviceProviderBTLE(
    std::shared_ptr<KLVWalkthroughReaderLink> link)
    : link_(std::move(link)) {}

// Covers a provider that is released without teardownAndDisconnect. It removes the observer and
// ends the trial but does not disconnect the reader. After a normal teardown observer_ is already
// 0, so the first call does nothing, while endTrial is called once more.
KLVWalkthroughDeviceProviderBTLE::~KLVWalkthroughDeviceProviderBTLE() {
    unregisterObservers();
    link_->endTrial();
}

// Each reader bit adds its own scan bits. The PinPlus bit alone gives 4, the Bluepad bit alone
// gives 2 | 8 = 10, and both give 14. Other bits are ignored, so a mask with neither returns 0.
unsigned KLVWalkthroughDeviceProviderBTLE::scanMaskForReaderMask(unsigned long readerMask) {
    unsigned mask = 0;
    if ((readerMask & ZUDReaderMaskPinPlus) != 0) {
        mask |= kScanPinPlusFamily;
    }
    if ((readerMask & ZUDReaderMaskBluepad) != 0) {
        mask |= kScanAir | kScanDuzUdoz;
    }
    return mask;
}

// Asks whether Bluetooth is supported, while isAvailable asks whether it is powered on. A device
// with its radio switched off is therefore compatible but not available.
unsigned KLVWalkthroughDeviceProviderBTLE::compatibility() const {
    return link_->isBluetoothSupported() ? KLVWalkthroughDeviceCompatibilityCompatible
                                         : KLVWalkthroughDeviceCompatibilityNoRadio;
}

// The merchant's saved reader is only set aside here: it comes back unless a pairing succeeds.
void KLVWalkthroughDeviceProviderBTLE::setup() {
    link_->beginTrial();
    registerObservers();
}

void KLVWalkthroughDeviceProviderBTLE::registerObservers() {
    // Running setup twice must not leave two observers. Without this call the first id would be
    // overwritten and that observer could no longer be removed.
    unregisterObservers();
    // The stored callback holds only a weak pointer. A strong one would keep the provider alive
    // for as long as it is registered, and the destructor that unregisters it would not run.
    std::weak_ptr<KLVWalkthroughDeviceProviderBTLE> weak = weak_from_this();
    observer_ = link_->notifications().addObserver(
        KLVReaderBluetoothNotificationCentralDidUpdateState, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) {
                self->centralManagerUpdateStateNotification();
            }
        });
}

void KLVWalkthroughDeviceProviderBTLE::unregisterObservers() {
    // Zero stands for "not registered", so repeated calls are harmless.
    if (observer_ != 0) {
        link_->notifications().removeObserver(observer_);
        observer_ = 0;
    }
}

void KLVWalkthroughDeviceProviderBTLE::centralManagerUpdateStateNotification() {
    // When the radio goes away the found readers are stale. They are cleared before the listener
    // is told, so a listener that reads discoveredDevices at that moment gets an empty list.
    if (!isAvailable()) {
        setDiscovered({});
    }
    if (auto listener = delegate()) {
        listener->providerDidUpdateAvailability(*this);
    }
}

void KLVWalkthroughDeviceProviderBTLE::teardownAndDisconnect(bool disconnect) {
    // Raised before anything is stopped, so that a callback set off by stopScanning or disconnect
    // already counts as outdated and cannot refill the list or reach the listener.
    ++generation_;
    stopDiscovery();
    setDiscovered({});
    if (disconnect) {
        link_->disconnect();
    }
    unregisterObservers();
    link_->endTrial();
}

bool KLVWalkthroughDeviceProviderBTLE::isAvailable() const {
    return link_->isBluetoothPoweredOn();
}

void KLVWalkthroughDeviceProviderBTLE::startDiscovery() {
    std::weak_ptr<KLVWalkthroughDeviceProviderBTLE> weak = weak_from_this();
    // Only a teardown changes the number, so a report that arrives after a plain stopDiscovery is
    // still accepted.
    const auto generation = generation_;
    link_->startScanning(scanMaskForReaderMask(link_->supportedReadersMask()),
                         [weak, generation](std::vector<KLVWalkthroughReaderLink::Reader> readers,
                                            std::optional<platform::Error> error) {
                             auto self = weak.lock();
                             if (!self || self->generation_ != generation) {
                                 return;
                             }
                             KLVWalkthroughDevices devices;
                             for (auto& reader : readers) {
                                 devices.push_back(
                                     std::make_shared<KLVWalkthroughDeviceBTLE>(std::move(reader)));
                             }
                             // Each report replaces the whole list rather than adding to it. It is
                             // stored before the listener hears of it, so discoveredDevices agrees
                             // with the devices passed along. An error does not skip this step.
                             self->setDiscovered(devices);
                             if (auto listener = self->delegate()) {
                                 listener->provider(*self, devices, error);
                             }
                         });
}

void KLVWalkthroughDeviceProviderBTLE::stopDiscovery() {
    link_->stopScanning();
}

bool KLVWalkthroughDeviceProviderBTLE::isDiscovering() const {
    return link_->isScanning();
}

KLVWalkthroughDevices KLVWalkthroughDeviceProviderBTLE::discoveredDevices() const {
    // Returns a copy made under the lock, so the caller can walk the list while a later scan
    // report replaces the member.
    std::lock_guard lock(mutex_);
    return internalDiscoveredDevices_;
}

void KLVWalkthroughDeviceProviderBTLE::setDiscovered(KLVWalkthroughDevices devices) {
    std::lock_guard lock(mutex_);
    internalDiscoveredDevices_ = std::move(devices);
}

void KLVWalkthroughDeviceProviderBTLE::connectToDevice(
    const KLVWalkthroughDeviceProviderDevice::Ptr& device) {
    // Only this provider's own device type carries a reader to connect to. A null pointer fails
    // the cast as well, and both cases are answered at once with a wrong-device error without
    // touching the link.
    auto bluetooth = std::dynamic_pointer_cast<KLVWalkthroughDeviceBTLE>(device);
    if (!bluetooth) {
        if (auto listener = delegate()) {
            listener->providerDidConnect(
                *this, device,
                KLVWalkthroughDeviceProviderError(KLVWalkthroughDeviceProviderErrorWrongDevice));
        }
        return;
    }
    std::weak_ptr<KLVWalkthroughDeviceProviderBTLE> weak = weak_from_this();
    const auto generation = generation_;
    link_->connect(
        bluetooth->reader(), [weak, generation, bluetooth](KLVWalkthroughReaderLink::Reader,
                                                           std::optional<platform::Error> error) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) {
                return;
            }
            // A missing error is not enough; the link must also report a connected reader. If it
            // does not, the attempt falls through to didConnectToDevice as a failure, which
            // supplies an error when none came.
            if (!error && self->link_->bluetoothReaderIsConnected()) {
                platform::mainQueue().after(std::chrono::duration_cast<platform::Duration>(
                                                std::chrono::duration<double>(kRedetectionDelay)),
                                            [weak, generation, bluetooth] {
                                                // The generation is checked again because a teardown
                                                // can happen during the delay, after the first check
                                                // has passed.
                                                auto self = weak.lock();
                                                if (self && self->generation_ == generation) {
                                                    self->redetectDevice(bluetooth);
                                                }
                                            });
                return;
            }
            self->didConnectToDevice(bluetooth, false, std::move(error));
        });
}

void KLVWalkthroughDeviceProviderBTLE::redetectDevice(
    const std::shared_ptr<KLVWalkthroughDeviceBTLE>& device) {
    if (!device) {
        if (auto listener = delegate()) {
            listener->providerDidConnect(
                *this, nullptr,
                KLVWalkthroughDeviceProviderError(KLVWalkthroughDeviceProviderErrorWrongDevice));
        }
        return;
    }
    link_->useBluetoothLE();
    std::weak_ptr<KLVWalkthroughDeviceProviderBTLE> weak = weak_from_this();
    const auto generation = generation_;
    link_->redetect([weak, generation, device](bool success, std::optional<platform::Error> error) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) {
            return;
        }
        // Only a PinPlus reader gets the text, and only after a successful redetection. It is sent
        // before the listener learns of the connection.
        if (success && device->type() == KLVWalkthroughDeviceTypePinPlus) {
            self->link_->sendDisplayText(kDisplayText, 0.0);
        }
        self->didConnectToDevice(device, success, std::move(error));
    });
}

void KLVWalkthroughDeviceProviderBTLE::didConnectToDevice(
    const KLVWalkthroughDeviceProviderDevice::Ptr& device, bool success,
    std::optional<platform::Error> error) {
    // A failure drops the link first, so the listener is not called while a half-finished
    // connection is still held. It also always carries an error, since a listener that receives
    // none would take the attempt for a success.
    if (!success) {
        link_->disconnect();
        if (!error) {
            error = KLVWalkthroughDeviceProviderError(KLVWalkthroughDeviceProviderErrorFailed);
        }
    }
    if (auto listener = delegate()) {
        listener->providerDidConnect(*this, device, error);
    }
}

void KLVWalkthroughDeviceProviderBTLE::saveConnectedDeviceAsDefault() {
    // Without a connected reader nothing is committed, and the trial stays open until
    // teardownAndDisconnect or the destructor ends it.
    if (link_->bluetoothReaderIsConnected()) {
        link_->commitTrial();
    }
}

} // namespace payment
