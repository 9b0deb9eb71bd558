#pragma once

#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace payment {

// Alerts that need no controller of their own: they are presented from whatever the user sees.

// Presents the alert, animated, from topViewController(); nothing without a key window.
void show(const std::shared_ptr<platform::ui::AlertController>& alert);
// The search below from the key window's root controller; null without one.
std::shared_ptr<platform::ui::ViewController> topViewController();
// Descends from `root`: a navigation controller to its visible controller, any other
// controller to the one it presents, until a controller presents nothing.
std::shared_ptr<platform::ui::ViewController>
topViewControllerWithRootViewController(std::shared_ptr<platform::ui::ViewController> root);

} // namespace payment
