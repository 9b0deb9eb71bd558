// Paging rows, the multiple scroll view controller and the carousel in a real window, driven
// through the X server: drags, wheel turns and clicks, with virtual time for the settling.
#include "payment/NRVUIElements/NRVCarouselWithButtonsViewController.h"
#include "payment/NRVUIElements/NRVColumnPagingScrollView.h"
#include "payment/NRVUIElements/NRVMultipleScrollViewController.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace payment {
namespace {

namespace ui = platform::ui;
using platform::seconds;
using platform::ui::test::matchesReference;

ui::Color columnColour(size_t column) {
    const ui::Color colours[] = {ui::Color::rgb(0.85, 0.3, 0.3), ui::Color::rgb(0.3, 0.7, 0.35),
                                 ui::Color::rgb(0.3, 0.45, 0.85), ui::Color::rgb(0.9, 0.7, 0.2),
                                 ui::Color::rgb(0.6, 0.35, 0.75)};
    // The palette wraps around, so column 5 would get column 0's colour again.
    return colours[column % 5];
}

// Five coloured columns, each named by a label.
class ColouredColumns : public NRVColumnPagingScrollViewDataSource {
public:
    size_t numberOfColumnsInColumPagingView(NRVColumnPagingScrollView&) override { return 5; }
    ui::View::Ptr columnPagingView(NRVColumnPagingScrollView&, size_t column) override {
        // The view is made without a frame: the paging view has to size it, and only the label has
        // fixed bounds.
        auto v = ui::make<ui::View>();
        v->setBackgroundColor(columnColour(column));
        auto label = ui::make<ui::Label>(ui::Rect{10, 10, 120, 30});
        label->setText("Column " + std::to_string(column));
        label->setTextColor(ui::Color::whiteColor());
        v->addSubview(label);
        return v;
    }
};

// Two rows of different page widths: the top one 270 points wide between 25-point margins.
class TwoRows : public NRVMultipleScrollViewControllerDatasource {
public:
    std::shared_ptr<ColouredColumns> columns = std::make_shared<ColouredColumns>();
    size_t numberOfRowsInMutlipleScrollViewController(NRVMultipleScrollViewController&) override {
        return 2;
    }
    std::shared_ptr<NRVColumnPagingScrollViewDataSource>
    mutlipleScrollViewControllerDatasourceForColumnPagingScrollViewAtIndex(
        NRVMultipleScrollViewController&, size_t) override {
        // Both rows share one source, so they have the same five columns and differ only in page
        // width.
        return columns;
    }
    double mutlipleScrollViewControllerHeightForRowAtIndex(NRVMultipleScrollViewController&,
                                                           size_t row) override {
        return row == 0 ? 200 : 150;
    }
    std::optional<double>
    mutlipleScrollViewControllerHorizontalMarginForRowAtIndex(NRVMultipleScrollViewController&,
                                                              size_t row) override {
        if (row == 0) {
            // With 25 points on each side, the 320-point window leaves pages of 320 - 50 = 270.
            // The other row gives no margin and pages by the full 320.
            return 25;
        }
        return std::nullopt;
    }
};

// Notes, at every scroll report of a row being dragged, each row's fractional column.
class WatchedRows : public NRVMultipleScrollViewController {
public:
    // The outer vector has one entry per report, the inner one a value per row in the order of
    // scrollViews().
    std::vector<std::vector<double>> duringDrag;
    void columnPagingViewDidScroll(NRVColumnPagingScrollView& view) override {
        // The base class goes first, so the positions noted below include whatever it did to the
        // other rows.
        NRVMultipleScrollViewController::columnPagingViewDidScroll(view);
        // Reports from rows moved by code or by settling are left out; they would mix positions
        // from after the release with those of the drag.
        if (!view.isDragging()) {
            return;
        }
        std::vector<double> at;
        for (auto& row : scrollViews()) {
            at.push_back(row->floatingColumnIndex());
        }
        duringDrag.push_back(at);
    }
};

// Points at y 100 hit the top row, 200 points tall, and points at y 300 the bottom one.
struct PagingRows : ::testing::Test {
    platform::hosttest::KitWindow kit{{320, 480}};
    std::shared_ptr<TwoRows> source = std::make_shared<TwoRows>();
    std::shared_ptr<WatchedRows> vc = std::make_shared<WatchedRows>();

