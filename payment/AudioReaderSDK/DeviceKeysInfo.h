#pragma once

#include "payment/AudioReaderSDK/DeviceKey.h"
#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace payment {

// The reader's key list: its keys in the order the reader gave them.
class DeviceKeysInfo {
public:
    static constexpr size_t kEntrySize = 6;

    // Consecutive entries of a key type, a key index and a 32-bit version (most significant
    // byte first); nothing for data that is not a whole number of entries.
    static std::optional<DeviceKeysInfo> fromData(const platform::Bytes& data);
    // "AES128 data encryption key" and so on; "Unknown" for a type the reader does not name.
    static std::string keyName(int keyType);

    const std::vector<DeviceKey>& keys() const { return keys_; }
    bool tampered() const { return tampered_; }
    // The version of the first key of that type and index; 0 when there is none.
    uint32_t getKeyVersion(int keyType, int keyIndex) const;

private:
    std::vector<DeviceKey> keys_;
    bool tampered_ = false;
};

} // namespace payment
