/*
 * Chooses the reader picture from the connection type, the unplugged and checkout flags and the
 * Bluetooth power state, and decides with each choice whether overlays may show. setupContentView
 * subscribes to the two flags and to the Bluetooth notification; a change leads to
 * updateReaderImage, which comes back through readerImage to audioImage or bluetoothImage. The
 * destructor ends the subscriptions.
 */
#include "payment/reader-pictures/KLVCardReaderAnimationPinPlusView.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "payment/reader-pictures/KLVReaderPictureStatus.h"

namespace payment {

KLVCardReaderAnimationPinPlusView::~KLVCardReaderAnimationPinPlusView() {
    // The flag callbacks capture a bare this, so they must go before the object does; the flags
    // are base class members and still exist here.
    for (auto& [flag, token] : flagObservers_) {
        flag->removeObserver(token);
    }
    if (observer_) {
        KLVReaderPictureStatus::current().notificationCenter().removeObserver(*observer_);
    }
}

void KLVCardReaderAnimationPinPlusView::observeFlag(platform::ObservedValue<bool>& flag) {
    auto token = flag.observe([this](bool oldValue, bool newValue) {
        // The flags report repeated values too, so equal ones are filtered out to avoid a needless
        // cross-dissolve.
        if (oldValue != newValue) {
            updateReaderImage();
        }
    });
    flagObservers_.emplace_back(&flag, token);
}

void KLVCardReaderAnimationPinPlusView::setupContentView() {
    KLVCardReaderAnimationViewPinDevice::setupContentView();
    observeFlag(readerIsUnpluggedProperty());
    observeFlag(checkoutIsInProgressProperty());
    std::weak_ptr<View> weak = weak_from_this();
    observer_ = KLVReaderPictureStatus::current().notificationCenter().addObserver(
        payment::KLVReaderBluetoothNotificationCentralDidUpdateState,
        [weak](const platform::Notification&) {
            if (auto self = weak.lock()) {
                static_cast<KLVCardReaderAnimationPinPlusView&>(*self)
                    .KLVReaderBluetoothNotificationCentralDidUpdateState();
            }
        });
}

bool KLVCardReaderAnimationPinPlusView::isBluetooth() {
    const auto& check = KLVReaderPictureStatus::current().isConnectionTypeBluetooth;
    // With no callback installed the reader counts as connected by audio cable.
    return check && check();
}

platform::ui::Image::Ptr KLVCardReaderAnimationPinPlusView::readerImage() {
    return isBluetooth() ? bluetoothImage() : audioImage();
}

platform::ui::Image::Ptr KLVCardReaderAnimationPinPlusView::audioImage() {
    std::string name = "payment-pinplus-plugged";
    // Unplugged wins over checkout: with both flags true the unplugged picture is chosen and
    // overlays go off; with only checkout true it is the connected picture and overlays are
    // allowed.
    if (readerIsUnplugged()) {
        name = "payment-pinplus-unplugged";
    } else if (checkoutIsInProgress()) {
        name = "payment-pinplus-connected";
    }
    setCanShowOverlays(name == "payment-pinplus-connected");
    return kelvoSharedImageNamed(name);
}

platform::ui::Image::Ptr KLVCardReaderAnimationPinPlusView::bluetoothImage() {
    const auto& poweredOn = KLVReaderPictureStatus::current().isBluetoothPoweredOn;
    if (!poweredOn || !poweredOn()) {
        setCanShowOverlays(false);
        return kelvoSharedImageNamed("payment-pinplus-bt-nobluetooth");
    }
    setCanShowOverlays(!readerIsUnplugged());
    return kelvoSharedImageNamed(readerIsUnplugged() ? "payment-pinplus-bt-unconnected"
                                                     : "payment-pinplus-bt-connected");
}

void KLVCardReaderAnimationPinPlusView::KLVReaderBluetoothNotificationCentralDidUpdateState() {
    // The audio picture does not depend on the radio, so its state changes are ignored there.
    if (isBluetooth()) {
        updateReaderImage();
    }
}

platform::ui::Image::Ptr KLVCardReaderAnimationPinPlusView::imageForBatteryWarning() {
    return kelvoSharedImageNamed("payment-pinplus-battery-complete");
}

} // namespace payment
