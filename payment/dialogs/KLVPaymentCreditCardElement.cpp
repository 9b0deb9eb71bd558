/*
 * Registers the payment card row with the form builder and makes the cell that lays it out.
 */
#include "payment/dialogs/KLVPaymentCreditCardElement.h"

#include "payment/dialogs/KLVPaymentCreditCardCell.h"
#include "payment/forms/KLVFormElementPlugins.h"

namespace payment {

void KLVPaymentCreditCardElement::registerWithFormBuilder() {
    // The field set is not used: the row is the same for every set. Registering replaces an
    // earlier maker.
    KLVFormElementPlugins::shared().paymentCardElement = [](const auto&) -> QElement::Ptr {
        return std::make_shared<KLVPaymentCreditCardElement>();
    };
}

std::shared_ptr<KLVCreditCardCell> KLVPaymentCreditCardElement::makeCell() const {
    return platform::ui::make<KLVPaymentCreditCardCell>(reuseIdentifier());
}

} // namespace payment
