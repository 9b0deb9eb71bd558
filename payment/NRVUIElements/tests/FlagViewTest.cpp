// The flag's drawing, probed at the corners and the notch of its outline, and its sizing.
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/ZUDFlagView.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace platform;
using ui::make;

struct FlagView : ::testing::Test {
    ui::HeadlessHost host;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();

    // Label sizes are compared with measured text, which needs fixed fonts.
    static void SetUpTestSuite() { ui::test::pinTestFonts(); }
    void SetUp() override { host.setRootViewController(screen); }

    std::shared_ptr<ZUDFlagView> flag(ui::Rect frame) {
        auto v = make<ZUDFlagView>(frame);
        // Without this a flag that has no text paints nothing, and the outline could not be
        // probed.
        v->setDrawWithoutText(true);
        screen->view().addSubview(v);
        return v;
    }
    // The flag alone, one pixel a point, on a transparent ground.
    ui::Image::Ptr picture(ZUDFlagView& v) {
        auto png = ui::Image::fromPNG(host.snapshotPNG(v), host.window().profile().scale);
        EXPECT_TRUE(png.ok());
        return *png;
    }
};

// Plain ints, so that wanted values can be subtracted from pixel values and the difference may be
// negative.
struct Rgb {
    int r, g, b;
};

::testing::AssertionResult isRgb(ui::Image::Pixel p, Rgb want, int tolerance = 3) {
    // Colours may be off by the tolerance in each channel, but alpha must be exactly 255, so a
    // half-covered edge pixel does not pass.
    if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
        std::abs(p.b - want.b) <= tolerance && p.a == 255) {
        return ::testing::AssertionSuccess();
    }
    // The casts print the channels as numbers and not as characters.
    return ::testing::AssertionFailure()
           << "pixel (" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a)
           << ") is not (" << want.r << ", " << want.g << ", " << want.b << ")";
}

// At two pixels a point, an outline 1 point wide on a half point c covers pixels 2c - 1 and
// 2c; the pixels beside it show whether the outline fell on the half point.
TEST_F(FlagView, TheOutlineLiesOnItsCornersAndNotch) {
    auto v = flag({0, 0, 128, 128});
    auto image = picture(*v);
    // All coordinates below count pixels at two a point, so the test stops here if the scale is
    // different.
    ASSERT_EQ(image->pixelWidth(), 256);
    const Rgb outline{59, 96, 255};
    // The left edge at 2.5 covers pixels 4 and 5, so 5 is on it and 3 is clear. The right edge at
    // 126.5 covers 252 and 253, so 254 is clear.
    struct Probe {
        const char* name;
        int x, y;
        bool onOutline;
    } probes[] = {
        {"left edge at 2.5", 5, 100, true},      {"outside the left edge", 3, 100, false},
        {"right edge at 126.5", 253, 100, true}, {"outside the right edge", 254, 100, false},
        {"top edge at 2.5", 128, 5, true},       {"outside the top edge", 128, 3, false},
        {"top left corner", 5, 5, true},         {"top right corner", 253, 5, true},
        {"bottom left corner", 5, 219, true},    {"below the bottom left", 5, 224, false},
        {"bottom right corner", 253, 219, true}, {"below the bottom right", 253, 224, false},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.name);
        if (p.onOutline) {
            EXPECT_TRUE(isRgb(image->pixelAt(p.x, p.y), outline));
        } else {
            // Beside the outline nothing at all may be painted, so alpha must be zero and not
            // merely low.
            EXPECT_EQ(image->pixelAt(p.x, p.y).a, 0);
        }
    }
    // By the same rule the tip covers pixels 126 and 127 across and 200 and 201 down. The wider
    // tolerance applies to this one probe.
    EXPECT_TRUE(isRgb(image->pixelAt(127, 200), outline, 8)) << "the notch tip at 63.5, 100.5";
    EXPECT_EQ(image->pixelAt(127, 206).a, 0) << "below the notch tip";
    EXPECT_EQ(image->pixelAt(128, 240).a, 0) << "below the flag";
    EXPECT_EQ(image->pixelAt(1, 1).a, 0) << "outside the corner";
    EXPECT_TRUE(isRgb(image->pixelAt(128, 8), {63, 178, 229})) << "the top of the gradient";
    EXPECT_TRUE(isRgb(image->pixelAt(20, 216), {16, 117, 190})) << "the bottom of the gradient";

    // The simple style closes the notch. The bottom edge at 110.5 covers rows 220 and 221, and
    // pixel 127, 206, clear a moment ago, now lies inside the flag.
    v->setSimpleStyle(true);
    v->setNeedsDisplay();
    auto straight = picture(*v);
    EXPECT_TRUE(isRgb(straight->pixelAt(127, 221), outline)) << "a straight bottom at 110.5";
    EXPECT_GT(straight->pixelAt(127, 206).a, 0);
}

