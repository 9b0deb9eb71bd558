/*
 * Builds the reader's outgoing frames: four head bytes, the data length and the data, closed by a
 * checksum over everything before it. Length and checksum both go high byte first.
 */
#include "tools/audio-reader-sim/ReaderFrames.h"

#include <algorithm>

namespace ascsim {

uint16_t frameChecksum(const platform::Bytes& bytes, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
        }
    }
    return crc;
}

platform::Bytes responseFrame(uint8_t status, const platform::Bytes& data) {
    return frameOf({0xAC, 0x01, 0x00, status}, data);
}

platform::Bytes frameOf(std::array<uint8_t, 4> head, const platform::Bytes& data) {
    const size_t n = data.size();
    platform::Bytes frame(n + 8);
    std::copy(head.begin(), head.end(), frame.begin());
    frame[4] = static_cast<uint8_t>(n >> 8);
    frame[5] = static_cast<uint8_t>(n & 0xFF);
    std::copy(data.begin(), data.end(), frame.begin() + 6);
    // The checksum covers the first n + 6 bytes, so head, length and data must be in place by now.
    // With 3 data bytes the frame has 11 bytes and the checksum fills bytes 9 and 10.
    const uint16_t crc = frameChecksum(frame, n + 6);
    frame[n + 6] = static_cast<uint8_t>(crc >> 8);
    frame[n + 7] = static_cast<uint8_t>(crc & 0xFF);
    return frame;
}

} // namespace ascsim
