/*
 * Takes a customer's phone number, has a payment text message sent to it and then polls until the
 * payment is decided. state_ drives it all: Entering while the number is typed, Sent once the
 * message is out or may be out, Checking while polls run. The one button sends in the first state
 * and starts polling in the second, and updateButtonsAndCheckmarks redraws the screen for the
 * current state, so state_ has to be set before it is called. A poll ends in the result screens,
 * in another poll, in a cancel or, at the limit, back in Sent.
 */
#include "payment/screens/KLVPaymentSmsEntryViewController.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/checkout/KLVGenericFailedScreen.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/screens/KLVCheckoutScreenServices.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/BarButtonItem.h"

#include <chrono>

namespace payment {

namespace ui = platform::ui;
using ui::Color;

namespace {

const double kMargin = 20;

std::string text(const char* key) {
    return KLVSharedLocalizedString(std::string(key));
}

Color styleColor(KLVColorStyle style) {
    return colorForStyle(style).value_or(Color::black());
}

// A send the back end answered without an error but with a status that is neither paid nor
// pending: the text message did not go out.
platform::Error sendRefusedError(long status) {
    return platform::Error("KLVPaymentSmsEntryErrorDomain", status,
                           "The text message could not be sent");
}

} // namespace

std::shared_ptr<KLVPaymentSmsEntryViewController>
KLVPaymentSmsEntryViewController::paymentVisaVC() {
    return std::make_shared<KLVPaymentSmsEntryViewController>();
}

std::shared_ptr<KLVPaymentSmsEntryViewController>
KLVPaymentSmsEntryViewController::dialogControllerWithScreen(
    std::shared_ptr<KLVJSSignupScreen> screen,
    std::weak_ptr<KLVCheckoutStepController> stepController) {
    auto vc = paymentVisaVC();
    vc->screen_ = std::move(screen);
    vc->stepController_ = std::move(stepController);
    return vc;
}

// Null when there is no screen or it is of another kind; callers then fall back to empty texts and
// a validator without a specification.
std::shared_ptr<KLVJSSignupGenericTableScreen>
KLVPaymentSmsEntryViewController::smsEntryScreen() const {
    return std::dynamic_pointer_cast<KLVJSSignupGenericTableScreen>(screen_);
}

ui::TextField& KLVPaymentSmsEntryViewController::textFieldPhone() {
    view();
    return *textFieldPhone_;
}
ui::Label& KLVPaymentSmsEntryViewController::labelStatus() {
    view();
    return *labelStatus_;
}
KLVButton& KLVPaymentSmsEntryViewController::buttonBottom() {
    view();
    return *buttonBottom_;
}

// Built on first use and kept, so screen_ must be set before then or its phone specification is
// never picked up.
ZUDPhoneNumberValidator& KLVPaymentSmsEntryViewController::phoneNumberValidator() {
    if (!phoneNumberValidator_) {
        auto table = smsEntryScreen();
        phoneNumberValidator_ =
            std::make_unique<ZUDPhoneNumberValidator>(table ? table->phoneSpec() : nullptr);
    }
    return *phoneNumberValidator_;
}

void KLVPaymentSmsEntryViewController::loadView() {
    ViewController::loadView();
    textFieldPhone_ = ui::make<ui::TextField>();
    iconViewPhone_ = ui::make<ui::ImageView>();
    labelStatus_ = ui::make<ui::Label>();
    labelStatus_->setNumberOfLines(0);
    labelStatus_->setTextAlignment(ui::TextAlignment::Center);
    imageViewStatus_ = ui::make<ui::ImageView>();
    imageViewStatus_->setContentMode(ui::ContentMode::ScaleAspectFit);
    buttonBottom_ = KLVButton::buttonWithStyle(1);
    // The handlers are owned by controls this screen owns, so they hold it weakly to avoid a
    // cycle.
    std::weak_ptr<ViewController> weak = weak_from_this();
    buttonBottom_->addAction(ui::ControlEvent::TouchUpInside, [weak](auto&) {
        if (auto self = std::static_pointer_cast<KLVPaymentSmsEntryViewController>(weak.lock())) {
            self->bottomButtomDidChange();
        }
    });
    textFieldPhone_->addAction(ui::ControlEvent::EditingChanged, [weak](auto&) {
        if (auto self = std::static_pointer_cast<KLVPaymentSmsEntryViewController>(weak.lock())) {
            self->updateButtonsAndCheckmarks();
        }
    });
    for (const ui::View::Ptr& part : {ui::View::Ptr(textFieldPhone_), ui::View::Ptr(iconViewPhone_),
                                      ui::View::Ptr(imageViewStatus_), ui::View::Ptr(labelStatus_),
                                      ui::View::Ptr(buttonBottom_)}) {
        view().addSubview(part);
    }
}

void KLVPaymentSmsEntryViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    textFieldPhone_->layer().setCornerRadius(4.0);
    textFieldPhone_->setBackgroundColor(Color::white(1.0));
    textFieldPhone_->setDelegate(
        std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    view().setBackgroundColor(styleColor(2));
    iconViewPhone_->setImage(kelvoSharedImageNamed("payment-receipt-textmessage"));
    auto table = smsEntryScreen();
    setTitle(screen_ ? screen_->title().value_or("") : "");
    textFieldPhone_->setPlaceholder(table ? table->smsEntryTextFieldPlaceholder().value_or("")
                                          : "");
    labelStatus_->setText("");
    // The state and the bar button must both be there before updateButtonsAndCheckmarks, which
    // chooses its branch by the one and enables or disables the other.
    state_ = Entering;
    addRightBarButtonItem();
    buttonBottom_->setStyle(1);
    updateButtonsAndCheckmarks();
}

// Phone field with its icon at the top, the status picture and text below, the button at the
// bottom.
void KLVPaymentSmsEntryViewController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    auto b = view().bounds();
    auto* nav = paymentNavigationController();
    // In a view of 320 by 480 with no summary bar and no insets, top is 20 and width 280: the
    // phone field starts at x 60 and is 240 wide, the picture is at y 84, the text at 194 and the
    // button at 410.
    double top = (nav ? nav->transactionSummaryViewHeightIncludingFlap(true) : 0) +
                 topLayoutInset_NRV(*this) + kMargin;
    double width = std::max(0.0, b.width() - 2 * kMargin);
    textFieldPhone_->setFrame({kMargin + 40, top, std::max(0.0, width - 40), 44});
    iconViewPhone_->setFrame({kMargin + 6, top + 10, 24, 24});
    imageViewStatus_->setFrame({kMargin, top + 64, width, 100});
    labelStatus_->setFrame({kMargin, top + 174, width, 60});
    double bottom = bottomLayoutInset_NRV(*this);
    buttonBottom_->setFrame({kMargin, b.height() - bottom - kMargin - 50, width, 50});
}

