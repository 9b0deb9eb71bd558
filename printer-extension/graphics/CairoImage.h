#pragma once

#include "platform/foundation/Bytes.h"

#include <cairo.h>
#include <cstdint>
#include <memory>

// The printer package's platform image: a cairo image surface, owned.
struct CairoSurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoImage = std::unique_ptr<cairo_surface_t, CairoSurfaceRelease>;

// Decodes PNG bytes into an image; none when the bytes hold no readable PNG.
CairoImage decodePngImage(const platform::Bytes& png);

// A new zero-filled (transparent) ARGB32 image; none when cairo cannot make one of that size.
CairoImage newArgbImage(int64_t width, int64_t height);

// Size of an image surface in pixels; 0 x 0 for anything that is not a usable image surface.
struct ImageSize {
    int64_t width = 0;
    int64_t height = 0;
};
ImageSize imageSize(cairo_surface_t* image);
