// The real-window fixture itself: a click sent through the X server reaches a drawn button,
// a held press is seen while it lasts, and virtual time moves only when the test says.
#include "platform/host/testing/KitWindow.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/Button.h"

#include <glib.h>
#include <gtest/gtest.h>

using namespace platform;

TEST(KitWindow, AClickThroughTheXServerReachesTheButton) {
    hosttest::KitWindow kit({400, 300});
    auto button = ui::make<ui::Button>(ui::ButtonType::System);
    button->setFrame({{100, 100}, {120, 44}});
    int taps = 0;
    button->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++taps; });
    kit.showView(button);

    ASSERT_TRUE(kit.press(*button));
    EXPECT_TRUE(kit.runUntil([&] { return button->isHighlighted(); }));
    EXPECT_EQ(taps, 0);
    ASSERT_TRUE(kit.release());
    EXPECT_TRUE(kit.runUntil([&] { return taps == 1; }));
    EXPECT_FALSE(button->isHighlighted());
}

TEST(KitWindow, TimersWaitForTheVirtualClock) {
    hosttest::KitWindow kit({400, 300});
    bool fired = false;
    mainQueue().after(seconds(2), [&] { fired = true; });
    kit.settle();
    EXPECT_FALSE(fired);
    kit.advance(seconds(1.9));
    EXPECT_FALSE(fired);
    kit.advance(seconds(0.2));
    EXPECT_TRUE(fired);
}

// An animation still under way when the window ends goes with it, and so does what its
// completion holds (a screen, say), so that nothing of one test plays on into the next.
TEST(KitWindow, AnAnimationUnderWayEndsWithTheWindow) {
    auto view = ui::make<ui::View>(ui::Rect(0, 0, 10, 10));
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watched = held;
    {
        hosttest::KitWindow kit({400, 300});
        kit.showView(view);
        ui::View::animate(
            seconds(1), [&] { view->setAlpha(0); }, [held](bool) {});
        held.reset();
        kit.advance(seconds(0.5));
        ASSERT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired()) << "the animation outlived its window";
}

// Something that keeps the GTK loop busy for ever, each turn slower than a frame (a page drawn
// on a loaded machine, or under a sanitizer), never lets the loop fall idle; settling still
// comes back rather than waiting for the loop to rest.
TEST(KitWindow, SettlingComesBackFromALoopThatIsNeverIdle) {
    hosttest::KitWindow kit({400, 300});
    constexpr int slowTurns = 100;
    int turns = 0;
    guint busy = g_idle_add(
        [](gpointer count) {
            g_usleep(20000);
            return gboolean(++*static_cast<int*>(count) < slowTurns);
        },
        &turns);
    kit.settle();
    EXPECT_LT(turns, slowTurns);
    if (turns < slowTurns) {
        g_source_remove(busy);
    }
}
