#pragma once

#include "fuzz/FuzzInput.h"

#include <optional>
#include <string>

namespace fuzz {

using FrameParser = int (*)(const uint8_t*, size_t, size_t&, size_t&);

// The text of the frame a reply parser finds; the frame must lie wholly inside the bytes.
inline std::optional<std::string> frameText(FrameParser parse, const uint8_t* data, size_t size) {
    size_t start = 0;
    size_t count = 0;
    if (parse(data, size, start, count) != 0) {
        return std::nullopt;
    }
    require(start <= size && count <= size - start);
    return std::string(reinterpret_cast<const char*>(data) + start, count);
}

} // namespace fuzz
