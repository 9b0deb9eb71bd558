/*
 * Runs the cash step of a checkout. Typed digits collect in one amount, and a single refresh
 * method derives the received sum, the missing sum or change, and the key states from it and the
 * request's total. The return key starts the cash checkout, whose answer ends in tenderAnswered;
 * an unknown outcome takes a detour through a status alert and comes back to that same method.
 * Labels are built in loadView and the keypad in viewDidLoad, so the accessors load the view
 * before they dereference a pointer. Checkout callbacks hold the screen weakly, so it may go away
 * while an answer is pending.
 */
#include "payment/screens/KLVPaymentCashTenderVC.h"

#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/checkout/KLVCheckoutUserInterface.h"
#include "payment/checkout/KLVGenericFailedScreen.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/screens/KLVCheckoutScreenServices.h"
#include "payment/screens/KLVOutcomeUnknownAlert.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/WebServiceErrors.h"

namespace payment {

using platform::ui::Color;
using platform::ui::make;

namespace {

const double kMargin = 20;
const double kRowHeight = 44;

} // namespace

// The screen has to be owned by a shared_ptr: loadNumPad calls shared_from_this, and the checkout
// callbacks reach the screen through weak_from_this.
std::shared_ptr<KLVPaymentCashTenderVC> KLVPaymentCashTenderVC::cashTenderVC() {
    return std::make_shared<KLVPaymentCashTenderVC>();
}

// Asking for view() first makes the view load, which creates the label; a caller that comes before
// the screen is shown would otherwise dereference a null pointer. The accessors below rely on the
// same step.
platform::ui::Label& KLVPaymentCashTenderVC::receivedLabel() {
    view();
    return *receivedLabel_;
}
platform::ui::Label& KLVPaymentCashTenderVC::receivedAmountLabel() {
    view();
    return *receivedAmountLabel_;
}
platform::ui::Label& KLVPaymentCashTenderVC::changeLabel() {
    view();
    return *changeLabel_;
}
platform::ui::Label& KLVPaymentCashTenderVC::totalAmountValueLabelCustomItem() {
    view();
    return *totalAmountValueLabel_;
}
// The keypad appears later than the labels, in viewDidLoad, so code that can run before that point
// tests numpad_ instead of calling this.
KLVNumPad& KLVPaymentCashTenderVC::numpad() {
    view();
    return *numpad_;
}

ZUDPaymentManager& KLVPaymentCashTenderVC::paymentManager() const {
    return checkoutPaymentManager(*this);
}

// Builds the view tree without frames; viewWillLayoutSubviews places the parts once the bounds are
// known.
void KLVPaymentCashTenderVC::loadView() {
    ViewController::loadView();
    topContainerView_ = make<platform::ui::View>();
    receivedLabel_ = make<platform::ui::Label>();
    receivedAmountLabel_ = make<platform::ui::Label>();
    changeLabel_ = make<platform::ui::Label>();
    totalAmountValueLabel_ = make<platform::ui::Label>();
    for (auto* label : {receivedLabel_.get(), receivedAmountLabel_.get(), changeLabel_.get(),
                        totalAmountValueLabel_.get()}) {
        label->setFont(KelvoFont::kelvoFontOfSize(20));
    }
    receivedAmountLabel_->setTextAlignment(platform::ui::TextAlignment::Right);
    totalAmountValueLabel_->setTextAlignment(platform::ui::TextAlignment::Right);
    for (const auto& label :
         {receivedLabel_, receivedAmountLabel_, changeLabel_, totalAmountValueLabel_}) {
        topContainerView_->addSubview(label);
    }
    containerViewKeyboardCustomItem_ = make<platform::ui::View>();
    containerViewNumPad_ = make<platform::ui::View>();
    containerViewKeyboardCustomItem_->addSubview(containerViewNumPad_);
    view().addSubview(topContainerView_);
    view().addSubview(containerViewKeyboardCustomItem_);
}

void KLVPaymentCashTenderVC::viewDidLoad() {
    ViewController::viewDidLoad();
    auto settings = checkoutMerchantSettings(*this);
    // Set before the first refresh below reads the amount.
    amount_.numberFormatter().setLocale(settings ? settings->locale().value_or("") : "");
    receivedLabel_->setText(KLVSharedLocalizedString(std::string("CashTenderVC_LabelReceived")));
    view().setBackgroundColor(colorForStyle(2).value_or(Color::white(1.0)));
    containerViewKeyboardCustomItem_->setBackgroundColor(
        colorForStyle(1, kControlStateHighlighted).value_or(Color::white(1.0)));
    // The keypad has to exist before the refresh, which sets the key states only when numpad_ is
    // there.
    loadNumPad();
    updateLabelsAndTenderButton();
}

void KLVPaymentCashTenderVC::loadNumPad() {
    // A repeated call keeps the existing keypad, so a second one is not stacked on top of it.
    if (numpad_) {
        return;
    }
    numpad_ = KLVNumPad::numPadWithReturnKey();
    containerViewNumPad_->addSubview(numpad_);
    fillContainer(*numpad_, {});
    // The delegate interface is a separate base of this class, so the pointer from
    // shared_from_this needs a dynamic cast to reach it.
    numpad_->setDelegate(std::dynamic_pointer_cast<KLVNumPadDelegate>(shared_from_this()));
}

void KLVPaymentCashTenderVC::viewWillAppear(bool animated) {
    KLVPaymentNavigationSubViewController::viewWillAppear(animated);
    // Refreshed on each appearance as well as at loading, because the total is read from the
    // checkout request anew and may have changed in between.
    updateLabelsAndTenderButton();
    reportToAnalytics([](KLVAnalytics& a) { a.updateCurrentScreen(KLVAnalyticsScreenCashTender); });
}

// Amounts at the top below the summary bar, the keypad filling the rest.
void KLVPaymentCashTenderVC::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    auto b = view().bounds();
    auto* nav = paymentNavigationController();
    double top = (nav ? nav->transactionSummaryViewHeightIncludingFlap(false) : 0) +
                 topLayoutInset_NRV(*this);
    // With a width of 320 the amounts get 280, so each label is 140 wide. With top at 100 the two
    // rows run from 110 to 198 and the keypad starts at 208, which leaves a gap of 10. The clamps
    // to zero keep very small bounds from giving negative sizes.
    double width = std::max(0.0, b.width() - 2 * kMargin);
    topContainerView_->setFrame({kMargin, top + 10, width, 2 * kRowHeight});
    receivedLabel_->setFrame({0, 0, width / 2, kRowHeight});
    receivedAmountLabel_->setFrame({width / 2, 0, width / 2, kRowHeight});
    changeLabel_->setFrame({0, kRowHeight, width / 2, kRowHeight});
    totalAmountValueLabel_->setFrame({width / 2, kRowHeight, width / 2, kRowHeight});
    double padTop = top + 20 + 2 * kRowHeight;
    double bottom = bottomLayoutInset_NRV(*this);
    containerViewKeyboardCustomItem_->setFrame(
        {0, padTop, b.width(), std::max(0.0, b.height() - padTop - bottom)});
    // Takes the bounds of the outer container, so that container's frame has to be set first.
    containerViewNumPad_->setFrame(containerViewKeyboardCustomItem_->bounds());
    if (numpad_) {
        fillContainer(*numpad_, {});
    }
}

