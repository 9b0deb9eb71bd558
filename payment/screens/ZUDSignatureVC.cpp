/*
 * Runs the screen on which a customer signs to confirm a payment. A factory method fills a new
 * controller from a signup screen through setters, which keep the values until the views exist.
 * The pad reports its strokes here, and these reports switch confirming on and off through
 * nextEnabled_. Confirming hands the signature record, with an image if wanted, to the delegate,
 * which also receives the cancel; without a delegate neither has an effect.
 */
#include "payment/screens/ZUDSignatureVC.h"

#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/model/KLVJSAccountDetails.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/ZUDSignatureVCViews.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/MainScreen.h"

namespace payment {

namespace ui = platform::ui;

namespace {

// Whatever is not an iPad counts as a phone.
bool isPhone() {
    return !KLVIsPad();
}

// Without a running checkout request there is no total, and the label's text is then unset rather
// than empty.
std::optional<std::string> checkoutTotal() {
    auto request = ZUDPaymentManager::sharedInstance().checkoutRequest();
    return request ? request->formattedTotalAmountIncludingTipVerbose() : std::nullopt;
}

std::optional<std::string> merchantCobrandingURL(long usage) {
    auto details = NRVCashierWebService::defaultService().accountDetails();
    return details ? details->urlStringForCoBrandingImageUsage(usage) : std::nullopt;
}

} // namespace

ZUDSignatureVC::ZUDSignatureVC() {
    setTitle(signatureText("ZUDSignatureVCTitle"));
    navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        ui::SystemItem::Cancel, [this](ui::BarButtonItem&) { cancel(this); }));
    // Held as a replaceable function, so the address lookup is not tied to the shared web service.
    cobrandingURL_ = merchantCobrandingURL;
}

// The controller has to live in a shared pointer: setCardIconImageURL() takes a weak reference to
// it, and without an owner a loaded icon would be thrown away.
std::shared_ptr<ZUDSignatureVC> ZUDSignatureVC::signatureVC() {
    return std::make_shared<ZUDSignatureVC>();
}

// Only the two types named here get a style of their own; any other value, unknown ones included,
// is shown as a card disclaimer.
long ZUDSignatureVC::legalDisclaimerStyleForSignatureScreentype(long type) {
    switch (type) {
    case KLVSignatureScreenTypeElv:
        return ZUDLegalDisclaimerDisplayStyleLink;
    case KLVSignatureScreenTypeElvLong:
        return ZUDLegalDisclaimerDisplayStyleLongVisible;
    default:
        return ZUDLegalDisclaimerDisplayStyleCard;
    }
}

// A literal and not a signatureText() lookup, so it stays German in every app language. It is the
// button title when the screen brings no short legal text.
std::string ZUDSignatureVC::legalDisclaimerELV() {
    return "Hiermit erteile ich die Ermächtigung zum Lastschrifteinzug.";
}

// Returns null without a screen. A step that does not implement the delegate interface, or a null
// one, is logged and the controller is still built, but its confirm and cancel then do nothing.
std::shared_ptr<ZUDSignatureVC>
ZUDSignatureVC::dialogControllerWithScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                                           const std::shared_ptr<KLVCheckoutStepController>& step) {
    if (!screen) {
        return nullptr;
    }
    auto vc = signatureVC();
    if (auto delegate = std::dynamic_pointer_cast<ZUDSignatureVCDelegate>(step)) {
        vc->setDelegate(delegate);
    } else {
        platform::log("setting a stepcontroller that does not coform to the "
                      "ZUDSignatureVCDelegate protocol! Will not set delegate.");
    }
    vc->stepController_ = step;
    long style = legalDisclaimerStyleForSignatureScreentype(screen->signatureScreenType());
    // The same legal text has two places: for a card it is shown at the bottom, while the other
    // styles keep it as the long version and put the short text on the button at the top.
    if (style == ZUDLegalDisclaimerDisplayStyleCard) {
        vc->setTextLegalDisclaimerBottom(screen->legalText());
        vc->setCardInfoDisplayAtBottom(true);
    } else {
        vc->setTitleTopDisclaimerButton(screen->legalTextShort().value_or(legalDisclaimerELV()));
        vc->setCardInfoDisplayAtBottom(false);
        vc->setServerProvidedHtmlStringLongLegalDisclaimer(screen->legalText());
    }
    vc->setLegalDisclaimerDisplayStyle(style);
    vc->setTextCardLabel1(screen->cardNumber());
    vc->setTextCardHolder(screen->cardholderName());
    vc->setTextTopLabelMerchantName(screen->businessName());
    auto logo = screen->cardSchemeLogo();
    // A missing logo passes no address, which clears the icon.
    vc->setCardIconImageURL(logo ? logo->urlString() : std::nullopt);
    vc->setServerProvidedTitleDoneButton(screen->payButtonText());
    // The total comes from the current checkout request, not from the screen.
    vc->setTextTopLabelTotal(checkoutTotal());
    return vc;
}

