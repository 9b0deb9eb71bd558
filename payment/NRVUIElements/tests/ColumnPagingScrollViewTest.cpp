// The column paging row on its own, headless with virtual time: which columns load at which
// offset, which column counts as current, moves, reloads, infinite repetition and the page
// control.
#include "payment/NRVUIElements/NRVColumnPagingScrollView.h"
#include "platform/ui/HeadlessHost.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace payment {
namespace {

namespace ui = platform::ui;

// Columns are plain views tagged with their column; `missing` columns come back null.
class Columns : public NRVColumnPagingScrollViewDataSource {
public:
    // Tests may change this while the row is alive; the row learns of it through reloadData().
    size_t count = 5;
    std::set<size_t> missing;

    size_t numberOfColumnsInColumPagingView(NRVColumnPagingScrollView&) override { return count; }
    ui::View::Ptr columnPagingView(NRVColumnPagingScrollView&, size_t column) override {
        if (missing.count(column)) {
            return nullptr;
        }
        auto v = ui::make<ui::View>();
        // Column 3 carries tag 103. loaded() and the frame check subtract the 100 again.
        v->setTag(static_cast<int>(column) + 100);
        return v;
    }
};

class Pages : public NRVColumnPagingScrollViewDelegate {
public:
    // Each call is appended, repeats included, so a test can tell a second report of the same
    // column from none.
    std::vector<size_t> changes;
    std::vector<std::string> journal;
    void columnPagingViewDidChangePageToIndex(NRVColumnPagingScrollView&, size_t i) override {
        changes.push_back(i);
    }
    void columnPagingViewWillAddViewForColumn(NRVColumnPagingScrollView&, size_t c) override {
        journal.push_back("willAdd " + std::to_string(c));
    }
    void columnPagingViewDidRemoveViewForColumn(NRVColumnPagingScrollView&, size_t p) override {
        journal.push_back("didRemove " + std::to_string(p));
    }
};

struct ColumnPaging : ::testing::Test {
    ui::HeadlessHost host;
    std::shared_ptr<Columns> columns = std::make_shared<Columns>();
    std::shared_ptr<Pages> pages = std::make_shared<Pages>();
    std::shared_ptr<NRVColumnPagingScrollView> row = ui::make<NRVColumnPagingScrollView>();
    ui::View::Ptr holder = ui::make<ui::View>(ui::Rect{0, 0, 320, 480});

