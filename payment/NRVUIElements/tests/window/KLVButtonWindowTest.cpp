// Styled buttons in a real window: held down through the X server's pointer, they draw their
// pressed colours; released, their normal ones; the tap runs the block.
#include "payment/NRVUIElements/KLVButton.h"
#include "platform/host/testing/KitWindow.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::Image;

struct Rgb {
    int r, g, b;
};

// The fixture's helpers measure drawn pixels in a snapshot, not the button's properties, so a
// colour that is set but never painted fails.
class KLVButtonWindow : public ::testing::Test {
protected:
    platform::hosttest::KitWindow kit{{400, 300}};

    std::shared_ptr<KLVButton> show(KLVButtonStyle style) {
        auto button = KLVButton::buttonWithStyle(style);
        button->setTitle("Pay");
        button->setFrame({{100, 100}, {200, 60}});
        kit.showView(button);
        kit.settle();
        return button;
    }
    // The view is encoded as PNG and decoded again, so the checks read what was drawn. A failed
    // decode is recorded without stopping the test and gives null.
    Image::Ptr picture(KLVButton& button) {
        auto image = Image::fromPNG(kit.snapshotPNG(button));
        EXPECT_TRUE(image.ok());
        return image.ok() ? *image : nullptr;
    }
    // Inside the rounded corners, left of any title.
    static Image::Pixel background(const Image& image) {
        // On a 200 by 60 picture this reads pixel (10, 30): halfway down, where the corner curves
        // are far away.
        return image.pixelAt(static_cast<int>(image.pixelWidth() * 0.05), image.pixelHeight() / 2);
    }
    // The pixel of the middle band nearest to `colour`: the title's ink if it has that colour.
    static int titleDistance(const Image& image, Rgb colour) {
        // The starting value exceeds the largest possible distance, 3 * 255 = 765, so the first
        // pixel scanned replaces it. On a 200 by 60 picture the scan covers x 50 to 149 and y 20
        // to 39.
        int best = 1 << 30;
        int y0 = image.pixelHeight() / 3;
        for (int y = y0; y < 2 * y0; ++y) {
            for (int x = image.pixelWidth() / 4; x < image.pixelWidth() * 3 / 4; ++x) {
                auto p = image.pixelAt(x, y);
                int d =
                    std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b);
                best = std::min(best, d);
            }
        }
        return best;
    }
    // One step per channel is allowed for rounding. Alpha is not compared here.
    static void expectPixel(Image::Pixel p, Rgb want, const std::string& what) {
        EXPECT_NEAR(p.r, want.r, 1) << what;
        EXPECT_NEAR(p.g, want.g, 1) << what;
        EXPECT_NEAR(p.b, want.b, 1) << what;
    }
};

TEST_F(KLVButtonWindow, HeldDownAStyleShowsItsPressedColoursAndTheTapRunsTheBlock) {
    struct Case {
        KLVButtonStyle style;
        Rgb normal, pressed, title;
    };
    for (Case c : {Case{1, {0, 119, 163}, {0, 98, 134}, {255, 255, 255}},
                   Case{4, {200, 48, 45}, {170, 36, 33}, {255, 255, 255}},
                   Case{3, {229, 229, 229}, {186, 186, 182}, {71, 73, 77}}}) {
        std::string what = "style " + std::to_string(c.style);
        auto button = show(c.style);
        int taps = 0;
        button->setAction("TouchInside", [&] { ++taps; });
        expectPixel(background(*picture(*button)), c.normal, what + " at rest");

        ASSERT_TRUE(kit.press(*button)) << what;
        // The press comes in as an event, so the test waits for the highlight before taking the
        // picture; an earlier snapshot could still show the normal colours.
        ASSERT_TRUE(kit.runUntil([&] { return button->isHighlighted(); })) << what;
        auto held = picture(*button);
        expectPixel(background(*held), c.pressed, what + " held");
        // The background alone can't pass: for style 3 the pressed colour is 115 + 113 + 105 = 333
        // away from the title's, far above 30.
        EXPECT_LT(titleDistance(*held, c.title), 30) << what << ": the title's colour";
        EXPECT_EQ(taps, 0) << what;

        ASSERT_TRUE(kit.release()) << what;
        EXPECT_TRUE(kit.runUntil([&] { return taps == 1; })) << what;
        expectPixel(background(*picture(*button)), c.normal, what + " released");
    }
}

TEST_F(KLVButtonWindow, ADisabledOutlinedButtonDrawsItsBorderInTheFadedTintAndTakesNoTap) {
    auto button = show(2);
    int taps = 0;
    button->setAction("TouchInside", [&] { ++taps; });
    button->setEnabled(false);
    auto image = picture(*button);
    auto border = image->pixelAt(image->pixelWidth() / 2, 0);
    EXPECT_NEAR(border.r, 0, 1);
    EXPECT_NEAR(border.g, 119, 1);
    EXPECT_NEAR(border.b, 163, 1);
    // 0.6 * 255 = 153.
    EXPECT_NEAR(border.a, 153, 2) << "the tint at alpha 0.6";
    EXPECT_EQ(background(*image).a, 0) << "no background";

    ASSERT_TRUE(kit.click(*button));
    // Pending events are handled before the count is read; without this a late tap would go
    // unnoticed.
    kit.settle();
    EXPECT_EQ(taps, 0);
}

} // namespace
} // namespace payment