// An injected manager wins over the shared one.
ZUDResourceManager& ZUDSignatureVC::resources() const {
    return resourceManager_ ? *resourceManager_ : ZUDResourceManager::sharedInstance();
}

// Setters store the value and, once the views exist, re-run their set-up step.

void ZUDSignatureVC::setLegalDisclaimerDisplayStyle(long style) {
    style_ = style;
    if (viewsReady()) {
        setupLegalDisclaimer();
        addCobrandingWatermarkIfNeeded();
    }
}

void ZUDSignatureVC::setCardInfoDisplayAtBottom(bool bottom) {
    store(cardInfoDisplayAtBottom_, bottom, &ZUDSignatureVC::setupLegalDisclaimer);
}

void ZUDSignatureVC::setTextTopLabelMerchantName(std::optional<std::string> text) {
    store(textMerchant_, std::move(text), &ZUDSignatureVC::setupTopLabelMerchantName);
}

void ZUDSignatureVC::setTextTopLabelTotal(std::optional<std::string> text) {
    store(textTotal_, std::move(text), &ZUDSignatureVC::setupTransactionDetails);
}

void ZUDSignatureVC::setTextCardHolder(std::optional<std::string> text) {
    store(textHolder_, std::move(text), &ZUDSignatureVC::setupCustomerDetails);
}

void ZUDSignatureVC::setTextCardLabel1(std::optional<std::string> text) {
    store(textCard1_, std::move(text), &ZUDSignatureVC::setupCardDetails);
}

void ZUDSignatureVC::setTextCardLabel2(std::optional<std::string> text) {
    store(textCard2_, std::move(text), &ZUDSignatureVC::setupCardDetails);
}

void ZUDSignatureVC::setCardIconImage(ui::Image::Ptr image) {
    store(cardIcon_, std::move(image), &ZUDSignatureVC::setupCardDetails);
}

