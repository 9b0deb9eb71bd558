// The row stack and the carousel laid out headless: frames from the data source, the page
// control's place, snapping after a size change, synchronised offsets and the carousel's
// metrics on a 375 x 667 view.
#include "payment/NRVUIElements/NRVCarouselBottomView.h"
#include "payment/NRVUIElements/NRVCarouselTopView.h"
#include "payment/NRVUIElements/NRVCarouselWithButtonsViewController.h"
#include "payment/NRVUIElements/NRVMultipleScrollViewController.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace payment {
namespace {

namespace ui = platform::ui;

class Blank : public NRVColumnPagingScrollViewDataSource {
public:
    // Public so that a test can change the number of columns after the rows are built; a row sees
    // the new number when it reloads.
    size_t count = 4;
    size_t numberOfColumnsInColumPagingView(NRVColumnPagingScrollView&) override { return count; }
    ui::View::Ptr columnPagingView(NRVColumnPagingScrollView&, size_t) override {
        return ui::make<ui::View>();
    }
};

// Rows of 120 and 80 points; the first with a 30-point margin and page insets. Records the
// order of the questions.
class Rows : public NRVMultipleScrollViewControllerDatasource {
public:
    size_t rows = 2;
    // Both rows get this same object, so a changed count applies to each of them at its next
    // reload.
    std::shared_ptr<Blank> columns = std::make_shared<Blank>();
    std::vector<std::string> asked;

    size_t numberOfRowsInMutlipleScrollViewController(NRVMultipleScrollViewController&) override {
        return rows;
    }
    std::shared_ptr<NRVColumnPagingScrollViewDataSource>
    mutlipleScrollViewControllerDatasourceForColumnPagingScrollViewAtIndex(
        NRVMultipleScrollViewController&, size_t) override {
        return columns;
    }
    double mutlipleScrollViewControllerHeightForRowAtIndex(NRVMultipleScrollViewController&,
                                                           size_t row) override {
        asked.push_back("height " + std::to_string(row));
        return row == 0 ? 120 : 80;
    }
    std::optional<double>
    mutlipleScrollViewControllerHorizontalMarginForRowAtIndex(NRVMultipleScrollViewController&,
                                                              size_t row) override {
        asked.push_back("margin " + std::to_string(row));
        // Row 1 gives no margin and no insets, which the controller takes as zero: that row fills
        // the whole width.
        return row == 0 ? std::optional<double>(30) : std::nullopt;
    }
    std::optional<ui::EdgeInsets>
    mutlipleScrollViewControllerPageInsetsForRowAtIndex(NRVMultipleScrollViewController&,
                                                        size_t row) override {
        asked.push_back("inset " + std::to_string(row));
        return row == 0 ? std::optional<ui::EdgeInsets>(ui::EdgeInsets{2, 4, 6, 8}) : std::nullopt;
    }
};

struct RowStack : ::testing::Test {
    ui::HeadlessHost host{ui::DeviceProfile::window({320, 480})};
    std::shared_ptr<Rows> source = std::make_shared<Rows>();
    std::shared_ptr<NRVMultipleScrollViewController> vc =
        std::make_shared<NRVMultipleScrollViewController>();

