/*
 * Sorts Bluetooth service UUIDs into reader families, turns a scan mask into the list of services
 * to look for, and tells from a state value whether a reader is on.
 */
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothServices.h"

#include "platform/bluetooth/BluetoothTypes.h"

#include <cstdint>

namespace payment {

using platform::bluetooth::sameUuid;

const std::vector<std::string>& serviceUUIDs() {
    static const std::vector<std::string> all = {
        klvble::kServicePinPlus,    klvble::kServiceWakeOnBT, klvble::kServiceWakeOnBTv2,
        klvble::kServiceWakeOnBTv3, klvble::kServiceAir,      klvble::kServiceAirLite,
        klvble::kServicePinPlusLite};
    return all;
}

std::vector<std::string> serviceUUIDsForScanMask(unsigned mask) {
    std::vector<std::string> services;
    if (mask & KLVBluetoothScanMaskAir) {
        services.emplace_back(klvble::kServiceAir);
    }
    if (mask & KLVBluetoothScanMaskAirLite) {
        services.emplace_back(klvble::kServiceAirLite);
    }
    // This family has five services, so a mask of 4 gives five entries and a mask of 2 | 8 only
    // two. Bits outside the three masks add nothing.
    if (mask & KLVBluetoothScanMaskPinPlus) {
        services.insert(services.end(), {klvble::kServicePinPlus, klvble::kServiceWakeOnBT,
                                         klvble::kServiceWakeOnBTv2, klvble::kServiceWakeOnBTv3,
                                         klvble::kServicePinPlusLite});
    }
    return services;
}

bool isAirServiceUUID(const std::string& uuid) {
    return sameUuid(uuid, klvble::kServiceAir) || sameUuid(uuid, klvble::kServiceAirLite);
}

bool isPinCSRServiceUUID(const std::string& uuid) {
    // The lite service counts here as well, so a true answer does not tell it apart from v2 and
    // v3; isPinCSRLESCUUID does.
    return sameUuid(uuid, klvble::kServiceWakeOnBTv2) ||
           sameUuid(uuid, klvble::kServiceWakeOnBTv3) || isPinCSRLESCUUID(uuid);
}

bool isPinCSRLESCUUID(const std::string& uuid) {
    return sameUuid(uuid, klvble::kServicePinPlusLite);
}

bool isStateCharacteristicPoweredOn(const platform::Bytes& value) {
    if (value.empty()) {
        return false;
    }
    // The first byte is the lowest: 34 00 00 00 07 gives 0x34, as the fifth byte is not read,
    // while 31 00 00 01 gives 0x01000031, which is not an "on" value.
    uint32_t state = 0;
    for (size_t i = 0; i < 4 && i < value.size(); ++i) {
        state |= static_cast<uint32_t>(value[i]) << (8 * i);
    }
    return state == 0x31 || state == 0x34;
}

} // namespace payment
