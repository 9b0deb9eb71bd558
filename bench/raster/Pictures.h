#pragma once

#include "platform/foundation/Bytes.h"

#include <cstdint>
#include <string>

// The receipt pictures every raster benchmark uses, and the comparison with other libraries
// reads from files: 576 dots wide, as the till's wide printers take them.
namespace benchpictures {

constexpr int64_t kWidth = 576;
constexpr int64_t kHeight = 2000;
constexpr int64_t kTallHeight = 20000;

enum class Picture { Text, Photo };
// RGBA as cairo writes a picture; grey as one 8-bit channel of the same values.
enum class Layout { Rgba, Grey };

platform::Bytes png(Picture picture, Layout layout, int64_t height = kHeight);

// "text-rgba", "photo-grey" ...
std::string name(Picture picture, Layout layout);

} // namespace benchpictures
