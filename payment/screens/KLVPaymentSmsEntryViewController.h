/*
 * Declares the checkout screen for a payment by text message, which is built to act as delegate
 * for its text field and its alerts. Progress is held in a State value, a poll counter and a
 * cancel flag, which outside code can read but not set directly. Answers come back through two
 * methods of the same shape, one for sending and one for the status. The screen model is shared,
 * while the step controller is held weakly.
 */
#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/ZUDPhoneNumberValidator.h"
#include "payment/checkout/KLVCheckoutStepController.h"
#include "payment/checkout/KLVCheckoutUserInterface.h"
#include "payment/model/KLVJSSignupGenericTableScreen.h"
#include "payment/model/NRVJSCheckoutResult.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// A payment by text message: the merchant types the customer's mobile number, the back end
// texts the customer a link to enter the card, and the merchant then checks the payment's status
// in series of requests until it is final, or cancels it.
class KLVPaymentSmsEntryViewController : public KLVPaymentNavigationSubViewController,
                                         public platform::ui::TextFieldDelegate,
                                         public platform::ui::AlertViewDelegate {
public:
    // 0 entering the number, 1 text message sent, 2 checking the status.
    enum State : int32_t { Entering = 0, Sent = 1, Checking = 2 };
    // Has the same type as pollCount_, so the two compare without a conversion.
    static constexpr int64_t kMaximumPolls = 16;
    static constexpr int kMinimumSendableLength = 6;

    static std::shared_ptr<KLVPaymentSmsEntryViewController> paymentVisaVC();
    // The step controller is taken as a weak pointer, so the caller has to keep it alive
    // elsewhere.
    static std::shared_ptr<KLVPaymentSmsEntryViewController>
    dialogControllerWithScreen(std::shared_ptr<KLVJSSignupScreen> screen,
                               std::weak_ptr<KLVCheckoutStepController> stepController);

    State currentState() const { return state_; }
    int64_t pollCount() const { return pollCount_; }
    bool shouldCancelTransaction() const { return shouldCancel_; }
    platform::ui::TextField& textFieldPhone();
    platform::ui::Label& labelStatus();
    KLVButton& buttonBottom();
    // Returns a reference into this object: it follows later changes to lastImageName_ and must
    // not outlive the controller. Copy it to keep a value.
    const std::string& lastImageName() const { return lastImageName_; }
    std::shared_ptr<KLVJSSignupGenericTableScreen> smsEntryScreen() const;

    // The action of the bottom button and of the right bar item.
    void bottomButtomDidChange();
    // The action of the Cancel item.
    void cancel();
    void updateButtonsAndCheckmarks();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    bool textFieldShouldBeginEditing(platform::ui::TextField&) override;
    bool textFieldShouldReturn(platform::ui::TextField&) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;

private:
    ZUDPhoneNumberValidator& phoneNumberValidator();
    void addRightBarButtonItem();
    void addCancelButtonIfNeeded();
    void updateImageViewForImageNamed(const std::string& name);
    void animateToText(const std::string& text, platform::ui::Label& label);
    void validatePhoneNumber();
    void askForPayment();
    // The result is a pointer that may be null and the error is optional, so neither can be used
    // before it is checked. statusAnswered takes the same pair.
    void sendAnswered(const std::shared_ptr<NRVJSCheckoutResult>& result,
                      const std::optional<platform::Error>& error);
    void pollForStatus();
    void statusAnswered(const std::shared_ptr<NRVJSCheckoutResult>& result,
                        const std::optional<platform::Error>& error);
    void dispatchNextPollOrCancel();
    void stopPolling();
    void cancelTransaction();
    void showActivityIndicatorIfNeeded();
    void dismissActivityIndicator();
    void pushPaymentResultVCWithCheckoutResult(const std::shared_ptr<NRVJSCheckoutResult>& result);
    void presentCouldNotCancelAlert();

    std::shared_ptr<KLVJSSignupScreen> screen_;
    // Weak, so this screen does not keep the step controller alive. Lock it and test the result
    // before each use.
    std::weak_ptr<KLVCheckoutStepController> stepController_;
    State state_ = Entering;
    int64_t pollCount_ = 0;
    bool shouldCancel_ = false;
    std::shared_ptr<NRVJSCheckoutResult> lastCheckoutResult_;
    std::shared_ptr<KLVActivityOverlay> pollStatusActivityView_;
    std::string lastImageName_;
    // Empty after construction, whereas phoneNumberValidator() hands out a reference, so the
    // object must exist before that method returns.
    std::unique_ptr<ZUDPhoneNumberValidator> phoneNumberValidator_;

    // This and the view pointers below are null after construction. The public accessors return
    // references, which cannot express a missing view.
    std::shared_ptr<platform::ui::TextField> textFieldPhone_;
    std::shared_ptr<platform::ui::ImageView> iconViewPhone_;
    std::shared_ptr<platform::ui::Label> labelStatus_;
    std::shared_ptr<platform::ui::ImageView> imageViewStatus_;
    std::shared_ptr<KLVButton> buttonBottom_;
};

} // namespace payment
