/*
 * Checks the bitmap converters from source image to black-or-white answers, and in places on to
 * printer commands. Small synthetic pictures pin down size, rotation, the black threshold,
 * transparency and reads past the edge. Error diffusion is compared with a hand-worked 2 x 2 case
 * and with a separate reference implementation. Conversion from streamed PNG rows has to agree
 * with conversion from the decoded surface, and unusable images have to produce no commands.
 */
#include "platform/graphics/PngRows.h"
#include "printer-extension/graphics/SCBBitmap.h"
#include "printer-extension/graphics/SCBBitmapConverter.h"
#include "printer-extension/graphics/SDCBBitmapConverter.h"
#include "printer-extension/graphics/tests/ReferenceRaster.h"
#include "printer-extension/graphics/tests/TestImages.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// Width 0 or -1 asks for the picture's own width. When bothScale is false only the width changes;
// when true the height follows in proportion.
struct SizeCase {
    int64_t imageWidth, imageHeight, width;
    bool bothScale;
    int64_t rotation;
    int64_t expectedWidth, expectedHeight;
};

class ConverterSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ConverterSize, FollowsWidthScaleAndRotation) {
    const SizeCase& c = GetParam();
    CairoImage image = testimages::solid(c.imageWidth, c.imageHeight, kWhite);
    SCBBitmapConverter converter(image.get(), false, c.width, c.bothScale, c.rotation);
    EXPECT_EQ(converter.width(), c.expectedWidth);
    EXPECT_EQ(converter.height(), c.expectedHeight);
}

// The requested width applies after rotation: 200 x 100 turned once is 100 x 200, and a width of
// 50 halves that to 50 x 100. Without rotation, 192 x 100 at width 384 doubles to 384 x 200.
INSTANTIATE_TEST_SUITE_P(
    Table, ConverterSize,
    testing::Values(SizeCase{200, 100, -1, true, 0, 200, 100}, // own width kept
                    SizeCase{200, 100, 0, true, 0, 200, 100},  // 0 is the default too
                    SizeCase{200, 100, -1, true, 1, 100, 200}, // quarter turn
                    SizeCase{200, 100, -1, true, 2, 100, 200},
                    SizeCase{200, 100, -1, true, 3, 200, 100},
                    SizeCase{200, 100, 384, false, 0, 384, 100}, // across the paper only
                    SizeCase{192, 100, 384, true, 0, 384, 200},
                    SizeCase{768, 1000, 384, true, 0, 384, 500},
                    SizeCase{200, 100, 50, true, 1, 50, 100},
                    SizeCase{200, 100, -1, true, 4, 200, 100}, // unknown rotations: none
                    SizeCase{200, 100, -1, true, -1, 200, 100}));

// Where the top-left black pixel of a 3 x 2 picture lands after each rotation.
TEST(Converter, RotationMovesTheTopLeftPixel) {
    CairoImage image =
        testimages::blackWhere(3, 2, [](int64_t x, int64_t y) { return x == 0 && y == 0; });
    struct Case {
        int64_t rotation, x, y;
    };
    // Rotation 1 is a quarter turn clockwise, 2 a quarter turn the other way and 3 a half turn. In
    // the 2 x 3 result of a clockwise turn the top-left pixel lands at the top right, (1, 0).
    for (Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 0, 2}, Case{3, 2, 1}}) {
        SCBBitmapConverter converter(image.get(), false, -1, true, c.rotation);
        int blacks = 0;
        for (int64_t y = 0; y < converter.height(); ++y) {
            for (int64_t x = 0; x < converter.width(); ++x) {
                blacks += converter.isPixelBlack(x, y) ? 1 : 0;
            }
        }
        // Exactly one black pixel shows that the turn neither smeared nor repeated it.
        EXPECT_EQ(blacks, 1) << "rotation " << c.rotation;
        EXPECT_TRUE(converter.isPixelBlack(c.x, c.y)) << "rotation " << c.rotation;
    }
}

TEST(Converter, BlackRuleAndGreyLevels) {
    struct Case {
        uint32_t argb;
        bool black;
        int64_t grey;
    };
    // The threshold lies between channel sums: 7E + 7F + 7F is 380 and black, 3 x 7F is 381 and
    // white. Grey is one and a half times the level, cut to a whole number and capped: 127 gives
    // 190, 100 gives 150, and 200 would give 300 but stops at 255.
    for (Case c :
         {Case{0xFF7E7F7F, true, 190}, Case{0xFF7F7F7F, false, 190}, Case{0xFF646464, true, 150},
          Case{0xFFC8C8C8, false, 255}, Case{0x00000000, false, 255}, Case{0xFF000000, true, 0}}) {
        CairoImage image = testimages::solid(1, 1, c.argb);
        SCBBitmapConverter converter(image.get(), false, -1, true, 0);
        EXPECT_EQ(converter.isPixelBlack(0, 0), c.black) << std::hex << c.argb;
        EXPECT_EQ(converter.getPixelGrayLevel(0, 0), c.grey) << std::hex << c.argb;
    }
}

