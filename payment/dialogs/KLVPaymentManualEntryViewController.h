#pragma once

#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/dialogs/KLVDialogController.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace payment {

class KLVPaymentTxGwController;

// The form in which the merchant keys in a card that cannot be read. Its checkout button turns
// the typed card into the card-details record of a manual-entry gateway payment and starts that
// payment; every other button is handled as on any server form.
class KLVPaymentManualEntryViewController : public KLVDialogController {
public:
    // Where the payment goes: the gateway controller and the current reader type; the
    // process's own unless given.
    struct Services {
        KLVPaymentTxGwController* gateway = nullptr;
        std::function<uint64_t()> readerType;
    };

    // `paymentStepController` is the step controller when it is the checkout's payment step
    // controller; without one no payment starts.
    static std::shared_ptr<KLVPaymentManualEntryViewController>
    dialogControllerWithScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                               std::weak_ptr<KLVDialogStepController> stepController,
                               std::weak_ptr<KLVCheckoutStepController> paymentStepController,
                               QRootElement::Ptr root = nullptr);
    KLVPaymentManualEntryViewController(const std::shared_ptr<KLVJSSignupScreen>& screen,
                                        std::weak_ptr<KLVDialogStepController> stepController,
                                        QRootElement::Ptr root);

    void setServices(Services services) { services_ = std::move(services); }
    void internalHandleButton(QElement& element) override;

private:
    // The card checked and handed to the gateway; a refused card keeps the form as it is.
    void startManualEntryPayment();
    // The screen's results go on to later steps of the checkout; the card must not.
    void forgetCardInResults();

    std::weak_ptr<KLVCheckoutStepController> paymentStep_;
    Services services_;
};

} // namespace payment
