// Darkening by exposure works in linear light and keeps transparency.
#include "platform/ui/ImageExposure.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform::ui {
namespace {

TEST(ImageExposure, MinusPointNineStopsScalesLinearLight) {
    auto image = Image::render({3, 1}, 1, [](GraphicsContext& ctx) {
        ctx.fillRect({0, 0, 1, 1}, Color::whiteColor());
        ctx.fillRect({1, 0, 1, 1}, Color::white(0.5));
    });
    auto dark = exposureAdjusted(*image, -0.9);
    ASSERT_NE(dark, nullptr);
    // White: linear 1 × 2^−0.9 = 0.536, encoded 0.757 → 193.
    auto white = dark->pixelAt(0, 0);
    EXPECT_NEAR(white.r, 193, 1);
    EXPECT_EQ(white.a, 255);
    // Mid grey (128): linear 0.2158 × 0.536 = 0.1157, encoded 0.376 → 96; a plain scale of the
    // encoded value would give 69.
    EXPECT_NEAR(dark->pixelAt(1, 0).g, 96, 1);
    auto clear = dark->pixelAt(2, 0);
    EXPECT_EQ(clear.a, 0);
    EXPECT_EQ(dark->size(), image->size());
}

} // namespace
} // namespace platform::ui
