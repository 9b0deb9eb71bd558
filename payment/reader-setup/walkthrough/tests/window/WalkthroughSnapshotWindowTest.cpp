#include "payment/reader-setup/walkthrough/tests/window/ReachState.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/ContrastAudit.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

namespace payment::test {
namespace {

// Each state as the merchant sees it on a 320-point phone and on a wider one, against pictures
// that were looked at; every text on it reads at 4.5:1.
TEST(WalkthroughSnapshots, EachStateOnBothWidths) {
    platform::ui::test::pinTestFonts();
    struct Width {
        platform::ui::Size size;
        const char* name;
    };
    for (const Width& width : {Width{{320, 568}, "320"}, Width{{375, 667}, "375"}}) {
        platform::hosttest::KitWindow kit(width.size);
        for (const unsigned state : {1u, 2u, 3u, 4u, 5u, 6u}) {
            BluetoothWalkthrough w;
            auto nav = std::make_shared<platform::ui::NavigationController>(w.screen);
            kit.setRootViewController(nav);
            reach(w, kit, state);
            ASSERT_EQ(w.screen->state(), state) << width.name;
            const std::string reference =
                "payment/reader-setup/walkthrough/tests/references/state" + std::to_string(state) +
                "-" + width.name + ".png";
            EXPECT_TRUE(platform::ui::test::matchesReference(kit.snapshotPNG(), reference))
                << reference;
            EXPECT_EQ(platform::ui::test::unreadableTexts(kit.window()), std::vector<std::string>{})
                << reference;
            kit.setRootViewController(std::make_shared<platform::ui::ViewController>());
        }
    }
}

} // namespace
} // namespace payment::test
