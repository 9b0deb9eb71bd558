/*
 * Checksums a buffer one byte at a time through a 256-entry table built at compile time.
 */
#include "payment/ReaderManager/PinPlusReader/CRC16.h"

#include <array>

namespace payment {

namespace {

constexpr std::array<uint16_t, 256> makeTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte << 8;
        for (int bit = 0; bit < 8; ++bit) {
            // The bit leaving the top decides whether the polynomial is mixed in. For byte 1 only
            // the eighth shift does so, giving table[1] = 0x1021 once the cast drops the bits
            // above 16.
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        }
        table[byte] = static_cast<uint16_t>(crc);
    }
    return table;
}

constexpr std::array<uint16_t, 256> table = makeTable();

} // namespace

uint16_t calculateCRC16(const uint8_t* data, size_t size) {
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc = static_cast<uint16_t>(table[((crc >> 8) ^ data[i]) & 0xFF] ^ (crc << 8));
    }
    return crc;
}

uint16_t calculateCRC16(const platform::Bytes& bytes) {
    return calculateCRC16(bytes.data(), bytes.size());
}

} // namespace payment
