#pragma once

#include "app/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>

// The app's first screen: the web till view controller as the root of a navigation controller
// whose bar stays hidden while the page is shown, set as the window's root. A test may hand in
// the root controller to use.
class MainStoryboard {
public:
    static std::shared_ptr<ViewController>
    instantiateInitialViewController(platform::ui::Window& window,
                                     std::shared_ptr<ViewController> root = nullptr);
};