    // Sources and frame are in place before the first layout, which loads the columns. Tests that
    // need another count, missing columns or infinite scrolling set them before calling this.
    void show(double width = 320) {
        row->setDataSource(columns);
        row->setPagingDelegate(pages);
        row->setFrame({0, 0, width, 200});
        holder->addSubview(row);
        row->layoutIfNeeded();
    }
    void scrollTo(double x) {
        row->setContentOffset({x, 0});
        // Columns are loaded and dropped during layout, so a new offset needs one before loaded()
        // is read.
        row->layoutIfNeeded();
    }
    // Returns column numbers as a set, so order does not matter and two copies of one column would
    // count once.
    std::set<int> loaded() {
        std::set<int> tags;
        for (auto& v : row->arrayOfVisibleColumnViews()) {
            tags.insert(v->tag() - 100);
        }
        return tags;
    }
};

TEST_F(ColumnPaging, LoadsTheColumnsInSightAndTheMarginAroundThem) {
    struct Case {
        double offset;
        size_t margin;
        std::set<int> expected;
    };
    // With pages 320 wide, offset 160 shows 160 to 480 and so columns 0 and 1. Offset 320 fits
    // column 1 exactly, and neighbours that merely touch the edge are not loaded. At 1280 the
    // margin of 1 adds column 3 but nothing past the last column, 4.
    const Case cases[] = {
        {0, 0, {0}}, {160, 0, {0, 1}}, {320, 0, {1}}, {640, 1, {1, 2, 3}}, {1280, 1, {3, 4}}};
    show();
    for (const auto& c : cases) {
        row->setPreloadMargin(c.margin);
        scrollTo(c.offset);
        EXPECT_EQ(loaded(), c.expected) << "offset " << c.offset << " margin " << c.margin;
    }
    // The last case leaves columns 3 and 4, so the views of the earlier cases must be gone.
    EXPECT_EQ(row->subviews().size(), 2u) << "dropped columns leave the view";
    for (auto& v : row->arrayOfVisibleColumnViews()) {
        EXPECT_EQ(v->frame().x(), (v->tag() - 100) * 320.0);
    }
}

TEST_F(ColumnPaging, TheColumnUnderTheScrollPositionChangesAtTheHalfway) {
    show();
    // 159 / 320 is just under a half and stays at column 0, while 161 / 320 is just over and gives
    // 1. Offset 5000 lies past the content and is held at the last column.
    const std::pair<double, size_t> cases[] = {{159, 0}, {161, 1}, {1279, 4}, {5000, 4}};
    for (auto [offset, column] : cases) {
        scrollTo(offset);
        EXPECT_EQ(row->columnIndexForScrollPosition(), column) << offset;
    }
    scrollTo(161);
    // Scrolling by itself changes neither the current column nor the delegate's list; this call
    // commits the position, which is why one change is recorded after five scrolls.
    row->setCurrentColumnIndexForScrollPosition();
    EXPECT_EQ(row->currentColumnIndex(), 1u);
    EXPECT_EQ(pages->changes, (std::vector<size_t>{1}));
}

TEST_F(ColumnPaging, AMoveBeyondTheCountWrapsAround) {
    show();
    // 7 modulo 5 columns is 2, and 2 * 320 gives the offset of 640.
    row->setCurrentColumnIndex(7, false);
    EXPECT_EQ(row->currentColumnIndex(), 2u);
    EXPECT_EQ(row->contentOffset().x, 640);
    EXPECT_EQ(pages->changes, (std::vector<size_t>{2}));
    row->setCurrentColumnIndex(2, false);
    EXPECT_EQ(pages->changes, (std::vector<size_t>{2, 2})) << "told even without a change";
}

TEST_F(ColumnPaging, AnAnimatedMoveChangesTheColumnWhenItEnds) {
    show();
    row->setCurrentColumnIndex(3, true);
    host.advance(platform::seconds(0.15));
    // Halfway through, the row has moved but still reports the old column; the index and the
    // delegate call wait for the animation to end.
    EXPECT_EQ(row->currentColumnIndex(), 0u);
    EXPECT_GT(row->contentOffset().x, 0);
    host.advance(platform::seconds(0.2));
    EXPECT_EQ(row->contentOffset().x, 960);
    EXPECT_EQ(row->currentColumnIndex(), 3u);
    EXPECT_EQ(pages->changes, (std::vector<size_t>{3}));
}

TEST_F(ColumnPaging, AReloadAfterTheColumnsShrankMovesToTheLast) {
    show();
    row->setCurrentColumnIndex(4, false);
    columns->count = 3;
    // Column 4 no longer exists, so the row goes to the last of three, column 2 at 2 * 320 = 640.
    // The clock is then advanced to let any animated move finish.
    row->reloadData();
    host.advance(platform::seconds(0.4));
    row->layoutIfNeeded();
    EXPECT_EQ(row->currentColumnIndex(), 2u);
    EXPECT_EQ(row->contentSize().width, 960);
    EXPECT_EQ(row->contentOffset().x, 640);
}

TEST_F(ColumnPaging, AResizeKeepsTheColumnInView) {
    show();
    row->setCurrentColumnIndex(3, false);
    // Offsets depend on the page width, so column 3 has to move from 960 to 3 * 200 = 600 to stay
    // in view.
    row->setFrame({0, 0, 200, 100});
    row->layoutIfNeeded();
    EXPECT_EQ(row->contentSize(), (ui::Size{1000, 100}));
    EXPECT_EQ(row->contentOffset().x, 600);
    EXPECT_EQ(loaded(), (std::set<int>{3}));
}

TEST_F(ColumnPaging, InfiniteScrollingRepeatsTheColumnsFiftyTimes) {
    columns->count = 3;
    row->setInfiniteScrolling(true);
    show(100);
    EXPECT_TRUE(row->infiniteScrolling());
    // 3 columns * 100 points * 50 repetitions.
    EXPECT_EQ(row->contentSize().width, 15000);
    scrollTo(250);
    // Column 0 goes to the copy nearest the offset: the one at 300, not at 0.
    EXPECT_EQ(row->rectForColumnViewAtIndex(0).x(), 300);
    // Copies of column 2 lie at 200, 500 and so on; from offset 250 the one at 200 is nearest.
    EXPECT_EQ(row->rectForColumnViewAtIndex(2).x(), 200);
    scrollTo(14900);
    // Offset 14900 is page 149, the last of 150, and 149 modulo 3 is column 2.
    EXPECT_EQ(row->columnIndexForScrollPosition(), 2u);
    EXPECT_EQ(loaded(), (std::set<int>{2}));
}

TEST_F(ColumnPaging, ASingleColumnDoesNotRepeat) {
    columns->count = 1;
    row->setInfiniteScrolling(true);
    show(100);
    // The getter reports whether repetition is in effect, so it is false here although the setter
    // was given true.
    EXPECT_FALSE(row->infiniteScrolling());
    EXPECT_EQ(row->contentSize().width, 100);
}

TEST_F(ColumnPaging, MissingColumnsAndMissingSourcesLeaveEmptyPages) {
    columns->missing = {1};
    show();
    scrollTo(160);
    EXPECT_EQ(loaded(), (std::set<int>{0}));
    // The delegate hears willAdd for column 1 although the source returned null, so willAdd does
    // not promise that a view follows.
    EXPECT_EQ(pages->journal, (std::vector<std::string>{"willAdd 0", "willAdd 1"}));

    // This row has no data source at all, and layout must still cope with that.
    auto lonely = ui::make<NRVColumnPagingScrollView>();
    auto pc = ui::make<ui::PageControl>();
    lonely->setPageControl(pc);
    lonely->setFrame({0, 0, 320, 100});
    holder->addSubview(lonely);
    lonely->layoutIfNeeded();
    EXPECT_EQ(lonely->numberOfColumns(), 0u);
    EXPECT_TRUE(lonely->arrayOfVisibleColumnViews().empty());
    EXPECT_EQ(pc->numberOfPages(), 1) << "no columns still show one page";
}

TEST_F(ColumnPaging, AZeroWidthLaysNothingOut) {
    show(0);
    EXPECT_TRUE(row->arrayOfVisibleColumnViews().empty());
    // Positions are measured in page widths, so a width of zero needs its own answer: index 0 and
    // no division by zero.
    EXPECT_EQ(row->floatingColumnIndex(), 0);
    EXPECT_EQ(row->columnIndexForScrollPosition(), 0u);
}

TEST_F(ColumnPaging, ThePageControlFollowsAndPages) {
    auto pc = ui::make<ui::PageControl>(ui::Rect{0, 0, 320, 30});
    row->setPageControl(pc);
    show();
    EXPECT_EQ(pc->numberOfPages(), 5);
    scrollTo(700);
    row->setCurrentColumnIndexForScrollPosition();
    // 700 / 320 is about 2.2, so column 2 is committed and passed on to the page control.
    EXPECT_EQ(pc->currentPage(), 2);

    // A tap on the right half pages on; the row scrolls there and takes the column at the end.
    holder->addSubview(pc);
    ui::Window& w = host.window();
    // The tap is delivered through the window, so the holder with the row and the control has to
    // be in it first.
    w.addSubview(holder);
    ui::Point right = pc->convertToWindow({300, 15});
    ASSERT_TRUE(w.tapAt(right));
    EXPECT_EQ(pc->currentPage(), 3);
    // The control shows page 3 at once, while the row keeps column 2 until its scroll has ended at
    // 3 * 320 = 960.
    EXPECT_EQ(row->currentColumnIndex(), 2u);
    host.advance(platform::seconds(0.35));
    EXPECT_EQ(row->contentOffset().x, 960);
    EXPECT_EQ(row->currentColumnIndex(), 3u);
    EXPECT_EQ(pages->changes.back(), 3u);
    // The flag is cleared: scrolling writes the control again.
    scrollTo(320);
    row->setCurrentColumnIndexForScrollPosition();
    EXPECT_EQ(pc->currentPage(), 1);
}

} // namespace
} // namespace payment
