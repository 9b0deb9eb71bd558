#pragma once

namespace platform::ui {

// Names of the app's foreground and background notifications on the default centre.
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";

// On a desktop the app is in the foreground while its window is the active one. The host
// reports each change of the window's active state here; the app's foreground and background
// notifications follow, once per change. Main thread only.
class ApplicationLifecycle {
public:
    static void windowDidChangeActive(bool active);
    static bool isInForeground();
};

} // namespace platform::ui
