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

// The side that keeps the aspect ratio: `side` * `to` / `from`. A length past what int64_t holds
// is no picture anyone can draw either, so it is capped below that bound rather than converted.
int64_t scaledSide(int64_t side, double to, double from) {
    constexpr double kTooLong = static_cast<double>(int64_t{1} << 62);
    double scaled = static_cast<double>(side) * to / from;
    return scaled < kTooLong ? static_cast<int64_t>(scaled) : static_cast<int64_t>(kTooLong);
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
        drawnWidth = bothScale ? scaledSide(drawnHeight, iw, ih) : source.width;
    } else {
        drawnWidth = width > 0 ? width : source.width;
        drawnHeight = bothScale ? scaledSide(drawnWidth, ih, iw) : source.height;
    }
    drawFrom(image, drawnWidth, drawnHeight, turns, diffusion);
}

SCBBitmapConverter::SCBBitmapConverter(platform::PixelRows& rows, bool diffusion) {
    readRows(rows, diffusion);
}
