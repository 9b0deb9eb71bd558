/*
 * Turns the checkout button of a typed-card form into a manual-entry gateway payment. The button
 * handler sends other buttons to the base form; for checkout, the form's values are read into a
 * local JSON object, checked, and turned into the record text given to the gateway. That JSON copy
 * is wiped whether the card is refused or accepted, and the card is also removed from the screen's
 * results.
 */
#include "payment/dialogs/KLVPaymentManualEntryViewController.h"

#include "payment/checkout/KLVCheckoutUserInterface.h"
#include "payment/checkout/KLVPaymentTxGwController.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/dialogs/KLVManualEntryCardDetails.h"
#include "payment/dialogs/KLVPaymentCreditCardElement.h"
#include "platform/foundation/Log.h"

namespace payment {

std::shared_ptr<KLVPaymentManualEntryViewController>
KLVPaymentManualEntryViewController::dialogControllerWithScreen(
    const std::shared_ptr<KLVJSSignupScreen>& screen,
    std::weak_ptr<KLVDialogStepController> stepController,
    std::weak_ptr<KLVCheckoutStepController> paymentStepController, QRootElement::Ptr root) {
    KLVPaymentCreditCardElement::registerWithFormBuilder();
    auto vc = std::make_shared<KLVPaymentManualEntryViewController>(
        screen, std::move(stepController), std::move(root));
    // Set only here: a controller made through the constructor alone has an empty reference and
    // starts no payment.
    vc->paymentStep_ = std::move(paymentStepController);
    return vc;
}

KLVPaymentManualEntryViewController::KLVPaymentManualEntryViewController(
    const std::shared_ptr<KLVJSSignupScreen>& screen,
    std::weak_ptr<KLVDialogStepController> stepController, QRootElement::Ptr root)
    : KLVDialogController(screen, std::move(stepController), std::move(root)) {}

void KLVPaymentManualEntryViewController::internalHandleButton(QElement& element) {
    auto button = std::dynamic_pointer_cast<KLVJSSignupButton>(element.object());
    auto directive = button ? button->directive() : nullptr;
    // A missing button, directive or method also takes the base path; the match is case-sensitive.
    if (!directive || directive->method() != std::optional<std::string>("checkout")) {
        KLVDialogController::internalHandleButton(element);
        return;
    }
    startManualEntryPayment();
}

void KLVPaymentManualEntryViewController::startManualEntryPayment() {
    auto step = paymentStep_.lock();
    if (!step || !root()) {
        platform::log("KLVPaymentManualEntryViewController: no payment step controller");
        return;
    }
    Json values = Json::object();
    root()->fetchValueIntoObject(values);
    // Done before the check, so a refused card leaves the results too.
    forgetCardInResults();
    // A form without this key gets a null entry here, which the check then receives.
    Json& card = values["credit_card"];
    if (auto checked = KLVManualEntryCardDetails::check(card); !checked) {
        KLVManualEntryCardDetails::wipe(values);
        checkoutUserInterface()->showStandardAlert(checked.error());
        return;
    }
    // Must precede the wipe, because card is a reference into values.
    std::string details = KLVManualEntryCardDetails::recordText(card);
    KLVManualEntryCardDetails::wipe(values);
    auto* gateway =
        services_.gateway ? services_.gateway : &KLVPaymentTxGwController::sharedInstance();
    uint64_t readerType =
        services_.readerType
            ? services_.readerType()
            : static_cast<uint64_t>(ZUDReaderManager::sharedInstance().readerType());
    // The gateway controller wipes the details once it has encrypted them.
    gateway->startManualEntryTxGwFlowWithCardDetails(std::move(details), readerType, step);
}

void KLVPaymentManualEntryViewController::forgetCardInResults() {
    auto results = dataDict();
    if (!results || !results->is_object() || !results->contains("credit_card")) {
        return;
    }
    // Overwritten first, since erasing alone would release the memory with the card data still in
    // it.
    KLVManualEntryCardDetails::wipe((*results)["credit_card"]);
    results->erase("credit_card");
}

} // namespace payment
