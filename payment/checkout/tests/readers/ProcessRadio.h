#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "platform/bluetooth/SimulatedRadio.h"

#include <memory>

namespace payment::test {

// The radio of the process's Bluetooth LE transport, which is made once, on first use: every
// test of the binary shares this simulated radio, so that none reaches for the system's, and a
// test reaches the transport's readers by adding them here. Call it before anything makes the
// transport (a global test environment does).
inline platform::bluetooth::SimulatedRadio& processRadio() {
    static auto* radio = [] {
        auto* made = new std::shared_ptr<platform::bluetooth::SimulatedRadio>(
            platform::bluetooth::SimulatedRadio::create());
        (*made)->useForNewCentrals();
        (void)KLVBluetoothManager::sharedManager()->centralState();
        return made;
    }();
    return **radio;
}

} // namespace payment::test
