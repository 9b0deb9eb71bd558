// The grid's metrics, loading, reuse, editing and bad-input handling, without a window.
#include "payment/NRVUIElements/NRVGridScrollView.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace payment {
namespace {

using namespace platform::ui;

// Shared by the tests of this file and not emptied between them, so a test clears it before it
// installs captureLog.
std::vector<std::string> logged;
void captureLog(std::string_view line) {
    logged.emplace_back(line);
}

// Counts how often the grid prepares a cell, which shows whether it went through the pool.
class CountingCell : public NRVGridCellView {
public:
    using NRVGridCellView::NRVGridCellView;
    void prepareForReuse() override { ++prepared; }
    int prepared = 0;
};

// A data source that answers from counts and keeps separate records of real cells, empty cells and
// editing reports, so that a test can tell which callback the grid used.
class Tiles : public NRVGridScrollViewDataSource {
public:
    std::vector<long> counts{7};
    // Goes up when the pool had nothing to give, so an unchanged value after scrolling means that
    // every cell was reused.
    int made = 0;
    std::vector<IndexPath> asked;
    std::vector<IndexPath> emptyAsked;
    std::vector<IndexPath> editingReports;
    bool reuse = true;

    std::optional<long> numberOfSectionsInNRVGridScrollView(NRVGridScrollView&) override {
        return static_cast<long>(counts.size());
    }
    long gridViewNumberOfCellsInSection(NRVGridScrollView&, long s) override {
        // Not checked here, so the grid must refuse a section outside counts before it asks.
        return counts[static_cast<size_t>(s)];
    }
    std::shared_ptr<NRVGridCellView> gridViewCellAtIndexPath(NRVGridScrollView& grid,
                                                             IndexPath p) override {
        asked.push_back(p);
        auto cell = reuse ? grid.dequeueReusableCellWithIdentifier("tile") : nullptr;
        if (!cell) {
            ++made;
            cell = make<CountingCell>("tile");
        }
        return cell;
    }
    std::shared_ptr<NRVGridCellView> gridViewEmptyCellAtIndexPath(NRVGridScrollView&,
                                                                  IndexPath p) override {
        emptyAsked.push_back(p);
        // Empty cells are built anew under their own identifier and do not count in made.
        return make<CountingCell>("empty");
    }
    void gridViewDidChangeEditingStateOfCell(NRVGridScrollView&, NRVGridCellView&,
                                             IndexPath p) override {
        editingReports.push_back(p);
    }
};

struct GridFixture : ::testing::Test {
    std::shared_ptr<Tiles> tiles = std::make_shared<Tiles>();
    std::shared_ptr<NRVGridScrollView> grid = make<NRVGridScrollView>(Rect{0, 0, 300, 250});

    // The cell size comes first, since the grid lays nothing out without one. The final layout
    // loads the cells before the test goes on.
    void load() {
        grid->setCellSize({90, 90});
        grid->setDataSource(tiles);
        grid->reloadData();
        grid->layoutIfNeeded();
    }
    void TearDown() override { platform::setLogSink(nullptr); }
};

// Three cells of 90 fit into 300 and leave 30 points, 10 a column. Half a margin, 5, goes on the
// outer sides, and a row is 90 + 10 = 100 high. Seven cells need three rows, so 300; cell 4 is in
// the second row and column, at 5 + 100 = 105 both ways.
TEST_F(GridFixture, ThreeColumnsOfNinetyPointCellsOnThreeHundredPoints) {
    load();
    EXPECT_EQ(grid->numberOfColumns(), 3);
    EXPECT_DOUBLE_EQ(grid->margin(), 10);
    EXPECT_DOUBLE_EQ(grid->leftMargin(), 5);
    EXPECT_DOUBLE_EQ(grid->topMargin(), 5);
    EXPECT_DOUBLE_EQ(grid->rowHeight(), 100);
    EXPECT_EQ(grid->contentSize().height, 300);
    ASSERT_NE(grid->cellAtIndexPath({0, 4}), nullptr);
    EXPECT_EQ(grid->cellAtIndexPath({0, 4})->frame(), (Rect{105, 105, 90, 90}));
    EXPECT_EQ(grid->rectForCellAtIndexPath({0, 4}), (Rect{105, 105, 90, 90}));
}

// A cell wider than the grid still gets one column, with a margin of 300 - 400 = -100. A limit of
// two columns shares the rest out: (500 - 180) / 2 = 160. A maximum of 0 means no limit, giving
// five columns and 50 / 5 = 10.
TEST_F(GridFixture, ColumnCountFollowsWidthAndLimit) {
    struct Case {
        double width;
        Size cell;
        int maximum;
        long columns;
        double margin;
    } cases[] = {
        {300, {400, 90}, 0, 1, -100},
        {500, {90, 90}, 2, 2, 160},
        {500, {90, 90}, 0, 5, 10},
    };
    for (const auto& c : cases) {
        grid->setFrame({0, 0, c.width, 250});
        grid->setMaximumNumberOfColumns(c.maximum);
        grid->setCellSize(c.cell);
        grid->setDataSource(tiles);
        // No layout is forced here: the column count and margin must be right as soon as
        // reloadData returns.
        grid->reloadData();
        EXPECT_EQ(grid->numberOfColumns(), c.columns) << c.width << " " << c.maximum;
        EXPECT_DOUBLE_EQ(grid->margin(), c.margin) << c.width << " " << c.maximum;
    }
}

TEST_F(GridFixture, ScrolledOutCellsAreReusedAfterPreparation) {
    // Thirty cells make ten rows, 1000 points, so an offset of 600 is in range and shares no row
    // with the first screen.
    tiles->counts = {30};
    load();
    auto* first = dynamic_cast<CountingCell*>(grid->cellAtIndexPath({0, 0}));
    ASSERT_NE(first, nullptr);
    int madeBefore = tiles->made;
    grid->setContentOffset({0, 600});
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->cellAtIndexPath({0, 0}), nullptr);
    EXPECT_EQ(tiles->made, madeBefore) << "cells scrolled in came from the pool";
    // Exactly one preparation for one trip through the pool, and the cell is back in the grid.
    EXPECT_EQ(first->prepared, 1);
    EXPECT_EQ(first->superview(), grid.get());
}

