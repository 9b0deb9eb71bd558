// The shimmer of the animating label, seen in frames drawn at set times of the virtual clock:
// the highlight band crosses the text from left to right every 3 s.
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVAnimatingLabel.h"
#include "payment/checkout/ZUDLocationManager.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <array>

namespace payment {
namespace {

using namespace platform;
using ui::make;

// Draws the label through a headless host and reads the shimmer back from the pixels, so the tests
// judge what is on screen as well as the label's own state. The fixture puts a 300 by 40 label on
// a screen and lays it out; shimmer() counts highlighted pixels by thirds of the text, and
// bandAt() reduces those counts to one position. Time moves when a test calls host.advance(), so a
// test starts the animation, advances the clock and then samples a frame.
struct AnimatingLabel : ::testing::Test {
    ui::HeadlessHost host;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<NRVAnimatingLabel> label = make<NRVAnimatingLabel>(ui::Rect{0, 0, 300, 40});

    static void SetUpTestSuite() { ui::test::pinTestFonts(); }
    void SetUp() override {
        host.setRootViewController(screen);
        label->setText("Please sign here");
        screen->view().addSubview(label);
        // Layout has to come before startAnimation(): a label that has not been laid out refuses
        // to start, as the first test shows.
        label->layoutIfNeeded();
    }

    // Highlighted pixels in the left, middle and right third of the text.
    std::array<int, 3> shimmer() {
        auto image = *ui::Image::fromPNG(host.snapshotPNG(*label), 1);
        // Frames are in points and the image is in pixels. An image 600 pixels wide for the 300
        // point label gives a scale of 2, so pixel 100 lies at point 50.
        double scale = image->pixelWidth() / label->bounds().width();
        ui::Rect text = label->secondaryLabel().frame();
        std::array<int, 3> counts{};
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = int(text.minX() * scale); x < int(text.maxX() * scale); ++x) {
                auto p = image->pixelAt(x, y);
                // Counts solid red pixels. The black base text fails the red test and a white
                // background fails the green one, so what remains is the highlight copy seen
                // through the mask.
                if (p.a > 128 && p.r > 150 && p.g < 90) {
                    // The cast truncates toward zero, so a first column slightly left of the text
                    // still counts as third 0; min keeps a rounding result of 3 inside the array.
                    int third = std::min(2, int((x / scale - text.minX()) * 3 / text.width()));
                    ++counts[static_cast<size_t>(third)];
                }
            }
        }
        return counts;
    }
    // Which third the band lights most; -1 when nothing is lit.
    int bandAt() {
        auto c = shimmer();
        if (c[0] + c[1] + c[2] == 0) {
            return -1;
        }
        // On a tie max_element returns the first, so the leftmost of equally lit thirds wins.
        return int(std::max_element(c.begin(), c.end()) - c.begin());
    }
};

TEST_F(AnimatingLabel, StartsStillInDarkBoldText) {
    EXPECT_EQ(label->primaryLabel().textColor(), ui::Color::black());
    EXPECT_EQ(label->font(), KelvoFont::kelvoBoldFontOfSize(18));
    EXPECT_EQ(label->highlightTextColor(), ui::Color::red());
    EXPECT_TRUE(label->secondaryLabel().isHidden());
    EXPECT_EQ(bandAt(), -1);

    auto unlaid = make<NRVAnimatingLabel>();
    unlaid->startAnimation();
    EXPECT_FALSE(unlaid->isAnimating()) << "nothing to slide before the first layout";
}

TEST_F(AnimatingLabel, TheBandCrossesTheTextEveryThreeSeconds) {
    label->startAnimation();
    const double width = label->maskLayer().bounds().width();
    ASSERT_GT(width, 0);
    struct Frame {
        double at;
        // Expected thirds repeat with the 3 s period: 3.75 is 0.75 s into the second pass, and
        // 8.25 is 2.25 s into the third.
        int third;
    } frames[] = {{0.75, 0}, {1.5, 1}, {2.25, 2}, {3.75, 0}, {4.5, 1}, {8.25, 2}};
    double now = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(f.at);
        // advance() takes a step and not an absolute time, hence the difference from the previous
        // frame.
        host.advance(seconds(f.at - now));
        now = f.at;
        EXPECT_EQ(bandAt(), f.third);
    }
    double phase = std::fmod(now, 3.0) / 3.0;
    // The mask slides from -width to +width in one pass. At 8.25 s the phase is 0.75, so the
    // expected offset is half a width to the right, within 2 points.
    EXPECT_NEAR(label->maskLayer().presentationTransform().tx, -width + 2 * width * phase, 2);
}

TEST_F(AnimatingLabel, StoppingHidesItAndStartingBeginsFromTheLeft) {
    label->startAnimation();
    host.advance(seconds(1.5));
    label->stopAnimation();
    EXPECT_EQ(bandAt(), -1);
    host.advance(seconds(0.75));
    // Had the animation gone on unseen, 2.25 s would put the band in the right third.
    EXPECT_EQ(bandAt(), -1);
    label->startAnimation();
    host.advance(seconds(0.75));
    // Resuming from the stopped position would give third 2; the left third proves a new pass.
    EXPECT_EQ(bandAt(), 0);
}

TEST_F(AnimatingLabel, ComingBackToTheForegroundRestartsOnlyARunningShimmer) {
    label->startAnimation();
    host.advance(seconds(1.5));
    NotificationCenter::defaultCenter().post(kUIApplicationWillEnterForegroundNotification);
    host.advance(seconds(0.75));
    EXPECT_EQ(bandAt(), 0) << "a fresh pass";

    label->stopAnimation();
    // The notification must not revive a stopped label. A restarted one would show the band in the
    // middle after 1.5 s.
    NotificationCenter::defaultCenter().post(kUIApplicationWillEnterForegroundNotification);
    host.advance(seconds(1.5));
    EXPECT_FALSE(label->isAnimating());
    EXPECT_EQ(bandAt(), -1);
}

TEST_F(AnimatingLabel, EachColourGoesToItsOwnCopy) {
    label->setTextColor(ui::Color::blue());
    EXPECT_EQ(label->primaryLabel().textColor(), ui::Color::blue());
    EXPECT_EQ(label->secondaryLabel().textColor(), ui::Color::red());
    label->setHighlightTextColor(ui::Color::whiteColor());
    EXPECT_EQ(label->secondaryLabel().textColor(), ui::Color::whiteColor());
    EXPECT_EQ(label->primaryLabel().textColor(), ui::Color::blue());
}

} // namespace
} // namespace payment
