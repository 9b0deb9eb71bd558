/*
 * Checks the conversions between raw RGBA bytes, PNG data, laid-out text and the image type that
 * the printer kit prints from. The tests share no state and touch no printer. Failure shows as a
 * null image or an empty vector, so the checks look at the returned value.
 */
#include "app/escpos-printer/ImageHelper.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageHelper, Rgba8BitmapsRoundTripPremultiplied) {
    // Opaque red, green 64 at alpha 128, and a fully transparent pixel. No colour byte exceeds its
    // alpha, as premultiplied storage requires.
    std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 64, 0, 128, 0, 0, 0, 0};
    auto image = ImageHelper::convertBitmapRGBA8ToUIImage(pixels, 3, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(ImageHelper::width(image), 3);
    EXPECT_EQ(ImageHelper::height(image), 1);
    EXPECT_EQ(ImageHelper::convertUIImageToBitmapRGBA8(image), pixels);
}

TEST(ImageHelper, ABufferTooSmallForItsSizeGivesNoImage) {
    // One pixel needs 4 bytes and only 3 are given.
    EXPECT_FALSE(ImageHelper::convertBitmapRGBA8ToUIImage({1, 2, 3}, 1, 1));
    EXPECT_TRUE(ImageHelper::convertUIImageToBitmapRGBA8(nullptr).empty());
}

TEST(ImageHelper, ResizeLeavesEmptyAndSameSizedImagesAlone) {
    auto image =
        ImageHelper::convertBitmapRGBA8ToUIImage(std::vector<uint8_t>(4 * 4 * 4, 255), 4, 4);
    // Compares pointers: for an unchanged size the very image passed in comes back.
    EXPECT_EQ(ImageHelper::resizeImageWithNewSize(4, 4, image), image);
    EXPECT_EQ(ImageHelper::resizeImageWithNewSize(8, 8, nullptr), nullptr);
    auto larger = ImageHelper::resizeImageWithNewSize(8, 2, image);
    EXPECT_EQ(ImageHelper::width(larger), 8);
    EXPECT_EQ(ImageHelper::height(larger), 2);
}

TEST(ImageHelper, BytesThatAreNoPngGiveNoImage) {
    EXPECT_FALSE(ImageHelper::imageWithPngData(platform::bytesOf("GIF89a")));
    EXPECT_FALSE(ImageHelper::imageWithPngData({}));
}

TEST(ImageHelper, TextIsLaidOutAtTheGivenWidthInBlack) {
    auto image = ImageHelper::imageWithText("Total 12.50", 192);
    EXPECT_EQ(ImageHelper::width(image), 192);
    EXPECT_GT(ImageHelper::height(image), 5);
    bool inked = false;
    // A set bit is a black dot, so one byte other than zero proves that something was drawn.
    for (const auto& row : ImageHelper::monochromeRows(image)) {
        for (uint8_t b : row) {
            inked = inked || b != 0;
        }
    }
    EXPECT_TRUE(inked);
}

} // namespace
