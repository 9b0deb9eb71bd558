/*
 * Records each directive's action and plays out "dismiss" while the container is alive: the
 * container hears of it first, then the direction handler runs, then the container is told it is
 * done.
 */
#include "payment/screens/tests/support/CardReaderStepController.h"

namespace payment::test {

void CardReaderStepController::handleDirective(
    const std::shared_ptr<KLVJSSignupDirective>& directive,
    const std::shared_ptr<KLVJSSignupButton>&) {
    // A missing directive or action is still recorded, as an empty entry, so the list keeps one
    // entry per call.
    directives.push_back(directive ? directive->action().value_or("") : "");
    auto container = navController.lock();
    if (!container || directives.back() != "dismiss") {
        return;
    }
    container->paymentDialogStepControllerWillHandleDismissAction(*this, false);
    if (handler_) {
        handler_(KLVDirectionUserLeft, std::nullopt, std::nullopt);
    }
    dismissed = true;
    container->paymentDialogStepControllerDidHandleDismissAction(*this, false);
}

} // namespace payment::test
