/*
 * Turns a cairo surface or a stream of pixel rows into black-or-white decisions, grey levels and
 * packed print rows. adopt and drawFrom point data_ into the surface that picture_ keeps alive,
 * readRows stores only packed bits, and effectDiffusion adds packed bits to a picture that has a
 * surface. packed_ then selects which source the queries read. Each load goes through clear first,
 * so one that fails leaves a 0 x 0 bitmap.
 */
#include "printer-extension/graphics/ARGBBitmap.h"

#include "printer-extension/graphics/PackKernels.h"
#include "printer-extension/graphics/PixelPack.h"
#include "printer-extension/graphics/RasterRows.h"
#include "printer-extension/graphics/SerpentineDither.h"

#include <cstring>
#include <new>
#include <optional>

namespace {

// A streamed picture is never drawn, so cairo's limits do not bound it; this keeps a header that
// claims an absurd size from reserving memory the rows would never fill.
constexpr int64_t kMaxStreamSide = 1 << 20;
constexpr int64_t kMaxStreamPixels = int64_t{1} << 28;

} // namespace

bool ARGBBitmap::rowsFit(int64_t width, int64_t height) {
    // The side limits are tested before the product, which therefore stays within 2^40 and cannot
    // overflow. A picture 2^20 wide passes with 256 rows and fails with 257.
    return width >= 1 && height >= 1 && width <= kMaxStreamSide && height <= kMaxStreamSide &&
           width * height <= kMaxStreamPixels;
}

uint32_t ARGBBitmap::word(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || data_ == nullptr) {
        return 0;
    }
    uint32_t w;
    std::memcpy(&w, rowData(y) + x * 4, 4);
    // Cairo leaves the top byte of an RGB24 pixel undefined, so it is forced to opaque before
    // anyone reads it as alpha.
    return format_ == platform::PixelFormat::Rgb24 ? w | 0xFF000000u : w;
}

bool ARGBBitmap::packedBit(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return false;
    }
    uint8_t byte = bits_[static_cast<size_t>(y * bitStride_ + x / 8)];
    // The leftmost dot sits in the high bit: x = 10 reads byte 1 and shifts it right by 5.
    return (byte >> (7 - x % 8) & 1) != 0;
}

bool ARGBBitmap::isPixelBlack(int64_t x, int64_t y) const {
    return packed_ ? packedBit(x, y) : raster::blackWord(word(x, y), false) != 0;
}

int64_t ARGBBitmap::getPixelGrayLevel(int64_t x, int64_t y) const {
    if (packed_) {
        return packedBit(x, y) ? 0 : 255;
    }
    uint32_t w = word(x, y);
    return raster::isTransparent(w, false) ? 255
                                           : 255 - raster::darknessOfSum(raster::componentSum(w));
}