void KLVPaymentSmsEntryViewController::addRightBarButtonItem() {
    // A pad has the bottom button for sending, which is hidden on phones while the number is
    // entered.
    if (KLVIsPad() || navigationItem().rightBarButtonItem()) {
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        text("ZUDPaymentVisaVCSendButtonLabel"), ui::BarButtonItemStyle::Done, [weak](auto&) {
            if (auto self =
                    std::static_pointer_cast<KLVPaymentSmsEntryViewController>(weak.lock())) {
                self->bottomButtomDidChange();
            }
        }));
}

void KLVPaymentSmsEntryViewController::addCancelButtonIfNeeded() {
    // Keeping an existing item means that repeated updates in the Sent state do not bring back a
    // button that cancel() has disabled.
    if (navigationItem().leftBarButtonItem()) {
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setLeftBarButtonItem(
        std::make_shared<ui::BarButtonItem>(ui::SystemItem::Cancel, [weak](auto&) {
            if (auto self =
                    std::static_pointer_cast<KLVPaymentSmsEntryViewController>(weak.lock())) {
                self->cancel();
            }
        }));
}

void KLVPaymentSmsEntryViewController::updateImageViewForImageNamed(const std::string& name) {
    auto image = kelvoSharedImageNamed(name);
    // An unknown image leaves the old picture in place, and a picture already shown is not faded
    // in again.
    if (name == lastImageName_ || !image) {
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    ui::View::transition(
        *imageViewStatus_, std::chrono::milliseconds(500), ui::Transition::CrossDissolve,
        [this, image] { imageViewStatus_->setImage(image); },
        [weak, name](bool) {
            if (auto self =
                    std::static_pointer_cast<KLVPaymentSmsEntryViewController>(weak.lock())) {
                // The name is recorded only when the fade has ended, so until then a request for
                // the same picture starts a new fade.
                self->lastImageName_ = name;
            }
        });
}

// Does nothing when the text is unchanged, so the frequent state updates do not flip the label
// each time. The label is captured by reference and must still exist when the block runs.
void KLVPaymentSmsEntryViewController::animateToText(const std::string& newText, ui::Label& label) {
    if (label.text() == newText) {
        return;
    }
    ui::View::transition(label, std::chrono::milliseconds(500), ui::Transition::FlipFromLeft,
                         [&label, newText] { label.setText(newText); });
}

void KLVPaymentSmsEntryViewController::updateButtonsAndCheckmarks() {
    auto table = smsEntryScreen();
    auto right = navigationItem().rightBarButtonItem();
    if (state_ == Entering) {
        textFieldPhone_->setEnabled(true);
        // While the user types, the message and the bottom button's title and visibility are left
        // alone; they are renewed by an update after editing has ended.
        if (!textFieldPhone_->isEditing()) {
            animateToText(table ? table->messageSMSEntry().value_or("") : "", *labelStatus_);
            labelStatus_->setHidden(false);
            buttonBottom_->setTitle(table ? table->buttonTitleSendSMS() : std::nullopt);
            buttonBottom_->setHidden(!KLVIsPad());
        }
        updateImageViewForImageNamed("sms-entry-enter-phone-number");
        const std::string& typed = textFieldPhone_->text();
        bool valid = phoneNumberValidator().isValidPhoneNumberString(typed);
        // A number the validator rejects can still be sent if it is long enough, because
        // validatePhoneNumber then lets the user decide. The colour shows the strict verdict all
        // the same.
        bool sendable = valid || ui::TextField::utf16Length(typed) >= kMinimumSendableLength;
        textFieldPhone_->setTextColor(styleColor(valid ? 18 : 19));
        if (right) {
            right->setEnabled(sendable);
        }
        buttonBottom_->setEnabled(sendable);
        return;
    }
    if (state_ == Sent) {
        // The number is locked now, as the message has gone or may have gone to it.
        textFieldPhone_->setEnabled(false);
        textFieldPhone_->setTextColor(Color::white(0.5));
        auto check = table ? table->buttonTitleCheckStatus() : std::nullopt;
        if (right) {
            right->setEnabled(true);
            right->setTitle(check.value_or(""));
        }
        buttonBottom_->setTitle(check);
        animateToText(table ? table->messageSMSSent() : "", *labelStatus_);
        // Going back would leave an open payment behind, so the back button gives way to a cancel
        // button that calls it off.
        navigationItem().setHidesBackButton(true, true);
        addCancelButtonIfNeeded();
        buttonBottom_->setHidden(false);
        buttonBottom_->setEnabled(true);
        updateImageViewForImageNamed("sms-entry-enter-card-data");
        return;
    }
    // What remains is Checking. The bottom button is not touched here;
    // showActivityIndicatorIfNeeded switches it off and dismissActivityIndicator switches it on
    // again.
    if (right) {
        right->setEnabled(false);
    }
    updateImageViewForImageNamed("sms-entry-check-status");
}

void KLVPaymentSmsEntryViewController::bottomButtomDidChange() {
    // Editing has to end first, or the update below would skip the message and the bottom button.
    // A tap during Checking gets past this but starts nothing.
    textFieldPhone_->resignFirstResponder();
    updateButtonsAndCheckmarks();
    if (state_ == Entering) {
        validatePhoneNumber();
    } else if (state_ == Sent) {
        pollForStatus();
    }
}

// Sends at once if the number is valid for the user's country; otherwise an alert asks, and
// alertViewDidDismissWithButtonIndex carries on from there.
void KLVPaymentSmsEntryViewController::validatePhoneNumber() {
    const std::string typed = textFieldPhone_->text();
    if (phoneNumberValidator().isValidPhoneNumberStringForUserCountryFromString(typed)) {
        askForPayment();
        return;
    }
    auto alert = phoneNumberValidator().alertViewVISAForPhoneNumberString(typed);
    if (alert) {
        alert->setDelegate(std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()));
        alert->show();
    }
}

void KLVPaymentSmsEntryViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert,
                                                                          long index) {
    // The alert is not identified by a tag: any dismissal other than cancel sends the payment
    // request. No other alert may therefore have this screen as its delegate.
    if (index != alert.cancelButtonIndex()) {
        askForPayment();
    } else {
        textFieldPhone_->becomeFirstResponder();
    }
}

