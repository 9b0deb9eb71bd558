#include "platform/ui/FlowLayout.h"
#include "platform/ui/LayerAnimation.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// Scrolling sideways, a section is one row after its left inset, items the line spacing apart,
// and the content is as wide as the row with both insets.
TEST(FlowLayoutHorizontal, PlacesOneRowWithTheLineSpacingBetweenItems) {
    FlowLayout layout;
    layout.setScrollDirection(ScrollDirection::Horizontal);
    layout.setItemSize({220, 200});
    layout.setMinimumLineSpacing(10);
    layout.setSectionInset({5, 50, 15, 50});
    layout.prepare(320, {3});
    EXPECT_EQ(layout.frameForItem(IndexPath::forRow(0, 0)), (Rect{{50, 5}, {220, 200}}));
    EXPECT_EQ(layout.frameForItem(IndexPath::forRow(1, 0)), (Rect{{280, 5}, {220, 200}}));
    EXPECT_EQ(layout.frameForItem(IndexPath::forRow(2, 0)), (Rect{{510, 5}, {220, 200}}));
    EXPECT_EQ(layout.contentSize(), (Size{780, 220}));
}

TEST(LayerAnimationValues, RectanglesBlendEdgeByEdge) {
    const auto halfway =
        interpolateAnimationValue(Rect{{0, 0}, {100, 100}}, Rect{{10, 20}, {80, 60}}, 0.5);
    EXPECT_EQ(std::get<Rect>(halfway), (Rect{{5, 10}, {90, 80}}));
}

} // namespace
} // namespace platform::ui
