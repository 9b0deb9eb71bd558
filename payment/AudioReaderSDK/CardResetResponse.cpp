/*
 * Reads a reset reply by letting the base class take the status fields and keeping the rest as
 * atr_.
 */
#include "payment/AudioReaderSDK/CardResetResponse.h"

namespace payment {

namespace {

constexpr size_t kAtrOffset = 4;

} // namespace

bool CardResetResponse::parse(const platform::Bytes& data) {
    if (!CardStatusResponse::parse(data)) {
        return false;
    }
    // The base refused one to three bytes, so offset 4 is within range here. Empty data keeps the
    // old atr_.
    if (!data.empty()) {
        atr_ = platform::Bytes(data.begin() + kAtrOffset, data.end());
    }
    return true;
}

} // namespace payment
