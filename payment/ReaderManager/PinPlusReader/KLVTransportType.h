#pragma once

#include <cstdint>

namespace payment {

// How the DEZ+ reader is attached. The link layer stores any value above the last one as none.
enum KLVTransportType : int64_t {
    KLVTransportTypeNone = 0,
    KLVTransportTypeAudioSonavex = 1,
    KLVTransportTypeAudioPPCom = 2,
    KLVTransportTypeBluetooth = 3,
    KLVTransportTypeSocket = 4,
    KLVTransportTypeBluetoothClassic = 5,
    KLVTransportTypeTest = 6,
};

inline constexpr int64_t kKLVTransportTypeLast = KLVTransportTypeTest;

} // namespace payment
