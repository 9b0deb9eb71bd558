// A real click on a tool tip sends it away at once; the hide that comes due later finds it
// gone and changes nothing.
#include "payment/NRVUIElements/NRVToolTip.h"
#include "platform/host/testing/KitWindow.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace platform;

TEST(ToolTipTap, AClickHidesTheTipAtOnce) {
    hosttest::KitWindow kit({400, 300});
    auto root = ui::make<ui::View>(ui::Rect{0, 0, 400, 300});
    kit.showView(root);
    NRVToolTip::setDisplayDuration(8.0);
    NRVToolTip::setFadeOutDuration(0.5);
    auto icon = ui::Image::render({60, 40}, 1, [](ui::GraphicsContext&) {});
    ASSERT_TRUE(NRVToolTip::showInView(root, icon));
    auto tip = NRVToolTip::currentToolTip();
    kit.advance(seconds(0.6));

    ASSERT_TRUE(kit.click(*tip));
    EXPECT_FALSE(NRVToolTip::isShowingToolTip());
    EXPECT_EQ(NRVToolTip::currentToolTip(), nullptr);
    kit.advance(seconds(0.6));
    EXPECT_EQ(tip->superview(), nullptr);

    ASSERT_TRUE(NRVToolTip::showInView(root, icon));
    auto next = NRVToolTip::currentToolTip();
    kit.advance(seconds(7));
    EXPECT_EQ(next->superview(), root.get()) << "the first tip's late hide leaves this one";
    kit.advance(seconds(1.6));
    EXPECT_EQ(next->superview(), nullptr);
}

} // namespace
} // namespace payment