void KLVPaymentSmsEntryViewController::askForPayment() {
    auto overlay = checkoutUserInterface()->showActivityOverlay();
    pollCount_ = 0;
    updateImageViewForImageNamed("sms-entry-sending-sms");
    NamedParameters params = checkoutPassThroughParams(*this);
    auto phone = phoneNumberValidator().sanitizedPhoneNumberStringForUserCountryFromString(
        textFieldPhone_->text());
    // Held strongly, unlike in the polling handlers, so the screen lives until the answer has been
    // dealt with, even if the user has left it.
    auto self = std::static_pointer_cast<KLVPaymentSmsEntryViewController>(shared_from_this());
    checkoutPaymentManager(*this).checkoutWithCustomerPhone(
        phone, params,
        [self, overlay](std::shared_ptr<NRVJSCheckoutResult> result,
                        const std::optional<platform::Error>& error) {
            // Must run before the overlay is closed, because the success shown there is read from
            // the state_ set by this call. With an unknown outcome the overlay closes without
            // claiming either success or failure.
            self->sendAnswered(result, error);
            if (overlay && error && cashierWebService::isOutcomeUnknownError(*error)) {
                overlay->dismiss();
            } else if (overlay) {
                overlay->dismissWithSuccess(self->state_ == Sent);
            }
        });
}

