/*
 * Checks that a progress bar is centred on the view two levels above its holder, even when the
 * holder itself is off centre.
 */
#include "payment/screens/KLVAutocenteringProgressView.h"
#include "platform/foundation/Device.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

TEST(AutocenteringProgressTest, CentresTheBarOnTheViewTwoLevelsUp) {
    struct Case {
        double screenWidth, holderX, holderWidth, barX, barWidth;
    };
    // The expected x is relative to the holder: 40 + 30 + 180 / 2 is 160, the middle of 320. In
    // the third case 20 + 80 + 120 / 2 gives 160 too, and the bar ends exactly at the holder's
    // width of 200.
    for (const Case& c : {Case{320, 0, 320, 70, 180}, Case{320, 40, 280, 30, 180},
                          Case{320, 20, 200, 80, 120}, Case{768, 0, 768, 234, 300}}) {
        platform::Device::current().setScreenSize(c.screenWidth, 1024);
        auto grand = platform::ui::make<platform::ui::View>();
        grand->setFrame({0, 0, c.screenWidth, 100});
        auto parent = platform::ui::make<platform::ui::View>();
        // The parent fills the outer view, so holderX is also the holder's offset in that view.
        parent->setFrame(grand->bounds());
        grand->addSubview(parent);
        auto holder = std::make_shared<KLVAutocenteringProgressView>();
        holder->setFrame({c.holderX, 0, c.holderWidth, 20});
        parent->addSubview(holder);
        holder->setProgressView(platform::ui::make<platform::ui::View>());
        holder->layoutSubviews();
        auto bar = holder->progressView()->frame();
        EXPECT_EQ(bar.origin.x, c.barX) << c.holderX << " " << c.holderWidth;
        EXPECT_EQ(bar.width(), c.barWidth) << c.holderX << " " << c.holderWidth;
        EXPECT_EQ(bar.origin.y, 5);
        EXPECT_EQ(bar.height(), 9);
    }
    platform::Device::current().setScreenSize(1024, 768);
}

} // namespace
} // namespace payment
