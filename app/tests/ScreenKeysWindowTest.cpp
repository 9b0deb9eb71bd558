// The app's own screens that stand alone, by keyboard only, through the X server: Tab reaches
// their default and back buttons, Return presses the default one and Escape the way back,
// with the cases taken from the one table of screens and their buttons.
#include "app/PageLoadFailureView.h"
#include "app/PortOpenFailure.h"
#include "app/tests/ScreenKeyTable.h"
#include "platform/host/testing/KitWindow.h"
#include "platform/ui/AlertView.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

using namespace platform;

namespace {

constexpr auto settleTime = std::chrono::milliseconds(600);

// Puts the screen in front and returns what keeps it alive.
using Show = std::function<std::shared_ptr<void>(hosttest::KitWindow&)>;

const std::map<std::string, Show>& standaloneScreens() {
    static const std::map<std::string, Show> screens{
        {"page failure",
         [](hosttest::KitWindow& kit) -> std::shared_ptr<void> {
             auto view = ui::make<PageLoadFailureView>();
             view->setFrame({{0, 0}, {800, 600}});
             view->setReason(PageLoadFailureView::Failure::notLoaded, "Could not connect",
                             "http://127.0.0.1:8123");
             view->setSecondsUntilRetry(2);
             return kit.showView(view);
         }},
        {"printer failure alert",
         [](hosttest::KitWindow& kit) -> std::shared_ptr<void> {
             auto root = kit.showView(ui::make<ui::View>());
             kit.window().makeKeyAndVisible();
             showPortOpenFailure("TCP:127.0.0.1", [] {});
             kit.advance(settleTime);
             return root;
         }},
    };
    return screens;
}

ui::Button* findButton(ui::View& root, const std::string& title) {
    auto* button = dynamic_cast<ui::Button*>(&root);
    if (button && !root.isHidden() && button->currentTitle() == title) {
        return button;
    }
    for (const auto& child : root.subviews()) {
        if (auto* found = findButton(*child, title)) {
            return found;
        }
    }
    return nullptr;
}

// Tabs until the button titled `title` has the focus; false when a round of the screen does not
// come to it.
bool tabTo(hosttest::KitWindow& kit, const std::string& title) {
    for (int tabs = 0; tabs < 12; ++tabs) {
        auto* focused = dynamic_cast<ui::Button*>(kit.window().firstResponder());
        if (focused && focused->currentTitle() == title) {
            return true;
        }
        if (!kit.key("Tab")) {
            return false;
        }
    }
    return false;
}

// Presses `key` with the focus on `focus` (none when empty) and tells how often the button
// titled `expected` was pressed by it.
int pressesOf(hosttest::KitWindow& kit, const Show& show, const std::string& focus,
              const std::string& key, const std::string& expected) {
    auto screen = show(kit);
    ui::Button* button = findButton(kit.window(), expected);
    if (!button || (!focus.empty() && !tabTo(kit, focus))) {
        return -1;
    }
    int presses = 0;
    button->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++presses; });
    if (!kit.key(key)) {
        return -1;
    }
    kit.advance(settleTime);
    return presses;
}

// The rows of the table whose screens this program shows, each with how to show it.
std::vector<std::pair<apptest::ScreenKeys, Show>> standaloneRows() {
    std::vector<std::pair<apptest::ScreenKeys, Show>> rows;
    for (const auto& row : apptest::screenKeyTable) {
        if (auto shown = standaloneScreens().find(row.screen); shown != standaloneScreens().end()) {
            rows.emplace_back(row, shown->second);
        }
    }
    return rows;
}

TEST(AppScreenKeysWindowTest, TabReachesEachScreensDefaultAndBackButtons) {
    hosttest::KitWindow kit({800, 600});
    auto rows = standaloneRows();
    ASSERT_EQ(rows.size(), standaloneScreens().size()) << "every screen shown has its row";
    for (const auto& [row, show] : rows) {
        SCOPED_TRACE(row.screen);
        for (const std::string title : {row.defaultButton, row.backButton}) {
            if (title.empty()) {
                continue;
            }
            auto screen = show(kit);
            EXPECT_TRUE(tabTo(kit, title)) << title;
            ASSERT_TRUE(kit.key("Escape"));
            kit.advance(settleTime);
        }
    }
}

TEST(AppScreenKeysWindowTest, ReturnPressesTheDefaultButtonAndEscapeTheWayBack) {
    hosttest::KitWindow kit({800, 600});
    for (const auto& [row, show] : standaloneRows()) {
        SCOPED_TRACE(row.screen);
        if (*row.defaultButton) {
            EXPECT_EQ(pressesOf(kit, show, "", "Return", row.defaultButton), 1);
        }
        if (*row.defaultButton && *row.backButton) {
            EXPECT_EQ(pressesOf(kit, show, row.backButton, "Return", row.defaultButton), 1)
                << "Return with the focus on the way back";
        }
        if (*row.backButton) {
            EXPECT_EQ(pressesOf(kit, show, "", "Escape", row.backButton), 1);
        }
    }
}

} // namespace
