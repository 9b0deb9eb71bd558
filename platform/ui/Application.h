#pragma once

namespace platform::ui {

// App-wide switches of the UI layer.
class Application {
public:
    // While the balanced count is above zero, touches are swallowed: nothing on screen, the
    // page included, reacts to them.
    static void beginIgnoringInteraction();
    static void endIgnoringInteraction();
    static bool isIgnoringInteraction();
};

} // namespace platform::ui