    void SetUp() override {
        // The data source is in place before the controller is shown, so the rows can be built
        // from it at once.
        vc->setDataSource(source);
        kit.setRootViewController(vc);
    }
    // at() throws on a row that was not built, where plain indexing would read out of bounds.
    NRVColumnPagingScrollView& row(size_t i) { return *vc->scrollViews().at(i); }
    std::vector<size_t> columns() {
        return {row(0).currentColumnIndex(), row(1).currentColumnIndex()};
    }
};

TEST_F(PagingRows, ADragOnOneRowKeepsEveryRowOnTheSameFractionalColumn) {
    // The finger travels 160 points, about 0.59 of the top row's 270-point page. The bottom row
    // has to match that fraction, not the distance: about 190 of its 320 points.
    ASSERT_TRUE(kit.drag({200, 100}, {40, 100}));
    ASSERT_FALSE(vc->duringDrag.empty());
    for (auto& at : vc->duringDrag) {
        EXPECT_NEAR(at[0], at[1], 1e-6);
    }
    EXPECT_GT(vc->duringDrag.back()[0], 0.5);

    // Past half a page the release settles both rows on the next column.
    kit.advance(seconds(0.35));
    // Both rows rest on column 1, but at different offsets, because an offset is the column times
    // the row's own page width.
    EXPECT_EQ(row(0).contentOffset().x, 270);
    EXPECT_NEAR(row(1).contentOffset().x, 320, 1e-3);
    EXPECT_EQ(columns(), (std::vector<size_t>{1, 1}));
    EXPECT_EQ(vc->pageControl()->currentPage(), 1);

    // A swipe that starts in the top row's margin pages it too.
    vc->duringDrag.clear();
    // The top row's page ends at 25 + 270 = 295, so x 310 lies in its right margin. The 180 points
    // travelled are two thirds of a page, enough to turn it.
    ASSERT_TRUE(kit.drag({310, 100}, {130, 100}));
    kit.advance(seconds(0.35));
    EXPECT_FALSE(vc->duringDrag.empty());
    EXPECT_EQ(columns(), (std::vector<size_t>{2, 2}));
}

TEST_F(PagingRows, TapsNearAnEdgeStepEveryRow) {
    struct Step {
        ui::Point at;
        std::vector<size_t> expected;
    };
    // The steps build on each other: each tap starts from the columns the one before left. The
    // edges themselves are outside the zones, so x 270 does nothing while 275 and 49 count.
    const Step steps[] = {
        {{300, 300}, {1, 1}}, // the right zone, on the bottom row
        {{160, 100}, {1, 1}}, // the middle: nothing
        {{270, 100}, {1, 1}}, // 50 points from the right edge: outside the zone
        {{275, 100}, {2, 2}}, // just inside it, over the top row
        {{10, 300}, {1, 1}},  // the left zone
        {{49, 100}, {0, 0}},  {{20, 100}, {0, 0}}, // the first column stays where it is
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(kit.clickAt(s.at));
        // The paging animation has to finish first, or the next tap would meet rows still in
        // motion.
        kit.advance(seconds(0.35));
        EXPECT_EQ(columns(), s.expected) << s.at.x << "," << s.at.y;
        // The offset shows that the row really moved, not just its index: column 2 rests at 540.
        EXPECT_EQ(row(0).contentOffset().x, 270.0 * static_cast<double>(s.expected[0]));
    }
}

TEST_F(PagingRows, TheWheelPagesTheRowsAndThePageControlFollows) {
    ASSERT_TRUE(kit.wheel({160, 300}, 1));
    kit.advance(seconds(0.5));
    EXPECT_EQ(columns(), (std::vector<size_t>{1, 1}));
    // The count of 2 still turns one page, from column 1 to column 2.
    ASSERT_TRUE(kit.wheel({160, 100}, 2));
    kit.advance(seconds(0.5));
    EXPECT_EQ(columns(), (std::vector<size_t>{2, 2}));
    EXPECT_EQ(vc->pageControl()->currentPage(), 2);

    // A click on the page control's left half pages back through the first row.
    ui::PageControl& pc = *vc->pageControl();
    // The point is in the page control's own coordinates and has to be converted, since clickAt
    // takes window coordinates.
    ASSERT_TRUE(kit.clickAt(pc.convertToWindow({130, 12})));
    kit.advance(seconds(0.35));
    EXPECT_EQ(columns(), (std::vector<size_t>{1, 1}));
    EXPECT_EQ(pc.currentPage(), 1);

    // This drag covers 80 of the bottom row's 320 points, a quarter of a page. No column is
    // asserted after it; the reference picture checks where the rows come to rest.
    ASSERT_TRUE(kit.drag({200, 300}, {120, 300}));
    kit.advance(seconds(0.35));
    EXPECT_TRUE(matchesReference(kit.snapshotPNG(),
                                 "payment/NRVUIElements/tests/references/paging-rows.png"));
}

TEST(ColumnPagingRow, TheWheelAndThePageControlPageIt) {
    platform::hosttest::KitWindow kit{{320, 260}};
    auto columns = std::make_shared<ColouredColumns>();
    auto row = ui::make<NRVColumnPagingScrollView>();
    row->setDataSource(columns);
    row->setInfiniteScrolling(true);
    row->setColumnInset({10, 10, 10, 10});
    row->setFrame({10, 10, 300, 200});
    auto pc = ui::make<ui::PageControl>(ui::Rect{10, 215, 300, 37});
    pc->setBackgroundColor(ui::Color::darkGray());
    row->setPageControl(pc);
    auto vc = kit.showView(row);
    // The row is only told about its page control; the test itself has to put the control on
    // screen beside it.
    vc->view().addSubview(pc);
    // Infinite scrolling lays the five columns out 50 times over: 300 * 5 * 50 = 75000 points.
    ASSERT_EQ(row->contentSize().width, 300.0 * 5 * 50);

    ASSERT_TRUE(kit.wheel({160, 100}, 1));
    kit.advance(seconds(0.5));
    EXPECT_EQ(row->currentColumnIndex(), 1u);
    EXPECT_EQ(pc->currentPage(), 1);
    // The page control spans x 10 to 310, so 250 is in its right half and pages forward.
    ASSERT_TRUE(kit.clickAt({250, 233}));
    kit.advance(seconds(0.35));
    EXPECT_EQ(row->currentColumnIndex(), 2u);
    // Column 2 at 300 points a page. The 10-point insets do not change the page width.
    EXPECT_EQ(row->contentOffset().x, 600);
    EXPECT_TRUE(matchesReference(kit.snapshotPNG(),
                                 "payment/NRVUIElements/tests/references/column-paging.png"));
}

ui::Image::Ptr picture(const ui::Color& colour) {
    return ui::Image::render({120, 90}, 2, [&](ui::GraphicsContext& ctx) {
        ctx.fillRect({0, 0, 120, 90}, colour, 45);
    });
}

struct Carousel : ::testing::Test {
    platform::hosttest::KitWindow kit{{375, 667}};
    std::shared_ptr<NRVCarouselWithButtonsViewController> vc =
        std::make_shared<NRVCarouselWithButtonsViewController>();

