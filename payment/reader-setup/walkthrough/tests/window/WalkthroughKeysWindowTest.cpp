#include "payment/reader-setup/walkthrough/tests/window/ReachState.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/NavigationController.h"

#include <gtest/gtest.h>

#include <chrono>

namespace payment::test {
namespace {

using namespace std::chrono_literals;

// Escape on the reader search does what its Cancel does, in every state that shows a Cancel;
// the connected reader's screen has none, and there Escape takes its only way out, the button that
// finishes the set-up.
TEST(WalkthroughKeys, EscapeClosesTheReaderSearchWhereItHasACancel) {
    struct Case {
        unsigned state;
        bool hasCancel;
    };
    platform::hosttest::KitWindow kit({320, 568});
    for (const Case& c :
         {Case{KLVWalkthroughStateScanning, true}, Case{KLVWalkthroughStateDevicesFound, true},
          Case{KLVWalkthroughStateNothingFound, true}, Case{KLVWalkthroughStateConnected, false}}) {
        SCOPED_TRACE(c.state);
        BluetoothWalkthrough w;
        auto presenter = std::make_shared<platform::ui::ViewController>();
        kit.setRootViewController(presenter);
        presenter->present(std::make_shared<platform::ui::NavigationController>(w.screen), false);
        reach(w, kit, c.state);
        ASSERT_EQ(w.screen->state(), c.state);
        ASSERT_EQ(w.screen->navigationItem().leftBarButtonItem() != nullptr, c.hasCancel);

        ASSERT_TRUE(kit.key("Escape"));
        kit.advance(100ms);
        using Finishes = std::vector<std::pair<bool, bool>>;
        EXPECT_EQ(w.delegate->finishes,
                  (c.hasCancel ? Finishes{{false, false}} : Finishes{{true, false}}));
        kit.setRootViewController(std::make_shared<platform::ui::ViewController>());
    }
}

} // namespace
} // namespace payment::test
