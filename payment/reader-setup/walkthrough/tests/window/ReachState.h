/*
 * Brings a walkthrough to a wanted state by feeding its fake link and screen events and letting
 * the kit's time pass. A state without a case changes nothing, so callers check the state
 * afterwards.
 */
#pragma once

#include "payment/reader-setup/walkthrough/tests/WalkthroughHarness.h"
#include "platform/host/testing/KitWindow.h"

#include <chrono>

namespace payment::test {

// Drives a walkthrough to `state` the way the merchant meets it.
inline void reach(BluetoothWalkthrough& w, platform::hosttest::KitWindow& kit, unsigned state) {
    using namespace std::chrono_literals;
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
        // Connecting and Connected both pass through the found devices and this button. Connecting
        // stops there; Connected also needs the two reports below, with linkUp set first so that
        // code reacting to connectUpdate already finds the link up.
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

} // namespace payment::test
