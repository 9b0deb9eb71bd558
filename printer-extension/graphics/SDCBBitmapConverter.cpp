/*
 * Stretches an image to the requested size through ARGBBitmap's drawing step; an image without
 * positive dimensions is left undrawn.
 */
#include "printer-extension/graphics/SDCBBitmapConverter.h"

SDCBBitmapConverter::SDCBBitmapConverter(cairo_surface_t* image, bool diffusion, int64_t width,
                                         int64_t height) {
    ImageSize source = imageSize(image);
    if (source.width < 1 || source.height < 1) {
        return;
    }
    drawFrom(image, width > 0 ? width : source.width, height, 0, diffusion);
}
