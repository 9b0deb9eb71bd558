/*
 * Shows one owner's form, whose root carries that owner's copy of the screen. After construction
 * the owner list supplies the dictionary and the step controller, and the answers go back into
 * that dictionary when the form leaves the display.
 */
#include "payment/dialogs/KLVOwnerItemDialogController.h"

#include "payment/dialogs/KLVOwnerDialogController.h"

namespace payment {

KLVOwnerItemDialogController::KLVOwnerItemDialogController(QRootElement::Ptr root)
    : KLVDialogController(nullptr, {}, std::move(root)) {
    if (auto owner = ownerScreen()) {
        setIndex(owner->index());
    }
}

void KLVOwnerItemDialogController::install() {
    QDialogController::registerControllerClass(
        kControllerName, [](QRootElement::Ptr root) -> std::shared_ptr<QDialogController> {
            return std::make_shared<KLVOwnerItemDialogController>(std::move(root));
        });
}

std::shared_ptr<KLVJSSignupOwnerScreen> KLVOwnerItemDialogController::ownerScreen() const {
    return root() ? std::dynamic_pointer_cast<KLVJSSignupOwnerScreen>(root()->object()) : nullptr;
}

void KLVOwnerItemDialogController::internalHandleButton(QElement& element) {
    auto button = std::dynamic_pointer_cast<KLVJSSignupButton>(element.object());
    auto owner = ownerScreen();
    // Only the delete button is changed, and before the base handles it, so the id that goes out
    // is the owner's present position.
    if (button && owner &&
        button->action() == KLVOwnerDialogController::deleteOwnerButtonActionName()) {
        // Owners before this one may have gone since the form was made.
        button->setId(KLVOwnerDialogController::deleteOwnerButtonIdForIndex(owner->index()));
    }
    KLVDialogController::internalHandleButton(element);
}

void KLVOwnerItemDialogController::viewWillDisappear(bool animated) {
    // Collected on every way out of the form, not just after a button; without a dictionary the
    // answers are not kept.
    if (auto into = dataDict(); into && root()) {
        root()->fetchValueIntoObject(*into);
    }
    KLVDialogController::viewWillDisappear(animated);
}

} // namespace payment
