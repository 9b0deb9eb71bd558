#pragma once

#include <array>
#include <cstdint>

// Looks for a 4-byte reply header in the `count` bytes at the buffer's front, dropping the bytes
// before it. Returns the header's index, or -1 after keeping the last `keep` bytes at the front
// (count then `keep`) when fewer than `keep` + 1 bytes would remain past a dropped byte.
int32_t findReplyHeader(uint8_t* buffer, int32_t* count, const std::array<uint8_t, 4>& header,
                        int32_t keep);
