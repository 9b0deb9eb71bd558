/*
 * Unwraps a scale's reply from the printer's frame and passes the payload to the inner handler,
 * whose answer becomes the result. parseFrame, installed as the guarded handler, runs again after
 * each read until the whole payload is there.
 */
#include "printer-extension/graphics/ISSCPWeightParser.h"

#include "printer-extension/graphics/ReplyHeader.h"

#include <cstring>

namespace {
constexpr std::array<uint8_t, 4> kReplyHeader = {0x1B, 0x1D, 0x42, 0x52};
constexpr int32_t kFrameHeaderLength = 6;
constexpr int64_t kIncomplete = 2;
} // namespace

ISSCPWeightParser::ISSCPWeightParser() {
    setCompletionHandler(guarded(this, &ISSCPWeightParser::parseFrame, 0));
}

platform::Bytes ISSCPWeightParser::createSendCommands() const {
    return {0x1B, 0x1D, 0x42, 0x53};
}

platform::Bytes ISSCPWeightParser::createReceiveCommands() const {
    return platform::Bytes(kReplyHeader.begin(), kReplyHeader.end());
}

int64_t ISSCPWeightParser::parseFrame(uint8_t* buffer, int32_t* count) {
    int32_t n = *count;
    if (n < kFrameHeaderLength) {
        return 0;
    }
    int32_t at = findReplyHeader(buffer, count, kReplyHeader, kFrameHeaderLength - 1);
    if (at < 0) {
        return 0;
    }
    int32_t length = buffer[at + 4] | buffer[at + 5] << 8;
    int32_t after = n - at - kFrameHeaderLength;
    // With 10 bytes held, the header at 1 and a length of 5, only 3 payload bytes are in, so 9
    // bytes are kept.
    if (length > after) {
        // Keep the frame from its header on, so that the next read completes it.
        *count = n - at;
        std::memmove(buffer, buffer + at, static_cast<size_t>(*count));
        return kIncomplete;
    }
    *count = after;
    std::memmove(buffer, buffer + at + kFrameHeaderLength, static_cast<size_t>(after));
    if (!innerCompletionHandler_) {
        return kIncomplete;
    }
    // The inner handler gets its own count, limited to this payload; `*count` also includes bytes
    // that follow it.
    int32_t payload = length;
    return innerCompletionHandler_(buffer, &payload);
}
