#include "payment/dialogs/KLVDialogController.h"

#include "payment/dialogs/forms/KLVSignupFormBuilder.h"

namespace payment {

KLVDialogController::Ptr
KLVDialogController::dialogControllerWithScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                                                std::weak_ptr<KLVDialogStepController> step) {
    return std::make_shared<KLVDialogController>(screen, std::move(step));
}

KLVDialogController::KLVDialogController(const std::shared_ptr<KLVJSSignupScreen>& screen,
                                         std::weak_ptr<KLVDialogStepController> stepController,
                                         QRootElement::Ptr root)
    : QDialogController(root ? std::move(root) : KLVSignupFormBuilder::rootForScreen(screen)),
      step_(std::move(stepController)), screen_(screen) {}

KLVDialogController::~KLVDialogController() = default;

std::string KLVDialogController::parsedStringForFormatString(const std::string& text, const Json&) {
    return text;
}

void KLVDialogController::handleButton(QElement& element) {
    internalHandleButton(element);
}
void KLVDialogController::internalHandleButton(QElement&) {
    clickedButton_.reset();
}
void KLVDialogController::handleProminentButton() {}
void KLVDialogController::handleSkipButton() {}
void KLVDialogController::handleCancelButton() {}
void KLVDialogController::handleSwitch(QElement&) {}
void KLVDialogController::entryElementDidChange(QElement*) {}
void KLVDialogController::updateButtonsWithValidation() {}
void KLVDialogController::updateHiddenSections() {}
bool KLVDialogController::allElementsAreValid() {
    return true;
}
bool KLVDialogController::canPerformAction(const std::string&) const {
    return true;
}
void KLVDialogController::showErrorMessage(const std::string&) {}
void KLVDialogController::clearAllData() {}
platform::ui::View::Ptr KLVDialogController::tableHeaderView() {
    return nullptr;
}
void KLVDialogController::updateContentInsets() {}
void KLVDialogController::viewDidLoad() {
    QDialogController::viewDidLoad();
}
void KLVDialogController::viewWillAppear(bool a) {
    QDialogController::viewWillAppear(a);
}
void KLVDialogController::viewDidAppear(bool a) {
    QDialogController::viewDidAppear(a);
}
void KLVDialogController::alertViewWillDismissWithButtonIndex(platform::ui::AlertView&, long) {}
void KLVDialogController::allElementIterator(const QElement::Ptr&) {}
void KLVDialogController::allSectionIterator(const QSection::Ptr&) {}

} // namespace payment
