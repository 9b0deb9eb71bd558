/*
 * Checks geometry and colour conversion by value: a transform against its inverse, overlapping and
 * disjoint rectangles, and hue, saturation and brightness against red, green and blue.
 */
#include "platform/ui/Geometry.h"
#include "platform/ui/Color.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

TEST(Geometry, TransformInverseUndoesIt) {
    auto t = AffineTransform::rotation(0.5).concat(AffineTransform::translation(10, -4));
    Point p = t.inverted().apply(t.apply({3, 7}));
    EXPECT_NEAR(p.x, 3, 1e-9);
    EXPECT_NEAR(p.y, 7, 1e-9);
}

TEST(Geometry, IntersectionOfDisjointRectsIsEmpty) {
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersection({20, 20, 5, 5}).isEmpty());
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection({5, 5, 10, 10}), Rect(5, 5, 5, 5));
}

TEST(Color, HsbPrimaries) {
    EXPECT_EQ(Color::hsb(0, 1, 1), Color::rgb(1, 0, 0));
    // Hue is a fraction of a full turn, so 1/3 is green.
    EXPECT_EQ(Color::hsb(1.0 / 3, 1, 1), Color::rgb(0, 1, 0));
    EXPECT_EQ(Color::hsb(0.5, 0, 0.5), Color::rgb(0.5, 0.5, 0.5));
}

} // namespace
} // namespace platform::ui
