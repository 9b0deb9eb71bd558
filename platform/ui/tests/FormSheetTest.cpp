#include "platform/ui/HeadlessHost.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// A sheet in the middle of a tablet's screen has no status bar over its navigation bar; the same
// controller shown full screen keeps the status bar's room.
TEST(FormSheet, ANavigationBarAwayFromTheTopLeavesOutTheStatusBar) {
    struct Case {
        ModalPresentationStyle style;
        Rect frame;
        double barHeight;
    };
    for (const Case& c : {Case{ModalPresentationStyle::FormSheet, {114, 202, 540, 620}, 44},
                          Case{ModalPresentationStyle::FullScreen, {0, 0, 768, 1024}, 64}}) {
        HeadlessHost host(DeviceProfile::tablet());
        auto root = std::make_shared<ViewController>();
        host.setRootViewController(root);
        auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        nav->setModalPresentationStyle(c.style);
        root->present(nav, false);
        host.runPending();
        host.window().layoutTree();
        EXPECT_EQ(nav->view().frame(), c.frame);
        EXPECT_EQ(nav->navigationBar().frame().height(), c.barHeight);
    }
}

} // namespace
} // namespace platform::ui
