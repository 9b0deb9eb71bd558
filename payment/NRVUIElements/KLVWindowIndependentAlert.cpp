/*
 * Presents an alert from the controller the user sees, found by walking down from the key window's
 * root controller. The walk returns the last controller that leads nowhere further.
 */
#include "payment/NRVUIElements/KLVWindowIndependentAlert.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace payment {

using platform::ui::ViewController;

void show(const std::shared_ptr<platform::ui::AlertController>& alert) {
    if (auto top = topViewController(); top && alert) {
        top->present(alert, true);
    }
}

std::shared_ptr<ViewController> topViewController() {
    auto* window = platform::ui::Window::keyWindow();
    return window ? topViewControllerWithRootViewController(window->rootViewController()) : nullptr;
}

std::shared_ptr<ViewController>
topViewControllerWithRootViewController(std::shared_ptr<ViewController> root) {
    // For a navigation controller showing A, with B presented by A, the steps are navigation, A,
    // B, and B is returned. A null root skips the loop and comes back as null.
    while (root) {
        std::shared_ptr<ViewController> next;
        if (auto* navigation = dynamic_cast<platform::ui::NavigationController*>(root.get())) {
            next = navigation->visibleViewController();
        } else {
            next = root->presentedViewController();
        }
        // A navigation controller shows itself when it has nothing on its stack.
        if (!next || next == root) {
            // Without the comparison with itself, an empty navigation controller would keep the
            // loop running forever.
            return root;
        }
        root = std::move(next);
    }
    return root;
}

} // namespace payment
