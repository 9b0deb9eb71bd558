#pragma once

#include "platform/foundation/Bytes.h"
#include "platform/ui/Image.h"

namespace payment {

// Pictures larger than this many pixels are refused before they are decoded: a few megabytes
// of compressed bytes can otherwise ask for gigabytes of bitmap.
inline constexpr long long maxDecodedPixels = 32LL << 20;

// A PNG or JPEG held in memory as an image of scale 1; none for anything else, for damaged
// bytes and for pictures over the pixel limit.
platform::ui::Image::Ptr decodeImage(const platform::Bytes& data);

} // namespace payment
