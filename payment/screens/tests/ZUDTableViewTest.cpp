// The table with wrapped header and footer texts: built widths, fitted heights, re-sizing.
#include "payment/screens/ZUDTableView.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace payment {
namespace {

using namespace platform::ui;

// The tests compare heights with measured text, so the fonts are pinned once before the first test
// of the suite.
struct ZUDTableViewTest : ::testing::Test {
    static void SetUpTestSuite() { test::pinTestFonts(); }
};

TEST_F(ZUDTableViewTest, EndViewsAreBuiltAtLeast320PointsWide) {
    struct Case {
        double tableWidth;
        // Below 320 the width is raised: a table 300 wide gets a view of 320 and, with a margin of
        // 10 on each side, a label of 300. At 375 the label is 355.
        double built;
    } cases[] = {{375, 375}, {300, 320}};
    for (const auto& c : cases) {
        auto table = make<ZUDTableView>(Rect{0, 0, c.tableWidth, 500});
        auto view = table->wrappedLabelViewWithText("Text", Font::system(17), Color::black(),
                                                    TextAlignment::Left);
        EXPECT_EQ(view->frame(), (Rect{0, 0, c.built, 100})) << c.tableWidth;
        auto* label = dynamic_cast<Label*>(view->viewWithTag(ZUDTableView::endLabelTag));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->frame(), (Rect{10, 10, c.built - 20, 80}));
        // Zero lines means no limit, which lets the text wrap.
        EXPECT_EQ(label->numberOfLines(), 0);
    }
}

TEST_F(ZUDTableViewTest, OneLineHeaderIsItsTextHeightPlusTwentyAndWrapsWhenNarrowed) {
    auto table = make<ZUDTableView>(Rect{0, 0, 375, 500});
    Font font = Font::system(17);
    auto header =
        table->setHeaderWithText("Readers nearby", font, Color::black(), TextAlignment::Center);
    double line = std::ceil(font.measureText("Readers nearby").height);
    EXPECT_EQ(table->tableHeaderView(), header);
    // The 20 is the label's margin of 10 above and below the text, whose height is rounded up to
    // whole points.
    EXPECT_EQ(header->bounds(), (Rect{0, 0, 375, line + 20}));

    std::string longText = "A text long enough to need more than one line at a narrow width";
    auto footer = table->setFooterWithText(longText, font, Color::black(), TextAlignment::Left);
    double oneLine = footer->bounds().height();
    footer->setBounds({0, 0, 200, oneLine});
    // The footer is refitted by the table's frame change, not by the setBounds before it, which
    // keeps the old height. At width 200 the text has 200 - 20 = 180 to wrap in.
    table->setFrame({0, 0, 200, 500});
    EXPECT_EQ(footer->bounds().width(), 200);
    EXPECT_EQ(footer->bounds().height(), std::ceil(font.measureText(longText, 180).height) + 20);
    EXPECT_GT(footer->bounds().height(), oneLine);
}

TEST_F(ZUDTableViewTest, ForeignEndViewsAreNeverResized) {
    auto table = make<ZUDTableView>(Rect{0, 0, 320, 500});
    auto foreign = make<View>(Rect{0, 0, 320, 77});
    foreign->addSubview(make<Label>(Rect{0, 0, 10, 10}));
    table->setTableHeaderView(foreign);
    table->setFrame({0, 0, 400, 500});
    // Called directly as well, because the view's label lacks the tag of a built end view; the
    // height must stay 77 on both paths.
    table->adjustBoundOfEndContainerView(foreign.get());
    EXPECT_EQ(foreign->bounds().height(), 77);
    table->setTableHeaderView(nullptr);
    // With the header removed, a frame change must cope with there being no end view.
    table->setFrame({0, 0, 300, 500});
    EXPECT_EQ(table->tableHeaderView(), nullptr);
}

} // namespace
} // namespace payment
