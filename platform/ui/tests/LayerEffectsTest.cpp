// Gradients, masks, transitions and input blocks as they reach the pixels and the touches.
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/InteractionBlock.h"
#include "platform/ui/ShapeView.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// Runs the effects in a real window tree: square() adds coloured views to the root controller's
// view, at() renders the window and reads a pixel from it, and the driver sends taps to controls.
// Every at() takes a new snapshot, so it shows the state at the current virtual time.
struct LayerEffects : ::testing::Test {
    HeadlessHost host;
    test::Driver driver{host};
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();

    void SetUp() override { host.setRootViewController(screen); }

    View::Ptr square(Rect frame, Color colour) {
        auto v = make<View>(frame);
        v->setBackgroundColor(colour);
        screen->view().addSubview(v);
        return v;
    }
    // The window at one pixel a point, on white.
    Image::Pixel at(int x, int y) { return host.window().snapshot(1)->pixelAt(x, y); }
};

TEST_F(LayerEffects, AHorizontalGradientRunsThroughItsLocations) {
    auto v = square({0, 0, 100, 20}, Color::clear());
    // Start and end points are in units of the layer's size, so this gradient runs from left to
    // right at mid height. On 100 points the locations fall at x 25 and x 75; x 50 is half-way
    // between them and gets about 128 of each colour.
    v->layer().setGradient(
        LayerGradient{{Color::red(), Color::blue()}, {0.25, 0.75}, {0, 0.5}, {1, 0.5}});
    EXPECT_EQ(at(10, 10).r, 255) << "before the first location the first colour holds";
    EXPECT_EQ(at(90, 10).b, 255) << "after the last location the last colour holds";
    EXPECT_NEAR(at(50, 10).r, 128, 3);
    EXPECT_NEAR(at(50, 10).b, 128, 3);
}

TEST_F(LayerEffects, AGradientMaskFadesTheLayerAndMovesWithItsView) {
    auto v = square({0, 0, 100, 20}, Color::black());
    auto mask = make<View>(Rect{0, 0, 100, 20});
    // Only the alpha of the mask counts: the black view stays black where the mask is opaque and
    // vanishes where it is clear. Without locations the three colours are spread evenly, which
    // puts the opaque one at x 50.
    mask->layer().setGradient(LayerGradient{
        {Color::white(1, 0), Color::white(1, 1), Color::white(1, 0)}, {}, {0, 0}, {1, 0}});
    v->layer().setMask(mask);
    EXPECT_GT(at(1, 10).r, 245) << "clear at the edge: the white ground shows";
    EXPECT_LT(at(50, 10).r, 10) << "opaque in the middle";
    // Shifting the mask's view by 50 points brings its opaque middle to x 0 and its clear right
    // end to x 50. The mask stays attached, so it need not be set again.
    mask->setTransform(AffineTransform::translation(-50, 0));
    EXPECT_LT(at(1, 10).r, 10) << "the opaque band slid to the left edge";
    EXPECT_GT(at(50, 10).r, 245);
}

TEST_F(LayerEffects, AnEvenOddShapeMaskCutsAHole) {
    auto v = square({0, 0, 100, 100}, Color::black());
    auto ring = make<ShapeView>();
    ring->setFrame({0, 0, 100, 100});
    ShapePath path;
    path.addRect({0, 0, 100, 100});
    path.addRect({25, 25, 50, 50});
    ring->setPath(path);
    // A point counts as inside when an odd number of outlines surround it: (10, 10) lies in one
    // square and is kept, (50, 50) lies in two and is cut out.
    ring->setFillRule(FillRule::EvenOdd);
    v->layer().setMask(ring);
    EXPECT_LT(at(10, 10).r, 10);
    EXPECT_GT(at(50, 50).r, 245) << "the inner square is a hole";
    // Both squares wind the same way, so the centre has a winding of 2, which is not zero, and is
    // filled.
    ring->setFillRule(FillRule::NonZero);
    EXPECT_LT(at(50, 50).r, 10) << "with the non-zero rule both squares fill";
}

