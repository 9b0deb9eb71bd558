/*
 * Answers the pictures' questions about the Bluetooth reader by asking the shared reader stack
 * anew at each call, so no answer goes stale. current() hands out one mutable object, so a changed
 * field affects everyone who reads it there.
 */
#include "payment/reader-pictures/KLVReaderPictureStatus.h"

#include "payment/checkout/ZUDReaderManager.h"

namespace payment {

KLVReaderPictureStatus KLVReaderPictureStatus::standard() {
    KLVReaderPictureStatus status;
    status.bluetoothReaderIsConnected = [] {
        return ZUDReaderManager::sharedInstance().bluetoothReaderIsConnected();
    };
    status.currentBluetoothReaderType = [] {
        auto reader = KLVPinPlusReader::sharedInstance().currentBluetoothReader();
        return reader ? reader->readerType() : KLVBluetoothReaderTypeUnknown;
    };
    status.isConnectionTypeBluetooth = [] {
        return ZUDReaderManager::sharedInstance().isConnectionTypeBluetooth();
    };
    status.isBluetoothPoweredOn = [] {
        return ZUDReaderManager::sharedInstance().isBluetoothPoweredOn();
    };
    return status;
}

KLVReaderPictureStatus& KLVReaderPictureStatus::current() {
    // Created on first use and never deleted, so it stays usable while other statics are being
    // destroyed.
    static KLVReaderPictureStatus* status = new KLVReaderPictureStatus(standard());
    return *status;
}

platform::NotificationCenter& KLVReaderPictureStatus::notificationCenter() const {
    return notifications ? *notifications : platform::NotificationCenter::defaultCenter();
}

} // namespace payment
