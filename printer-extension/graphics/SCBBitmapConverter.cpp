#include "printer-extension/graphics/SCBBitmapConverter.h"

namespace {

// Clockwise quarter turns for each rotation value.
int quarterTurnsOf(int64_t rotation) {
    switch (rotation) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}

} // namespace

SCBBitmapConverter::SCBBitmapConverter(cairo_surface_t* image, bool diffusion, int64_t width,
                                       bool bothScale, int64_t rotation) {
    ImageSize source = imageSize(image);
    if (source.width < 1 || source.height < 1) {
        return;
    }
    double iw = static_cast<double>(source.width);
    double ih = static_cast<double>(source.height);
    int turns = quarterTurnsOf(rotation);
    int64_t drawnWidth = 0;
    int64_t drawnHeight = 0;
    if (turns % 2 == 1) {
        drawnHeight = width > 0 ? width : source.height;
        drawnWidth = bothScale ? static_cast<int64_t>(static_cast<double>(drawnHeight) * iw / ih)
                               : source.width;
    } else {
        drawnWidth = width > 0 ? width : source.width;
        drawnHeight = bothScale ? static_cast<int64_t>(static_cast<double>(drawnWidth) * ih / iw)
                                : source.height;
    }
    drawFrom(image, drawnWidth, drawnHeight, turns, diffusion);
}
