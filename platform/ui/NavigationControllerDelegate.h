#pragma once

#include "platform/ui/ViewController.h"

namespace platform::ui {

class NavigationController;

// Hears which controller a navigation controller is about to put on top, by a push, a pop or a
// new stack, before its view appears.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController& navigation,
                                                            const ViewController::Ptr& shown,
                                                            bool animated) = 0;
};

} // namespace platform::ui
