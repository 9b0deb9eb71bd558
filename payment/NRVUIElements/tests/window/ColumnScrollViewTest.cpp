// The column strip in a real window: a drag moves it, titles stay pinned, a tap selects and a
// held press is reported as it goes on.
#include "payment/NRVUIElements/NRVColumnScrollView.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/test/ReferenceImage.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace platform;
using namespace platform::ui;

class Swatch : public NRVGridCellView {
public:
    using NRVGridCellView::NRVGridCellView;
    void draw(GraphicsContext& ctx, const Rect&) override { ctx.fillRect(bounds(), color, 6); }
    Color color;
};

// Serves as data source and delegate in one, with three cells in the first section and four in the
// second.
class Menu : public NRVColumnScrollViewDataSource, public NRVColumnScrollViewDelegate {
public:
    std::vector<IndexPath> selected;
    std::vector<IndexPath> pressed;
    long columnViewNumberOfSections(NRVColumnScrollView&) override { return 2; }
    long columnViewNumberOfCellsInSection(NRVColumnScrollView&, long s) override {
        return s == 0 ? 3 : 4;
    }
    std::shared_ptr<NRVGridCellView> columnViewCellAtIndexPath(NRVColumnScrollView& v,
                                                               IndexPath p) override {
        // The cast gives null when no cell comes back, and a new one is then made under the same
        // identifier so that it can be found again later.
        auto cell = std::dynamic_pointer_cast<Swatch>(v.dequeueReusableCellWithIdentifier("s"));
        if (!cell) {
            cell = make<Swatch>("s");
        }
        // Section and row make one number from 0 to 7, so the seven cells get different hues. Cell
        // {1, 3} has 7 / 8.
        cell->color = Color::hsb(static_cast<double>(p.section * 4 + p.row) / 8, 0.5, 0.9);
        // A reused cell still shows its former colour until it is drawn again.
        cell->setNeedsDisplay();
        return cell;
    }
    std::optional<std::string> columnViewTitleForSection(NRVColumnScrollView&, long s) override {
        return s == 0 ? "Coffee" : "Cakes";
    }
    void columnViewDidSelectCellAtIndexPath(NRVColumnScrollView&, IndexPath p) override {
        selected.push_back(p);
    }
    void columnViewDidLongPressCellAtIndexPath(NRVColumnScrollView&, IndexPath p) override {
        pressed.push_back(p);
    }
};

TEST(ColumnWindow, DragTapAndHoldOnTheStrip) {
    hosttest::KitWindow kit({250, 120});
    auto menu = std::make_shared<Menu>();
    auto strip = make<NRVColumnScrollView>(Rect{0, 0, 250, 120});
    strip->setBackgroundColor(Color::whiteColor());
    strip->setColumnWidth(100);
    strip->setPaddingInset({30, 5, 5, 5});
    strip->setLabelFont(Font::system(15));
    strip->setDataSource(menu);
    strip->setDelegate(menu);
    // Without bouncing the strip can't be pulled past its ends, so the offset read later lies
    // within the content.
    strip->setBounces(false);
    strip->reloadData();
    kit.showView(strip);
    kit.settle();

    ASSERT_TRUE(kit.drag({200, 80}, {50, 80}));
    // Leaves time for the movement after the drag to die out before the offset is read.
    kit.advance(seconds(2));
    double x = strip->contentOffset().x;
    EXPECT_GT(x, 100);
    Label* title = strip->titleLabelForSection(0);
    // The first section is three columns of 100 wide. Beyond 300 its title need not exist any
    // more, so it is checked only while part of the section can be seen.
    if (x < 300) {
        ASSERT_NE(title, nullptr);
        // A pinned title does not slide out on the left, so its x is at least the scroll offset.
        EXPECT_GE(title->frame().x(), x);
    }
    EXPECT_TRUE(test::matchesReference(
        kit.snapshotPNG(), "payment/NRVUIElements/tests/references/column-strip-dragged.png"));

    // Back at the start, x = 150 falls in the second column, which is cell {0, 1}.
    strip->setContentOffset({0, 0});
    kit.settle();
    ASSERT_TRUE(kit.clickAt({150, 80}));
    kit.advance(seconds(0.5));
    EXPECT_EQ(menu->selected, (std::vector<IndexPath>{{0, 1}}));
    ASSERT_NE(strip->cellAtIndexPath({0, 0}), nullptr);
    ASSERT_TRUE(kit.press(*strip->cellAtIndexPath({0, 0})));
    kit.advance(seconds(1));
    ASSERT_TRUE(kit.release());
    kit.advance(seconds(0.2));
    // One hold gives more than one report, so the test asks for a minimum and checks that they
    // name the same cell.
    EXPECT_GE(menu->pressed.size(), 2u) << "begin and end are both reported";
    for (const auto& p : menu->pressed) {
        EXPECT_EQ(p, (IndexPath{0, 0}));
    }
}

} // namespace
} // namespace payment
