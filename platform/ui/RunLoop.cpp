/*
 * Runs the main loop through the installed runner, or drains the main queue, without regard to the
 * duration, when none is set.
 */
#include "platform/ui/RunLoop.h"

#include "platform/dispatch/MainQueue.h"

namespace platform::ui {

namespace {

RunLoop::Runner& runner() {
    static RunLoop::Runner r;
    return r;
}

} // namespace

void RunLoop::runFor(Duration d) {
    if (runner()) {
        runner()(d);
    } else {
        mainQueue().drain();
    }
}

void RunLoop::setRunner(Runner r) {
    runner() = std::move(r);
}

} // namespace platform::ui
