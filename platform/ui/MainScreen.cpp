/*
 * Keeps one process-wide device profile behind a mutex; readers get a copy, so they hold no lock
 * while using it.
 */
#include "platform/ui/MainScreen.h"

#include <mutex>

namespace platform::ui {

namespace {
std::mutex screenMutex;
DeviceProfile screen = DeviceProfile::phone568();
} // namespace

DeviceProfile mainScreen() {
    std::lock_guard lock(screenMutex);
    return screen;
}

void setMainScreen(const DeviceProfile& profile) {
    std::lock_guard lock(screenMutex);
    screen = profile;
}

} // namespace platform::ui
