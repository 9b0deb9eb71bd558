#pragma once

#include <functional>

namespace platform::ui {

// The app's idle timer. While it is disabled the desktop is asked not to blank the screen or
// go to sleep: a reader on the audio line is set up and must not lose the session half way.
// Main thread only.
class IdleTimer {
public:
    // Hands each change of the switch to the desktop; the host installs one that inhibits the
    // application's idling. None: the switch is only remembered.
    using Backend = std::function<void(bool disabled)>;
    static void setBackend(Backend backend);

    // Repeated calls with the same value change nothing and reach the backend once.
    static void setIdleTimerDisabled(bool disabled);
    static bool isIdleTimerDisabled();
};

} // namespace platform::ui
