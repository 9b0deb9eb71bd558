/*
 * Encodes a generated picture as a PNG in memory through libpng. write() sets up the header,
 * palette and transparency, packs every pixel into rows with putSample(), then hands all rows over
 * at once, and libpng passes the encoded bytes to appendBytes(), which collects them in the
 * result.
 */
#include "platform/graphics/tests/PngWriter.h"

#include <png.h>

#include <vector>

namespace pngtest {

namespace {

void appendBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<platform::Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but a null callback would make libpng use its stdio one, which takes
// the io pointer for a FILE.
void flush(png_structp) {}

int channels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// One sample of `depth` bits written at sample index `i` of the row.
void putSample(std::vector<uint8_t>& row, int depth, size_t i, unsigned value8) {
    if (depth == 16) {
        // Multiplying by 257 repeats the byte, so 255 becomes 65535 and 0x5D becomes 0x5D5D. PNG
        // stores the high byte first.
        unsigned v = value8 * 257;
        row[2 * i] = static_cast<uint8_t>(v >> 8);
        row[2 * i + 1] = static_cast<uint8_t>(v);
    } else if (depth == 8) {
        row[i] = static_cast<uint8_t>(value8);
    } else {
        // Keeps the top bits and packs samples from the high end of each byte: at depth 4, value
        // 200 becomes 12, and sample 1 starts at bit 4 with a shift of 0. The bits are ORed in, so
        // the row must start out zeroed.
        unsigned v = value8 >> (8 - depth);
        size_t bit = i * static_cast<size_t>(depth);
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
    }
}

} // namespace

platform::Bytes write(int width, int height, const Kind& kind,
                      const std::function<Rgba(int, int)>& pixel) {
    platform::Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 kind.depth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4] = {{0, 0, 0}, {255, 255, 255}, {200, 40, 90}, {120, 130, 125}};
    png_byte paletteAlpha[4] = {255, 255, 255, 0};
    png_color_16 transparentValue{};
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, 4);
    }
    if (kind.transparentEntry) {
        // Both forms are passed and libpng writes the one that fits the colour type: the alpha
        // list for a palette, the single value for grey or colour.
        png_set_tRNS(png, info, paletteAlpha, 4, &transparentValue);
    }
    png_write_info(png, info);
    int n = channels(kind.colourType);
    // Rounded up to whole bytes: 37 one-bit samples take (37 + 7) / 8 = 5.
    size_t rowBytes = (static_cast<size_t>(width * n * kind.depth) + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height),
                                           std::vector<uint8_t>(rowBytes, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba p = pixel(x, y);
            size_t first = static_cast<size_t>(x * n);
            if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
                // putSample() shifts right by 8 - depth, so the index is first shifted left by as
                // much. At depth 2, index 3 goes in as 192 and is stored as 3.
                putSample(rows[size_t(y)], kind.depth, first, (p[0] % 4u) << (8 - kind.depth));
                continue;
            }
            // Grey kinds take red as their level, with alpha moved up beside it; with one channel
            // the loop below stops before reaching alpha.
            std::array<uint8_t, 4> samples = n <= 2 ? Rgba{p[0], p[3]} : p;
            for (int c = 0; c < n; ++c) {
                putSample(rows[size_t(y)], kind.depth, first + size_t(c), samples[size_t(c)]);
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) {
        pointers.push_back(row.data());
    }
    // png_write_image() goes over the picture once for each interlace pass, which is why all rows
    // are built beforehand.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace pngtest