TEST_F(GridFixture, EditingReachesEveryLoadedCellOnceAndLaterCellsOnLoad) {
    tiles->counts = {30};
    load();
    size_t loaded = grid->visibleCells().size();
    grid->setEditing(true);
    // The second call changes nothing, so the cells must not be reported again; the count below
    // stays at one report a cell.
    grid->setEditing(true);
    EXPECT_EQ(tiles->editingReports.size(), loaded);
    for (auto* cell : grid->visibleCells()) {
        EXPECT_TRUE(cell->editing());
    }
    tiles->editingReports.clear();
    // Forces new cells for the rows scrolled in. They did not exist when editing was switched on,
    // so they can get the state only as they are loaded.
    tiles->reuse = false;
    grid->setContentOffset({0, 700});
    grid->layoutIfNeeded();
    EXPECT_FALSE(tiles->editingReports.empty());
    for (auto* cell : grid->visibleCells()) {
        EXPECT_TRUE(cell->editing());
    }
}

TEST_F(GridFixture, EmptyCellsFillTheVisibleRowsOfOneSection) {
    tiles->counts = {2};
    // 400 points hold four columns of 90 + 10, and 310 points hold three full rows of 100. Two of
    // the 12 positions have real cells, so 10 empty ones are asked for, numbered on from 2 to 11.
    grid->setFrame({0, 0, 400, 310});
    grid->fillWithEmptyCells = true;
    load();
    // 4 columns of 100 points, rows 100 apart: 3 rows fit, so 12 positions.
    EXPECT_EQ(grid->numberOfColumns(), 4);
    EXPECT_EQ(grid->numberOfRowsThatFit(), 3);
    EXPECT_EQ(tiles->emptyAsked.size(), 10u);
    EXPECT_EQ(tiles->emptyAsked.front(), (IndexPath{0, 2}));
    EXPECT_EQ(tiles->emptyAsked.back(), (IndexPath{0, 11}));
    // One point more than the view's height of 310, although the three rows need just 300.
    EXPECT_EQ(grid->contentSize().height, 311);
}

TEST_F(GridFixture, LabelsSitUnderTheirCellsAndAddToTheRowHeight) {
    grid->setLabelFont(Font::system(12));
    // Setting a font also supplies a text colour when none was chosen.
    EXPECT_TRUE(grid->labelTextColor.has_value());
    double labelHeight = grid->labelHeight();
    EXPECT_GT(labelHeight, 8);
    tiles->counts = {3, 3};
    load();
    EXPECT_DOUBLE_EQ(grid->rowHeight(), 100 + labelHeight);
    // The three cells of section 0 fill one row, so section 1 starts one labelled row lower,
    // rounded to a whole point.
    EXPECT_EQ(grid->rectForCellAtIndexPath({1, 0}).y(), std::round(5 + 100 + labelHeight));
    ASSERT_NE(grid->labelAtIndexPath({0, 1}), nullptr);
    // Cell 1 spans 105 to 195 across and ends at 95. The label starts right there and is 5 points
    // narrower on each side: 110 and 80.
    EXPECT_EQ(grid->labelAtIndexPath({0, 1})->frame(), (Rect{110, 95, 80, labelHeight}));
    // Taking the font away removes the labels' height again.
    grid->setLabelFont(std::nullopt);
    EXPECT_EQ(grid->labelHeight(), 0);
}

TEST_F(GridFixture, ZeroCellSizeLogsOnceAndLaysNothingOut) {
    logged.clear();
    platform::setLogSink(captureLog);
    grid->setDataSource(tiles);
    grid->reloadData();
    // Two layouts on purpose: the complaint must come once and not with every pass.
    grid->layoutIfNeeded();
    grid->layoutIfNeeded();
    EXPECT_EQ(logged, (std::vector<std::string>{"NRVGridScrollView: cellSize not set!"}));
    EXPECT_TRUE(grid->visibleCells().empty());
    EXPECT_TRUE(tiles->asked.empty());
}

// First a grid with a cell size but no data source, then one with a single section, for which
// sections 1 and -1 are both unknown and give an empty rectangle.
TEST_F(GridFixture, WithoutDataSourceOrForUnknownSectionsThereIsNothing) {
    grid->setCellSize({90, 90});
    grid->reloadData();
    grid->layoutIfNeeded();
    EXPECT_TRUE(grid->visibleCells().empty());
    EXPECT_EQ(grid->contentSize().height, 0);
    load();
    EXPECT_EQ(grid->rectForCellAtIndexPath({1, 0}), Rect{});
    EXPECT_EQ(grid->rectForCellAtIndexPath({-1, 0}), Rect{});
    EXPECT_EQ(grid->dequeueReusableCellWithIdentifier("none"), nullptr);
    EXPECT_FALSE(indexPathForCellIndex(-1, 0));
    // The arguments are cell index and then section, the reverse of the order inside IndexPath, so
    // 4, 1 becomes {1, 4}. A negative cell index gives no path.
    EXPECT_EQ(indexPathForCellIndex(4, 1), (IndexPath{1, 4}));
}

} // namespace
} // namespace payment
