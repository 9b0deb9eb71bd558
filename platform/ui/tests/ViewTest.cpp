/*
 * Checks the view tree in a headless host: coordinate conversion, parent changes, hit testing,
 * buttons, web views, redraw requests, animation and lookup by the test driver. Tests with the
 * fixture add views below the screen's root view, then send taps through the driver or touches
 * straight to the window. Time moves only when a test advances the host, and deferred work is run
 * with runPending, so animation values can be compared at chosen moments. Model values change at
 * once, while presentation values follow the clock.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"
#include "platform/ui/test/Driver.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using test::By;
using test::Driver;

struct ViewFixture : ::testing::Test {
    HeadlessHost host;
    Driver driver{host};
    ViewController::Ptr screen = std::make_shared<ViewController>();

    // The screen has to be installed before a test adds views, so that they belong to the window
    // that the driver and the hit tests use.
    void SetUp() override { host.setRootViewController(screen); }
    View& root() { return screen->view(); }
};

TEST(View, ConvertsThroughNestedFramesAndTransforms) {
    auto outer = make<View>(Rect{10, 20, 100, 100});
    auto inner = make<View>(Rect{5, 5, 40, 40});
    outer->addSubview(inner);
    EXPECT_EQ(inner->convert(Point{0, 0}, outer.get()), (Point{5, 5}));
    Window w;
    w.addSubview(outer);
    // The origins add up on the way to the window: 5 + 10 = 15 and 5 + 20 = 25. Going back into
    // the outer view takes off just its own origin and gives (5, 5).
    EXPECT_EQ(inner->convertToWindow({0, 0}), (Point{15, 25}));
    EXPECT_EQ(outer->convertFromWindow({15, 25}), (Point{5, 5}));

    inner->setTransform(AffineTransform::scale(2, 2));
    // Scaled about its centre (25, 25): the top-left corner moves to (-15, -15).
    Point p = inner->convert(Point{0, 0}, outer.get());
    EXPECT_NEAR(p.x, -15, 1e-9);
    EXPECT_NEAR(p.y, -15, 1e-9);
    // The inverse has to undo the scale as well as the offset; the tolerance allows for rounding
    // in the transform arithmetic.
    Point back = inner->convertFrom(p, outer.get());
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST(View, ReparentingMovesTheViewAndRefusesCycles) {
    auto a = make<View>();
    auto b = make<View>();
    auto c = make<View>();
    a->addSubview(c);
    // A view has one parent, so adding it here also takes it out of its old parent's list.
    b->addSubview(c);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(c->superview(), b.get());
    // b already contains c, so this would close a loop. The call is ignored and leaves both views
    // as they were.
    c->addSubview(b);
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_TRUE(c->subviews().empty());
}

TEST(View, ViewWithTagSearchesDepthFirst) {
    auto a = make<View>();
    auto b = make<View>();
    auto c = make<View>();
    b->addSubview(c);
    a->addSubview(b);
    c->setTag(7);
    EXPECT_EQ(a->viewWithTag(7), c.get());
    EXPECT_EQ(a->viewWithTag(8), nullptr);
}

TEST_F(ViewFixture, HitTestSkipsHiddenTransparentAndNonInteractiveViews) {
    auto back = make<View>(Rect{0, 100, 200, 100});
    auto front = make<View>(Rect{0, 100, 200, 100});
    root().addSubview(back);
    root().addSubview(front);
    Point p{50, 150};
    // Both views have the same frame, and the one added last lies on top.
    EXPECT_EQ(host.window().hitTest(p), front.get());
    front->setHidden(true);
    EXPECT_EQ(host.window().hitTest(p), back.get());
    front->setHidden(false);
    front->setAlpha(0);
    EXPECT_EQ(host.window().hitTest(p), back.get());
    front->setAlpha(1);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(host.window().hitTest(p), back.get());
}

TEST_F(ViewFixture, ButtonActionRunsOnTapAndNotWhenDisabled) {
    auto button = Button::withType(ButtonType::System);
    button->setTitle("Go");
    button->setFrame({20, 100, 100, 44});
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    root().addSubview(button);
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_EQ(taps, 1);
    button->setEnabled(false);
    // The tap itself succeeds because the disabled button is still what the touch hits; only the
    // action is held back.
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_EQ(taps, 1);
}

TEST_F(ViewFixture, ButtonPlacesItsTitleAgainWhenTheFontChanges) {
    auto button = Button::withType(ButtonType::System);
    button->setTitle("Cancel");
    button->setFrame({0, 100, 300, 44});
    root().addSubview(button);
    // The title's frame is set by layout, so a layout pass comes before each reading of its width.
    host.window().layoutTree();
    double before = button->titleLabel().frame().width();
    button->titleLabel().setFont(Font::system(34, FontWeight::Bold));
    host.window().layoutTree();
    EXPECT_GT(button->titleLabel().frame().width(), before * 1.5);
}

TEST_F(ViewFixture, IgnoredInteractionSwallowsTouchesUntilBalanced) {
    auto button = Button::withType(ButtonType::System);
    button->setFrame({20, 100, 100, 44});
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    root().addSubview(button);
    // The calls nest: after two begins, one end still leaves touches ignored, and the second lets
    // them through. They are made on Application rather than on this host, so the test closes each
    // begin before it returns.
    Application::beginIgnoringInteraction();
    Application::beginIgnoringInteraction();
    ASSERT_TRUE(driver.tap(*button));
    Application::endIgnoringInteraction();
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_EQ(taps, 0);
    Application::endIgnoringInteraction();
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_EQ(taps, 1);
}

TEST_F(ViewFixture, TapFailsWhenAnotherViewCoversTheTarget) {
    auto button = Button::withType(ButtonType::System);
    button->setFrame({20, 100, 100, 44});
    // Spans y 0 to 300 and is added after the button at 100 to 144, so a touch at the button would
    // land on the cover. The driver reports that instead of tapping through.
    auto cover = make<View>(Rect{0, 0, 320, 300});
    root().addSubview(button);
    root().addSubview(cover);
    EXPECT_FALSE(driver.tap(*button));
}

TEST_F(ViewFixture, ButtonStatesFallBackToNormal) {
    Button b(ButtonType::Custom);
    b.setTitle("Normal");
    b.setTitleColor(Color::red());
    b.setTitle("Pressed", ControlState::Highlighted);
    EXPECT_EQ(b.currentTitle(), "Normal");
    b.setHighlighted(true);
    EXPECT_EQ(b.currentTitle(), "Pressed");
    // No colour was set for Highlighted, so the lookup falls back to the Normal one, although the
    // title has its own Highlighted value.
    EXPECT_EQ(b.titleColor(ControlState::Highlighted), Color::red());
    // The button was highlighted before this and the test does not reset that, yet "Pressed" no
    // longer applies: with no Disabled title, the Normal one is used.
    b.setEnabled(false);
    EXPECT_EQ(b.currentTitle(), "Normal");
}

TEST_F(ViewFixture, WebViewTakesNoTouchesSoTheHostPassesThemOn) {
    auto web = make<WebView>(Rect{0, 0, 320, 400});
    auto native = make<View>(Rect{0, 400, 320, 168});
    root().addSubview(web);
    root().addSubview(native);
    // False tells the host that the point is the web page's to handle; the plain view below it,
    // starting at y 400, captures its points.
    EXPECT_FALSE(host.window().capturesPointAt({100, 100}));
    EXPECT_TRUE(host.window().capturesPointAt({100, 450}));
    auto frames = host.window().visibleWebViewFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], Rect(0, 0, 320, 400));
}

TEST_F(ViewFixture, TouchesOverThePageGoToTheHostUnlessSomethingCoversIt) {
    auto web = make<WebView>(root().bounds());
    root().addSubview(web);
    Window& w = host.window();
    EXPECT_FALSE(w.sendTouch(TouchPhase::Began, {100, 100}));
    EXPECT_FALSE(w.sendTouch(TouchPhase::Ended, {100, 100}));
    auto cover = std::make_shared<ViewController>();
    screen->present(cover, false);
    // Presentation is finished by pending work, even without animation, so it is run before the
    // cover is tested.
    host.runPending();
    EXPECT_TRUE(w.sendTouch(TouchPhase::Began, {100, 100}));
    EXPECT_TRUE(w.sendTouch(TouchPhase::Ended, {100, 100}));
    // A fully covered page is no longer listed, which matches the touches now being taken by the
    // window.
    EXPECT_TRUE(w.visibleWebViewFrames().empty());
}

TEST_F(ViewFixture, FrameAnimationMovesThePresentationNotTheModel) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    root().addSubview(v);
    // The centre starts at (5, 5). Halfway through one linear second it should show 5 + 100 * 0.5
    // = 55; the tolerance of 2 leaves room for the clock's steps.
    View::animate(seconds(1), seconds(0), AnimationCurve::Linear, [&] { v->setCenter({105, 5}); });
    EXPECT_EQ(v->center(), (Point{105, 5}));
    host.advance(seconds(0.5));
    EXPECT_NEAR(v->presentationCenter().x, 55, 2);
    // Hit testing uses the model position, so the view is already found at its destination while
    // it is still drawn on the way.
    EXPECT_EQ(host.window().hitTest({105, 5}), v.get());
    // 0.5 + 0.6 = 1.1 seconds passes the end of the animation, after which both positions agree
    // exactly.
    host.advance(seconds(0.6));
    EXPECT_EQ(v->presentationCenter(), (Point{105, 5}));
}

TEST_F(ViewFixture, NeedsDisplayIsReportedOncePerBatch) {
    int calls = 0;
    host.window().setNeedsDisplayHandler([&] { ++calls; });
    host.window().snapshotPNG();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(s);
    // Rendering clears the pending redraw. Without that the window could already be marked dirty,
    // and the changes below would not show when the handler is called.
    host.window().render(cr, 1);
    EXPECT_FALSE(host.window().needsDisplay());
    auto label = make<Label>();
    root().addSubview(label);
    label->setText("a");
    label->setText("b");
    // Adding the label and setting its text twice are three changes but one call: the handler runs
    // when the window becomes dirty, not again until it is drawn.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(host.window().needsDisplay());
    // The test owns both cairo objects and releases them itself.
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST_F(ViewFixture, FadeMovesThePresentationOnTheClockAndCompletesOnce) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    root().addSubview(v);
    int done = 0;
    bool finished = false;
    View::animate(
        seconds(0.2), [&] { v->setAlpha(0); },
        [&](bool f) {
            ++done;
            finished = f;
        });
    EXPECT_EQ(v->alpha(), 0);
    // The model is already 0, but the clock has not moved, so the view is still shown opaque.
    EXPECT_EQ(v->presentationAlpha(), 1);
    host.advance(seconds(0.1));
    // Half of the 0.2 seconds has passed. The bounds are wide because no curve is given, so the
    // exact midpoint value is not fixed here.
    EXPECT_GT(v->presentationAlpha(), 0.1);
    EXPECT_LT(v->presentationAlpha(), 0.9);
    EXPECT_EQ(done, 0);
    host.advance(seconds(0.11));
    EXPECT_EQ(v->presentationAlpha(), 0);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(finished);
}

TEST_F(ViewFixture, AnimationTakenOverReportsUnfinished) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    root().addSubview(v);
    std::vector<bool> results;
    View::animate(
        seconds(0.3), [&] { v->setAlpha(0); }, [&](bool f) { results.push_back(f); });
    host.advance(seconds(0.1));
    // Animates the same property 0.1 seconds into the first fade, which ends it early. Its
    // completion gets false before the new one finishes with true, so the order of the results
    // matters too.
    View::animate(
        seconds(0.3), [&] { v->setAlpha(1); }, [&](bool f) { results.push_back(f); });
    host.advance(seconds(0.5));
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(v->presentationAlpha(), 1);
}

TEST_F(ViewFixture, CompletionOfAnEmptyAnimationStillRunsLater) {
    bool done = false;
    View::animate(
        seconds(0), [] {}, [&](bool) { done = true; });
    // Even with no duration and no changes, the completion is not called from inside animate; a
    // caller can finish its own work before it runs.
    EXPECT_FALSE(done);
    host.runPending();
    EXPECT_TRUE(done);
}

TEST_F(ViewFixture, FindLocatesViewsByTextTagAndType) {
    auto label = make<Label>();
    label->setText("List");
    label->setTag(3);
    root().addSubview(label);
    EXPECT_EQ(driver.find(By::text("List")), label.get());
    EXPECT_EQ(driver.find(By::tag(3)), label.get());
    EXPECT_EQ(driver.find<Label>(By::type<Label>()), label.get());
    // Lookup skips hidden views, so a test cannot find what a user would not see.
    label->setHidden(true);
    EXPECT_EQ(driver.find(By::text("List")), nullptr);
}

} // namespace
} // namespace platform::ui