// Shows a cached image at once and otherwise loads it, with the previous icon staying until the
// new one arrives.
void ZUDSignatureVC::setCardIconImageURL(std::optional<std::string> url) {
    if (!url) {
        // Forgetting the address also makes a load still under way fail the comparison in its
        // callback, so it cannot bring the icon back.
        cardIconURL_.reset();
        setCardIconImage(nullptr);
        return;
    }
    // Set before the load starts, since the callback compares against it.
    cardIconURL_ = url;
    if (auto cached = resources().cachedImageForImageURLString(*url, false)) {
        setCardIconImage(cached);
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    resources().loadImageForURLString(*url, [weak, url](const ui::Image::Ptr& image) {
        auto self = std::static_pointer_cast<ZUDSignatureVC>(weak.lock());
        // Answers can arrive late or out of order. If A is requested and then B, A's image no
        // longer matches cardIconURL_ and is dropped. A failed load without an image leaves the
        // icon alone.
        if (self && image && self->cardIconURL_ == url) {
            self->setCardIconImage(image);
        }
    });
}

void ZUDSignatureVC::setTextLegalDisclaimerBottom(std::optional<std::string> text) {
    store(textLegalBottom_, std::move(text), &ZUDSignatureVC::setupLegalDisclaimer);
}

void ZUDSignatureVC::setTitleTopDisclaimerButton(std::optional<std::string> text) {
    store(titleDisclaimerButton_, std::move(text),
          &ZUDSignatureVC::setupLegalDisclaimerButtonTitle);
}

void ZUDSignatureVC::setServerProvidedHtmlStringLongLegalDisclaimer(
    std::optional<std::string> html) {
    store(longLegalHTML_, std::move(html), &ZUDSignatureVC::setupMerchantDetails);
}

void ZUDSignatureVC::setTextMerchantAddressELV(std::optional<std::string> text) {
    store(merchantAddressELV_, std::move(text), &ZUDSignatureVC::setupMerchantDetails);
}

// An empty title counts as none. Each of the two buttons has its own localised fallback, so the
// titles are chosen separately.
void ZUDSignatureVC::setServerProvidedTitleDoneButton(std::optional<std::string> title) {
    titleDoneButton_ = std::move(title);
    if (!viewsReady()) {
        return;
    }
    bool custom = titleDoneButton_ && !titleDoneButton_->empty();
    views_->done->setTitle(custom ? *titleDoneButton_
                                  : signatureText("ZUDSignatureVCChargeMyCardButtonTitle"));
    views_->toolbarCheckout->setTitle(
        custom ? *titleDoneButton_
               : signatureText("ZUDSignatureVCChargeMyCardNavigationButtonTitle"));
}

// Actions.

void ZUDSignatureVC::setNextButtonEnabled(bool enabled) {
    // Stored even before the views exist, because done() goes by this flag and not by the state of
    // a button.
    nextEnabled_ = enabled;
    if (!viewsReady()) {
        return;
    }
    views_->done->setEnabled(enabled);
    if (isPhone()) {
        views_->toolbarCheckout->setEnabled(enabled);
    }
}

// One confirmation per signature: the first one switches confirming off until a new stroke,
// a clear or the delegate turns it on again, so a second tap cannot start a second charge.
void ZUDSignatureVC::done(const void* sender) {
    if (!nextEnabled_) {
        return;
    }
    auto delegate = delegate_.lock();
    // Leaving before the switch-off keeps confirming available when nobody could receive the
    // signature.
    if (!delegate) {
        return;
    }
    // Comes before the delegate is asked anything, so a nested call to done() during those
    // questions returns at once.
    setNextButtonEnabled(false);
    bool wantsImage = delegate->signatureVCShouldIncludeSignatureImage(*this);
    ui::Image::Ptr image;
    // Passing null when no image is wanted spares the snapshot, and the delegate then receives a
    // null image.
    Json record = signatureRecordingView().signatureAndImage(wantsImage ? &image : nullptr);
    delegate->signatureVCDidTapPay(*this, sender, record, image);
}

// The pad does not report a clear that is requested from outside, so the confirm state, the status
// label and the placeholder are reset here.
void ZUDSignatureVC::clearSignature(const void*) {
    if (isPhone()) {
        titleLabelStatus().setHidden(false);
    }
    setNextButtonEnabled(false);
    signatureRecordingView().clearSignatureAnimated(true);
    showPlaceholder();
}

void ZUDSignatureVC::cancel(const void* sender) {
    if (auto delegate = delegate_.lock()) {
        delegate->signatureVCDidTapCancel(*this, sender);
    }
}

void ZUDSignatureVC::toggleFullscreenLegalDisclaimer(const void*) {
    // Flipped before the transition, because the block reads the new value. The confirm button is
    // hidden while the full text is shown.
    displaysFullscreen_ = !displaysFullscreen_;
    ui::View::transition(view(), platform::seconds(toggleSeconds), ui::Transition::CrossDissolve,
                         [this] {
                             setupLegalDisclaimerDisplayState();
                             doneButton().setHidden(displaysFullscreen_);
                         });
}

void ZUDSignatureVC::showPlaceholder() {
    // The placeholder is optional, so each use tests for it.
    if (placeholder_) {
        placeholder_->setHidden(false);
    }
}

// Pad events.

void ZUDSignatureVC::signatureRecordingViewDidBeginFirstStroke(ZUDSignatureRecordingView&) {
    if (placeholder_) {
        placeholder_->setHidden(true);
    }
}

// The pad sends this only for a try within the limit, so it cannot undo the switch-off made when a
// signature turned invalid.
void ZUDSignatureVC::signatureRecordingViewDidEndStroke(ZUDSignatureRecordingView&, size_t n) {
    if (n != 0) {
        setNextButtonEnabled(true);
    }
}

// The new base colour affects only what is drawn from here on, since vertices already in the
// strips carry their own colour. Grey stands in when the style has none.
void ZUDSignatureVC::signatureRecordingViewSignatureDidTurnInvalid(ZUDSignatureRecordingView& pad) {
    setNextButtonEnabled(false);
    pad.setBaseStrokeColor(colorForStyle(18).value_or(ui::Color::gray()));
}

// The pad is already being cleared, so what remains is to explain it, bring the placeholder back
// and return from the invalid colour to the tint for the next try.
void ZUDSignatureVC::signatureRecordingViewDidClearInvalid(ZUDSignatureRecordingView& pad) {
    ui::AlertView::create(signatureText("ZUDSignatureVCSignatureInvalidAlertTitle"),
                          signatureText("ZUDSignatureVCSignatureInvalidAlertMessage"), {},
                          signatureText("OK"))
        ->show();
    setNextButtonEnabled(false);
    showPlaceholder();
    pad.setBaseStrokeColor(tintColor());
}

// Navigation container and platform answers.

KLVPaymentNavigationController* ZUDSignatureVC::paymentNavigationController() const {
    return paymentNavigationControllerOf(*this);
}

// Only an iPad shows the total in the navigation container; on a phone the answer is no text.
std::optional<std::string>
ZUDSignatureVC::paymentNavigationControllerStringForTransactionSummaryLabelRight(
    KLVPaymentNavigationController&) {
    return KLVIsPad() ? textTotal_ : std::nullopt;
}

bool ZUDSignatureVC::prefersStatusBarHidden() const {
    return isPhone();
}

void ZUDSignatureVC::viewDidAppear(bool animated) {
    KLVViewController::viewDidAppear(animated);
    reportToAnalytics([](KLVAnalytics& a) { a.updateCurrentScreen(KLVAnalyticsScreenSignature); });
    if (placeholder_) {
        // The shimmer's band is as wide as the placeholder, so the sizes must be in place.
        view().layoutIfNeeded();
        placeholder_->startAnimation();
    }
}

} // namespace payment
