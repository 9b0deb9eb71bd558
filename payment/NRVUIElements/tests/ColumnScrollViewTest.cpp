// The column strip: cell frames, loading by scroll position, pinned section titles, scrolling
// to a cell and bad input.
#include "payment/NRVUIElements/NRVColumnScrollView.h"
#include "platform/foundation/Log.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace payment {
namespace {

using namespace platform::ui;

// Holds the lines that captureLog receives. It outlives a single test, so a test that compares the
// whole list must clear it first.
std::vector<std::string> logged;
void captureLog(std::string_view line) {
    logged.emplace_back(line);
}

// A data source that answers from counts, one entry a section, and notes every cell request in
// asked, in order. The tests read asked to learn which columns the view chose to load.
class Strip : public NRVColumnScrollViewDataSource {
public:
    std::vector<long> counts{3, 2};
    std::vector<IndexPath> asked;
    // Set to false, each request builds a new cell and takes nothing from the view's pool, so
    // pooled cells stay there to be looked at.
    bool reuse = true;
    long columnViewNumberOfSections(NRVColumnScrollView&) override {
        return static_cast<long>(counts.size());
    }
    long columnViewNumberOfCellsInSection(NRVColumnScrollView&, long s) override {
        // The index is not checked here, so the view has to turn away a section outside counts
        // before it asks.
        return counts[static_cast<size_t>(s)];
    }
    std::shared_ptr<NRVGridCellView> columnViewCellAtIndexPath(NRVColumnScrollView& v,
                                                               IndexPath p) override {
        asked.push_back(p);
        auto cell = reuse ? v.dequeueReusableCellWithIdentifier("c") : nullptr;
        return cell ? cell : make<NRVGridCellView>("c");
    }
    // Both sections get the same title, so one measured width serves for the labels of both.
    std::optional<std::string> columnViewTitleForSection(NRVColumnScrollView&, long) override {
        return "Coffee";
    }
};

struct ColumnFixture : ::testing::Test {
    // Title positions are compared with measured text widths, which needs the same fonts for the
    // whole suite.
    static void SetUpTestSuite() { test::pinTestFonts(); }
    std::shared_ptr<Strip> strip = std::make_shared<Strip>();
    // With columns of 100 points, a width of 250 shows two and a half columns, so partly visible
    // cells are covered too.
    std::shared_ptr<NRVColumnScrollView> view = make<NRVColumnScrollView>(Rect{0, 0, 250, 80});