TEST(Converter, TransparentIsWhiteWithAndWithoutDiffusion) {
    // A fully transparent pixel has zero in its colour channels as well, so judging it by colour
    // alone would make it black.
    CairoImage image = testimages::solid(16, 16, 0x00000000);
    for (bool diffusion : {false, true}) {
        SCBBitmapConverter converter(image.get(), diffusion, -1, true, 0);
        for (int64_t y = 0; y < 16; ++y) {
            for (int64_t x = 0; x < 16; ++x) {
                ASSERT_FALSE(converter.isPixelBlack(x, y)) << x << "," << y;
            }
        }
        platform::Bytes commands;
        SCBBitmap::appendOnyxPRNT(commands, converter, 0, true);
        // The last byte is the 16 rows in hex; a blank picture sends no dot data.
        EXPECT_EQ(platform::hexString(commands), "1B 49 10");
    }
}

TEST(Converter, TransparentPngPixelsPrintWhite) {
    CairoImage image =
        testimages::make(8, 1, [](int64_t x, int64_t) { return x < 4 ? 0u : kBlack; });
    CairoImage decoded = decodePngImage(testimages::encodePng(image.get()));
    ASSERT_TRUE(decoded);
    SCBBitmapConverter converter(decoded.get(), false, -1, true, 0);
    platform::Bytes commands;
    SCBBitmap::appendOnyxPRNT(commands, converter, 0, true);
    // The final byte 0F is the whole picture: four transparent dots clear, then four black dots
    // set.
    EXPECT_EQ(platform::hexString(commands), "1B 1D 53 01 01 00 01 00 00 0F");
}

TEST(Converter, ReadsOutsideThePictureAsWhite) {
    CairoImage image = testimages::solid(5, 3, kBlack);
    SCBBitmapConverter converter(image.get(), false, -1, true, 0);
    EXPECT_TRUE(converter.isPixelBlack(4, 2));
    // The picture is black throughout, so a white answer here must come from outside it. Column 11
    // lies seven past the last one, as far as an eight-dot byte starting on the last column can
    // reach.
    EXPECT_FALSE(converter.isPixelBlack(5 + 6, 0));
    EXPECT_FALSE(converter.isPixelBlack(0, 3 + 6));
    EXPECT_FALSE(converter.isPixelBlack(-1, 0));
}

// A 2 x 2 picture of (40, 40, 40): grey 60, darkness 195 per pixel. The serpentine pass makes a
// checkerboard: white, black / (backwards) white, black read right to left.
TEST(Converter, SerpentineDiffusionSpreadsTheError) {
    // With the integer steps of SerpentineDither, 195 stays white and passes 7 x 12 = 84 ahead, so
    // the second pixel reaches 279 and turns black. The row below receives 63 on the left and 17
    // on the right. Read from the right, 195 + 17 = 212 is white and passes 91 on, and 195 + 63 +
    // 91 = 349 is black.
    CairoImage image = testimages::solid(2, 2, 0xFF282828);
    SCBBitmapConverter converter(image.get(), true, -1, true, 0);
    EXPECT_FALSE(converter.isPixelBlack(0, 0));
    EXPECT_TRUE(converter.isPixelBlack(1, 0));
    EXPECT_TRUE(converter.isPixelBlack(0, 1));
    EXPECT_FALSE(converter.isPixelBlack(1, 1));
    // Diffused pixels are stored as opaque pure black or pure white, with no grey left.
    ARGBPixel black = converter.pixel(1, 0);
    ARGBPixel white = converter.pixel(0, 0);
    EXPECT_EQ(black.alpha, 255);
    EXPECT_EQ(black.red + black.green + black.blue, 0);
    EXPECT_EQ(white.red + white.green + white.blue, 3 * 255);
}

TEST(Converter, DiffusionMatchesTheWholeTableForm) {
    // Both odd sizes matter: 97 is no multiple of eight, and 41 rows run through both directions
    // of the serpentine.
    CairoImage image = testimages::photo(97, 41);
    SCBBitmapConverter plain(image.get(), false, -1, true, 0);
    SCBBitmapConverter dithered(image.get(), true, -1, true, 0);
    // The reference reads its pixels from the undithered converter, so both sides start from the
    // same colours and a difference can only come from the diffusion.
    auto expected = referenceraster::blackDots(
        97, 41,
        [&](int64_t x, int64_t y) {
            ARGBPixel p = plain.pixel(x, y);
            return uint32_t{p.alpha} << 24 | uint32_t{p.red} << 16 | uint32_t{p.green} << 8 |
                   p.blue;
        },
        true);
    for (int64_t y = 0; y < 41; ++y) {
        for (int64_t x = 0; x < 97; ++x) {
            ASSERT_EQ(dithered.isPixelBlack(x, y),
                      expected[static_cast<size_t>(y)][static_cast<size_t>(x)])
                << x << "," << y;
        }
    }
}