TEST_F(LayerEffects, AFlipNarrowsTheOldFaceAndWidensTheNewOne) {
    auto v = square({0, 0, 100, 40}, Color::red());
    std::vector<bool> done;
    View::transition(
        *v, seconds(0.5), Transition::FlipFromRight, [&] { v->setBackgroundColor(Color::blue()); },
        [&](bool finished) { done.push_back(finished); });
    // The flip takes 0.5 s and changes faces at 0.25 s. The steps below stop at 0.15, 0.25, 0.45
    // and 0.51 s: old face, edge-on, new face, done.
    host.advance(seconds(0.15));
    EXPECT_EQ(at(50, 20).r, 255) << "the old face is still in front";
    EXPECT_GT(at(2, 20).g, 245) << "and narrower than the view";
    host.advance(seconds(0.1));
    EXPECT_GT(at(40, 20).g, 245) << "edge-on half way";
    host.advance(seconds(0.2));
    EXPECT_EQ(at(50, 20).b, 255) << "the new face turns in";
    EXPECT_TRUE(done.empty());
    host.advance(seconds(0.06));
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_EQ(at(1, 20).b, 255) << "at full width once done";
}

TEST_F(LayerEffects, ACrossDissolveMixesAndALaterTransitionCutsTheFirstShort) {
    auto v = square({0, 0, 100, 40}, Color::red());
    std::vector<bool> first;
    std::vector<bool> second;
    View::transition(
        *v, seconds(1), Transition::CrossDissolve, [&] { v->setBackgroundColor(Color::blue()); },
        [&](bool f) { first.push_back(f); });
    host.advance(seconds(0.5));
    // Half-way through, the old red and the new blue both contribute to the pixel.
    EXPECT_GT(at(50, 20).r, 60);
    EXPECT_GT(at(50, 20).b, 60);
    // A new transition on the same view ends the running one, which reports false once pending
    // work has run. The empty change block is allowed: the view flips to the look it already has.
    View::transition(*v, seconds(0.2), Transition::FlipFromLeft, {},
                     [&](bool f) { second.push_back(f); });
    host.runPending();
    EXPECT_EQ(first, std::vector<bool>{false});
    host.advance(seconds(0.25));
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_EQ(first.size(), 1u) << "the cut transition ends once";
}

TEST_F(LayerEffects, BlocksEndOnceHoweverTheyAreLetGo) {
    auto button = Button::withType(ButtonType::System);
    button->setFrame({20, 100, 100, 44});
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    screen->view().addSubview(button);
    {
        auto block = InteractionBlock::application();
        auto moved = std::move(block);
        // Moving hands the hold over to the new block, so releasing the old one must not let input
        // through.
        block.release();
        EXPECT_TRUE(Application::isIgnoringInteraction()) << "the moved-from block holds nothing";
        moved.release();
        // A repeated release does nothing; otherwise it could take away a hold that belongs to
        // another block.
        moved.release();
        EXPECT_FALSE(Application::isIgnoringInteraction());
        auto outer = InteractionBlock::application();
        auto inner = InteractionBlock::application();
        // Assigning an empty block lets go of the inner hold. The outer one still stands, so input
        // stays ignored until the scope ends: holds nest, and the last one to go restores input.
        inner = InteractionBlock();
        EXPECT_TRUE(Application::isIgnoringInteraction());
    }
    EXPECT_FALSE(Application::isIgnoringInteraction()) << "destruction lets go";
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_EQ(taps, 1);

    // The block must restore the state it found and not simply switch interaction on: the button
    // was off before, so it is off again afterwards. Below, the button starts on and comes back
    // on.
    button->setUserInteractionEnabled(false);
    { auto onView = InteractionBlock::view(button); }
    EXPECT_FALSE(button->isUserInteractionEnabled()) << "a view gets back the switch it had";
    button->setUserInteractionEnabled(true);
    auto onView = InteractionBlock::view(button);
    EXPECT_FALSE(button->isUserInteractionEnabled());
    onView.release();
    EXPECT_TRUE(button->isUserInteractionEnabled());
}

} // namespace
} // namespace platform::ui
