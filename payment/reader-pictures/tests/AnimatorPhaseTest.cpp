/*
 * Checks the animation drivers against tables of expected view states on a clock that the fixture
 * advances by hand. A driver is made from an animation record through the common factory, started,
 * and then compared with probes at given seconds; small lookup functions turn a probe's view name
 * into a view of the concrete driver. Further tests cover the order of the insertion options, stop
 * requests, restarts and letting a driver go in the middle of a pass. Probe times count from
 * start(), while the fixture takes steps, so each loop keeps the time reached so far in `now`.
 */
#include "payment/reader-pictures/KLVCardReaderAnimatorCollision.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorDoubleTap.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorInsertion.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorLEDs.h"
#include "payment/reader-pictures/KLVCardReaderAnimatorPinEntry.h"
#include "payment/reader-pictures/tests/ReaderPictureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace payment {
namespace {

using platform::ui::View;

// NaN compares unequal even to itself, so a skipped field has to be recognised with std::isnan,
// not with ==.
constexpr double skip = std::numeric_limits<double>::quiet_NaN();
// Size of the containing view. Probe positions are fractions of it: x 0.6 and y 0.5 mean the point
// (120, 150).
constexpr double width = 200;
constexpr double height = 300;

// What one of the driver's views shows at a moment of the pass; NaN fields are not checked.
struct Probe {
    double t;
    std::string view;
    double alpha = skip;
    double x = skip;
    double y = skip;
    double degrees = skip;
    double scale = skip;
};

using Views = std::function<View*(KLVCardReaderAnimator&, const std::string&)>;

// One driver run: `type` and `options` go into the animation record, `reader` is what the fixture
// reports as the connected reader, and `views` resolves the names used in `probes`.
struct DriverCase {
    std::string name;
    std::string type;
    std::vector<std::string> options;
    KLVBluetoothReaderType reader;
    Views views;
    std::vector<Probe> probes;
};

std::shared_ptr<KLVJSTransactionProgressAnimation> animation(const std::string& type,
                                                             std::vector<std::string> options) {
    auto record = std::make_shared<KLVJSTransactionProgressAnimation>();
    record->setType(type);
    record->setOptionsArray(std::move(options));
    return record;
}

// The cast to a reference throws if the factory made another class of driver. A name other than
// "led1" and "card" gives the reader view, so a misspelt name would go unnoticed.
View* insertionView(KLVCardReaderAnimator& a, const std::string& name) {
    auto& d = dynamic_cast<KLVCardReaderAnimatorInsertion&>(a);
    if (name == "led1") {
        return d.ledAnimator()->led1().get();
    }
    return name == "card" ? d.cardView().get() : d.readerView().get();
}

View* ledView(KLVCardReaderAnimator& a, const std::string& name) {
    auto& d = dynamic_cast<KLVCardReaderAnimatorLEDs&>(a);
    const std::shared_ptr<platform::ui::ImageView> leds[] = {d.led1(), d.led2(), d.led3(),
                                                             d.led4()};
    // The last character picks the view: "led3" gives '3' - '1' = 2, the third entry. Names must
    // end in 1 to 4, or the index leaves the array.
    return leds[name.back() - '1'].get();
}

View* pinView(KLVCardReaderAnimator& a, const std::string& name) {
    auto& d = dynamic_cast<KLVCardReaderAnimatorPinEntry&>(a);
    const std::shared_ptr<platform::ui::ImageView> stars[] = {d.star1(), d.star2(), d.star3(),
                                                              d.star4()};
    // "light" is handled before the index is worked out, since its last letter is no digit.
    return name == "light" ? d.highlight().get() : stars[name.back() - '1'].get();
}

View* collisionView(KLVCardReaderAnimator& a, const std::string& name) {
    auto& d = dynamic_cast<KLVCardReaderAnimatorCollision&>(a);
    return name == "card" ? d.cardView().get() : d.cardView2().get();
}

View* doubleTapView(KLVCardReaderAnimator& a, const std::string& name) {
    auto& d = dynamic_cast<KLVCardReaderAnimatorDoubleTap&>(a);
    return name == "phone" ? d.phoneView().get() : d.readerView().get();
}

// Compares the presentation values, which show where a running animation stands, not the values it
// is heading for. Centres are divided by the container's size first, so the tolerance of 0.01 is 2
// pt across and 3 pt down.
void check(const Probe& p, View& view, const std::string& where) {
    SCOPED_TRACE(where + " t=" + std::to_string(p.t) + " " + p.view);
    auto near = [](double expected, double actual, double tolerance) {
        if (!std::isnan(expected)) {
            EXPECT_NEAR(actual, expected, tolerance);
        }
    };
    near(p.alpha, view.presentationAlpha(), 0.03);
    near(p.x, view.presentationCenter().x / width, 0.01);
    near(p.y, view.presentationCenter().y / height, 0.01);
    auto transform = view.presentationTransform();
    near(p.degrees, test::degreesOf(transform), 1);
    near(p.scale, test::scaleOf(transform), 0.02);
}

void runCase(const DriverCase& c) {
    // Declared first and so destroyed last: the fixture outlives the driver and the views made
    // after it.
    test::ReaderPictureFixture fixture;
    // Set before the driver is made, so the reader type is in place from the driver's creation on.
    fixture.readerType = c.reader;
    auto containing = platform::ui::make<View>(platform::ui::Rect(0, 0, width, height));
    auto driver =
        KLVCardReaderAnimator::animatorWithContainingView(containing, animation(c.type, c.options));
    // A failed ASSERT leaves only this function; the calling loop goes on with the next case.
    ASSERT_TRUE(driver) << c.name;
    driver->start();
    double now = 0;
    for (const auto& p : c.probes) {
        // Moves by the difference to the previous probe, so probes must be listed in ascending
        // time. Two probes at the same time, such as both at 2.39 in the tap case, advance by 0.
        fixture.advance(p.t - now);
        now = p.t;
        check(p, *c.views(*driver, p.view), c.name);
    }
}

// Each driver's phases, probed just inside each phase boundary (t in seconds from start).
TEST(AnimatorPhaseTest, EveryDriverFollowsItsPhaseTable) {
    // Many probes sit 0.01 s either side of a boundary. The tap pass ends at 2.4 s: at 2.39 the
    // card is faded out at scale 0.9, at 2.41 it is back at its starting scale of 1.1, and 3.09
    // repeats the state of 0.69 one pass later. Processing peaks at 0.49 for led1 and at 0.69 for
    // led2, 0.2 s apart, and led1 peaks again at 1.89, 1.4 s after the first time. In PIN entry
    // the light changes place every 0.6 s. Fractions below 0 or above 1 lie outside the container.
    const std::vector<DriverCase> cases = {
        {"tap pass lasts 2.4 s",
         "card_insertion",
         {"tap"},
         KLVBluetoothReaderTypeAirLite,
         insertionView,
         {{0.01, "card", 0, 0.6, 0.5, -25, 1.1},
          {0.69, "card", 1, 0.6, 0.5, -25, 1.1},
          {1.09, "card", 1, 0.6, 0.5, -25, 0.9},
          {1.99, "card", 1, 0.6, 0.5, -25, 0.9},
          {2.0, "led1", 1, skip, skip, 0, 1.0},
          {2.39, "card", 0, 0.6, 0.5, -25, 0.9},
          {2.39, "led1", 0, skip, skip},
          {2.41, "card", 0, 0.6, 0.5, -25, 1.1},
          {3.09, "card", 1, 0.6, 0.5, -25, 1.1}}},
        {"swipe pass lasts 1.4 s",
         "card_insertion",
         {"swipe"},
         KLVBluetoothReaderTypeAir,
         insertionView,
         {{0.01, "card", 0, 0.35, 0.35, 0, 1},
          {0.24, "card", skip, 0.35, 0.35},
          {0.74, "card", 1, 0.65, 0.35},
          {0.99, "card", 1, 0.65, 0.35},
          {1.39, "card", 0, 0.65, 0.35},
          {1.41, "card", 0, 0.35, 0.35, 0, 1},
          {2.14, "card", 1, 0.65, 0.35}}},
        {"dip pass lasts 2.1 s",
         "card_insertion",
         {"dip"},
         KLVBluetoothReaderTypeAir,
         insertionView,
         {{0.01, "card", 1, 0.5, -1.0, -90, 1},
          {1.19, "card", 1, 0.5, 0.3, -90, 1},
          {1.69, "card", 1, 0.5, 0.3},
          {2.09, "card", 0, 0.5, 0.3},
          {2.11, "card", 1, 0.5, -1.0, -90, 1}}},
        {"processing pulses 1.0 -> 1.3 -> 1.0 on other readers",
         "processing",
         {},
         KLVBluetoothReaderTypeAirLite,
         ledView,
         {{0.19, "led1", 1, 0.3, 0.86, 0, 1.0},
          {0.49, "led1", 1, skip, skip, 0, 1.3},
          {0.69, "led2", 1, 0.433, 0.86, 0, 1.3},
          {0.79, "led1", 1, skip, skip, 0, 1.0},
          {1.09, "led4", 1, 0.7, 0.86, 0, 1.3},
          {1.39, "led4", 1, skip, skip, 0, 1.0},
          {1.89, "led1", 1, skip, skip, 0, 1.3}}},
        {"processing on the Air starts at scale 1 and settles at 0.5",
         "processing",
         {"tap"},
         KLVBluetoothReaderTypeAir,
         ledView,
         {{0.19, "led1", 1, 0.3, 0.92, 0, 1.0},
          {0.49, "led1", 1, skip, skip, 0, 0.6},
          {0.79, "led1", 1, skip, skip, 0, 0.5},
          {1.89, "led1", 1, skip, skip, 0, 0.6}}},
        {"PIN entry pass lasts 3.0 s",
         "pin_entry",
         {},
         KLVBluetoothReaderTypeAir,
         pinView,
         {{0.01, "light", skip, 0.305, 0.635},
          {0.29, "star1", 1, 0.38, 0.5},
          {0.29, "light", 1, 0.305, 0.635},
          {0.59, "light", 0, 0.305, 0.635},
          {0.61, "light", skip, 0.561, 0.635},
          {0.89, "star2", 1, 0.46, 0.5},
          {1.21, "light", skip, 0.433, 0.711},
          {1.81, "light", skip, 0.433, 0.863},
          {2.41, "light", skip, 0.689, 0.787},
          {2.69, "star4", 1, 0.62, 0.5},
          {2.69, "light", 1, 0.689, 0.787},
          {2.99, "star1", 0, skip, skip},
          {2.99, "star4", 0, skip, skip},
          {3.29, "star1", 1, skip, skip}}},
        {"collision pass lasts 2.3 s",
         "card_collision",
         {},
         KLVBluetoothReaderTypeAir,
         collisionView,
         {{0.01, "card", 0, 0.6, 0.5, -22, 0.9},
          {0.01, "card2", 0, 0.64, 0.46, -25, 0.9},
          {0.69, "card", 1, 0.6, 0.5, -22, 0.9},
          {1.89, "card", 1, -0.6, -0.5, -25, 1.1},
          {1.89, "card2", 1, 1.6, -0.5, -10, 1.1},
          {2.29, "card2", 0, 1.6, -0.5},
          {2.31, "card", 0, 0.6, 0.5, -22, 0.9},
          {2.99, "card", 1, 0.6, 0.5, -22, 0.9}}},
        {"double-tap pass lasts 7.0 s",
         "double_tap",
         {},
         KLVBluetoothReaderTypeAir,
         doubleTapView,
         {{0.99, "phone", 0, 0.5, 0.5, 0, 1},
          {0.99, "reader", 0, 0.5, 0.5},
          {1.99, "phone", 1, 0.5, 0.5, 0, 1},
          {2.99, "phone", 1},
          {3.99, "phone", 0, skip, skip, 0, 1},
          {4.01, "phone", skip, skip, skip, -25, 1.2},
          {4.99, "reader", 1},
          {4.99, "phone", 1, 0.5, 0.5, -25, 1.2},
          {5.99, "phone", 1, skip, skip, -25, 0.9},
          {6.99, "phone", 0},
          {6.99, "reader", 0},
          {7.01, "phone", 0, 0.5, 0.5, 0, 1},
          {8.99, "phone", 1, skip, skip, 0, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runCase(c);
    }
}

// The option played by each pass, read just after the pass began.
TEST(AnimatorPhaseTest, InsertionCyclesThroughItsOptionsFromTheSecond) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::pair<double, KLVInsertionAnimationType>> passes;
    };
    // Start times add up the pass lengths: tap 2.4 s, swipe 1.4 s, dip 2.1 s. Starting from the
    // second option, the first row begins passes at 0, 2.4, 3.8 and 5.9 s, each read 0.01 s later,
    // with the fourth back at tap. In the second row neither name is recognised, "Tap" because
    // case matters, so dip plays each time.
    const std::vector<Case> cases = {
        {{"dip", "tap", "swipe"},
         {{0.01, KLVInsertionAnimationTypeTap},
          {2.41, KLVInsertionAnimationTypeSwipe},
          {3.81, KLVInsertionAnimationTypeDip},
          {5.91, KLVInsertionAnimationTypeTap}}},
        {{"Tap", "chip"},
         {{0.01, KLVInsertionAnimationTypeDip}, {2.11, KLVInsertionAnimationTypeDip}}},
        // No option at all plays the dip pass.
        {{}, {{0.01, KLVInsertionAnimationTypeDip}, {2.11, KLVInsertionAnimationTypeDip}}},
    };
    for (const auto& c : cases) {
        test::ReaderPictureFixture fixture;
        auto containing = platform::ui::make<View>(platform::ui::Rect(0, 0, width, height));
        auto driver = std::dynamic_pointer_cast<KLVCardReaderAnimatorInsertion>(
            KLVCardReaderAnimator::animatorWithContainingView(
                containing, animation("card_insertion", c.options)));
        ASSERT_TRUE(driver);
        driver->start();
        double now = 0;
        for (const auto& [t, type] : c.passes) {
            fixture.advance(t - now);
            now = t;
            EXPECT_EQ(driver->currentAnimationType(), type) << "t=" << t;
        }
        // The last probe was at 2.11 s, 0.01 s into the second dip pass, so the card has barely
        // left its starting height of -1.0. The range allowed is -1.01 to -0.91.
        if (c.options.empty()) {
            auto centre = driver->cardView()->presentationCenter();
            EXPECT_NEAR(centre.y / height, -0.96, 0.05) << "the card comes down from above";
        }
    }
}

// A stop request during the first pass: what happens at the end of that pass.
TEST(AnimatorPhaseTest, StopRequestsEndPassesAsTheLifecycleSays) {
    struct Case {
        std::string type;
        std::vector<std::string> options;
        Views views;
        std::vector<Probe> afterStop;
        bool animatingAtEnd;
    };
    // The late probes fall where a further pass would show something. Processing would have led1
    // at scale 1.3 at 1.89 s, PIN entry would show star1 at 3.3, the collision its card at 3.0 and
    // the double tap its phone at 9.0; all are expected hidden. Processing and PIN entry still
    // report isAnimating() at that point, so the flag alone does not tell whether anything is
    // visible.
    const std::vector<Case> cases = {
        {"card_insertion",
         {"dip"},
         insertionView,
         {{2.09, "card", 0, 0.5, 0.3},
          {2.5, "card", 0, 0.5, 0.5, 0, 1},
          {4.0, "card", 0, 0.5, 0.5}},
         false},
        {"processing",
         {},
         ledView,
         {{1.39, "led1", 1}, {1.61, "led1", 0}, {1.89, "led1", 0, skip, skip, 0, 1.0}},
         true},
        {"pin_entry",
         {},
         pinView,
         {{2.99, "star1", 0}, {3.21, "light", 0}, {3.3, "star1", 0}, {4.0, "star1", 0}},
         true},
        {"card_collision", {}, collisionView, {{2.31, "card", 0}, {3.0, "card", 0}}, false},
        {"double_tap", {}, doubleTapView, {{7.01, "phone", 0}, {9.0, "phone", 0}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        test::ReaderPictureFixture fixture;
        fixture.readerType = KLVBluetoothReaderTypeAirLite;
        auto containing = platform::ui::make<View>(platform::ui::Rect(0, 0, width, height));
        auto driver = KLVCardReaderAnimator::animatorWithContainingView(
            containing, animation(c.type, c.options));
        ASSERT_TRUE(driver);
        driver->start();
        // Half a second lies inside every first pass, the shortest being 1.4 s. `now` starts at
        // 0.5 below, so that the probe times still count from start().
        fixture.advance(0.5);
        driver->stop();
        double now = 0.5;
        for (const auto& p : c.afterStop) {
            fixture.advance(p.t - now);
            now = p.t;
            check(p, *c.views(*driver, p.view), c.type);
        }
        EXPECT_EQ(driver->isAnimating(), c.animatingAtEnd);
    }
}

// A stop before the first start is cleared by it; a driver ended by a stop and started again
// plays one more pass.
TEST(AnimatorPhaseTest, StartClearsAnEarlierStopAndARestartPlaysOnePass) {
    test::ReaderPictureFixture fixture;
    auto containing = platform::ui::make<View>(platform::ui::Rect(0, 0, width, height));
    auto driver = std::dynamic_pointer_cast<KLVCardReaderAnimatorPinEntry>(
        KLVCardReaderAnimator::animatorWithContainingView(containing, animation("pin_entry", {})));
    ASSERT_TRUE(driver);
    // Stops a driver that has not been started; the start that follows must not inherit the
    // request.
    driver->stop();
    driver->start();
    EXPECT_FALSE(driver->shouldStopAnimation());
    // 3.29 s is 0.29 s into the second 3.0 s pass, when star1 is shown. Had the earlier stop still
    // counted, the stars would stay hidden after the first pass.
    fixture.advance(3.29);
    EXPECT_NEAR(driver->star1()->presentationAlpha(), 1, 0.03) << "a second pass runs";
    driver->stop();
    // Goes on to 6.29 s, past the end of the second pass at 6.0 s, so the stop has taken effect
    // before the restart.
    fixture.advance(3.0);
    driver->start();
    fixture.advance(0.29);
    EXPECT_NEAR(driver->star1()->presentationAlpha(), 1, 0.03) << "the restart plays";
    // Now 3.49 s after the restart, which would be 0.49 s into another pass with star1 showing;
    // alpha 0 means that no such pass began.
    fixture.advance(3.2);
    EXPECT_NEAR(driver->star1()->presentationAlpha(), 0, 0.03) << "and ends after one pass";
}

// Once the host lets a driver go, nothing keeps it alive and its views stop moving: no
// pending phase or timer reaches it.
TEST(AnimatorPhaseTest, ADriverLetGoMidPassEndsAtOnce) {
    for (const auto& type :
         {"card_insertion", "processing", "pin_entry", "card_collision", "double_tap"}) {
        SCOPED_TRACE(type);
        test::ReaderPictureFixture fixture;
        auto containing = platform::ui::make<View>(platform::ui::Rect(0, 0, width, height));
        auto driver =
            KLVCardReaderAnimator::animatorWithContainingView(containing, animation(type, {"tap"}));
        ASSERT_TRUE(driver);
        driver->start();
        // Lands inside the first pass of every type: the shortest, processing, lasts 1.4 s and the
        // longest, the double tap, 7.0 s.
        fixture.advance(1.15);
        // Held separately so that the views can still be inspected once the driver is gone.
        auto animatorView = driver->animatorView();
        std::weak_ptr<KLVCardReaderAnimator> weak = driver;
        driver.reset();
        // Fails if a pending phase, timer or other callback holds a strong reference to the
        // driver.
        EXPECT_TRUE(weak.expired());
        // Gives animations already under way time to run out, so that the values recorded next are
        // final ones.
        fixture.advance(3.0);
        std::vector<std::pair<double, double>> settled;
        for (const auto& v : animatorView->subviews()) {
            settled.emplace_back(v->presentationAlpha(), v->presentationCenter().x);
        }
        // Longer than the longest pass, so a phase that still fired would show up as a change. The
        // comparison is exact because nothing may move at all.
        fixture.advance(10.0);
        for (size_t i = 0; i < settled.size(); ++i) {
            EXPECT_EQ(animatorView->subviews()[i]->presentationAlpha(), settled[i].first);
            EXPECT_EQ(animatorView->subviews()[i]->presentationCenter().x, settled[i].second);
        }
    }
}

} // namespace
} // namespace payment
