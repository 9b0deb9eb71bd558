/*
 * Checks how images become black and white dots for printing and for a display tag. Small grey
 * images are built in memory through cairo, converted, and compared with dots worked out
 * beforehand. In dithered output each dot takes one entry, 1 for black, with rows padded to whole
 * bytes of eight dots; the display bitmap packs eight dots into a byte.
 */
#include "payment/AudioReaderSDK/contactless/ImageDithering.h"

#include "platform/ui/Image.h"

#include <gmock/gmock.h>

namespace payment {
namespace {

using platform::Bytes;

// An opaque image of `width` × `height` pixels at `scale`, each pixel grey `level(x, y)`.
std::shared_ptr<const platform::ui::Image>
greyImage(int width, int height, double scale, const std::function<uint8_t(int, int)>& level) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are found through cairo's stride, which may be larger than four bytes per pixel
        // times the width.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = level(x, y);
            // The same level goes into red, green and blue, so 100 (0x64) becomes 0xFF646464.
            row[x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    }
    // Cairo must be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(surface);
    return std::make_shared<platform::ui::Image>(surface, scale);
}

std::shared_ptr<const platform::ui::Image> flatImage(int width, int height, uint8_t level,
                                                     double scale = 1) {
    return greyImage(width, height, scale, [level](int, int) { return level; });
}

// The first row goes on from the note below: column 3 holds 100 - 49 = 51, goes black and pushes
// 22 into column 4, whose 122 is still black.
TEST(ImageDithering, GreyHundredDiffusesIntoTheKnownPattern) {
    // Worked by hand: column 1 goes black and pushes 43 into column 2, which then turns white and
    // pulls 49 out of column 3; the second row gets the first row's error from below.
    const Bytes expected{0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // Five columns and two rows start at column 3 of a row two bytes wide, hence 16 entries per
    // row.
    EXPECT_EQ(ditherGreyRows(std::vector<uint8_t>(10, 100), 5, 2, 3, 2), expected);

    int bytesPerRow = 0;
    const auto fromImage =
        PREFIX_getDitheredData(flatImage(5, 2, 100), DitherAlignLeft, 16, bytesPerRow);
    ASSERT_TRUE(fromImage.has_value());
    // Five columns round up to one byte, so three white entries end each row.
    EXPECT_EQ(bytesPerRow, 1);
    EXPECT_EQ(*fromImage, (Bytes{1, 1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0}));
}

TEST(ImageDithering, WhiteStaysWhiteAndBlackGoesAllBlack) {
    int bytesPerRow = 0;
    const auto white =
        PREFIX_getDitheredData(flatImage(12, 3, 255), DitherAlignLeft, 200, bytesPerRow);
    ASSERT_TRUE(white.has_value());
    EXPECT_EQ(bytesPerRow, 2);
    EXPECT_EQ(std::count(white->begin(), white->end(), 1), 0);

    const auto black =
        PREFIX_getDitheredData(flatImage(12, 3, 0), DitherAlignLeft, 200, bytesPerRow);
    ASSERT_TRUE(black.has_value());
    EXPECT_EQ(std::count(black->begin(), black->end(), 1), 12 * 3);
    // Twelve columns take two bytes, or 16 entries; entry 15 is the last of the first row's four
    // spare ones.
    EXPECT_EQ((*black)[15], 0) << "the row's spare columns stay white";
}

TEST(ImageDithering, AlignmentPlacesTheImageAndSetsTheRowLength) {
    struct Case {
        int width;
        int align;
        int maxWidth;
        int offset;
        int bytesPerRow;
    };
    // Ten columns in 16 leave six free: centring puts three on the left and right alignment all
    // six. The 300-column image is cut to 200, which makes 25 bytes.
    const Case cases[] = {
        {10, DitherAlignCentre, 16, 3, 2},    {10, DitherAlignRight, 16, 6, 2},
        {10, DitherAlignLeft, 16, 0, 2},      {8, 7, 16, 0, 1}, // any other value is left
        {300, DitherAlignCentre, 200, 0, 25},
    };
    for (const auto& c : cases) {
        int bytesPerRow = 0;
        const auto out =
            PREFIX_getDitheredData(flatImage(c.width, 1, 0), c.align, c.maxWidth, bytesPerRow);
        ASSERT_TRUE(out.has_value()) << c.width << " align " << c.align;
        EXPECT_EQ(bytesPerRow, c.bytesPerRow) << c.width << " align " << c.align;
        // The image is entirely black, so the first 1 marks its left edge.
        const auto first = std::find(out->begin(), out->end(), 1) - out->begin();
        EXPECT_EQ(first, c.offset) << c.width << " align " << c.align;
        EXPECT_EQ(std::count(out->begin(), out->end(), 1), std::min(c.width, c.maxWidth));
    }
}

TEST(ImageDithering, SizesCountInPointsAndAnEmptyImageGivesNothing) {
    int bytesPerRow = 5;
    // At scale 2, 32 by 4 pixels count as 16 by 2 points: two bytes per row and 32 entries.
    const auto doubled =
        PREFIX_getDitheredData(flatImage(32, 4, 0, 2), DitherAlignLeft, 200, bytesPerRow);
    ASSERT_TRUE(doubled.has_value());
    EXPECT_EQ(bytesPerRow, 2);
    EXPECT_EQ(doubled->size(), 16u * 2);

    bytesPerRow = 5;
    EXPECT_FALSE(PREFIX_getDitheredData(nullptr, DitherAlignLeft, 200, bytesPerRow));
    // One pixel at scale 2 is half a point, which makes no column. The 5 set beforehand shows that
    // a refused image leaves bytesPerRow unchanged.
    EXPECT_FALSE(PREFIX_getDitheredData(flatImage(1, 4, 0, 2), DitherAlignLeft, 200, bytesPerRow));
    EXPECT_EQ(bytesPerRow, 5);
}

TEST(ImageDithering, ADisplayTagBitmapPacksBlackAsSetBitsAndKeepsToTheScreen) {
    // Black left half, white right half.
    const auto image = greyImage(16, 100, 1, [](int x, int) { return x < 8 ? 0 : 255; });
    const auto bitmap = displayTagBitmap(image, 10);
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(bitmap->width, 16);
    // Starting at row 10, the image has 86 rows left before row 96, where the screen ends.
    EXPECT_EQ(bitmap->rows, 86) << "the rows below the screen are cut";
    // Two bytes for each row, followed by 256 further bytes; the check at 2 * 86 reads the first
    // of those.
    ASSERT_EQ(bitmap->bits.size(), 2u * 86 + 256);
    EXPECT_EQ(bitmap->bits[0], 0xFF);
    EXPECT_EQ(bitmap->bits[1], 0x00);
    EXPECT_EQ(bitmap->bits[2 * 85], 0xFF);
    EXPECT_EQ(bitmap->bits[2 * 86], 0x00);

    // A start at row 96 leaves no rows, yet still gives a bitmap.
    EXPECT_EQ(displayTagBitmap(image, 96)->rows, 0);
    EXPECT_EQ(displayTagBitmap(flatImage(300, 2, 0), 0)->width, 200);
}

} // namespace
} // namespace payment
