#pragma once

#include "platform/foundation/Bytes.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace payment {

// Remembers the MD5 digests of the first 49 different codes reported; later codes are still
// compared with those but never added. Never cleared.
class ASCBarcodeDuplicateFilter {
public:
    static constexpr size_t kCapacity = 49;

    // The process's one filter.
    static ASCBarcodeDuplicateFilter& shared();

    // True when `code` was seen before; else it is remembered while there is room.
    bool isDuplicate(const platform::Bytes& code);

private:
    using Digest = std::array<uint8_t, 16>;

    mutable std::mutex mutex_;
    std::vector<Digest> digests_;
};

} // namespace payment
