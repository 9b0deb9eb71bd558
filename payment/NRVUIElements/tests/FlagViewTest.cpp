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

    static void SetUpTestSuite() { ui::test::pinTestFonts(); }
    void SetUp() override { host.setRootViewController(screen); }

    std::shared_ptr<ZUDFlagView> flag(ui::Rect frame) {
        auto v = make<ZUDFlagView>(frame);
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

MATCHER_P3(IsRgb, r, g, b, "") {
    return std::abs(arg.r - r) <= 3 && std::abs(arg.g - g) <= 3 && std::abs(arg.b - b) <= 3 &&
           arg.a == 255;
}

// At two pixels a point, the outline (1 point wide) covers pixels 2·(c - 0.5) to 2·(c + 0.5).
TEST_F(FlagView, TheOutlineLiesOnItsCornersAndNotch) {
    auto v = flag({0, 0, 128, 128});
    auto image = picture(*v);
    ASSERT_EQ(image->pixelWidth(), 256);
    const auto outline = IsRgb(59, 96, 255);
    struct Probe {
        const char* name;
        int x, y;
    } onOutline[] = {{"left edge", 4, 100},    {"right edge", 252, 100}, {"top edge", 128, 4},
                     {"top left", 4, 4},       {"top right", 252, 4},    {"bottom left", 4, 220},
                     {"notch tip", 127, 200},  {"bottom right", 252, 220}};
    for (const auto& p : onOutline) {
        SCOPED_TRACE(p.name);
        EXPECT_THAT(image->pixelAt(p.x, p.y), outline);
    }
    EXPECT_EQ(image->pixelAt(127, 206).a, 0) << "below the notch tip";
    EXPECT_EQ(image->pixelAt(128, 240).a, 0) << "below the flag";
    EXPECT_EQ(image->pixelAt(1, 1).a, 0) << "outside the corner";
    EXPECT_THAT(image->pixelAt(128, 8), IsRgb(63, 178, 229)) << "the top of the gradient";
    EXPECT_THAT(image->pixelAt(20, 216), IsRgb(16, 117, 190)) << "the bottom of the gradient";

    v->setSimpleStyle(true);
    v->setNeedsDisplay();
    auto straight = picture(*v);
    EXPECT_THAT(straight->pixelAt(127, 220), outline) << "a straight bottom at 110.5";
    EXPECT_GT(straight->pixelAt(127, 206).a, 0);
}

TEST_F(FlagView, EveryStyleButOneIsRed) {
    auto v = flag({0, 0, 128, 128});
    for (int style : {0, 2, -1}) {
        SCOPED_TRACE(style);
        v->setStyle(style);
        EXPECT_THAT(picture(*v)->pixelAt(128, 8), IsRgb(255, 73, 73));
        EXPECT_THAT(picture(*v)->pixelAt(4, 100), IsRgb(182, 0, 0));
    }
    v->setStyle(1);
    EXPECT_THAT(picture(*v)->pixelAt(4, 100), IsRgb(59, 96, 255));
}

TEST_F(FlagView, NothingIsDrawnWithoutATextUnlessAsked) {
    auto v = flag({0, 0, 128, 128});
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
    EXPECT_EQ(v->bounds().size, (ui::Size{text.width + 4, text.height + 10}));
    v->setLabelText(std::string("i"));
    EXPECT_EQ(v->bounds().width(), 18) << "never narrower than 18 points";
    v->setFrame({0, 0, 40, 40});
    v->setLabelText(std::string("i"));
    EXPECT_EQ(v->bounds().width(), 40) << "the same text changes nothing";
    v->setLabelFont(ui::Font::system(30));
    EXPECT_EQ(v->bounds().width(), 40) << "a new font keeps the size";

    // In a view 64 points high the text starts 5 points below the top.
    v->setLabelFont(font);
    v->setLabelText(std::string("MMMM"));
    v->setFrame({0, 0, 200, 64});
    auto image = picture(*v);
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
    EXPECT_GE(row, 10) << "not above 5 points";
    EXPECT_LE(row, 10 + 2 * 6) << "the glyphs' tops sit a little below the line's top";
}

} // namespace
} // namespace payment