    void SetUp() override {
        std::vector<std::shared_ptr<NRVCarouselItem>> items;
        const char* titles[] = {"Insert the card", "Tap the card on the reader's screen",
                                "Sign on the screen"};
        const char* texts[] = {"Chip first, face up.", "Hold it still until the tone.",
                               "Then hand the till back."};
        for (size_t i = 0; i < 3; ++i) {
            auto item = std::make_shared<NRVCarouselItem>();
            item->setTitle(titles[i]);
            item->setText(texts[i]);
            // Each item's picture has its own colour, so the reference image shows which page is
            // up.
            item->setImage(picture(columnColour(i)));
            items.push_back(item);
        }
        vc->setCarouselItems(items);
        std::vector<ui::View::Ptr> buttons;
        // This order fixes the indices: the test below finds "Next" at 2.
        for (const char* title : {"Back", "Skip", "Next"}) {
            auto b = ui::make<ui::Button>(ui::ButtonType::System);
            b->setTitle(title, ui::ControlState::Normal);
            b->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
            buttons.push_back(b);
        }
        vc->setButtons(buttons);
        kit.setRootViewController(vc);
    }
};

TEST_F(Carousel, TheTextRowPagesThePicturesAndTheButtonsStayPut) {
    // 240 points is more than half of the 375-point window, so the release turns the page even if
    // a page is as wide as the window.
    ASSERT_TRUE(kit.drag({320, 560}, {80, 560}));
    kit.advance(seconds(0.35));
    // Both rows are checked, since a drag on one has to carry the other along.
    EXPECT_EQ(vc->columnPagingScrollViewAtIndex(0)->currentColumnIndex(), 1u);
    EXPECT_EQ(vc->columnPagingScrollViewAtIndex(1)->currentColumnIndex(), 1u);
    EXPECT_EQ(vc->pageControl()->currentPage(), 1);

    ASSERT_TRUE(kit.wheel({187, 200}, 1));
    kit.advance(seconds(0.5));
    EXPECT_EQ(vc->pageControl()->currentPage(), 2);
    // A tap near the left edge steps back, from column 2 to column 1.
    ASSERT_TRUE(kit.clickAt({20, 200}));
    kit.advance(seconds(0.35));
    EXPECT_EQ(vc->columnPagingScrollViewAtIndex(1)->currentColumnIndex(), 1u);

    auto& next = *vc->buttons().at(2);
    int taps = 0;
    // static_cast checks nothing at run time; it relies on SetUp having put ui::Button objects in
    // this list.
    static_cast<ui::Control&>(next).addAction(ui::ControlEvent::TouchUpInside,
                                              [&](ui::Control&) { ++taps; });
    ASSERT_TRUE(kit.click(next));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(
        matchesReference(kit.snapshotPNG(), "payment/NRVUIElements/tests/references/carousel.png"));
}

} // namespace
} // namespace payment
