/*
 * Decodes a four-byte reply into result and status, both big-endian; bytes after the fourth are
 * ignored.
 */
#include "payment/AudioReaderSDK/CardStatusResponse.h"

namespace payment {

namespace {

constexpr size_t kStatusSize = 4;

int32_t word(const platform::Bytes& data, size_t offset) {
    // Bytes 0x03 0x00 give 0x300, which as a status sets both the available and powered bits.
    return static_cast<int32_t>(data[offset] << 8 | data[offset + 1]);
}

} // namespace

void CardStatusResponse::parse(int32_t result, int32_t status) {
    result_ = result;
    status_ = status;
}

bool CardStatusResponse::parse(const platform::Bytes& data) {
    if (data.empty()) {
        return true;
    }
    if (data.size() < kStatusSize) {
        return false;
    }
    parse(word(data, 0), word(data, 2));
    return true;
}

} // namespace payment
