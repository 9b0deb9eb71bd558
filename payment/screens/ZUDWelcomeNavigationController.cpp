/*
 * Colours the navigation bar, hides it on load and leaves the status bar to the top screen.
 */
#include "payment/screens/ZUDWelcomeNavigationController.h"

#include "payment/NRVUIElements/KLVColorStyle.h"

namespace payment {

void ZUDWelcomeNavigationController::viewDidLoad() {
    KLVNavigationControllerWithDefaultRotation::viewDidLoad();
    navigationBar().setBarTintColor(tintColor());
    navigationBar().setTintColor(platform::ui::Color::whiteColor());
    navigationBar().setTitleTextColor(platform::ui::Color::whiteColor());
    setNavigationShowsLine(false);
}

void ZUDWelcomeNavigationController::setNavigationShowsLine(bool shows) {
    // The bar takes a hidden flag, hence the negation.
    setNavigationBarHidden(!shows, true);
}

bool ZUDWelcomeNavigationController::prefersStatusBarHidden() const {
    auto top = topViewController();
    // An empty stack has no screen to ask, and the status bar stays visible.
    return top ? top->prefersStatusBarHidden() : false;
}

} // namespace payment
