#include "payment/reader-setup/walkthrough/tests/WalkthroughHarness.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/ReferenceImage.h"
#include "platform/ui/test/TestFonts.h"

#include <gtest/gtest.h>

#include <chrono>

namespace payment::test {
namespace {

using namespace std::chrono_literals;

// Drives a walkthrough to `state` the way the merchant meets it.
void reach(BluetoothWalkthrough& w, platform::hosttest::KitWindow& kit, unsigned state) {
    switch (state) {
    case KLVWalkthroughStateScanning:
        kit.advance(600ms);
        break;
    case KLVWalkthroughStateDevicesFound:
    case KLVWalkthroughStateConnecting:
    case KLVWalkthroughStateConnected:
        w.link->scanUpdate({w.dezReader, w.airReader}, std::nullopt);
        kit.advance(4000ms);
        if (state == KLVWalkthroughStateDevicesFound) {
            // Past the cross-dissolve and the flip to the readers' backs.
            kit.advance(1200ms);
            break;
        }
        w.screen->buttonSecondary().sendActions(platform::ui::ControlEvent::TouchUpInside);
        if (state == KLVWalkthroughStateConnected) {
            w.link->linkUp = true;
            w.link->connectUpdate(w.dezReader, std::nullopt);
            kit.advance(100ms);
            w.link->redetectCompletion(true, std::nullopt);
        }
        kit.advance(600ms);
        break;
    case KLVWalkthroughStateUnavailable:
        w.link->setPoweredOn(false);
        kit.advance(600ms);
        break;
    case KLVWalkthroughStateNothingFound:
        kit.advance(12600ms);
        break;
    default:
        break;
    }
}

// Each state as the merchant sees it on a 320-point phone and on a wider one, against pictures
// that were looked at.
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
            kit.setRootViewController(std::make_shared<platform::ui::ViewController>());
        }
    }
}

} // namespace
} // namespace payment::test