void KLVPaymentCashTenderVC::updateLabelsAndTenderButton() {
    auto& manager = paymentManager();
    Decimal due = manager.checkoutRequest()
                      ? manager.checkoutRequest()->totalAmountIncludingTipSafe()
                      : Decimal();
    Decimal received = amount_.decimalNumber().value_or(Decimal());
    Decimal difference = received - due;
    bool missing = difference.isNegative();
    Color color = missing ? colorForStyle(18).value_or(Color::black()) : tintColor();
    changeLabel_->setText(KLVSharedLocalizedString(
        std::string(missing ? "CashTenderVC_LabelChangeMissing" : "CashTenderVC_LabelChange")));
    changeLabel_->setTextColor(color);
    totalAmountValueLabel_->setTextColor(color);
    // The label's wording already carries the sign, so a missing sum is negated and shown as a
    // positive price.
    totalAmountValueLabel_->setText(
        checkoutPriceString(*this, missing ? difference.negated() : difference));
    receivedAmountLabel_->setText(checkoutPriceString(*this, received));
    if (numpad_) {
        numpad_->setNonZeroKeysEnabled(!received.isZero());
        numpad_->setReturnKeyEnabled(!missing);
    }
}

void KLVPaymentCashTenderVC::inputString(const std::string& string) {
    amount_.appendString(string);
    updateLabelsAndTenderButton();
}