void KLVPaymentSmsEntryViewController::sendAnswered(
    const std::shared_ptr<NRVJSCheckoutResult>& result,
    const std::optional<platform::Error>& error) {
    lastCheckoutResult_ = result;
    // No result counts as status unknown, which is not a sent message.
    const int status = result ? result->checkoutStatus() : NRVJSCheckoutStatusUnknown;
    bool sent =
        !error && (status == NRVJSCheckoutStatusPending || status == NRVJSCheckoutStatusSuccess);
    // A lost answer may have sent the message: sending again could charge the customer twice,
    // so the screen goes on as sent, where only the status call or a cancel follow.
    bool unknown = error && cashierWebService::isOutcomeUnknownError(*error);
    if (sent || unknown) {
        state_ = Sent;
        // From here on the bottom button alone starts the status check. The item is removed before
        // the update so that the update no longer finds it.
        navigationItem().setRightBarButtonItem(nullptr);
    } else {
        checkoutUserInterface()->showStandardAlert(error ? *error : sendRefusedError(status));
        state_ = Entering;
    }
    updateButtonsAndCheckmarks();
    if (unknown) {
        // Has to follow the update, whose Sent branch puts the ordinary message into the same
        // label.
        labelStatus_->setText(text("TransactionStatusUnclearLostAnswerMessage"));
    }
}

