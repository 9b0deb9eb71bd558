#pragma once

#include "platform/foundation/Bytes.h"

#include <cairo.h>

namespace platform {

// Decodes PNG bytes held in memory into a new cairo image surface. Like cairo's own PNG readers,
// it always returns a surface; bytes that hold no readable PNG give one in an error status.
cairo_surface_t* createSurfaceFromPngBytes(const Bytes& png);

} // namespace platform