ARGBPixel ARGBBitmap::pixel(int64_t x, int64_t y) const {
    uint32_t w = word(x, y);
    // The bounds are tested here as well because packedBit answers false outside the picture,
    // which would come out as opaque white instead of transparent.
    if (packed_ && x >= 0 && y >= 0 && x < width_ && y < height_) {
        // A diffused picture still has its surface and keeps the original alpha; one read from
        // rows has no surface, so it counts as opaque.
        uint32_t alpha = data_ != nullptr ? w & 0xFF000000u : 0xFF000000u;
        w = alpha | (packedBit(x, y) ? 0u : 0x00FFFFFFu);
    }
    return {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
            static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}

int64_t ARGBBitmap::packRow(int64_t y, uint8_t* out, int64_t count) const {
    if (count <= 0) {
        return -1;
    }
    if (y < 0 || y >= height_) {
        std::memset(out, 0, static_cast<size_t>(count));
        return -1;
    }
    if (!packed_) {
        return raster::packRow(raster::bestKernel(), format_, rowData(y), width_, out, count);
    }
    int64_t copied = std::min(count, bitStride_);
    std::memcpy(out, bits_.data() + y * bitStride_, static_cast<size_t>(copied));
    std::memset(out + copied, 0, static_cast<size_t>(count - copied));
    // The stored index covers the full row. If count cuts the row before that byte, the copied
    // part is scanned again: with last = 7 and count = 4, only bytes 0 to 3 may decide the result.
    int64_t last = lastInk_[static_cast<size_t>(y)];
    return last < copied ? last : raster::lastNonZero(out, copied);
}

void ARGBBitmap::effectDiffusion() {
    // A picture already black and white dithers to itself: no error it carries reaches 255.
    if (packed_ || width_ < 1 || height_ < 1) {
        return;
    }
    Packed packed;
    if (!packed.reserve(width_, height_)) {
        return; // the plain threshold applies
    }
    // One ditherer serves the whole picture and the rows run top to bottom, since error diffusion
    // hands error on to the rows below.
    SerpentineDither dither(width_);
    const raster::PackKernel& kernel = raster::bestKernel();
    for (int64_t y = 0; y < height_; ++y) {
        packed.lastInk[static_cast<size_t>(y)] = static_cast<int32_t>(
            dither.ditherRow(kernel, format_, rowData(y), packed.row(y), packed.stride));
    }
    adoptPacked(std::move(packed), width_, height_);
}

bool ARGBBitmap::Packed::reserve(int64_t width, int64_t height) {
    // Both callers bound the size beforehand, so the product cannot overflow and each row's last
    // index fits the int32_t entries.
    stride = raster::bytesFor(width);
    try {
        bits.resize(static_cast<size_t>(stride * height));
        lastInk.resize(static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Leaves picture_ and data_ alone, so pixel can still take alpha from a diffused surface. The size
// is set here because readRows has cleared it to 0.
void ARGBBitmap::adoptPacked(Packed packed, int64_t width, int64_t height) {
    bits_ = std::move(packed.bits);
    lastInk_ = std::move(packed.lastInk);
    bitStride_ = packed.stride;
    width_ = width;
    height_ = height;
    packed_ = true;
}

void ARGBBitmap::clear() {
    picture_.reset();
    data_ = nullptr;
    stride_ = width_ = height_ = bitStride_ = 0;
    packed_ = false;
    bits_ = {};
    lastInk_ = {};
}

void ARGBBitmap::adopt(CairoImage image) {
    clear();
    ImageSize size = imageSize(image.get());
    if (size.width < 1 || size.height < 1) {
        return;
    }
    cairo_format_t format = cairo_image_surface_get_format(image.get());
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        return;
    }
    // Cairo requires a flush before the pixel memory is read directly, so that pending drawing has
    // reached it.
    cairo_surface_flush(image.get());
    format_ = format == CAIRO_FORMAT_ARGB32 ? platform::PixelFormat::Argb32
                                            : platform::PixelFormat::Rgb24;
    data_ = cairo_image_surface_get_data(image.get());
    stride_ = cairo_image_surface_get_stride(image.get());
    width_ = size.width;
    height_ = size.height;
    // Moving the owner does not move the surface, so data_ stays valid for as long as picture_
    // holds it.
    picture_ = std::move(image);
}

namespace {

bool readableInPlace(cairo_surface_t* image) {
    cairo_format_t format = cairo_image_surface_get_format(image);
    return format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24;
}

// Here width and height are the size before the turn, and odd turns swap them: 200 x 100 with one
// turn gives a 100 x 200 image.
CairoImage drawTurned(cairo_surface_t* image, ImageSize source, int64_t width, int64_t height,
                      int quarterTurns) {
    bool sideways = quarterTurns % 2 == 1;
    CairoImage picture = sideways ? newArgbImage(height, width) : newArgbImage(width, height);
    if (!picture) {
        return {};
    }
    cairo_t* cr = cairo_create(picture.get());
    // Exact quarter turns: the matrix holds only 0 and +-1, so no resampling comes of the turn.
    double w = static_cast<double>(width);
    double h = static_cast<double>(height);
    cairo_matrix_t turn;
    switch (quarterTurns) {
    case 1:
        // Maps (x, y) to (h - y, x). The top left corner goes to (h, 0), the top right of the new
        // image, which is a clockwise turn; the offset h brings the result back into view.
        cairo_matrix_init(&turn, 0, 1, -1, 0, h, 0);
        break;
    case 2:
        cairo_matrix_init(&turn, -1, 0, 0, -1, w, h);
        break;
    case 3:
        cairo_matrix_init(&turn, 0, -1, 1, 0, 0, w);
        break;
    default:
        cairo_matrix_init_identity(&turn);
        break;
    }
    cairo_transform(cr, &turn);
    // Cairo applies the transformation added last to the coordinates first, so the source is
    // stretched to w x h and then turned. The offsets in the matrices above rely on this order.
    cairo_scale(cr, w / static_cast<double>(source.width), h / static_cast<double>(source.height));
    cairo_set_source_surface(cr, image, 0, 0);
    // Repeats the edge pixels beyond the source, so that filtering while scaling does not blend
    // transparency into the borders.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return drawn ? std::move(picture) : CairoImage{};
}

} // namespace

void ARGBBitmap::drawFrom(cairo_surface_t* image, int64_t width, int64_t height, int quarterTurns,
                          bool diffusion) {
    ImageSize source = imageSize(image);
    if (source.width < 1 || source.height < 1) {
        adopt({});
        return;
    }
    bool asItIs = quarterTurns == 0 && width == source.width && height == source.height &&
                  readableInPlace(image);
    // Taking an extra reference lets picture_ release its share later without destroying the
    // caller's surface.
    adopt(asItIs ? CairoImage(cairo_surface_reference(image))
                 : drawTurned(image, source, width, height, quarterTurns));
    if (diffusion) {
        effectDiffusion();
    }
}

void ARGBBitmap::readRows(platform::PixelRows& rows, bool diffusion) {
    clear();
    int64_t width = rows.width();
    int64_t height = rows.height();
    if (!rowsFit(width, height)) {
        return;
    }
    Packed packed;
    if (!packed.reserve(width, height)) {
        return;
    }
    std::optional<SerpentineDither> dither;
    if (diffusion) {
        dither.emplace(width);
    }
    const raster::PackKernel& kernel = raster::bestKernel();
    platform::PixelFormat format = rows.format();
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = rows.nextRow();
        if (row == nullptr) {
            // The rows so far exist only in the local packed, so leaving here drops them and the
            // bitmap stays as clear left it.
            return;
        }
        uint8_t* out = packed.row(y);
        packed.lastInk[static_cast<size_t>(y)] = static_cast<int32_t>(
            dither ? dither->ditherRow(kernel, format, row, out, packed.stride)
                   : raster::packRow(kernel, format, row, width, out, packed.stride));
    }
    adoptPacked(std::move(packed), width, height);
}
