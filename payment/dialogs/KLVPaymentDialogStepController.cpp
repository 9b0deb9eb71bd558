/*
 * Drives the checkout's screens by directives. handleDirective collects pass-through parameters,
 * then opens a screen, calls the web service, shows a static screen, or hands the cashier's
 * decision to directionHandler_, through which a running transaction listens. The screens come
 * from the signup step and from the gateway, and both land in screens_ under lower-cased
 * references. current_ is updated as screens are shown, and presentedModally_ tells openScreen
 * whether a modal screen has to go first. Callbacks that finish later hold the controller weakly,
 * because the checkout may be over by then.
 */
#include "payment/dialogs/KLVPaymentDialogStepController.h"

#include "payment/NRVUIElements/ErrorAlertLocalization.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/ZUDNetworkActivityView.h"
#include "payment/checkout/KLVCheckoutStepControllerFactory.h"
#include "payment/checkout/KLVKelvoSDKError.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/dialogs/KLVDialogController.h"
#include "payment/dialogs/KLVManualEntryCardDetails.h"
#include "payment/dialogs/KLVPaymentManualEntryViewController.h"
#include "payment/screens/KLVAdyenPaymentViewController.h"
#include "payment/screens/KLVDialogStepControllerNavControllerProtocol.h"
#include "payment/screens/KLVPaymentCardReaderVC.h"
#include "payment/screens/KLVPaymentCashTenderVC.h"
#include "payment/screens/KLVPaymentDialogStepControllerProtocol.h"
#include "payment/screens/KLVPaymentFailedVC.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVPaymentOptionsVC.h"
#include "payment/screens/KLVPaymentReceiptRequestVC.h"
#include "payment/screens/KLVPaymentSmsEntryViewController.h"
#include "payment/screens/KLVPaymentTipViewController.h"
#include "payment/screens/KLVViewController.h"
#include "payment/screens/ZUDSignatureVC.h"
#include "payment/webservice/JSONRPCMethodCall.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OutsideText.h"

#include <algorithm>
#include <cctype>

