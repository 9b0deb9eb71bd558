#pragma once

#include <cstdint>

namespace payment {

// Run during detection: block size 4, number of blocks 0; accepted (1).
int stInitCard(int slot);

// Reads one 4-byte block into `output` when given.
int stSRIReadBlock(int slot, int block, uint8_t* output);

int stSRIWriteBlock(int slot, int block, const uint8_t* data4);

} // namespace payment