void KLVPaymentSmsEntryViewController::pollForStatus() {
    // An overlay already up means a round is running, so the text is set only on the first poll of
    // a round.
    if (!pollStatusActivityView_) {
        labelStatus_->setText(text("ZUDPaymentVisaVCStatusLabelPolling"));
    }
    showActivityIndicatorIfNeeded();
    // Counted before the request goes out: the count starts at 0, so a round makes at most
    // kMaximumPolls requests, and the answer to the last one finds the limit reached.
    ++pollCount_;
    // Weak, so polling stops by itself once the screen is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    checkoutWebService(*this).getTransactionStatusForClientUniqueId(
        checkoutPaymentManager(*this).uniqueCheckoutIdentifier(),
        [weak](std::shared_ptr<NRVJSCheckoutResult> result,
               const std::optional<platform::Error>& error) {
            if (auto self =
                    std::static_pointer_cast<KLVPaymentSmsEntryViewController>(weak.lock())) {
                self->statusAnswered(result, error);
            }
        });
}

void KLVPaymentSmsEntryViewController::statusAnswered(
    const std::shared_ptr<NRVJSCheckoutResult>& result,
    const std::optional<platform::Error>& error) {
    // An error or an empty answer is treated like a pending payment: it says nothing about the
    // outcome, so the next poll follows.
    if (result && !error) {
        // Kept because cancelTransaction passes the latest result to the back end.
        lastCheckoutResult_ = result;
        // Any status but pending is final and goes to the result screens, even if a cancel has
        // been asked for meanwhile.
        if (result->checkoutStatus() != NRVJSCheckoutStatusPending) {
            dismissActivityIndicator();
            pushPaymentResultVCWithCheckoutResult(result);
            return;
        }
    }
    dispatchNextPollOrCancel();
}

