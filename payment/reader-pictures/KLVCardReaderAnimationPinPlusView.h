#pragma once

#include "payment/reader-pictures/KLVCardReaderAnimationViewPinDevice.h"
#include "platform/foundation/NotificationCenter.h"

namespace payment {

// The DEZ+ reader over the audio cable or Bluetooth LE, drawn in its connection state; the
// picture follows real changes of readerIsUnplugged and checkoutIsInProgress and, over
// Bluetooth, the radio's state notifications.
class KLVCardReaderAnimationPinPlusView : public KLVCardReaderAnimationViewPinDevice {
public:
    ~KLVCardReaderAnimationPinPlusView() override;

    void setupContentView() override;
    platform::ui::Image::Ptr readerImage() override;
    platform::ui::Image::Ptr audioImage();
    platform::ui::Image::Ptr bluetoothImage();
    static bool isBluetooth();
    void KLVReaderBluetoothNotificationCentralDidUpdateState();
    platform::ui::Image::Ptr imageForBatteryWarning() override;

private:
    void observeFlag(platform::ObservedValue<bool>& flag);

    std::vector<std::pair<platform::ObservedValue<bool>*, platform::ObservedValue<bool>::Token>>
        flagObservers_;
    std::optional<platform::NotificationCenter::ObserverId> observer_;
};

} // namespace payment
