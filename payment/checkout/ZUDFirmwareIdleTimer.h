#pragma once

#include <functional>

namespace payment {

// The app's idle timer as a reader's firmware update holds it, from any thread: holding it
// remembers whether it was already off and turns it off, releasing gives that state back. Both
// happen on the main thread, in the order they were asked, so a release never overtakes its
// hold. One switch serves one update at a time.
std::function<void(bool hold)> firmwareUpdateIdleTimerSwitch();

} // namespace payment
