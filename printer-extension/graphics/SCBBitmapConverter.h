#pragma once

#include "printer-extension/graphics/ARGBBitmap.h"

#include <cairo.h>
#include <cstdint>

// An image made printable: scaled to a width in dots (keeping the aspect ratio when bothScale is
// set), turned (rotation 1 a quarter turn clockwise, 2 counter-clockwise, 3 a half turn, anything
// else none) and optionally dithered. An image that cannot be drawn gives an empty converter
// (width and height 0), which prints nothing.
class SCBBitmapConverter : public ARGBBitmap {
public:
    // width 0 or less keeps the image's own width (across the paper).
    SCBBitmapConverter(cairo_surface_t* image, bool diffusion, int64_t width, bool bothScale,
                       int64_t rotation);
    // A picture read row by row at the size it has, neither scaled nor turned; the rows are read
    // here, once. A stream that breaks off gives an empty converter.
    SCBBitmapConverter(platform::PixelRows& rows, bool diffusion);
};
