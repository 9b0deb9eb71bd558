#pragma once

#include <cstdint>

namespace payment {

// Run during detection: 1 accepted, 0 rejected.
int iso15InitCard(int slot);

// Reads DSFID, AFI, block size and number of blocks into the slot.
int iso15GetSystemInformation(int slot);

// Reads `*count` blocks from `startBlock` into `output` (room for `*count` × block size);
// `*count` becomes the number of blocks read.
int iso15Read(int slot, int startBlock, int* count, uint8_t* output);

// Writes `*count` blocks of `data` from `startBlock`; `*count` becomes the number written.
int iso15Write(int slot, int startBlock, int* count, const uint8_t* data);

int iso15LockBlock(int slot, int block);
int iso15WriteAFI(int slot, uint8_t afi);
int iso15LockAFI(int slot);
int iso15WriteDSFID(int slot, uint8_t dsfid);
int iso15LockDSFID(int slot);

// One security status byte per block into `output` (room for kRFReplyCapacity); their number,
// or a negative code.
int iso15GetBlocksSecurityStatus(int slot, int firstBlock, int count, uint8_t* output);

} // namespace payment
