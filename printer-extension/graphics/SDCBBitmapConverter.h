#pragma once

#include "printer-extension/graphics/ARGBBitmap.h"

#include <cairo.h>
#include <cstdint>

// An image made showable on the customer display: stretched to width x height, no aspect kept,
// optionally dithered. A width of 0 or less keeps the image's own width.
class SDCBBitmapConverter : public ARGBBitmap {
public:
    SDCBBitmapConverter(cairo_surface_t* image, bool diffusion, int64_t width, int64_t height);
};
