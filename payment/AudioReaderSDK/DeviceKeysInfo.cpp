/*
 * Turns the reader's packed key list into DeviceKey records and looks versions up in it. fromData
 * checks the total size first, then reads each entry and names it by its type; getKeyVersion
 * searches the resulting list.
 */
#include "payment/AudioReaderSDK/DeviceKeysInfo.h"

#include <algorithm>

namespace payment {

std::optional<DeviceKeysInfo> DeviceKeysInfo::fromData(const platform::Bytes& data) {
    // This check lets the loop read a full entry at each step without testing bounds again. Empty
    // data passes it and gives an empty list, not a failure.
    if (data.size() % kEntrySize != 0) {
        return std::nullopt;
    }
    DeviceKeysInfo info;
    for (size_t at = 0; at < data.size(); at += kEntrySize) {
        DeviceKey key;
        key.keyType = data[at];
        key.keyIndex = data[at + 1];
        // The entry 02 01 00 00 01 05 is type 2, index 1, version 0x105.
        key.keyVersion = platform::bigEndian32(data.data() + at + 2);
        key.keyName = keyName(key.keyType);
        info.keys_.push_back(std::move(key));
    }
    return info;
}

std::string DeviceKeysInfo::keyName(int keyType) {
    switch (keyType) {
    case 0x01:
        return "AES128 data encryption key";
    case 0x02:
        return "AES256 data encryption key";
    case 0x03:
        return "DES data encryption key";
    case 0x04:
        return "3DES data encryption key";
    case 0x05:
        return "DUKPT/3DES data encryption key";
    case 0x06:
        return "RSA2048 data encryption key";
    case 0x81:
        return "AES128 key encryption key";
    case 0x82:
        return "AES256 key encryption key";
    case 0x83:
        return "DES key encryption key";
    case 0x84:
        return "3DES key encryption key";
    default:
        return "Unknown";
    }
}

uint32_t DeviceKeysInfo::getKeyVersion(int keyType, int keyIndex) const {
    auto found = std::find_if(keys_.begin(), keys_.end(), [&](const DeviceKey& key) {
        return key.keyType == keyType && key.keyIndex == keyIndex;
    });
    return found == keys_.end() ? 0 : found->keyVersion;
}

} // namespace payment
