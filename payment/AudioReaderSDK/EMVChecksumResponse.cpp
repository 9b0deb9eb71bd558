/*
 * Splits a checksum reply into its result and checksum; a two-byte reply gives a present but empty
 * checksum.
 */
#include "payment/AudioReaderSDK/EMVChecksumResponse.h"

namespace payment {

bool EMVChecksumResponse::parse(const platform::Bytes& bytes) {
    if (bytes.empty()) {
        return true;
    }
    if (bytes.size() < 2) {
        return false;
    }
    result_ = bytes[0] << 8 | bytes[1];
    checksum_ = platform::Bytes(bytes.begin() + 2, bytes.end());
    return true;
}

} // namespace payment
