#pragma once

#include "platform/camera/VideoFrame.h"

#include <cairo.h>

#include <memory>

namespace platform {

using CairoSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The frame as an opaque cairo image, for drawing the live picture. A frame that is not well
// formed gives an empty pointer.
CairoSurface surfaceFromFrame(const VideoFrame& frame);

} // namespace platform