void KLVPaymentCashTenderVC::clearAll() {
    amount_.clearAll();
    updateLabelsAndTenderButton();
}

void KLVPaymentCashTenderVC::deleteLastDigit() {
    amount_.deleteLastDigit();
    updateLabelsAndTenderButton();
}

// Starts the checkout and returns at once; the result arrives in the callback. The overlay is
// captured by value so that it can be dismissed even if the screen has gone by then.
void KLVPaymentCashTenderVC::tenderButtonPushed() {
    auto overlay = checkoutUserInterface()->showActivityOverlay();
    NamedParameters params = checkoutPassThroughParams(*this);
    // Turned off before the request goes out, so that a second tap on it does not start another
    // checkout; tenderAnswered turns it on again after a failure.
    numpad().setReturnKeyEnabled(false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    paymentManager().checkoutCashWithParams(
        params, [weak, overlay](std::shared_ptr<NRVJSCheckoutResult> result,
                                const std::optional<platform::Error>& error) {
            // The static cast holds because the weak pointer was taken from this very object; a
            // destroyed screen gives null.
            auto self = std::static_pointer_cast<KLVPaymentCashTenderVC>(weak.lock());
            // An error outweighs a result: when both arrive, the checkout does not count as paid.
            bool paid = !error && result && result->checkoutStatus() == NRVJSCheckoutStatusSuccess;
            bool unknown = error && cashierWebService::isOutcomeUnknownError(*error);
            // An unknown outcome is kept apart from failure: it gets neither the standard alert
            // nor the failure ending of the overlay, because tenderAnswered opens its own alert
            // for it.
            if (paid || unknown) {
                if (overlay) {
                    overlay->dismiss();
                }
            } else {
                if (error) {
                    checkoutUserInterface()->showStandardAlert(*error);
                }
                if (overlay) {
                    overlay->dismissWithSuccess(false);
                }
            }
            if (self) {
                self->tenderAnswered(paid ? result : nullptr, error);
            }
        });
}

// A paid checkout moves on to the back end's next screens; without any it has nothing left to
// show and ends as paid. Anything else leaves the amount for another try.
void KLVPaymentCashTenderVC::tenderAnswered(const std::shared_ptr<NRVJSCheckoutResult>& paid,
                                            const std::optional<platform::Error>& error) {
    // Tested before the plain failure branch, which would turn the return key on and allow a
    // second tender while the first may have gone through.
    if (!paid && error && cashierWebService::isOutcomeUnknownError(*error)) {
        checkUnknownOutcome();
        return;
    }
    if (!paid) {
        numpad().setReturnKeyEnabled(true);
        return;
    }
    auto* nav = paymentNavigationController();
    if (!nav) {
        return;
    }
    auto screens = paid->screens();
    if (screens.empty()) {
        nav->dismissCheckoutFlowForced(true);
    } else {
        nav->presentNextScreens(screens);
    }
}

void KLVPaymentCashTenderVC::checkUnknownOutcome() {
    // The alert's callbacks get a weak reference and lock it when they run, so an open alert does
    // not keep the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] {
        return std::static_pointer_cast<KLVPaymentCashTenderVC>(weak.lock());
    };
    KLVOutcomeUnknownAlert::show(
        paymentManager(),
        [self](std::shared_ptr<NRVJSCheckoutResult> result) {
            if (auto screen = self()) {
                bool paid = result->checkoutStatus() == NRVJSCheckoutStatusSuccess;
                // Passing no error means tenderAnswered cannot open this alert again: the status
                // leads either to the next screens or back to the keypad.
                screen->tenderAnswered(paid ? result : nullptr, std::nullopt);
            }
        },
        [self] {
            auto screen = self();
            // Both the screen and its navigation controller may be gone when the alert closes;
            // then nothing is presented.
            auto* nav = screen ? screen->paymentNavigationController() : nullptr;
            if (nav) {
                nav->presentNextScreens({genericFailedScreen()});
            }
        });
}

} // namespace payment