namespace payment {

namespace ui = platform::ui;

namespace {

constexpr const char* kActionOpenScreen = "open_screen";
constexpr const char* kActionApiCall = "api_call";
constexpr const char* kActionEmvUserInput = "emv_user_input";
constexpr const char* kActionDismiss = "dismiss";

// Adapts a native screen's factory, which takes the checkout's side of the step controller.
template <typename Screen> KLVDialogStepController::ControllerFactory nativeScreen() {
    return [](const std::shared_ptr<KLVJSSignupScreen>& screen,
              const std::weak_ptr<KLVDialogStepController>& step) -> ui::ViewController::Ptr {
        // If the step controller is gone or of another class, this is null and the screen gets an
        // empty weak pointer.
        auto payment = std::dynamic_pointer_cast<KLVPaymentDialogStepController>(step.lock());
        return Screen::dialogControllerWithScreen(
            screen, std::weak_ptr<KLVCheckoutStepController>(payment));
    };
}

ui::ViewController::Ptr signatureScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                                        const std::weak_ptr<KLVDialogStepController>& step) {
    auto payment = std::dynamic_pointer_cast<KLVPaymentDialogStepController>(step.lock());
    auto vc = ZUDSignatureVC::dialogControllerWithScreen(screen, payment);
    if (vc) {
        // The taps on pay and cancel arrive at signatureVCDidTapPay and signatureVCDidTapCancel.
        vc->setDelegate(payment);
    }
    return vc;
}

ui::ViewController::Ptr manualEntryScreen(const std::shared_ptr<KLVJSSignupScreen>& screen,
                                          const std::weak_ptr<KLVDialogStepController>& step) {
    auto payment = std::dynamic_pointer_cast<KLVPaymentDialogStepController>(step.lock());
    // This screen takes the step controller twice, once as a dialog's and once as the checkout's,
    // so nativeScreen does not fit it.
    return KLVPaymentManualEntryViewController::dialogControllerWithScreen(
        screen, step, std::weak_ptr<KLVCheckoutStepController>(payment));
}

// Screen references and actions are compared in lower case, the same way when they are stored
// and when they are looked up.
std::string normalisedName(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The screens whose controllers the table above makes natively.
bool isNativeCheckoutScreen(const ui::ViewController& vc) {
    // A new native screen that is not a KLVDialogController has to be added here; otherwise
    // current_ does not follow when the user goes back to it.
    return dynamic_cast<const KLVPaymentOptionsVC*>(&vc) ||
           dynamic_cast<const KLVPaymentCardReaderVC*>(&vc) ||
           dynamic_cast<const KLVPaymentSmsEntryViewController*>(&vc) ||
           dynamic_cast<const KLVPaymentReceiptRequestVC*>(&vc) ||
           dynamic_cast<const KLVPaymentFailedVC*>(&vc) ||
           dynamic_cast<const ZUDSignatureVC*>(&vc) ||
           dynamic_cast<const KLVPaymentTipViewController*>(&vc) ||
           dynamic_cast<const KLVAdyenPaymentViewController*>(&vc);
}

} // namespace

KLVPaymentDialogStepController::Ptr
KLVPaymentDialogStepController::initWithStep(std::shared_ptr<KLVJSSignupStep> step,
                                             KLVDialogStepController::Services services) {
    // Has to be owned by a shared pointer from the start, as self() and weak_from_this() depend on
    // it.
    auto controller = std::make_shared<KLVPaymentDialogStepController>();
    controller->adoptServices(services);
    if (step) {
        controller->setupForSignupStep(step);
        for (const auto& screen : step->screens()) {
            // Only a screen with a reference can be opened later; of two with the same reference
            // the later one stays.
            if (screen && screen->ref()) {
                controller->screens_[normalisedName(*screen->ref())] = screen;
            }
        }
    }
    // The base's version is named on purpose: it gives the step's own first screen, while the
    // override asks for the payment's current one, which is only being set here.
    controller->current_ = controller->KLVDialogStepController::currentScreenController();
    return controller;
}

// The container holds its step controller under both of its faces; the new one takes both
// over, and the old one is released with them, so it is kept until it is done here.
void KLVPaymentDialogStepController::presentNextSignupStep(std::shared_ptr<KLVJSSignupStep> step) {
    auto keep = self();
    auto next = initWithStep(std::move(step), services());
    auto container = container_.lock();
    // With a container the next controller is tied to both container and navigation controller;
    // without one it gets the navigation controller alone.
    if (container) {
        next->setNavController(std::weak_ptr<KLVCheckoutContainer>(container));
    } else {
        next->KLVDialogStepController::setNavController(navController());
    }
    auto nav = navController();
    // With nothing to show screens on, the new controller is let go again.
    if (!nav) {
        return;
    }
    if (auto host = dynamic_cast<KLVDialogStepControllerNavControllerProtocol*>(nav.get())) {
        host->setCurrentDialogStepController(next);
    }
    if (container) {
        container->setDelegate(next);
        container->setCurrentDialogStepController(next);
    }
    if (auto first = next->currentScreenController()) {
        // Replaces the whole stack, so the back button cannot lead into the former step.
        nav->setViewControllers({first}, true);
    }
}

KLVPaymentDialogStepController::Ptr KLVPaymentDialogStepController::self() {
    return std::static_pointer_cast<KLVPaymentDialogStepController>(shared_from_this());
}

void KLVPaymentDialogStepController::handleError(const platform::Error& error) {
    KLVDialogStepController::handleError(error);
}

void KLVPaymentDialogStepController::handleSignupButton(
    const std::shared_ptr<KLVJSSignupButton>& button, bool presentConfirmationIfNeeded) {
    KLVDialogStepController::handleSignupButton(button, presentConfirmationIfNeeded);
}

ZUDPaymentManager& KLVPaymentDialogStepController::paymentManager() const {
    auto container = paymentNavigationController();
    // Outside a payment navigation controller the shared manager stands in.
    return container ? container->paymentManager() : ZUDPaymentManager::sharedInstance();
}

void KLVPaymentDialogStepController::addPassThroughParamsFromDirective(
    const KLVJSSignupDirective& directive) {
    const Json* params = directive.passThroughParams();
    if (!params || params->empty()) {
        return;
    }
    // Made only when there is something to keep, so an empty optional means that nothing was
    // collected.
    if (!collected_) {
        collected_ = Json::object();
    }
    // Later directives win: {"a": 1} followed by {"a": 2, "b": 3} leaves {"a": 2, "b": 3}.
    for (const auto& [key, value] : params->items()) {
        (*collected_)[key] = value;
    }
}

void KLVPaymentDialogStepController::resetPassThroughParams() {
    collected_.reset();
}

std::optional<Json> KLVPaymentDialogStepController::passThroughParams() const {
    return collected_;
}

Json KLVPaymentDialogStepController::passThroughParamsReset(bool reset) {
    // Copied before the reset. Unlike passThroughParams, this gives an empty object when nothing
    // was collected.
    Json params = collected_.value_or(Json::object());
    if (reset) {
        resetPassThroughParams();
    }
    return params;
}

void KLVPaymentDialogStepController::handleDirective(
    const std::shared_ptr<KLVJSSignupDirective>& directive,
    const std::shared_ptr<KLVJSSignupButton>& sender) {
    if (!directive) {
        return;
    }
    const std::string action = normalisedName(directive->action().value_or(""));
    // Done before the action is looked at, so a directive without an action still leaves its
    // parameters for later ones.
    addPassThroughParamsFromDirective(*directive);
    Json params = directive->paramsMutableCopy();
    if (!params.is_object()) {
        params = Json::object();
    }
    if (collected_) {
        // On equal names the collected value replaces the directive's own. The merged result is
        // used by api_call only.
        for (const auto& [key, value] : collected_->items()) {
            params[key] = value;
        }
    }
    if (action.empty()) {
        return;
    }
    if (action == kActionOpenScreen) {
        openScreen(*directive);
    } else if (action == kActionApiCall) {
        apiCall(*directive, params);
    } else if (directive->isStaticScreenDirective()) {
        staticScreen(*directive);
    } else if (action == kActionEmvUserInput || directive->isDirectiveAdyenResults()) {
        // The decision goes out with the directive's own parameters, without the collected ones; a
        // missing set stays missing instead of becoming an empty object.
        const Json* own = directive->params();
        direct(KLVDirectionUserDecided, own ? std::optional<Json>(*own) : std::nullopt,
               directive->method());
    } else {
        // Everything else is treated like a button's action, "dismiss" among it.
        handleAction(action, sender);
    }
}

void KLVPaymentDialogStepController::openScreen(const KLVJSSignupDirective& directive) {
    const std::string ref = normalisedName(directive.screenRef().value_or(""));
    auto found = screens_.find(ref);
    // An unknown reference is logged and the present screen stays.
    if (found == screens_.end() || !found->second) {
        platform::log("the payment has no screen " + platform::quotedForConsole(ref) + " to open");
        return;
    }
    auto screen = found->second;
    // The payment manager may want the checkout to end instead of showing this screen; the answer
    // decides both branches below.
    const bool dismiss = paymentManager().shouldDismissFlowInsteadOfPresentingScreen(screen);
    // A modal screen lies over the navigation controller, so it is dismissed in either case:
    // before the next screen is pushed, or before the flow ends. The flag is cleared first, so it
    // describes the screen that comes next.
    if (presentedModally_) {
        presentedModally_ = false;
        auto shown = currentPaymentDialogController();
        std::weak_ptr<KLVDialogStepController> weak = weak_from_this();
        ui::ViewController::Completion completion;
        if (dismiss) {
            // Ends the flow only after the modal screen went, in a later turn of the queue.
            completion = [weak] {
                platform::mainQueue().async([weak] {
                    if (auto self = std::dynamic_pointer_cast<KLVPaymentDialogStepController>(
                            weak.lock())) {
                        self->endFlowForced();
                    }
                });
            };
        }
        if (shown) {
            shown->dismiss(true, completion);
        } else if (completion) {
            // With no screen left to dismiss, the end of the flow still has to be set off.
            completion();
        }
        if (dismiss) {
            // The completion ends the flow, so the new screen must not be shown here.
            return;
        }
    } else if (dismiss) {
        endFlowForced();
        return;
    }
    showScreen(screen);
}

void KLVPaymentDialogStepController::showScreen(const std::shared_ptr<KLVJSSignupScreen>& screen) {
    // Fetched before current_ changes: the screen being left decides whether the next one hides
    // its back button.
    auto leaving = currentPaymentDialogController();
    auto* protocol = dynamic_cast<KLVPaymentDialogStepControllerProtocol*>(leaving.get());
    const bool hideBack = protocol && protocol->navigationItemShouldHideBackButton();
    auto vc = dialogControllerClassForScreen(*screen)(screen, weak_from_this());
    // Set before the push, and set to null as well when no controller could be made.
    current_ = vc;
    if (!vc) {
        return;
    }
    if (hideBack) {
        vc->navigationItem().setHidesBackButton(true);
    }
    auto nav = navController();
    if (!nav) {
        return;
    }
    // Only the signature screen is presented modally, and only off the tablet; on a tablet it is
    // pushed like the others. openScreen relies on this flag to take the screen down again.
    presentedModally_ = std::dynamic_pointer_cast<ZUDSignatureVC>(vc) && !KLVIsPad();
    if (presentedModally_) {
        nav->present(vc, true);
    } else {
        nav->pushViewController(vc, true);
    }
}

void KLVPaymentDialogStepController::endFlowForced() {
    if (auto container = paymentNavigationController()) {
        container->dismissCheckoutFlowForced(true);
    }
}

void KLVPaymentDialogStepController::apiCall(const KLVJSSignupDirective& directive,
                                             const Json& params) {
    // Two methods are known here, compared in lower case; another one has no effect.
    const std::string method = normalisedName(directive.method().value_or(""));
    if (method == "merchanttutorialupdate") {
        // Nothing waits for this answer, so success and failure are both ignored.
        webService().merchantTutorialUpdateWithParams(namedParametersFromJson(params),
                                                      [](bool, NRVCashierWebService::ErrorRef) {});
    } else if (method == "requestreceipt") {
        requestReceipt(params);
    }
}

void KLVPaymentDialogStepController::requestReceipt(const Json& params) {
    // The callback shares ownership of the overlay, so it stays alive until the answer arrives,
    // even if this controller is gone.
    auto overlay = std::make_shared<ZUDNetworkActivityView>();
    overlay->show();
    std::weak_ptr<KLVDialogStepController> weak = weak_from_this();
    webService().requestReceiptForParameters(
        namedParametersFromJson(params),
        [weak, overlay](std::optional<long long>, NRVCashierWebService::ErrorRef error) {
            overlay->dismissWithSuccess(!error);
            // After a failure the checkout stays open behind the alert; only a success closes it.
            if (error) {
                showStandardAlertView(*error);
                return;
            }
            // The overlay and the alert do not need the controller, so only the closing depends on
            // its still being there.
            auto self = std::dynamic_pointer_cast<KLVPaymentDialogStepController>(weak.lock());
            auto container = self ? self->paymentNavigationController() : nullptr;
            if (container) {
                container->dismissCheckoutFlow();
            }
        });
}

void KLVPaymentDialogStepController::staticScreen(const KLVJSSignupDirective& directive) {
    switch (directive.staticScreenType()) {
    case KLVStaticScreenType::CashPayment:
        if (auto nav = navController()) {
            nav->pushViewController(KLVPaymentCashTenderVC::cashTenderVC(), true);
        }
        break;
    case KLVStaticScreenType::Signup:
    case KLVStaticScreenType::Activation:
    case KLVStaticScreenType::CheckoutPreference:
    case KLVStaticScreenType::Dashboard:
    case KLVStaticScreenType::FirmwareUpdate:
        // For these screens the checkout ends, with the error code left on the request.
        dismissCheckoutFlowWithSDKErrorCode(KLVKelvoSDKErrorCheckoutProposal);
        break;
    default:
        break;
    }
}

void KLVPaymentDialogStepController::direct(long direction, std::optional<Json> params,
                                            std::optional<std::string> method) {
    // Without a handler, leaving a screen passes in silence, while a decision is logged before it
    // is dropped.
    if (!directionHandler_) {
        // Screens also leave while no gateway transaction runs (a cancel before a card was
        // read, the end of a finished payment): nobody waits to hear of it.
        if (direction == KLVDirectionUserDecided) {
            platform::log("the cashier's choice " +
                          platform::quotedForConsole(method.value_or("")) +
                          " on a payment screen came while no transaction waited for it; it "
                          "is dropped");
        }
        return;
    }
    // A copy: the handler may replace or clear itself while it runs.
    auto handler = directionHandler_;
    handler(direction, std::move(params), std::move(method));
}

KLVDialogStepController::ControllerFactory
KLVPaymentDialogStepController::dialogControllerClassForScreen(
    const KLVJSSignupScreen& screen) const {
    switch (screen.type()) {
    // Payment options and instalments share one screen class.
    case KLVSignupScreenType::PaymentOptions:
    case KLVSignupScreenType::Installments:
        return nativeScreen<KLVPaymentOptionsVC>();
    case KLVSignupScreenType::ReadCard:
        return nativeScreen<KLVPaymentCardReaderVC>();
    case KLVSignupScreenType::SmsEntry:
        return nativeScreen<KLVPaymentSmsEntryViewController>();
    case KLVSignupScreenType::ManualPayment:
        return &manualEntryScreen;
    case KLVSignupScreenType::Receipt:
        return nativeScreen<KLVPaymentReceiptRequestVC>();
    case KLVSignupScreenType::TxFailed:
        return nativeScreen<KLVPaymentFailedVC>();
    case KLVSignupScreenType::Signature:
        return &signatureScreen;
    case KLVSignupScreenType::Tipping:
        return nativeScreen<KLVPaymentTipViewController>();
    case KLVSignupScreenType::AdyenPayment:
        return nativeScreen<KLVAdyenPaymentViewController>();
    // Other types are shown as the base class shows them. A null screen must not get this far, as
    // callers dereference it for the reference taken here.
    default:
        return KLVDialogStepController::dialogControllerClassForScreen(screen);
    }
}

void KLVPaymentDialogStepController::handleAction(
    const std::string& action, const std::shared_ptr<KLVJSSignupButton>& sender) {
    // The comparison is exact, so the action has to come in lower case, as handleDirective passes
    // it; other actions go to the base class.
    if (action != kActionDismiss) {
        KLVDialogStepController::handleAction(action, sender);
        return;
    }
    if (auto container = container_.lock()) {
        // The container hears of the dismissal twice: here, while the screen is still up, and
        // again in the completion once it has gone.
        container->paymentDialogStepControllerWillHandleDismissAction(*this, true);
    }
    std::weak_ptr<KLVDialogStepController> weak = weak_from_this();
    // dismissCurrentScreenControllerAnimated also tells a waiting transaction that the user left,
    // before the screen goes.
    dismissCurrentScreenControllerAnimated(true, [weak] {
        auto self = std::dynamic_pointer_cast<KLVPaymentDialogStepController>(weak.lock());
        if (!self) {
            return;
        }
        // Wiped before the container's second notice, so the typed data is already gone when that
        // call runs.
        self->wipeResults();
        if (auto container = self->container_.lock()) {
            container->paymentDialogStepControllerDidHandleDismissAction(*self, true);
        }
    });
}

// What was typed (a card among it) leaves no copy behind once the checkout is over.
void KLVPaymentDialogStepController::wipeResults() {
    for (const auto& results : dataArray()) {
        if (results) {
            // wipe zeroes strings only; the empty object then drops the keys and other values as
            // well. The dictionary is changed in place, so whoever shares it sees it empty.
            KLVManualEntryCardDetails::wipe(*results);
            *results = Json::object();
        }
    }
}

ui::ViewController::Ptr KLVPaymentDialogStepController::currentScreenController() const {
    return currentPaymentDialogController();
}

std::shared_ptr<KLVPaymentNavigationController>
KLVPaymentDialogStepController::paymentNavigationController() const {
    // Null when there is no navigation controller or it is of another class; callers then skip
    // what needs the checkout.
    return std::dynamic_pointer_cast<KLVPaymentNavigationController>(navController());
}

void KLVPaymentDialogStepController::navigationControllerWillShowViewController(
    ui::NavigationController& nav, const ui::ViewController::Ptr& shown, bool animated) {
    KLVDialogStepController::navigationControllerWillShowViewController(nav, shown, animated);
    if (!shown) {
        return;
    }
    // Going back shows an earlier screen without passing through showScreen, so current_ is
    // corrected here. A controller of neither kind leaves it unchanged.
    if (std::dynamic_pointer_cast<KLVDialogController>(shown) || isNativeCheckoutScreen(*shown)) {
        current_ = shown;
    }
    // Only a missing title is filled in; one the screen has set stays.
    if (shown->title().empty()) {
        shown->setTitle(KLVSharedLocalizedString(std::string("CheckoutFallbackTitle")));
    }
}

bool KLVPaymentDialogStepController::insertScreensFromJSONArray(
    const Json& screens, const std::string& presentScreenWithKey) {
    if (!screens.is_array() || screens.empty() || presentScreenWithKey.empty()) {
        return false;
    }
    for (const auto& json : screens) {
        auto screen =
            std::dynamic_pointer_cast<KLVJSSignupScreen>(KLVJSSignupScreen::readJson(&json));
        if (!screen || !screen->ref()) {
            platform::log("a payment screen from the gateway cannot be read");
            // One unreadable screen, or one without a reference, ends the reading: nothing is
            // opened, but the screens read before it stay in screens_.
            return false;
        }
        screens_[normalisedName(*screen->ref())] = screen;
    }
    // The key may also name a screen that was there before this call, such as one from the signup
    // step.
    if (!screens_.count(normalisedName(presentScreenWithKey))) {
        return false;
    }
    // Opening by directive sends the screen through openScreen, with its rules for ending the flow
    // and for modal screens. True means that the screen was known and the directive handled, not
    // that it is on display.
    auto open = std::make_shared<KLVJSSignupDirective>();
    open->setAction(std::string(kActionOpenScreen));
    open->setScreenRef(presentScreenWithKey);
    handleDirective(open, nullptr);
    return true;
}

void KLVPaymentDialogStepController::dismissCurrentScreenControllerAnimated(bool animated,
                                                                            Completion completion) {
    // A waiting transaction is told first, while the screen is still there.
    direct(KLVDirectionUserLeft, std::nullopt, std::nullopt);
    ui::ViewController::Ptr target = currentPaymentDialogController();
    if (!target) {
        // Without a current screen the navigation controller itself is dismissed.
        target = navController();
    }
    if (target) {
        target->dismiss(animated, std::move(completion));
    } else if (completion) {
        // Run even when there was nothing to dismiss; handleAction relies on it to wipe the typed
        // data and notify the container.
        completion();
    }
}

void KLVPaymentDialogStepController::resetNavigationControllerUpToViewController(
    const ui::ViewController::Ptr& vc) {
    if (auto nav = navController(); nav && vc) {
        nav->popToViewController(vc.get(), true);
    }
    // Set even when nothing was popped, so a null argument clears the current screen.
    current_ = vc;
}

void KLVPaymentDialogStepController::signatureVCDidTapPay(ZUDSignatureVC&, const void*,
                                                          const Json& signature,
                                                          const ui::Image::Ptr&) {
    // Sends {"tx": {"signature": ...}} under the method "send_signature"; the drawn image is not
    // used. If no transaction is waiting, direct drops it with a log line.
    direct(KLVDirectionUserDecided, Json{{"tx", {{"signature", signature}}}},
           std::string("send_signature"));
}

void KLVPaymentDialogStepController::signatureVCDidTapCancel(ZUDSignatureVC&, const void*) {
    // A cancel is a decision too, so it goes the same way as the signature, with its reason as the
    // only parameter.
    direct(KLVDirectionUserDecided, Json{{"reason", "cancellation_by_user"}},
           std::string("cancel"));
}

void KLVPaymentDialogStepController::dismissCheckoutFlowWithSDKErrorCode(long code) {
    // The error is on the request before the flow is dismissed, so it can already be read while
    // the checkout closes. Without a request only the closing happens.
    if (const auto& request = paymentManager().checkoutRequest()) {
        request->setCheckoutRequestError(platform::Error{KLVKelvoSDKErrorDomain, code});
    }
    if (auto container = paymentNavigationController()) {
        container->dismissCheckoutFlow();
    }
}

ui::ViewController::Ptr KLVPaymentDialogStepController::dialogControllerForScreen(
    const std::shared_ptr<KLVJSSignupScreen>& screen) {
    if (!screen) {
        return nullptr;
    }
    auto first = KLVDialogStepController::currentScreenController();
    auto steps = currentStep();
    // The step's first screen already has a controller, which is handed out again instead of a
    // second one. Screens are compared by identity, and the others get a new controller with each
    // call. current_ is not touched.
    if (first && steps && !steps->screens().empty() && steps->screens().front() == screen) {
        return first;
    }
    return dialogControllerClassForScreen(*screen)(screen, weak_from_this());
}

void KLVPaymentDialogStepController::setNavController(
    std::weak_ptr<KLVCheckoutContainer> container) {
    // Held weakly. A container that is gone, or whose view controller is no navigation controller,
    // leaves the base without a navigation controller.
    container_ = container;
    auto shown = container.lock();
    auto nav = shown ? std::dynamic_pointer_cast<ui::NavigationController>(shown->viewController())
                     : nullptr;
    KLVDialogStepController::setNavController(nav);
    if (nav) {
        // As its delegate, this controller learns of each screen about to be shown, which keeps
        // current_ right when the user goes back.
        nav->setDelegate(weak_from_this());
    }
    if (auto host = dynamic_cast<KLVDialogStepControllerNavControllerProtocol*>(nav.get())) {
        // The navigation controller gets an owning pointer here, not a weak one as above.
        host->setCurrentDialogStepController(self());
    }
}

void installPaymentDialogStepController() {
    // The checkout makes its step controllers through this factory, so this has to run before the
    // first one is asked for.
    setCheckoutStepControllerFactory([](std::shared_ptr<KLVJSSignupStep> step) {
        return std::static_pointer_cast<KLVCheckoutStepController>(
            KLVPaymentDialogStepController::initWithStep(std::move(step)));
    });
}

} // namespace payment
