#pragma once

#include <cstdint>

namespace payment {

// Selects the card unless it is the one the last select addressed (or `force` is set).
int mfSelect(int slot, int force);

// Reads 16 bytes from `block` into `output` (16 bytes) when given.
int mfRead16(int slot, int block, uint8_t* output);

int mfWrite16(int slot, int block, const uint8_t* data16);
int mfWrite4(int slot, int page, const uint8_t* data4);

// Stores a 6-byte key of `keyType` ('A' or 'B') in the controller's key slot `keyIndex`.
int mfLoadKey(int keyIndex, char keyType, const uint8_t* key6);

int mfAuth(int slot, char keyType, int block, const uint8_t* key6);
int mfAuthByLoadedKey(int slot, char keyType, int block, int keyIndex);

// Ultralight C: writes the 16-byte Triple-DES key into pages 0x2C to 0x2F.
int mfUlcSetKey(int slot, const uint8_t* key16);

// Ultralight C mutual authentication with the 16-byte Triple-DES key.
int mfUlcAuth(int slot, const uint8_t* key16);

} // namespace payment
