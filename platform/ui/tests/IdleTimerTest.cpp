// The idle timer switch and the app's foreground: each change reaches the desktop, or the
// observers, once.
#include "platform/ui/IdleTimer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ApplicationLifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui {
namespace {

// Six settings hold four changes: starting from an enabled timer, the repeated true and the
// repeated false are not passed on.
TEST(IdleTimer, HandsEachChangeToTheBackendOnce) {
    std::vector<bool> inhibitions;
    IdleTimer::setBackend([&](bool disabled) { inhibitions.push_back(disabled); });
    for (bool disabled : {true, true, false, false, true, false}) {
        IdleTimer::setIdleTimerDisabled(disabled);
        EXPECT_EQ(IdleTimer::isIdleTimerDisabled(), disabled);
    }
    // The switch is static and the backend refers to a local vector, so the backend is removed
    // before the vector goes. The last value set was false, which leaves the timer enabled for
    // other tests.
    IdleTimer::setBackend({});
    EXPECT_EQ(inhibitions, std::vector<bool>({true, false, true, false}));
}

TEST(ApplicationLifecycle, TheWindowsActiveStateIsTheForeground) {
    std::vector<std::string> posted;
    auto& centre = NotificationCenter::defaultCenter();
    const auto background =
        centre.addObserver(kApplicationDidEnterBackgroundNotification,
                           [&](const Notification&) { posted.push_back("background"); });
    const auto foreground =
        centre.addObserver(kApplicationWillEnterForegroundNotification,
                           [&](const Notification&) { posted.push_back("foreground"); });
    EXPECT_TRUE(ApplicationLifecycle::isInForeground());
    // The app already counts as in the foreground, so the first true posts nothing; only the first
    // false and the first true after it are changes. Ending on true restores the state for other
    // tests.
    for (bool active : {true, false, false, true, true}) {
        ApplicationLifecycle::windowDidChangeActive(active);
    }
    centre.removeObserver(background);
    centre.removeObserver(foreground);
    EXPECT_EQ(posted, std::vector<std::string>({"background", "foreground"}));
    EXPECT_TRUE(ApplicationLifecycle::isInForeground());
}

} // namespace
} // namespace platform::ui
