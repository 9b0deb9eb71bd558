/*
 * Builds the first screen and hands it to the window.
 */
#include "app/MainStoryboard.h"

#include "platform/ui/NavigationController.h"

std::shared_ptr<ViewController>
MainStoryboard::instantiateInitialViewController(platform::ui::Window& window,
                                                 std::shared_ptr<ViewController> root) {
    if (!root) {
        root = ViewController::make();
    }
    auto navigation = std::make_shared<platform::ui::NavigationController>(root);
    navigation->setNavigationBarHidden(true, false);
    window.setRootViewController(navigation);
    // The caller gets the root controller itself, not the navigation controller around it, which
    // went to the window.
    return root;
}
