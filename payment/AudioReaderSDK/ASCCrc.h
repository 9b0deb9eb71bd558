#pragma once

#include <cstddef>
#include <cstdint>

namespace payment {

// The frame check of the audio reader: CRC-16, polynomial 0x1021, most significant bit first,
// not reflected, no final XOR, from `initial`. Nothing to check gives 0, whatever `initial`.
uint16_t PREFIX_crc16ccit(const uint8_t* data, size_t length, uint16_t initial);

} // namespace payment