    // The column width has to be set before the layout, since a zero width lays nothing out. The
    // closing layoutIfNeeded makes the cells load at once, so a test can check them on its next
    // line.
    void load() {
        view->setColumnWidth(100);
        view->setDataSource(strip);
        view->reloadData();
        view->layoutIfNeeded();
    }
    // Cells and titles follow the offset during layout, so the layout is forced here before a test
    // looks at them.
    void scrollTo(double x) {
        view->setContentOffset({x, 0});
        view->layoutIfNeeded();
    }
    // Runs after a failed assertion as well, so captureLog does not stay installed for later
    // tests.
    void TearDown() override { platform::setLogSink(nullptr); }
};

TEST_F(ColumnFixture, CellsLieSideBySideAndOnlyVisibleOnesLoad) {
    load();
    // Five cells in two sections share one row: 5 * 100 = 500 points wide and as high as the view.
    EXPECT_EQ(view->contentSize(), (Size{500, 80}));
    // Sections follow each other without a gap, so section 1 starts after the three columns of
    // section 0, at 3 * 100 = 300.
    EXPECT_EQ(view->rectForCellAtIndexPath({1, 0}), (Rect{300, 0, 100, 80}));
    // The view covers x from 0 to 250. The third cell spans 200 to 300 and is partly visible, so
    // it loads; the fourth starts at 300 and is not asked for.
    EXPECT_EQ(strip->asked, (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
    view->setPaddingInset({10, 5, 10, 5});
    view->setNeedsLayout();
    view->layoutIfNeeded();
    // The column of cell 1 is 100 to 200 wide and 80 high. The inset takes 5 points from the left
    // and right and 10 from the top and bottom, which gives 105, 10, 90, 60.
    EXPECT_EQ(view->cellAtIndexPath({0, 1})->frame(), (Rect{105, 10, 90, 60}));
    // Strip has two sections, so section 2 must give zero cells and, below, an empty rectangle
    // without reaching the unchecked index in the data source.
    EXPECT_EQ(view->numberOfCellsInSection(2), 0);
    EXPECT_EQ(view->numberOfCellsInSection(1), 2);
    EXPECT_EQ(view->rectForCellAtIndexPath({2, 0}), Rect{});
}

// Section 0 covers 0 to 300 and section 1 covers 300 to 700. A title fills the view's width while
// its section starts at or right of the left edge; once the section's start has scrolled past, it
// shrinks to its text width and sticks to the edge.
TEST_F(ColumnFixture, TitlesPinToTheLeftEdgeUntilTheirSectionEndsPushesThem) {
    strip->counts = {3, 4};
    view->setLabelFont(Font::system(15));
    load();
    double w = Font::system(15).measureText("Coffee").width;
    double h = view->labelHeight();
    // At 290 a title pinned to the edge would reach past 300, where section 1 begins, so it is
    // pushed back to 300 - w. At 320 section 0 is gone and its label is parked at -100000, while
    // section 1, begun at 300, is pinned at 320.
    struct Case {
        double offset;
        std::optional<Rect> first;
        std::optional<Rect> second;
    } cases[] = {
        {0, Rect{0, 0, 250, h}, std::nullopt},
        {150, Rect{150, 0, w, h}, Rect{300, 0, 250, h}},
        {290, Rect{300 - w, 0, w, h}, Rect{300, 0, 250, h}},
        {320, Rect{-100000, 0, w, h}, Rect{320, 0, w, h}},
    };
    for (const auto& c : cases) {
        scrollTo(c.offset);
        for (long s : {0L, 1L}) {
            const auto& expected = s == 0 ? c.first : c.second;
            Label* label = view->titleLabelForSection(s);
            // No expected frame means the section has not come into view and has no label yet.
            // That differs from a section scrolled past, whose label still exists but is parked
            // far away.
            if (!expected) {
                EXPECT_EQ(label, nullptr) << c.offset << " section " << s;
                continue;
            }
            ASSERT_NE(label, nullptr) << c.offset << " section " << s;
            EXPECT_EQ(label->frame(), *expected) << c.offset << " section " << s;
        }
    }
}

// The target cell is centred, then the offset is held between 0 and 500 - 250 = 250. Cell {1, 1}
// has its centre at 450, so 450 - 125 = 325 becomes 250; {0, 0} gives 50 - 125 = -75 and becomes
// 0; {0, 2} gives 250 - 125 = 125 unchanged.
TEST_F(ColumnFixture, ScrollingToACellStopsAtTheContentEnds) {
    load();
    view->scrollToCellAtIndexPath({1, 1}, false);
    EXPECT_EQ(view->contentOffset().x, 250);
    view->scrollToCellAtIndexPath({0, 0}, false);
    EXPECT_EQ(view->contentOffset().x, 0);
    view->scrollToCellAtIndexPath({0, 2}, false);
    EXPECT_EQ(view->contentOffset().x, 125);
    // An unknown section leaves the offset where the previous call put it.
    view->scrollToCellAtIndexPath({5, 0}, false);
    EXPECT_EQ(view->contentOffset().x, 125);
}

TEST_F(ColumnFixture, ZeroColumnWidthLogsAndLaysNothingOut) {
    logged.clear();
    platform::setLogSink(captureLog);
    // The steps of load() are repeated without setColumnWidth, so the width is still zero when the
    // layout runs. One line is expected in total, and no cell request.
    view->setDataSource(strip);
    view->reloadData();
    view->layoutIfNeeded();
    EXPECT_EQ(logged, (std::vector<std::string>{"NRVColumnScrollView: cellSize not set!"}));
    EXPECT_TRUE(strip->asked.empty());

    // The opposite gap: a width is set but there is no data source, so the counts must come back
    // as zero.
    auto empty = make<NRVColumnScrollView>(Rect{0, 0, 250, 80});
    empty->setColumnWidth(100);
    empty->reloadData();
    EXPECT_EQ(empty->numberOfSections(), 0);
    EXPECT_EQ(empty->numberOfCellsInSection(0), 0);
}

TEST_F(ColumnFixture, PooledCellsSurviveAReload) {
    load();
    // At offset 250 columns 0 and 1 leave and columns 3 and 4 come in. With reuse on, the
    // newcomers would take the two pooled cells straight back out, and the check after the reload
    // would prove less.
    strip->reuse = false;
    scrollTo(250);
    // Confirms that the first cell really left the visible set before the reload is tried.
    ASSERT_EQ(view->cellAtIndexPath({0, 0}), nullptr);
    view->reloadData();
    EXPECT_NE(view->dequeueReusableCellWithIdentifier("c"), nullptr);
}

} // namespace
} // namespace payment
