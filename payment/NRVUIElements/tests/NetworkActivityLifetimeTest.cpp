// An overlay that goes away while it blocks input takes its block with it.
#include "payment/NRVUIElements/ZUDNetworkActivityView.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessHost.h"

#include <gtest/gtest.h>

namespace payment {
namespace {

using namespace platform;

TEST(NetworkActivityLifetime, DestroyingABlockingOverlayLetsGo) {
    ui::HeadlessHost host;
    auto screen = std::make_shared<ui::ViewController>();
    host.setRootViewController(screen);
    auto panel = ui::make<ui::View>(ui::Rect{0, 0, 200, 200});
    screen->view().addSubview(panel);

    auto overlay = ui::make<ZUDNetworkActivityView>();
    // Shown without a view, the overlay blocks input for the whole application. Showing it in a
    // panel must give that block up and disable just the panel.
    overlay->show();
    overlay->showInView(panel);
    EXPECT_FALSE(ui::Application::isIgnoringInteraction()) << "the block moved to the panel";
    EXPECT_FALSE(panel->isUserInteractionEnabled());
    overlay->removeFromSuperview();
    // Both references have to go, the superview's and this one, before the overlay is destroyed.
    // There is no call to dismiss, so the block has to end without it.
    overlay.reset();
    EXPECT_TRUE(panel->isUserInteractionEnabled());

    overlay = ui::make<ZUDNetworkActivityView>();
    overlay->show();
    EXPECT_TRUE(ui::Application::isIgnoringInteraction());
    overlay->removeFromSuperview();
    overlay.reset();
    EXPECT_FALSE(ui::Application::isIgnoringInteraction());

    auto never = ui::make<ZUDNetworkActivityView>();
    // Without a view there is nothing to attach to or block, and the dismiss that follows must not
    // undo a block that was not taken.
    never->showInView(nullptr);
    never->dismiss();
    EXPECT_FALSE(never->didDisableOutsideUserInteractionOnWindow());
    EXPECT_EQ(never->superview(), nullptr);
}

} // namespace
} // namespace payment