TEST_F(FlagView, EveryStyleButOneIsRed) {
    auto v = flag({0, 0, 128, 128});
    // Zero, a number above the one blue style and a negative one all fall back to red.
    for (int style : {0, 2, -1}) {
        SCOPED_TRACE(style);
        v->setStyle(style);
        EXPECT_TRUE(isRgb(picture(*v)->pixelAt(128, 8), {255, 73, 73}));
        // Pixel 4 is the outer half of the left outline at 2.5, so this checks the outline's
        // colour, while the probe above checks the top of the gradient.
        EXPECT_TRUE(isRgb(picture(*v)->pixelAt(4, 100), {182, 0, 0}));
    }
    v->setStyle(1);
    EXPECT_TRUE(isRgb(picture(*v)->pixelAt(4, 100), {59, 96, 255}));
}

TEST_F(FlagView, NothingIsDrawnWithoutATextUnlessAsked) {
    auto v = flag({0, 0, 128, 128});
    // Undoes what the flag helper switched on. An empty text must then count as no text.
    v->setDrawWithoutText(false);
    EXPECT_EQ(picture(*v)->pixelAt(128, 100).a, 0);
    v->setLabelText(std::string(""));
    EXPECT_EQ(picture(*v)->pixelAt(128, 100).a, 0);
}

TEST_F(FlagView, ATextSizesTheViewAndSitsBelowTheScaledTopMargin) {
    auto v = flag({0, 0, 10, 10});
    const ui::Font font = KelvoFont::kelvoBoldFontOfSize(16);
    ui::Size text = font.measureText("Neu");
    v->setLabelText(std::string("Neu"));
    // The view takes the measured text plus 4 points of width and 10 of height, whatever frame it
    // was given.
    EXPECT_EQ(v->bounds().size, (ui::Size{text.width + 4, text.height + 10}));
    v->setLabelText(std::string("i"));
    EXPECT_EQ(v->bounds().width(), 18) << "never narrower than 18 points";
    // A width the text would not produce, so any resizing by the next calls would show.
    v->setFrame({0, 0, 40, 40});
    v->setLabelText(std::string("i"));
    EXPECT_EQ(v->bounds().width(), 40) << "the same text changes nothing";
    v->setLabelFont(ui::Font::system(30));
    EXPECT_EQ(v->bounds().width(), 40) << "a new font keeps the size";

    // In a view 64 points high the text starts 5 points below the top.
    v->setLabelFont(font);
    v->setLabelText(std::string("MMMM"));
    // The frame is set after the text, because a new text resizes the view and would undo the
    // height of 64.
    v->setFrame({0, 0, 200, 64});
    auto image = picture(*v);
    // Scans from the top for the first opaque pixel with all three channels above 200. The blue
    // style's outline and gradient have a red value near 60, so only the light text can match.
    // Without a match the result is -1, which fails the lower bound below.
    auto firstInkRow = [&] {
        const auto textColour = image->pixelAt(0, 0);
        (void)textColour;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                auto p = image->pixelAt(x, y);
                if (p.a == 255 && p.r > 200 && p.g > 200 && p.b > 200) {
                    return y;
                }
            }
        }
        return -1;
    };
    int row = firstInkRow();
    // 5 points are 10 pixels at this scale; the upper bound leaves another 6 points for the space
    // above the letters.
    EXPECT_GE(row, 10) << "not above 5 points";
    EXPECT_LE(row, 10 + 2 * 6) << "the glyphs' tops sit a little below the line's top";
}

} // namespace
} // namespace payment
