#include "platform/ui/ColorContrast.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

TEST(ColorContrast, MeasuresAsTheGuidelinesDoAndDarkensTheLeast) {
    EXPECT_NEAR(contrastRatio(Color::black(), Color::whiteColor()), 21, 1e-9);
    Color barCyan = Color::rgb(0x00 / 255.0, 0xA5 / 255.0, 0xDF / 255.0);
    EXPECT_NEAR(contrastRatio(Color::systemBlue(), barCyan), 1.4, 0.1);
    Color readable = readableOn(Color::systemBlue(), barCyan);
    EXPECT_GE(contrastRatio(readable, barCyan), 4.5);
    EXPECT_LT(contrastRatio(readable, barCyan), 4.6) << "no darker than needed";
    EXPECT_EQ(readableOn(Color::black(), Color::whiteColor()), Color::black());
}

} // namespace
} // namespace platform::ui
