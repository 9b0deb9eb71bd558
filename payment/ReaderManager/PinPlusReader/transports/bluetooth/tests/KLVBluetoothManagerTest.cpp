/*
 * Checks that registering the Bluetooth manager lets the registry answer the shared manager for
 * its transport type.
 */
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothManager.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportRegistry.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(KLVBluetoothManager, ServesTransportTypeThree) {
    auto registry = std::make_unique<KLVTransportRegistry>();
    KLVBluetoothManager::registerTransport(*registry);
    auto transport = registry->transportFor(KLVTransportTypeBluetooth);
    EXPECT_EQ(transport, KLVBluetoothManager::sharedManager());
    EXPECT_EQ(transport, registry->transportFor(KLVTransportTypeBluetooth));
    // The float 0.05f widened to double differs from the double 0.05 by more than this comparison
    // allows, so the expected value is widened too.
    EXPECT_DOUBLE_EQ(transport->timeoutPerByte(), static_cast<double>(0.05f));
}

} // namespace
} // namespace payment
