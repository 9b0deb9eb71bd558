#include "platform/ui/FrameTicker.h"

#include "platform/dispatch/MainQueue.h"

namespace platform::ui {

namespace {

constexpr Duration frameInterval = std::chrono::microseconds(16667);

} // namespace

// A main queue cleared for a fresh start (a new test loop) drops the pending frame with it;
// without the check the animations would stand still from then on.
void FrameTicker::request() {
    if (pending_ && mainQueue().core().hasTimer(*pending_)) {
        return;
    }
    pending_ = mainQueue().after(frameInterval, [this] {
        pending_.reset();
        onFrame_();
    });
}

} // namespace platform::ui
