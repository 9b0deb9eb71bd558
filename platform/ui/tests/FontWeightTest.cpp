// The font weights and the italic style reach Pango: thinner weights put less ink on the page,
// and an italic request gets a slanted face even where the family has no italic of its own.
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

class FontWeightTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::pinTestFonts(); }

    static Image::Ptr drawn(const std::string& text, const Font& font) {
        return Image::render({200, 80}, 1, [&](GraphicsContext& ctx) {
            ctx.drawText(text, {10, 10, 180, 60}, {font}, Color::black());
        });
    }
    static double ink(const Image& image) {
        double sum = 0;
        for (int y = 0; y < image.pixelHeight(); ++y) {
            for (int x = 0; x < image.pixelWidth(); ++x) {
                sum += image.pixelAt(x, y).a;
            }
        }
        return sum;
    }
    // The mean x of the ink in a band of rows.
    static double inkCentre(const Image& image, int fromY, int toY) {
        double weighted = 0;
        double total = 0;
        for (int y = fromY; y < toY; ++y) {
            for (int x = 0; x < image.pixelWidth(); ++x) {
                weighted += x * image.pixelAt(x, y).a;
                total += image.pixelAt(x, y).a;
            }
        }
        return total > 0 ? weighted / total : 0;
    }
};

// DejaVu has three weights (extra-light, book, bold); each request lands on the nearest.
TEST_F(FontWeightTest, ThinWeightsDrawLessInkAndHeavyOnesMore) {
    auto inkOf = [](FontWeight weight) {
        return ink(*drawn("Hamburg", Font::system(30, weight)));
    };
    double regular = inkOf(FontWeight::Regular);
    EXPECT_LT(inkOf(FontWeight::UltraLight), regular);
    EXPECT_LT(inkOf(FontWeight::Light), regular);
    EXPECT_GT(inkOf(FontWeight::Semibold), regular);
    EXPECT_GT(inkOf(FontWeight::Black), regular);
}

TEST_F(FontWeightTest, AnItalicRequestForAMissingFamilySlantsTheFallbackFace) {
    Font missing("NoSuchFace-UltraLightItalic,Sans", 48, FontWeight::UltraLight);
    auto upright = drawn("l", missing);
    auto slanted = drawn("l", missing.withItalic(true));
    // A slanted stem leans right: its top sits further right than its foot.
    double lean = inkCentre(*slanted, 10, 35) - inkCentre(*slanted, 45, 70);
    double straight = inkCentre(*upright, 10, 35) - inkCentre(*upright, 45, 70);
    EXPECT_GT(lean, 3);
    EXPECT_NEAR(straight, 0, 1);
}

} // namespace
} // namespace platform::ui
