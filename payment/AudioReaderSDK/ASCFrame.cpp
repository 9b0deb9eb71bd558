/*
 * Lays out command and response frames as byte vectors ready for the link. Both public builders go
 * through frameOf, which writes the same kind byte for either; they differ in what bytes 2 and 3
 * mean and in that only commands have their length limited.
 */
#include "payment/AudioReaderSDK/ASCFrame.h"

#include "payment/AudioReaderSDK/ASCCrc.h"
#include "payment/AudioReaderSDK/ASCError.h"

namespace payment {

namespace {

// Three data bytes give 6 + 3 + 2 = 11 bytes. A length of 300 is written as 0x01, 0x2C.
std::vector<uint8_t> frameOf(uint8_t byte2, uint8_t byte3, const uint8_t* data, size_t length) {
    std::vector<uint8_t> frame{ascframe::kStart,
                               ascframe::kKindCommand,
                               byte2,
                               byte3,
                               static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(length & 0xFF)};
    frame.reserve(length + ascframe::kOverhead);
    if (length > 0) {
        frame.insert(frame.end(), data, data + length);
    }
    // Must run before the CRC bytes are appended, as it covers the whole frame so far, start byte
    // included.
    uint16_t crc = PREFIX_crc16ccit(frame.data(), frame.size(), 0);
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    return frame;
}

} // namespace

platform::Result<std::vector<uint8_t>> buildCommandFrame(uint8_t typeAndToggle, uint8_t subCommand,
                                                         const uint8_t* data, size_t length) {
    // A null pointer means no data, whatever length was passed, so frameOf never reads through it.
    if (!data) {
        length = 0;
    }
    if (length > ascframe::kMaxCommandData) {
        return PREFIX_makeError(-9, "Invalid argument: %@", {"data"});
    }
    return frameOf(typeAndToggle, subCommand, data, length);
}

std::vector<uint8_t> buildResponseFrame(uint8_t status, const std::vector<uint8_t>& data) {
    return frameOf(0x00, status, data.data(), data.size());
}

} // namespace payment
