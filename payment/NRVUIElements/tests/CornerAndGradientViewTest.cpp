// Corner cut-outs and the rounded gradient view, checked by the pixels they paint.
#include "payment/NRVUIElements/NRVRoundedGradientView.h"
#include "platform/ui/HeadlessHost.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace platform::ui;

// Renders the view to PNG and decodes it again, so the tests judge painted pixels and not view
// state. It gives null when decoding fails, which is why callers assert on the result before
// reading pixels.
Image::Ptr picture(HeadlessHost& host, View& view) {
    auto image = Image::fromPNG(host.snapshotPNG(view));
    return image ? *image : nullptr;
}

TEST(CornerView, PaintsTheCornerColourOutsideTheQuarterCircle) {
    HeadlessHost host(DeviceProfile::window({320, 480}));
    // For each position, one pixel near the square's outer corner that must be painted, one near
    // the opposite corner that must stay clear, and the margins that may stretch. Position 1
    // paints at the top left, so its right and bottom margins are flexible and it stays at the top
    // left when the parent grows.
    struct Case {
        int position;
        Point painted;
        Point clear;
        int margins;
    } cases[] = {
        {1, {1, 1}, {8, 8}, NRVCornerMarginRight | NRVCornerMarginBottom},
        {2, {8, 1}, {1, 8}, NRVCornerMarginLeft | NRVCornerMarginBottom},
        {4, {8, 8}, {1, 1}, NRVCornerMarginLeft | NRVCornerMarginTop},
        {8, {1, 8}, {8, 1}, NRVCornerMarginRight | NRVCornerMarginTop},
        {3, {8, 8}, {1, 1}, NRVCornerMarginLeft},
    };
    // The last row, 3, is not a single corner bit. It paints like position 4, at the bottom right,
    // but has just the left margin flexible.
    for (const auto& c : cases) {
        auto corner = NRVCornerView::cornerViewWithPosition(c.position);
        corner->setFrame({0, 0, 10, 10});
        corner->setCornerColor(Color::whiteColor());
        EXPECT_EQ(corner->autoresizingMask(), c.margins) << c.position;
        auto image = picture(host, *corner);
        ASSERT_NE(image, nullptr);
        auto p = image->pixelAt(static_cast<int>(c.painted.x), static_cast<int>(c.painted.y));
        auto q = image->pixelAt(static_cast<int>(c.clear.x), static_cast<int>(c.clear.y));
        EXPECT_EQ(p.a, 255) << c.position;
        EXPECT_EQ(p.r, 255) << c.position;
        // The inside of the quarter circle must be fully transparent, so that whatever lies under
        // the corner view shows through.
        EXPECT_EQ(q.a, 0) << c.position;
    }
    // 6 is 2 + 4, so it contains position 2 and not position 1.
    EXPECT_TRUE(NRVCornerPositionMaskContainsPosition(6, 2));
    EXPECT_FALSE(NRVCornerPositionMaskContainsPosition(6, 1));
}

TEST(RoundedGradientView, CornerViewsFollowMaskAndRadius) {
    auto view = make<NRVRoundedGradientView>(Rect{0, 0, 100, 40});
    // 5 is 1 + 4, top left and bottom right, hence two corner views in that order.
    view->setCornerPositionsMask(5);
    view->layoutIfNeeded();
    ASSERT_EQ(view->cornerViews().size(), 2u);
    EXPECT_EQ(view->cornerViews()[0]->frame(), (Rect{0, 0, 5, 5}));
    // No radius has been set yet, and the corners measure 5 points: 100 - 5 = 95 and 40 - 5 = 35.
    // With a radius of 8 the same corner moves to 92, 32 at the next layout.
    EXPECT_EQ(view->cornerViews()[1]->frame(), (Rect{95, 35, 5, 5}));
    view->setRoundedCornerRadius(8);
    view->layoutIfNeeded();
    EXPECT_EQ(view->cornerViews()[1]->frame(), (Rect{92, 32, 8, 8}));
    // Taken before the mask is cleared, because the list is empty afterwards and the view's
    // removal from its parent could not be checked.
    auto kept = view->cornerViews()[0];
    view->setCornerPositionsMask(0);
    EXPECT_TRUE(view->cornerViews().empty());
    EXPECT_EQ(kept->superview(), nullptr);
}

TEST(RoundedGradientView, GradientRunsFromStartToEndWithCutCorners) {
    HeadlessHost host(DeviceProfile::window({320, 480}));
    auto view = make<NRVRoundedGradientView>(Rect{0, 0, 100, 40});
    view->setGradientColors({Color::red(), Color::blue()});
    // The points are fractions of the view's size: from the middle of the left edge to the middle
    // of the right edge, so the colour changes along x.
    view->setStartPoint({0, 0.5});
    view->setEndPoint({1, 0.5});
    view->setCornerPositionsMask(NRVCornerPositionTopRight);
    view->setRoundedCornerRadius(10);
    // The corner view exists as soon as the mask is set, before any layout, so its colour can be
    // changed here.
    view->cornerViews()[0]->setCornerColor(Color::whiteColor());
    auto image = picture(host, *view);
    ASSERT_NE(image, nullptr);
    // Samples lie slightly inside the edges, where the blend is not quite pure: at pixel 2 of 100
    // about 2.5 percent of the way is done, so red is near 249, which the limit of 240 allows.
    auto left = image->pixelAt(2, 20);
    auto right = image->pixelAt(97, 20);
    auto middle = image->pixelAt(50, 20);
    EXPECT_GT(left.r, 240);
    EXPECT_LT(left.b, 15);
    EXPECT_GT(right.b, 240);
    EXPECT_LT(right.r, 15);
    EXPECT_NEAR(middle.r, 128, 8);
    // The outermost pixel of the top right corner lies outside the rounding. Its green value tells
    // the white corner from the gradient, since a mix of red and blue has no green.
    auto cut = image->pixelAt(99, 0);
    EXPECT_EQ(cut.r, 255);
    EXPECT_EQ(cut.g, 255);
    EXPECT_EQ(cut.b, 255);
}

} // namespace
} // namespace payment
