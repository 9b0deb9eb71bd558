#pragma once

#include "platform/foundation/Bytes.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace printtest {

// Where a command first appears in a job, at or after from.
inline std::optional<size_t> find(const platform::Bytes& haystack, const platform::Bytes& needle,
                                  size_t from = 0) {
    auto it =
        std::search(haystack.begin() + long(from), haystack.end(), needle.begin(), needle.end());
    if (it == haystack.end()) {
        return std::nullopt;
    }
    return size_t(it - haystack.begin());
}

inline bool contains(const platform::Bytes& haystack, const platform::Bytes& needle) {
    return find(haystack, needle).has_value();
}

} // namespace printtest
