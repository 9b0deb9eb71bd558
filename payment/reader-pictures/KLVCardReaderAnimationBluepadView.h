#pragma once

#include "payment/reader-pictures/KLVCardReaderAnimationViewPinDevice.h"
#include "payment/reader-pictures/KLVCardReaderAnimator.h"
#include "platform/foundation/NotificationCenter.h"

namespace payment {

// The Air and Duz Udoz Bluetooth readers: the reader, connected or not, and the back end's
// transaction-progress animations played over it by a driver.
class KLVCardReaderAnimationBluepadView : public KLVCardReaderAnimationViewPinDevice {
public:
    ~KLVCardReaderAnimationBluepadView() override;

    const KLVCardReaderAnimator::Ptr& animator() const { return animator_; }

    void setupContentView() override;
    // Stops the driver it had and asks the factory for one for this animation (maybe none).
    void setAnimation(Animation animation) override;
    platform::ui::Image::Ptr readerImage() override;
    bool supportsTransactionProgressAnimation() const override { return true; }
    void startAnimation() override;
    // Stops the driver, fades its view out and allows overlays again.
    void stopAnimation() override;
    void restartAnimationAfterBackgroundIfNeeded() override {}
    void KLVReaderBluetoothNotificationDidConnect();
    platform::ui::Image::Ptr imageForBatteryWarning() override { return nullptr; }

private:
    KLVCardReaderAnimator::Ptr animator_;
    std::optional<platform::NotificationCenter::ObserverId> observer_;
};

} // namespace payment
