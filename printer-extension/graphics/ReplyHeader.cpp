/*
 * Scans a buffer for a reply header; on a hit the bytes stay put, and count is the number from the
 * returned index on.
 */
#include "printer-extension/graphics/ReplyHeader.h"

#include <cstring>

int32_t findReplyHeader(uint8_t* buffer, int32_t* count, const std::array<uint8_t, 4>& header,
                        int32_t keep) {
    int32_t n = *count;
    for (int32_t i = 0;; ++i) {
        if (std::memcmp(buffer + i, header.data(), header.size()) == 0) {
            return i;
        }
        int32_t remaining = n - i - 1;
        *count = remaining;
        // With 8 bytes and keep 3, positions 0 to 4 are tried and bytes 5 to 7 are kept.
        if (remaining < keep + 1) {
            std::memmove(buffer, buffer + i + 1, static_cast<size_t>(keep));
            *count = keep;
            return -1;
        }
    }
}