void KLVPaymentSmsEntryViewController::dispatchNextPollOrCancel() {
    // Tested before the poll limit, so a cancel requested during the last poll is still carried
    // out and not lost when the round stops.
    if (shouldCancel_) {
        cancelTransaction();
        return;
    }
    if (pollCount_ >= kMaximumPolls) {
        stopPolling();
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The wait starts after an answer has come in, so status requests of one round never overlap.
    platform::mainQueue().after(std::chrono::seconds(1), [weak] {
        if (auto self = std::static_pointer_cast<KLVPaymentSmsEntryViewController>(weak.lock())) {
            self->pollForStatus();
        }
    });
}

void KLVPaymentSmsEntryViewController::stopPolling() {
    // Back to Sent with a fresh count, so the user can start another full round with the same
    // button.
    pollCount_ = 0;
    state_ = Sent;
    dismissActivityIndicator();
    updateButtonsAndCheckmarks();
}

void KLVPaymentSmsEntryViewController::showActivityIndicatorIfNeeded() {
    // The overlay pointer also serves as the sign that a round is running; the polls after the
    // first change nothing here.
    if (pollStatusActivityView_) {
        return;
    }
    state_ = Checking;
    updateButtonsAndCheckmarks();
    labelStatus_->setText(text("ZUDPaymentVisaVCStatusLabelPendingCustomerEntry"));
    pollStatusActivityView_ = checkoutUserInterface()->showActivityOverlay();
    buttonBottom_->setEnabled(false);
}

// Also called when a cancel starts from Sent without an overlay, hence the null check. Resetting
// the pointer lets the next round show its overlay again.
void KLVPaymentSmsEntryViewController::dismissActivityIndicator() {
    if (pollStatusActivityView_) {
        pollStatusActivityView_->dismiss();
        pollStatusActivityView_.reset();
    }
    buttonBottom_->setEnabled(true);
    if (auto right = navigationItem().rightBarButtonItem()) {
        right->setEnabled(true);
    }
}

void KLVPaymentSmsEntryViewController::cancel() {
    // With no sent payment to call off, closing the flow is enough.
    if (state_ == Entering) {
        if (auto* nav = paymentNavigationController()) {
            nav->dismissCheckoutFlow();
        }
        return;
    }
    shouldCancel_ = true;
    labelStatus_->setText(text("ZUDPaymentVisaVCStatusLabelCancelling"));
    if (auto left = navigationItem().leftBarButtonItem()) {
        left->setEnabled(false);
    }
    // In Sent no poll is under way, so the cancel must be started here. In Checking a request or
    // the one-second wait is pending and ends in dispatchNextPollOrCancel, which sees the flag;
    // starting it here too could cancel twice.
    if (state_ == Sent) {
        dispatchNextPollOrCancel();
    }
}

// The error is not looked at: whatever comes back goes to the result screens, and a null result
// ends in the generic failed screen. The screen is held strongly so that the answer is handled in
// any case.
void KLVPaymentSmsEntryViewController::cancelTransaction() {
    auto self = std::static_pointer_cast<KLVPaymentSmsEntryViewController>(shared_from_this());
    checkoutWebService(*this).cancelCheckoutWithCheckoutResult(
        lastCheckoutResult_,
        [self](std::shared_ptr<NRVJSCheckoutResult> result, const std::optional<platform::Error>&) {
            self->dismissActivityIndicator();
            self->pushPaymentResultVCWithCheckoutResult(result);
        });
}

void KLVPaymentSmsEntryViewController::pushPaymentResultVCWithCheckoutResult(
    const std::shared_ptr<NRVJSCheckoutResult>& result) {
    auto& manager = checkoutPaymentManager(*this);
    const int status = result ? result->checkoutStatus() : NRVJSCheckoutStatusUnknown;
    auto transaction = result ? result->checkoutTransaction() : nullptr;
    // A success without a transaction of its own is recorded on the one the manager already holds,
    // so the update below does not get null while the manager has one.
    if (status == NRVJSCheckoutStatusSuccess && !transaction) {
        transaction = manager.checkoutTransaction();
        if (transaction) {
            transaction->setSuccess(true);
        }
    }
    // Done before the navigation controller is looked up, so the manager learns the outcome even
    // when there is nowhere to show it.
    manager.updateForCheckoutTransaction(transaction);
    // The customer paid before the cancel took effect, so the user is told that the payment
    // stands.
    if (status == NRVJSCheckoutStatusSuccess && shouldCancel_) {
        presentCouldNotCancelAlert();
    }
    auto* nav = paymentNavigationController();
    if (!nav) {
        return;
    }
    auto screens = result ? result->screens() : KLVJSSignupStep::ScreenList{};
    if (screens.empty()) {
        // The server's own screens come first; without them the generic one is shown, with type 1
        // for a failed payment and 0 for every other status.
        screens = {genericFailedScreenForType(status == NRVJSCheckoutStatusFailed ? 1 : 0)};
    }
    nav->presentNextScreens(screens);
}

void KLVPaymentSmsEntryViewController::presentCouldNotCancelAlert() {
    auto alert = ui::AlertView::create(text("ZUDPaymentVisaVCNotCancelledAlertTitle"),
                                       text("ZUDPaymentVisaVCNotCancelledAlertMessage"), {},
                                       text("ZUDPaymentVisaVCNotCancelledAlertButtonOK"));
    // No delegate is set, so closing this alert does not reach the handler that would send a
    // payment request.
    alert->show();
}

bool KLVPaymentSmsEntryViewController::textFieldShouldBeginEditing(ui::TextField&) {
    // Reached only while the field is enabled, which it no longer is once the Sent update has run.
    state_ = Entering;
    updateButtonsAndCheckmarks();
    return true;
}

// The Return key takes the same path as the button, including the number check.
bool KLVPaymentSmsEntryViewController::textFieldShouldReturn(ui::TextField&) {
    bottomButtomDidChange();
    return true;
}

} // namespace payment
