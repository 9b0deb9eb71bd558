#pragma once

#include "platform/foundation/Bytes.h"
#include "printer-extension/graphics/ARGBBitmap.h"
#include "printer-extension/graphics/CairoImage.h"

#include <cstdint>
#include <functional>

// Images made in code for the printer image tests.
namespace testimages {

// Every pixel from `colour(x, y)`, a premultiplied ARGB word (0xAARRGGBB).
CairoImage make(int64_t width, int64_t height,
                const std::function<uint32_t(int64_t, int64_t)>& colour);

CairoImage solid(int64_t width, int64_t height, uint32_t argb);

// Black where `ink(x, y)`, opaque white elsewhere.
CairoImage blackWhere(int64_t width, int64_t height,
                      const std::function<bool(int64_t, int64_t)>& ink);

platform::Bytes encodePng(cairo_surface_t* image);

// A receipt-like picture: lines of text-like strokes on white.
CairoImage receipt(int64_t width, int64_t height);
// A photo-like picture: smooth grey gradients and shapes.
CairoImage photo(int64_t width, int64_t height);

// Opaque black and white picture made from 0/1 rows.
CairoImage fromRows(const std::vector<std::string>& rows);

} // namespace testimages
