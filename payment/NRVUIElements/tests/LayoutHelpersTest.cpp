// Rectangle and hierarchy helpers, the layout shortcuts, the wobble, interface files as code
// and the measurement cache.
#include "payment/NRVUIElements/NRVDrawingSizeCache.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/NRVUIElements/NRVNibRegistry.h"
#include "payment/NRVUIElements/NRVWobble.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Label.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <thread>

namespace payment {
namespace {

using platform::ui::EdgeInsets;
using platform::ui::make;
using platform::ui::Rect;
using platform::ui::View;

TEST(LayoutHelpers, RectanglesShrinkByTheirInsets) {
    // The insets run top, left, bottom, right. The origin moves to x 10, y 5; the width is 100 -
    // 10 - 20 = 70 and the height 50 - 5 - 15 = 30.
    Rect r = NRVCGRectInsetWithEdgeInset({0, 0, 100, 50}, EdgeInsets{5, 10, 15, 20});
    EXPECT_EQ(r, (Rect{10, 5, 70, 30}));
}

TEST(LayoutHelpers, TheCommonAncestorIsTheNearestViewInBothChains) {
    auto root = make<View>();
    auto left = make<View>();
    auto right = make<View>();
    auto leaf = make<View>();
    root->addSubview(left);
    root->addSubview(right);
    left->addSubview(leaf);
    auto elsewhere = make<View>();

    // A view belongs to its own chain, so a parent and its child meet at the parent, whichever is
    // passed first.
    EXPECT_EQ(NRVLayoutCommonAncestorForViews(left.get(), leaf.get()), left.get());
    EXPECT_EQ(NRVLayoutCommonAncestorForViews(leaf.get(), left.get()), left.get());
    EXPECT_EQ(NRVLayoutCommonAncestorForViews(leaf.get(), right.get()), root.get());
    EXPECT_EQ(NRVLayoutCommonAncestorForViews(leaf.get(), leaf.get()), leaf.get());
    // Views in separate trees share no ancestor, and the answer is null, as it is for a null view.
    EXPECT_EQ(NRVLayoutCommonAncestorForViews(leaf.get(), elsewhere.get()), nullptr);
    EXPECT_EQ(NRVLayoutCommonAncestorForViews(nullptr, leaf.get()), nullptr);
    // The walk appends to the list it is handed, from the view itself up to the root, and keeps
    // what was already there in front.
    EXPECT_EQ(NRVLayoutHierarchyForView(leaf.get(), {right.get()}),
              (std::vector<View*>{right.get(), leaf.get(), left.get(), root.get()}));
}

TEST(LayoutHelpers, PinningFollowsTheEdgesAskedFor) {
    auto container = make<View>(Rect{0, 0, 300, 200});
    auto view = make<View>(Rect{50, 50, 10, 40});
    EdgeInsets insets{5, 10, 15, 20};
    pinView(*view, true, false, insets);
    EXPECT_EQ(view->frame(), (Rect{50, 50, 10, 40})) << "no superview, no change";

    container->addSubview(view);
    struct Case {
        bool top, bottom;
        Rect want;
    };
    // Left and right are pinned in each case, so x is 10 and the width 300 - 10 - 20 = 270. Both
    // edges give a height of 200 - 5 - 15 = 180. The bottom alone keeps the height of 40 and puts
    // y at 200 - 15 - 40 = 145. With neither edge, y stays 50.
    for (Case c : {Case{true, true, {10, 5, 270, 180}}, Case{true, false, {10, 5, 270, 40}},
                   Case{false, true, {10, 145, 270, 40}}, Case{false, false, {10, 50, 270, 40}}}) {
        // Pinning overwrites the frame, so each case has to start from the same one; otherwise the
        // kept y or height would come from the case before.
        view->setFrame({50, 50, 10, 40});
        pinView(*view, c.top, c.bottom, insets);
        EXPECT_EQ(view->frame(), c.want) << c.top << c.bottom;
    }
    centerView(*view, *container);
    EXPECT_EQ(view->center(), (platform::ui::Point{150, 100}));
}

TEST(LayoutHelpers, TheWobbleShakesSidewaysAndComesToRest) {
    platform::ui::HeadlessHost host;
    auto view = make<View>(Rect{0, 0, 100, 40});
    auto anim = wobbleAnimation();
    EXPECT_EQ(anim->keyPath, "transform");
    EXPECT_EQ(anim->duration, std::chrono::milliseconds(500));
    struct Sample {
        double at, x;
    };
    // The samples lie at thirds of the half second: 5 to the right, 10 to the left, 5 to the right
    // again, then 0, so the view ends where it started.
    for (Sample s : {Sample{0, 5}, Sample{0.5 / 3, -10}, Sample{1.0 / 3, 5}, Sample{0.5, 0}}) {
        auto values = anim->valuesAt(s.at);
        ASSERT_EQ(values.size(), 1u);
        auto t = std::get<platform::ui::AffineTransform>(values[0].value);
        EXPECT_NEAR(t.tx, s.x, 1e-9) << s.at;
        EXPECT_EQ(t.ty, 0);
    }
    wobble(*view);
    EXPECT_EQ(view->layer().animationKeys(), std::vector<std::string>{"transform"});
    // After 0.2 seconds the shake is just past its leftmost point at about 0.167, so the offset is
    // still negative.
    host.advance(platform::seconds(0.2));
    EXPECT_LT(view->presentationTransform().tx, 0);
    // This brings the clock to 0.6 seconds, past the duration of 0.5. The finished animation must
    // also leave the layer, not just stop at zero.
    host.advance(platform::seconds(0.4));
    EXPECT_TRUE(view->presentationTransform().isIdentity());
    EXPECT_TRUE(view->layer().animationKeys().empty());
}

class Panel : public View {};
class FancyPanel : public Panel {};

TEST(LayoutHelpers, AnInterfaceFileGivesItsFirstViewOfTheAskedClass) {
    int builds = 0;
    NRVNibRegistry::shared().registerNib("LayoutHelpersTestPanel", [&] {
        ++builds;
        // The order matters: the plain view must be skipped, and the FancyPanel stands before the
        // exact Panel, so a lookup that compared exact types would return the wrong object.
        return NRVNibRegistry::TopLevelObjects{make<View>(), make<FancyPanel>(), make<Panel>()};
    });
    auto panel = viewFromNibNamed<Panel>("LayoutHelpersTestPanel");
    EXPECT_NE(std::dynamic_pointer_cast<FancyPanel>(panel), nullptr) << "a subclass counts";
    EXPECT_NE(viewFromNibNamed<Panel>("LayoutHelpersTestPanel"), panel) << "built afresh";
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(viewFromNibNamed<platform::ui::Label>("LayoutHelpersTestPanel"), nullptr);
    // A file without a matching view and a name that was not registered both give null.
    EXPECT_EQ(viewFromNibNamed<Panel>("NoSuchInterfaceFile"), nullptr);
}

TEST(LayoutHelpers, SizesAreMeasuredOncePerTextFontAndTenthOfAPoint) {
    platform::ui::test::pinTestFonts();
    platform::ui::HeadlessHost host;
    auto& cache = NRVDrawingSizeCache::shared();
    // The cache is shared by the process, so sizes left by earlier code would hide a measurement.
    // The counter is compared with its value from here on, not with zero.
    cache.evictAll();
    size_t before = cache.measurementCount();
    auto font = platform::ui::Font::system(12);
    auto size = nrvSizeWithFont("Measure me", font);
    EXPECT_EQ(size, font.measureText("Measure me"));
    EXPECT_EQ(nrvSizeWithFont("Measure me", font), size);
    // Font sizes are told apart by tenths of a point: 12.04 shares the entry of 12, while 12.1
    // further down needs a measurement of its own.
    EXPECT_EQ(nrvSizeWithFont("Measure me", font.withSize(12.04)), size);
    EXPECT_EQ(cache.measurementCount(), before + 1);
    nrvSizeWithFont("Measure me", font.withSize(12.1));
    EXPECT_EQ(cache.measurementCount(), before + 2);

    // Another thread waits while the main queue measures.
    platform::ui::Size fromWorker;
    std::thread worker([&] { fromWorker = nrvSizeWithFont("From a worker", font); });
    // This thread has to keep running the main queue until the worker's text is measured. Joining
    // first would block both threads, each waiting for the other.
    EXPECT_TRUE(host.runUntil([&] { return cache.measurementCount() == before + 3; }));
    worker.join();
    EXPECT_EQ(fromWorker, font.measureText("From a worker"));
}

} // namespace
} // namespace payment
