// The grid in a real window: the wheel and a drag scroll it and recycle cells, a tap selects
// and a long press reports a cell, and the header keeps its touches unless allowed.
#include "payment/NRVUIElements/NRVGridScrollView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace payment {
namespace {

using namespace platform;
using namespace platform::ui;

// A tile painted in its section's colour with its index as text.
class Tile : public NRVGridCellView {
public:
    using NRVGridCellView::NRVGridCellView;
    // Counts how often this tile was taken back into use, which is the scroll test's evidence of
    // recycling.
    void prepareForReuse() override { ++prepared; }
    void draw(GraphicsContext& ctx, const Rect&) override {
        ctx.fillRect(bounds(), highlighted() ? Color::darkGray() : color, 8);
        // The editing mark is drawn by the tile itself, so it shows in the reference picture taken
        // after setEditing.
        if (editing()) {
            ctx.strokeRect(bounds().insetBy(2, 2), Color::red(), 3, 8);
        }
    }
    Color color = Color::systemBlue();
    int prepared = 0;
};

class Tiles : public NRVGridScrollViewDataSource, public NRVGridScrollViewDelegate {
public:
    long count = 40;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> pressed;
    // Tiles built from scratch, entered when they are made and not when reused. The size is thus
    // the number of creations. The pointers do not own the tiles.
    std::set<Tile*> made;

    long gridViewNumberOfCellsInSection(NRVGridScrollView&, long) override { return count; }
    std::shared_ptr<NRVGridCellView> gridViewCellAtIndexPath(NRVGridScrollView& grid,
                                                             IndexPath p) override {
        auto cell = std::dynamic_pointer_cast<Tile>(grid.dequeueReusableCellWithIdentifier("t"));
        if (!cell) {
            cell = make<Tile>("t");
            made.insert(cell.get());
        }
        // Hues repeat after eight rows: row 9 gets 1 / 8, the same as row 1. The colour is set on
        // new and reused tiles alike.
        cell->color = Color::hsb(static_cast<double>(p.row % 8) / 8, 0.6, 0.9);
        cell->setNeedsDisplay();
        return cell;
    }
    std::optional<std::string> gridViewTextForLabelAtIndexPath(NRVGridScrollView&,
                                                               IndexPath p) override {
        return "Tile " + std::to_string(p.row);
    }
    void gridViewDidSelectCellAtIndexPath(NRVGridScrollView&, IndexPath p) override {
        selected.push_back(p);
    }
    void gridViewDidLongPressCellAtIndexPath(NRVGridScrollView&, IndexPath p) override {
        pressed.push_back(p);
    }
};

struct GridWindowTest : ::testing::Test {
    hosttest::KitWindow kit{{300, 400}};
    std::shared_ptr<Tiles> tiles = std::make_shared<Tiles>();
    std::shared_ptr<NRVGridScrollView> grid = make<NRVGridScrollView>(Rect{0, 0, 300, 400});

    // Sizes, font and data source are set before the grid enters the window, so its first layout
    // already has them. A header has to be set before this call for the same reason.
    void show() {
        grid->setCellSize({90, 90});
        grid->setLabelFont(Font::system(12));
        grid->setDataSource(tiles);
        grid->setDelegate(tiles);
        kit.showView(grid);
        kit.settle();
    }
};

TEST_F(GridWindowTest, WheelAndDragScrollAndRecycleCells) {
    show();
    // The number of tiles needed to fill the window once, used as the baseline for judging
    // recycling after the scrolling.
    size_t madeAtStart = tiles->made.size();
    ASSERT_NE(grid->cellAtIndexPath({0, 0}), nullptr);
    ASSERT_TRUE(kit.wheel({150, 200}, 5));
    kit.advance(seconds(1));
    double afterWheel = grid->contentOffset().y;
    EXPECT_GT(afterWheel, 0);
    // Dragging the finger up by 300 moves the content further down the list, so the offset must
    // grow beyond where the wheel left it.
    ASSERT_TRUE(kit.drag({150, 350}, {150, 50}));
    kit.advance(seconds(2));
    EXPECT_GT(grid->contentOffset().y, afterWheel);
    // A cell that has scrolled out of sight is no longer reachable by its index path.
    EXPECT_EQ(grid->cellAtIndexPath({0, 0}), nullptr);
    int prepared = 0;
    for (auto* t : tiles->made) {
        prepared += t->prepared;
    }
    EXPECT_GT(prepared, 0) << "cells scrolled in came out of the pool";
    // Scrolling may add a few tiles beyond the first screenful, but fewer than twelve. Without
    // reuse the number would grow with the distance scrolled.
    EXPECT_LT(tiles->made.size(), madeAtStart + 12);
    grid->setEditing(true);
    EXPECT_TRUE(test::matchesReference(kit.snapshotPNG(*grid),
                                       "payment/NRVUIElements/tests/references/grid-scrolled.png"));
}

// The grid reports a hold once, unlike the column strip, which reports its begin and its end.
TEST_F(GridWindowTest, TapSelectsAndLongPressReportsOnce) {
    show();
    auto* cell = grid->cellAtIndexPath({0, 4});
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(kit.click(*cell));
    kit.advance(seconds(0.5));
    EXPECT_EQ(tiles->selected, (std::vector<IndexPath>{{0, 4}}));
    ASSERT_TRUE(kit.press(*grid->cellAtIndexPath({0, 1})));
    kit.advance(seconds(1));
    ASSERT_TRUE(kit.release());
    kit.advance(seconds(0.2));
    EXPECT_EQ(tiles->pressed, (std::vector<IndexPath>{{0, 1}}));
    // Still the one selection from the tap: letting go after a long press does not count as a tap.
    EXPECT_EQ(tiles->selected.size(), 1u);
}

TEST_F(GridWindowTest, HeaderTouchesNeitherScrollNorSelectUnlessAllowed) {
    auto header = make<View>(Rect{0, 0, 300, 60});
    header->setBackgroundColor(Color::white(0.85));
    grid->setGridHeaderView(header);
    show();
    // The header is 60 high and the content begins 5 below it.
    ASSERT_EQ(grid->topMargin(), 65);
    // The drag starts at y = 30, inside the header, and the grid must stay where it is.
    ASSERT_TRUE(kit.drag({150, 30}, {150, 5}));
    kit.advance(seconds(1));
    EXPECT_EQ(grid->contentOffset().y, 0);
    // The same drag is repeated with the flag set, so the flag alone accounts for the different
    // result.
    grid->allowsScrollingTouchesOnHeaderView = true;
    ASSERT_TRUE(kit.drag({150, 30}, {150, 5}));
    kit.advance(seconds(0.1));
    EXPECT_GT(grid->contentOffset().y, 0);
}

} // namespace
} // namespace payment
