#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <span>

namespace payment {

// FeliCa command codes of the frames built here.
inline constexpr int kFelicaReadWithoutEncryption = 0x06;
inline constexpr int kFelicaWriteWithoutEncryption = 0x08;
// Bytes of one FeliCa block.
inline constexpr int kFelicaBlockSize = 16;

// Sends one FeliCa frame (LEN, command code, the card's IDm, `data`) to the card in `slot`. On
// success `answer`, when given, holds the card's answer without its IDm: response code first.
// A frame longer than its one-byte length refuses with -9; an answer too short to carry the
// response code and the IDm gives -6.
int felicaRawCommand(int slot, int command, std::span<const uint8_t> data,
                     platform::Bytes* answer = nullptr);

// Reads `blockCount` blocks from `startBlock` of `serviceCode` (Read Without Encryption), trying
// again on a time-out, three attempts in all. On success `blockCount` is the number of blocks
// the card answered and `output`, when given, their bytes.
int felicaRead(int slot, int serviceCode, int startBlock, int& blockCount,
               platform::Bytes* output = nullptr);

// Writes `blockCount` blocks of `data` from `startBlock` of `serviceCode` (Write Without
// Encryption); `data` holds at least 16 × `blockCount` bytes.
int felicaWrite(int slot, int serviceCode, int startBlock, int blockCount,
                std::span<const uint8_t> data);

// The status flags of a Read or Write Without Encryption answer: -20 unless both are 0; -6 for
// an answer too short to carry them.
int felicaStatusFlags(const platform::Bytes& answer);

} // namespace payment