    // The data source is set before the controller goes on screen, so the rows can be built from
    // it. The layout pass then has to run before a test reads frames or scrolls.
    void show() {
        vc->setDataSource(source);
        host.setRootViewController(vc);
        host.window().layoutTree();
    }
    // Using at() makes a missing row throw instead of reading past the end.
    NRVColumnPagingScrollView& row(size_t i) { return *vc->scrollViews().at(i); }
};

TEST_F(RowStack, RowsAreFramedFromTheDataSourceUnderTheHeader) {
    auto header = ui::make<ui::View>(ui::Rect{0, 0, 10, 40});
    vc->setDataSource(source);
    vc->setHeaderView(header);
    show();
    ASSERT_EQ(vc->scrollViews().size(), 2u);
    // The header keeps its own height of 40 but is stretched from 10 to the full 320 points.
    EXPECT_EQ(header->frame(), (ui::Rect{0, 0, 320, 40}));
    // The containers are stacked below the header: the first starts at 40, the second at 40 + 120
    // = 160.
    EXPECT_EQ(vc->scrollViewContainers()[0]->frame(), (ui::Rect{0, 40, 320, 120}));
    EXPECT_EQ(vc->scrollViewContainers()[1]->frame(), (ui::Rect{0, 160, 320, 80}));
    // The margin is taken from both sides inside the container: 320 - 2 * 30 = 260. The y is 0
    // because the frame is relative to the container.
    EXPECT_EQ(row(0).frame(), (ui::Rect{30, 0, 260, 120}));
    EXPECT_EQ(row(1).frame(), (ui::Rect{0, 0, 320, 80}));
    EXPECT_EQ(row(0).columnInset(), (ui::EdgeInsets{2, 4, 6, 8}));
    EXPECT_EQ(row(1).columnInset(), ui::EdgeInsets{});
    // The page control is 25 points high and lies over the lower edge of the last row: the rows
    // end at 40 + 120 + 80 = 240, and 240 - 25 = 215.
    EXPECT_EQ(vc->pageControl()->frame(), (ui::Rect{0, 215, 320, 25}));
    EXPECT_EQ(vc->pageControl()->numberOfPages(), 4);
    // Each question is asked once for each row, and a row is finished before the next begins. A
    // second layout that asked again would make this list longer.
    EXPECT_EQ(source->asked, (std::vector<std::string>{"height 0", "margin 0", "inset 0",
                                                       "height 1", "margin 1", "inset 1"}));
    // With a margin at the sides, the first row must not clip, so that the neighbouring columns
    // show there; one column on each side is preloaded for this.
    EXPECT_FALSE(row(0).clipsToBounds());
    EXPECT_EQ(row(0).preloadMargin(), 1u);

    vc->reloadViews();
    host.window().layoutTree();
    EXPECT_EQ(header->superview(), &vc->view()) << "the header stays through a rebuild";
}

TEST_F(RowStack, WithoutADataSourceThereAreNoRows) {
    host.setRootViewController(vc);
    host.window().layoutTree();
    EXPECT_TRUE(vc->scrollViews().empty());
    // Without rows the content ends at 0, so the same rule puts the page control at 0 - 25.
    EXPECT_EQ(vc->pageControl()->frame(), (ui::Rect{0, -25, 320, 25}));
    EXPECT_FALSE(vc->pageControl()->showsDots());
    EXPECT_EQ(vc->columnPagingScrollViewAtIndex(0), nullptr);
}

TEST_F(RowStack, ScrollingOneRowMovesTheOthersByTheirOwnPageWidth) {
    show();
    ASSERT_EQ(vc->scrollViews().size(), 2u);
    // Offsets are passed on as pages, not points. 400 on a page width of 320 is 1.25 pages, and
    // 1.25 * 260 = 325 in the narrower row.
    row(1).setContentOffset({400, 0});
    EXPECT_DOUBLE_EQ(row(0).contentOffset().x, 325);
    EXPECT_EQ(row(0).currentColumnIndex(), 1u);
    EXPECT_EQ(vc->pageControl()->currentPage(), 1);

    // A row with no columns is left alone.
    source->columns->count = 0;
    // Only row 0 reloads, so it has no columns while row 1 still has its four and can scroll.
    // Passing the offset on must cope with the empty row.
    row(0).reloadData();
    row(1).setContentOffset({0, 0});
    EXPECT_EQ(row(1).contentOffset().x, 0);
}

TEST_F(RowStack, ASizeChangeSnapsEveryRowToTheBottomRowsColumn) {
    show();
    // Column 2 of the bottom row carries the top row along: 2 * 260 = 520.
    row(1).setCurrentColumnIndex(2, false);
    EXPECT_EQ(row(0).contentOffset().x, 520);
    // The new width of 480 changes the page widths to 480 - 60 = 420 and 480. Column 2 then lies
    // at 840 and 960; the old offsets would stop between two columns.
    host.window().setProfile(ui::DeviceProfile::window({480, 320}));
    host.window().layoutTree();
    EXPECT_EQ(row(0).contentOffset().x, 840);
    EXPECT_EQ(row(1).contentOffset().x, 960);
    EXPECT_EQ(row(0).currentColumnIndex(), 2u);
    // A pass without a size change leaves the columns alone.
    row(0).setCurrentColumnIndex(3, false);
    // The pass has to be asked for, since nothing else has changed. Row 1 followed row 0 to column
    // 3 and must still be there afterwards.
    vc->view().setNeedsLayout();
    host.window().layoutTree();
    EXPECT_EQ(row(1).currentColumnIndex(), 3u);
}

TEST_F(RowStack, ScrollToColumnMovesEveryRowWithoutEchoes) {
    show();
    // An index past the end wraps around: 5 with four columns is column 1. Both rows must agree on
    // it.
    vc->scrollToColumnAtIndex(5, false);
    EXPECT_EQ(row(0).currentColumnIndex(), 1u);
    EXPECT_EQ(row(1).currentColumnIndex(), 1u);
    // Synchronisation has to be on once the call returns, or a later scroll of one row would leave
    // the other behind.
    EXPECT_TRUE(vc->allowsScrollViewSynchronisation());
    EXPECT_EQ(vc->indexForColumnPagingScrollView(row(1)), std::optional<size_t>(1));
}

// Rows that repeat their columns endlessly.
class EndlessRows : public NRVMultipleScrollViewController {
public:
    std::shared_ptr<NRVColumnPagingScrollView> newColumnPagingScrollView() override {
        // The base class builds the row, so whatever it sets up is kept; only the repeating is
        // added, before the row is handed back.
        auto row = NRVMultipleScrollViewController::newColumnPagingScrollView();
        row->setInfiniteScrolling(true);
        return row;
    }
};

TEST_F(RowStack, ALeftEdgeTapOnTheFirstColumnStaysUnlessTheColumnsRepeat) {
    show();
    host.window().tapAt({10, 200});
    // Gives a scroll started by the tap time to finish, so the column and offset read next are
    // final.
    host.advance(platform::seconds(0.35));
    EXPECT_EQ(row(1).currentColumnIndex(), 0u);
    EXPECT_EQ(row(1).contentOffset().x, 0);

    auto endless = std::make_shared<EndlessRows>();
    endless->setDataSource(source);
    host.setRootViewController(endless);
    host.window().layoutTree();
    ASSERT_TRUE(endless->scrollViews().back()->infiniteScrolling());
    host.window().tapAt({10, 200});
    host.advance(platform::seconds(0.35));
    // With repeating columns, the one before column 0 is the last of the four, column 3. The other
    // row has to follow there too.
    EXPECT_EQ(endless->scrollViews().back()->currentColumnIndex(), 3u);
    EXPECT_EQ(endless->scrollViews().front()->currentColumnIndex(), 3u);
}

struct CarouselMetrics : ::testing::Test {
    static void SetUpTestSuite() { platform::ui::test::pinTestFonts(); }
    ui::HeadlessHost host{ui::DeviceProfile::window({375, 667})};

