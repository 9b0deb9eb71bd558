/*
 * Builds the list of held keys from the raw key list, attaching a name to each, and answers
 * version lookups from it.
 */
#include "payment/AudioReaderSDK/EMSRKeysInfo.h"

namespace payment {

EMSRKeysInfo::EMSRKeysInfo(const EmsrKeyList& list) : tampered_(list.tampered) {
    for (const auto& entry : list.keys) {
        // Slots without a key are dropped here, so a 0 from getKeyVersion means that no key with
        // that ID is held.
        if (entry.keyVersion != 0) {
            keys_.push_back({entry.keyID, entry.keyVersion, keyName(entry.keyID)});
        }
    }
}

std::string EMSRKeysInfo::keyName(int keyID) {
    switch (keyID) {
    case 0x01:
        return "AES256 Encryption";
    case 0x02:
        return "AES256 KEK";
    case 0x10:
        return "TMK";
    case 0x20:
        return "DUKPT";
    default:
        return "Unknown";
    }
}

int EMSRKeysInfo::getKeyVersion(int keyID) const {
    for (const auto& key : keys_) {
        if (key.keyID == keyID) {
            return key.keyVersion;
        }
    }
    return 0;
}

} // namespace payment
