/*
 * Keeps one process-wide flag for the disabled idle timer and passes changes to a backend, if one
 * is set.
 */
#include "platform/ui/IdleTimer.h"

namespace platform::ui {

namespace {

struct IdleTimerState {
    IdleTimer::Backend backend;
    bool disabled = false;
};

IdleTimerState& state() {
    static IdleTimerState s;
    return s;
}

} // namespace

void IdleTimer::setBackend(Backend backend) {
    state().backend = std::move(backend);
}

void IdleTimer::setIdleTimerDisabled(bool disabled) {
    auto& s = state();
    // Repeating the current value does not reach the backend; the first call with false is such a
    // repeat.
    if (s.disabled == disabled) {
        return;
    }
    s.disabled = disabled;
    if (s.backend) {
        s.backend(disabled);
    }
}

bool IdleTimer::isIdleTimerDisabled() {
    return state().disabled;
}

} // namespace platform::ui
