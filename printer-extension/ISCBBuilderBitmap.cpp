/*
 * Turns an image into a raster command in two steps: an SCBBitmapConverter is built from the
 * source, then passed to the virtual appendBitmap that the derived builder implements. The shorter
 * surface overloads fill in defaults and end up in the longest form of their group, which does the
 * conversion. The groups differ in how they place the result: at 0, at a given position, or by
 * alignment commands around it.
 */
#include "printer-extension/ISCBBuilder.h"

#include "printer-extension/SCBAlignment.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"

namespace {
constexpr int64_t kImageWidth = -1;
constexpr bool kBothScale = true;
constexpr int64_t kNoRotation = 0;
} // namespace

void ISCBBuilder::appendBitmap(cairo_surface_t* image, bool diffusion, int64_t width,
                               bool bothScale, int64_t rotation) {
    // The converter is a local that dies when this method returns, so an override has to write
    // what it needs during the call and keep no reference.
    const SCBBitmapConverter converter(image, diffusion, width, bothScale, rotation);
    appendBitmap(converter, 0, true);
}

void ISCBBuilder::appendBitmap(cairo_surface_t* image, bool diffusion, int64_t rotation) {
    appendBitmap(image, diffusion, kImageWidth, kBothScale, rotation);
}

void ISCBBuilder::appendBitmap(cairo_surface_t* image, bool diffusion, int64_t width,
                               bool bothScale) {
    appendBitmap(image, diffusion, width, bothScale, kNoRotation);
}

void ISCBBuilder::appendBitmap(cairo_surface_t* image, bool diffusion) {
    appendBitmap(image, diffusion, kImageWidth, kBothScale, kNoRotation);
}

// No width, scale or rotation can be given here; a streamed picture goes to the converter with the
// diffusion flag alone.
void ISCBBuilder::appendBitmap(platform::PixelRows& image, bool diffusion) {
    const SCBBitmapConverter converter(image, diffusion);
    appendBitmap(converter, 0, true);
}

void ISCBBuilder::appendBitmapWithAbsolutePosition(cairo_surface_t* image, bool diffusion,
                                                   int64_t width, bool bothScale, int64_t rotation,
                                                   int64_t position) {
    const SCBBitmapConverter converter(image, diffusion, width, bothScale, rotation);
    // Unlike the default for barcodes, no appendAbsolutePosition is issued: the override receives
    // the position and has to place the raster itself.
    appendBitmap(converter, position, true);
}

void ISCBBuilder::appendBitmapWithAbsolutePosition(cairo_surface_t* image, bool diffusion,
                                                   int64_t rotation, int64_t position) {
    appendBitmapWithAbsolutePosition(image, diffusion, kImageWidth, kBothScale, rotation, position);
}

void ISCBBuilder::appendBitmapWithAbsolutePosition(cairo_surface_t* image, bool diffusion,
                                                   int64_t width, bool bothScale,
                                                   int64_t position) {
    appendBitmapWithAbsolutePosition(image, diffusion, width, bothScale, kNoRotation, position);
}

void ISCBBuilder::appendBitmapWithAbsolutePosition(cairo_surface_t* image, bool diffusion,
                                                   int64_t position) {
    appendBitmapWithAbsolutePosition(image, diffusion, kImageWidth, kBothScale, kNoRotation,
                                     position);
}

// The printer aligns the image by its declared width, so the rows keep their blank ends.
void ISCBBuilder::appendBitmapWithAlignment(cairo_surface_t* image, bool diffusion, int64_t width,
                                            bool bothScale, int64_t rotation, int64_t position) {
    // Converting before the first alignment command means that an exception from the converter
    // leaves no alignment in the buffer without its reset.
    const SCBBitmapConverter converter(image, diffusion, width, bothScale, rotation);
    appendAlignment(position);
    // Position 0 leaves the placing to the alignment command.
    appendBitmap(converter, 0, false);
    appendAlignment(SCBAlignmentPositionLeft);
}

void ISCBBuilder::appendBitmapWithAlignment(cairo_surface_t* image, bool diffusion,
                                            int64_t rotation, int64_t position) {
    appendBitmapWithAlignment(image, diffusion, kImageWidth, kBothScale, rotation, position);
}

void ISCBBuilder::appendBitmapWithAlignment(cairo_surface_t* image, bool diffusion, int64_t width,
                                            bool bothScale, int64_t position) {
    appendBitmapWithAlignment(image, diffusion, width, bothScale, kNoRotation, position);
}

// Adds the image's own width and no rotation, then relies on the full form for the return to left.
void ISCBBuilder::appendBitmapWithAlignment(cairo_surface_t* image, bool diffusion,
                                            int64_t position) {
    appendBitmapWithAlignment(image, diffusion, kImageWidth, kBothScale, kNoRotation, position);
}
