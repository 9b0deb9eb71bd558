#pragma once

#include "payment/AudioReaderSDK/EMSRKey.h"
#include "payment/AudioReaderSDK/EmsrProtocol.h"

#include <string>
#include <vector>

namespace payment {

// The keys the encrypted magnetic head holds (a slot of version 0 holds none) and whether it was
// tampered with.
class EMSRKeysInfo {
public:
    EMSRKeysInfo() = default;
    explicit EMSRKeysInfo(const EmsrKeyList& list);

    const std::vector<EMSRKey>& keys() const { return keys_; }
    bool tampered() const { return tampered_; }

    static std::string keyName(int keyID);
    // The version of the first key with the ID, or 0.
    int getKeyVersion(int keyID) const;

private:
    std::vector<EMSRKey> keys_;
    bool tampered_ = false;
};

} // namespace payment
