#include "platform/ui/ApplicationLifecycle.h"

#include "platform/foundation/NotificationCenter.h"

namespace platform::ui {

namespace {

// An app starts in the foreground: its window comes up active.
bool& foreground() {
    static bool value = true;
    return value;
}

} // namespace

void ApplicationLifecycle::windowDidChangeActive(bool active) {
    if (foreground() == active) {
        return;
    }
    foreground() = active;
    NotificationCenter::defaultCenter().post(active ? kApplicationWillEnterForegroundNotification
                                                    : kApplicationDidEnterBackgroundNotification);
}

bool ApplicationLifecycle::isInForeground() {
    return foreground();
}

} // namespace platform::ui
