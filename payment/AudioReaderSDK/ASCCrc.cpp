/*
 * Computes the checksum bit by bit, without a lookup table.
 */
#include "payment/AudioReaderSDK/ASCCrc.h"

namespace payment {

uint16_t PREFIX_crc16ccit(const uint8_t* data, size_t length, uint16_t initial) {
    if (length == 0) {
        return 0;
    }
    unsigned crc = initial;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<unsigned>(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            // Bits shifted beyond bit 15 stay in the wider integer, where the 0x8000 test ignores
            // them and the final cast drops them.
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        }
    }
    return static_cast<uint16_t>(crc);
}

} // namespace payment
