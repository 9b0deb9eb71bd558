// The bouncing header: its room in the top inset, its frame at rest and while pulled.
#include "payment/NRVUIElements/NRVTableViewWithBouncingHeader.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using platform::ui::EdgeInsets;
using platform::ui::make;
using platform::ui::Rect;
using platform::ui::View;

// Checks how the table makes room for its header and where the header lies as the content offset
// changes. The header height is added to the owner's top inset, and layout places the header in
// content coordinates, ending at y 0 above the first row. The fixture uses a height of 80, so the
// table rests at offset -80.
struct BouncingHeaderTable : ::testing::Test {
    std::shared_ptr<NRVTableViewWithBouncingHeader> table = make<NRVTableViewWithBouncingHeader>(
        Rect{0, 0, 320, 400}, platform::ui::TableViewStyle::Plain);
    std::shared_ptr<View> header = make<View>();

    void SetUp() override {
        table->setBouncingHeaderView(header);
        table->setDefaultHeightForHeaderView(80);
    }
    void scrollTo(double y) {
        table->setContentOffset({0, y});
        // The header's frame is worked out during layout, so it is run by hand after the offset
        // changes.
        table->layoutSubviews();
    }
};

TEST_F(BouncingHeaderTable, TheHeaderSitsAboveTheFirstRowAndStretchesWhenPulled) {
    EXPECT_EQ(table->contentInset().top, 80);
    scrollTo(-80);
    EXPECT_EQ(header->frame(), (Rect{0, -80, 320, 80}));
    scrollTo(0);
    EXPECT_EQ(header->frame(), (Rect{0, -80, 320, 80})) << "scrolls away with the content";

    // A drag pulls 30 points past the top: the header spans content y -110 to 0.
    scrollTo(-80);
    platform::ui::Touch touch;
    touch.windowLocation = {100, 100};
    table->touchesBegan(touch);
    // Moving the finger down 30 points lowers the offset by the same 30, from -80 to -110.
    touch.windowLocation = {100, 130};
    table->touchesMoved(touch);
    table->layoutSubviews();
    EXPECT_EQ(table->contentOffset().y, -110);
    EXPECT_EQ(header->frame(), (Rect{0, -110, 320, 110}));
    table->touchesEnded(touch);
    table->layoutSubviews();
    EXPECT_EQ(table->contentOffset().y, -80) << "released, it comes back to rest";
    EXPECT_EQ(header->frame(), (Rect{0, -80, 320, 80}));
}

TEST_F(BouncingHeaderTable, TheOwnersInsetKeepsItsOwnTopAndTheHeightIsReplacedNotAdded) {
    table->setContentInset(EdgeInsets{64, 0, 10, 0});
    // 64 from the owner plus 80 for the header gives 144; the unadjusted inset still reports 64.
    EXPECT_EQ(table->contentInset(), (EdgeInsets{144, 0, 10, 0}));
    EXPECT_EQ(table->unadjustedContentInset(), (EdgeInsets{64, 0, 10, 0}));
    table->setDefaultHeightForHeaderView(100);
    EXPECT_EQ(table->contentInset().top, 164);
    // A negative height is ignored and the previous 100 stays.
    table->setDefaultHeightForHeaderView(-1);
    EXPECT_EQ(table->defaultHeightForHeaderView(), 100);
    EXPECT_EQ(table->contentInset().top, 164);

    // At rest the owner's 64 points stay free above the header, which keeps its height of 100 and
    // does not stretch into them.
    scrollTo(-164);
    EXPECT_EQ(header->frame(), (Rect{0, -100, 320, 100}));
}

TEST_F(BouncingHeaderTable, SettingTheHeaderAgainKeepsItAndNoneRemovesIt) {
    table->setBouncingHeaderView(header);
    EXPECT_EQ(header->superview(), table.get());
    table->setBouncingHeaderView(nullptr);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(table->bouncingHeaderView(), nullptr);
}

} // namespace
} // namespace payment