    // Builds either carousel controller with numbered titles and texts, so that a page can be
    // matched to its item. The items are set before the controller goes on screen, and the frames
    // are valid when this returns.
    template <typename C> std::shared_ptr<C> show(size_t pages) {
        auto vc = std::make_shared<C>();
        std::vector<std::shared_ptr<NRVCarouselItem>> items;
        for (size_t i = 0; i < pages; ++i) {
            auto item = std::make_shared<NRVCarouselItem>();
            item->setTitle("Title " + std::to_string(i));
            item->setText("Text " + std::to_string(i));
            items.push_back(item);
        }
        vc->setCarouselItems(items);
        host.setRootViewController(vc);
        host.window().layoutTree();
        return vc;
    }
};

TEST_F(CarouselMetrics, ThePictureRowTakesWhatTheTextRowLeaves) {
    auto vc = show<NRVCarouselViewController>(3);
    // The text row has a fixed height of 100, and the pictures get the rest: 667 - 100 = 567. A
    // margin of 25 on each side leaves a page width of 375 - 50 = 325.
    EXPECT_EQ(vc->scrollViewContainers()[0]->frame(), (ui::Rect{0, 0, 375, 567}));
    EXPECT_EQ(vc->scrollViewContainers()[1]->frame(), (ui::Rect{0, 567, 375, 100}));
    EXPECT_EQ(vc->columnPagingScrollViewAtIndex(0)->frame(), (ui::Rect{25, 0, 325, 567}));
    EXPECT_EQ(vc->columnPagingScrollViewAtIndex(0)->columnInset(), (ui::EdgeInsets{0, 5, 1, 5}));
    // Three items have the indices 0 to 2, so 3 gives null.
    EXPECT_EQ(vc->carouselItemAtIndex(3), nullptr);

    auto pages = vc->columnPagingScrollViewAtIndex(0)->arrayOfVisibleColumnViews();
    // The first page and its right neighbour are loaded at the start.
    ASSERT_EQ(pages.size(), 2u);
    auto* top = dynamic_cast<NRVCarouselTopView*>(pages[0].get());
    ASSERT_NE(top, nullptr);
    top->layoutIfNeeded();
    // The order of the loaded pages is not relied on; the page at the left edge must carry the
    // first title, the one further right the second.
    EXPECT_EQ(top->label()->text(), pages[0]->frame().x() < 100 ? "Title 0" : "Title 1");
    double labelBottom = top->label()->frame().maxY();
    // The picture starts 5 points below the title, wherever the title ends, and runs down to the
    // bottom of the page.
    EXPECT_EQ(top->imageView()->frame().y(), labelBottom + 5);
    EXPECT_EQ(top->imageView()->frame().maxY(), top->bounds().height());
}

TEST_F(CarouselMetrics, ButtonsShareTheBottomBand) {
    auto vc = show<NRVCarouselWithButtonsViewController>(1);
    vc->setButtons({ui::make<ui::View>(), ui::make<ui::View>(), ui::make<ui::View>()});
    // The buttons take a band of 50 points from the picture row, 667 - 100 - 50 = 517, while the
    // text row keeps its 100. Inside the band the container is inset by 5: it starts at 517 + 100
    // + 5 = 622 and is 40 high.
    EXPECT_EQ(vc->scrollViewContainers()[0]->frame().height(), 517);
    EXPECT_EQ(vc->scrollViewContainers()[1]->frame(), (ui::Rect{0, 517, 375, 100}));
    EXPECT_EQ(vc->buttonContainerView()->frame(), (ui::Rect{5, 622, 365, 40}));
    for (size_t i = 0; i < 3; ++i) {
        ui::Rect f = vc->buttons()[i]->frame();
        // Inside the 365 points there are 5 at each end and two gaps of 10, so a button is (365 -
        // 10 - 20) / 3 = 111.6667 wide and the next starts 121.6667 further on.
        EXPECT_NEAR(f.x(), 5 + 121.6667 * static_cast<double>(i), 1e-3);
        EXPECT_NEAR(f.width(), 111.6667, 1e-3);
        EXPECT_EQ(f.y(), 5);
        EXPECT_EQ(f.height(), 30);
    }
    EXPECT_FALSE(vc->pageControl()->showsDots()) << "one page hides the page control";

    // This copy keeps the old buttons alive, so their superview can still be checked after the
    // controller has let them go.
    auto old = vc->buttons();
    vc->setButtons({});
    EXPECT_EQ(old[0]->superview(), nullptr);
    EXPECT_TRUE(vc->buttonContainerView()->subviews().empty());
}

TEST(CarouselBottomView, TheSeparatorSitsOnTopOfTheLabel) {
    platform::ui::test::pinTestFonts();
    NRVCarouselBottomView page;
    page.setFrame({0, 0, 300, 100});
    page.setTopSeparatorHeight(0.5);
    page.label()->setText("One line");
    page.layoutIfNeeded();
    // The label is inset by 5 at the top and the sides and leaves 25 points free below: 100 - 5 -
    // 25 = 70.
    EXPECT_EQ(page.label()->frame(), (ui::Rect{5, 5, 290, 70}));
    // The separator ends exactly where the label begins: 5 - 0.5 = 4.5.
    EXPECT_EQ(page.topSeparator()->frame(), (ui::Rect{5, 4.5, 290, 0.5}));
    page.setLabelAlignmentTop(true);
    page.layoutIfNeeded();
    EXPECT_EQ(page.label()->frame().y(), 5);
    // Aligned to the top, the label shrinks from 70 points to the height of its single line; the
    // bounds are loose so that they do not depend on exact font metrics.
    EXPECT_LT(page.label()->frame().height(), 30);
    EXPECT_GT(page.label()->frame().height(), 5);
}

} // namespace
} // namespace payment
