#pragma once

#include "payment/screens/KLVDialogStepControllerNavControllerProtocol.h"
#include "platform/ui/NavigationController.h"

#include <memory>

namespace payment {

// The plain container of a signup or onboarding flow, presented modally: it holds the flow's
// current step controller and leaves titles to the screens.
class KLVDialogNavigationController : public platform::ui::NavigationController,
                                      public KLVDialogStepControllerNavControllerProtocol {
public:
    using platform::ui::NavigationController::NavigationController;

    std::shared_ptr<KLVDialogStepController> currentDialogStepController() const override {
        return current_;
    }
    void setCurrentDialogStepController(std::shared_ptr<KLVDialogStepController> c) override {
        current_ = std::move(c);
    }

private:
    std::shared_ptr<KLVDialogStepController> current_;
};

} // namespace payment
