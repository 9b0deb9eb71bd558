/*
 * Checks PngRows against cairo's own PNG reader, and on bytes it cannot open or cannot finish. The
 * comparison test writes a patterned PNG in memory for each kind, decodes it both ways and
 * compares pixel by pixel as 32-bit words, widening grey rows first. The other two tests cover the
 * two places where trouble shows: open() turns down bytes that are no PNG, while a truncated file
 * opens and fails only as its rows are read.
 */
#include "platform/graphics/PngRows.h"
#include "platform/graphics/PngBytes.h"
#include "platform/graphics/tests/PngWriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace {

using platform::PixelFormat;
using platform::PngRows;

// Every alpha from transparent to opaque and colours across the range, changing every pixel.
pngtest::Rgba mixed(int x, int y) {
    // At (1, 0) v is 37, which gives the colours 37, 111 and 185 and, since 37 % 5 is 2, an alpha
    // of 481 % 256 = 225. Remainders 0 and 1 are set aside so that fully transparent and fully
    // opaque pixels turn up often.
    auto v = static_cast<unsigned>(x * 37 + y * 101 + x * y * 7);
    uint8_t alpha = v % 5 == 0 ? 0 : v % 5 == 1 ? 255 : static_cast<uint8_t>(v * 13);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v * 3), static_cast<uint8_t>(v * 5),
            alpha};
}

uint32_t cairoWord(cairo_surface_t* surface, int64_t x, int64_t y) {
    uint32_t w;
    std::memcpy(&w,
                cairo_image_surface_get_data(surface) +
                    y * cairo_image_surface_get_stride(surface) + x * 4,
                4);
    // Cairo leaves the top byte of an RGB24 pixel undefined, so it is forced to opaque before
    // comparing.
    return cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ? w | 0xFF000000u : w;
}

// Our rows give exactly the pixels cairo's PNG reader gives for the same file; grey stays grey.
TEST(PngRows, ReadsEveryKindAsCairoDoes) {
    const pngtest::Kind kinds[] = {
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8},
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1},
        {"grey 4", PNG_COLOR_TYPE_GRAY, 4},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16},
        {"grey 8 with a transparent value", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"colour 8", PNG_COLOR_TYPE_RGB, 8},
        {"colour 16", PNG_COLOR_TYPE_RGB, 16},
        {"colour and alpha 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"colour and alpha 16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"palette 8 with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},
        {"interlaced colour and alpha", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
        {"interlaced grey", PNG_COLOR_TYPE_GRAY, 8, true},
    };
    // An odd width makes packed rows end inside a byte: 37 one-bit pixels fill four bytes and five
    // bits of a fifth.
    constexpr int kWidth = 37;
    constexpr int kHeight = 11;
    for (const pngtest::Kind& kind : kinds) {
        platform::Bytes png = pngtest::write(kWidth, kHeight, kind, mixed);
        cairo_surface_t* reference = platform::createSurfaceFromPngBytes(png);
        ASSERT_EQ(cairo_surface_status(reference), CAIRO_STATUS_SUCCESS) << kind.name;
        auto rows = PngRows::open(png);
        ASSERT_TRUE(rows.ok()) << kind.name;
        PngRows& r = **rows;
        ASSERT_EQ(r.width(), kWidth);
        ASSERT_EQ(r.height(), kHeight);
        // Grey8 is expected only where a grey level is all there is. Palette types carry the
        // colour bit, and a tRNS entry adds transparency, so both must come out as Argb32.
        bool grey = (kind.colourType & PNG_COLOR_MASK_COLOR) == 0 &&
                    (kind.colourType & PNG_COLOR_MASK_ALPHA) == 0 && !kind.transparentEntry;
        EXPECT_EQ(r.format(), grey ? PixelFormat::Grey8 : PixelFormat::Argb32) << kind.name;
        for (int64_t y = 0; y < kHeight; ++y) {
            const uint8_t* row = r.nextRow();
            ASSERT_NE(row, nullptr) << kind.name;
            for (int64_t x = 0; x < kWidth; ++x) {
                uint32_t expected = cairoWord(reference, x, y);
                uint32_t got;
                if (grey) {
                    uint32_t g = row[x];
                    got = 0xFF000000u | g << 16 | g << 8 | g;
                } else {
                    std::memcpy(&got, row + x * 4, 4);
                }
                ASSERT_EQ(got, expected) << kind.name << " at " << x << "," << y;
            }
        }
        EXPECT_FALSE(r.failed());
        cairo_surface_destroy(reference);
    }
}

TEST(PngRows, RefusesBytesThatAreNoPng) {
    // The last text is the eight-byte PNG signature with no chunk after it: a matching signature
    // alone must not be enough.
    for (const char* text : {"", "not a png at all", "\x89PNG\r\n\x1a\n"}) {
        EXPECT_FALSE(PngRows::open(platform::bytesOf(text)).ok()) << text;
    }
}

// A file cut in its image data opens (the header is whole) but its rows break off, and stay
// broken off.
TEST(PngRows, ReportsRowsThatBreakOff) {
    platform::Bytes png = pngtest::write(300, 300, {"colour", PNG_COLOR_TYPE_RGB, 8}, mixed);
    // The IHDR chunk ends at byte 33, well inside the half that is kept.
    png.resize(png.size() / 2);
    auto rows = PngRows::open(png);
    ASSERT_TRUE(rows.ok());
    int64_t read = 0;
    while ((*rows)->nextRow() != nullptr) {
        ++read;
    }
    EXPECT_LT(read, 300);
    EXPECT_TRUE((*rows)->failed());
    EXPECT_EQ((*rows)->nextRow(), nullptr);
}

} // namespace
