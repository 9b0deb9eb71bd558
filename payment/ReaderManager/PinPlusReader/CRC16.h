#pragma once

#include "platform/foundation/Bytes.h"

#include <cstddef>
#include <cstdint>

namespace payment {

// The frame check of the DEZ+ reader: polynomial 0x1021, start value 0, not reflected, no final
// XOR. Nothing to check gives 0.
uint16_t calculateCRC16(const uint8_t* data, size_t size);
uint16_t calculateCRC16(const platform::Bytes& bytes);

} // namespace payment
