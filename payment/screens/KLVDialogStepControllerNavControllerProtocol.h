#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

namespace payment {

class KLVDialogStepController;

// A navigation controller that hosts a server-described flow: it keeps the current step
// controller alive, and may choose where the screens show their titles.
class KLVDialogStepControllerNavControllerProtocol {
public:
    virtual ~KLVDialogStepControllerNavControllerProtocol() = default;
    virtual std::shared_ptr<KLVDialogStepController> currentDialogStepController() const = 0;
    virtual void setCurrentDialogStepController(std::shared_ptr<KLVDialogStepController> c) = 0;
    // None: the container has no opinion and the screen keeps its own choice.
    virtual std::optional<bool>
    viewControllerShouldShowTitleInNavigationItem(const platform::ui::ViewController&) {
        return std::nullopt;
    }
};

// A navigation controller that keeps room around its screens (a summary bar, for instance).
class ZUDNavigationControllerWithContentInset {
public:
    virtual ~ZUDNavigationControllerWithContentInset() = default;
    virtual platform::ui::EdgeInsets subViewControllerContentInsets() const = 0;
};

} // namespace payment
