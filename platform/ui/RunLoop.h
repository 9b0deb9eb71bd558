#pragma once

#include "platform/dispatch/Clock.h"

#include <functional>

namespace platform::ui {

// Lets a screen run the main loop for a moment from inside a task, so that what it just showed
// is drawn before it blocks. The host installs how: GTK iterations in the app, the headless
// loop in tests; without a host, pending main-queue tasks run.
class RunLoop {
public:
    using Runner = std::function<void(Duration)>;

    static void runFor(Duration d);
    static void setRunner(Runner runner);
};

} // namespace platform::ui
