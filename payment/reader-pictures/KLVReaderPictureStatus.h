#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothReader.h"
#include "platform/foundation/NotificationCenter.h"

#include <functional>

namespace payment {

class ZUDResourceManager;

// What the reader pictures ask about the reader and where they listen and load: by default the
// process's reader manager, notification centre and image cache. A test or a tool that runs
// its own reader stack points the fields at it before making pictures.
struct KLVReaderPictureStatus {
    std::function<bool()> bluetoothReaderIsConnected;
    // The current Bluetooth reader's kind; unknown when there is none.
    std::function<KLVBluetoothReaderType()> currentBluetoothReaderType;
    std::function<bool()> isConnectionTypeBluetooth;
    std::function<bool()> isBluetoothPoweredOn;
    platform::NotificationCenter* notifications = nullptr;
    // Null: the app's image cache.
    ZUDResourceManager* imageCache = nullptr;

    // The one the pictures use; the process's reader stack until changed.
    static KLVReaderPictureStatus& current();
    static KLVReaderPictureStatus standard();

    platform::NotificationCenter& notificationCenter() const;
};

} // namespace payment
