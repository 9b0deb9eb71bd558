/*
 * Feeds PNG bytes from memory to cairo through a read callback, whose position lives on the stack
 * because cairo finishes reading before it returns.
 */
#include "platform/graphics/PngBytes.h"

#include <cstring>

namespace platform {

namespace {
struct PngReader {
    const Bytes& bytes;
    size_t offset = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // Compares with what is left, as offset + length could overflow.
    if (reader->bytes.size() - reader->offset < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(out, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

cairo_surface_t* createSurfaceFromPngBytes(const Bytes& png) {
    PngReader reader{png};
    return cairo_image_surface_create_from_png_stream(readPng, &reader);
}

} // namespace platform