// Rows streamed from a PNG convert, plain and dithered, exactly as the decoded surface does.
TEST(Converter, StreamedRowsConvertAsTheDecodedImage) {
    // Every eleventh column is transparent, and returns plain 0 because cairo stores colour
    // multiplied by alpha. The opaque pixels vary in all three channels, so swapped channels would
    // show.
    CairoImage image = testimages::make(97, 41, [](int64_t x, int64_t y) -> uint32_t {
        auto v = static_cast<uint32_t>((x * 7 + y * 13) % 256);
        uint32_t alpha = x % 11 == 0 ? 0 : 255;
        return alpha == 0 ? 0 : alpha << 24 | v << 16 | (255 - v) << 8 | (v / 2);
    });
    platform::Bytes png = testimages::encodePng(image.get());
    CairoImage decoded = decodePngImage(png);
    for (bool diffusion : {false, true}) {
        // Rows are opened anew for each pass, so the dithered run does not depend on how far the
        // plain one has read.
        auto rows = platform::PngRows::open(png);
        ASSERT_TRUE(rows.ok());
        SCBBitmapConverter streamed(**rows, diffusion);
        SCBBitmapConverter drawn(decoded.get(), diffusion, -1, true, 0);
        ASSERT_EQ(streamed.width(), 97);
        ASSERT_EQ(streamed.height(), 41);
        // The comparison runs seven pixels past both edges, so the white surround has to agree as
        // well.
        for (int64_t y = 0; y < 41 + 7; ++y) {
            for (int64_t x = 0; x < 97 + 7; ++x) {
                ASSERT_EQ(streamed.isPixelBlack(x, y), drawn.isPixelBlack(x, y))
                    << x << "," << y << " diffusion " << diffusion;
            }
        }
    }
}

TEST(Converter, DiffusionOfOneRowAndOneColumnStaysInside) {
    // In a picture one pixel wide the shares meant for neighbouring columns have nowhere to go,
    // and in one a single row high the shares for the next row do not either. The 1 x 1 picture
    // combines both.
    for (auto [w, h] : {std::pair<int64_t, int64_t>{1, 50}, {50, 1}, {1, 1}}) {
        CairoImage image = testimages::solid(w, h, 0xFF505050);
        SCBBitmapConverter converter(image.get(), true, -1, true, 0);
        int64_t blacks = 0;
        for (int64_t y = 0; y < h; ++y) {
            for (int64_t x = 0; x < w; ++x) {
                blacks += converter.isPixelBlack(x, y) ? 1 : 0;
            }
        }
        EXPECT_LE(blacks, w * h);
        EXPECT_EQ(converter.width(), w);
    }
}

TEST(Converter, BadImagesGiveAnEmptyConverterAndNoBytes) {
    CairoImage undecodable = decodePngImage(platform::bytesOf("not a png at all"));
    EXPECT_FALSE(undecodable);
    CairoImage empty(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0));
    CairoImage line = testimages::solid(100, 1, kBlack); // 10 wide keeps 0 rows
    CairoImage tall = testimages::solid(1, 100, kBlack); // the height overflows int64_t
    struct Case {
        cairo_surface_t* image;
        int64_t width;
    };
    // The first two have no pixels to read. The 100 x 1 line at width 10 would be a tenth of a row
    // high, which cuts to 0. At 2^40 it is far too wide to draw, and the 1 x 100 column at the
    // largest width would need a hundred times that in height.
    for (Case c : {Case{undecodable.get(), -1}, Case{empty.get(), -1}, Case{line.get(), 10},
                   Case{line.get(), int64_t{1} << 40},
                   Case{tall.get(), std::numeric_limits<int64_t>::max()}}) {
        SCBBitmapConverter converter(c.image, true, c.width, true, 0);
        EXPECT_EQ(converter.width(), 0);
        EXPECT_EQ(converter.height(), 0);
        // All the command forms share one buffer, so a single check at the end covers each of
        // them.
        platform::Bytes commands;
        SCBBitmap::appendOnyxPRNT(commands, converter, 0, true);
        SCBBitmap::appendOnyxPRNTL(commands, converter, 0, true);
        SCBBitmap::appendOnyxLine(commands, converter, 0, true);
        SCBBitmap::appendOnyxGraphic(commands, converter, 0, true);
        SCBBitmap::appendEscPos(commands, converter, 0, true);
        SCBBitmap::appendEscPosPageMode(commands, converter, 0, true);
        SCBBitmap::appendEscPosMobile(commands, converter, 0, true, false);
        SCBBitmap::appendOnyxDotImpact(commands, converter, 0, true);
        EXPECT_TRUE(commands.empty());
    }
}

// 50 x 50 is stretched 3.2 times across and shrunk to 0.8 down.
TEST(Converter, DisplayConverterStretchesWithoutKeepingTheAspect) {
    CairoImage image = testimages::solid(50, 50, kBlack);
    SDCBBitmapConverter converter(image.get(), false, 160, 40);
    EXPECT_EQ(converter.width(), 160);
    EXPECT_EQ(converter.height(), 40);
    // A black far corner shows that the picture fills the whole target instead of being fitted
    // inside it.
    EXPECT_TRUE(converter.isPixelBlack(159, 39));
    SDCBBitmapConverter own(image.get(), false, 0, 10);
    EXPECT_EQ(own.width(), 50);
    EXPECT_EQ(own.height(), 10);
}

} // namespace
