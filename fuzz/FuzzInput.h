#pragma once

#include "platform/foundation/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace fuzz {

// Refusals of bad input are logged; a run of millions of inputs would drown in them.
inline void silenceLog() {
    platform::setLogSink([](std::string_view) {});
}

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Two texts from one input: before and after its first NUL byte (the second empty without one).
inline std::pair<std::string, std::string> twoTexts(const uint8_t* data, size_t size) {
    std::string_view all = text(data, size);
    size_t cut = all.find('\0');
    if (cut == std::string_view::npos) {
        return {std::string(all), std::string()};
    }
    return {std::string(all.substr(0, cut)), std::string(all.substr(cut + 1))};
}

// A promise of the reader that the input broke: the fuzzer reports it like a crash.
inline void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace fuzz
