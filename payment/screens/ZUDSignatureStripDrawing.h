#pragma once

#include "payment/screens/ZUDSignatureVertexBuffer.h"
#include "platform/ui/Geometry.h"

#include <cairo.h>

namespace payment {

// Paints `count` vertices as one triangle strip with per-vertex colour into a view of `size`
// points: each triangle of the strip becomes a patch of a mesh pattern (later ones on top) and
// the union of the triangles is filled antialiased with it. Colour components above 1 saturate.
void drawSignatureTriangleStrip(cairo_t* cr, const ZUDSignaturePoint* vertices, size_t count,
                                platform::ui::Size size);

} // namespace payment
