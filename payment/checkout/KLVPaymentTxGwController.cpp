/*
 * Runs a card checkout through a payment gateway. It registers the checkout with the cashier web
 * service, encrypts the card details with the key from that answer where one is needed, starts the
 * gateway and shows the screens it returns. A user's decision goes back to the gateway and the
 * answer brings the next screens; any other direction ends the checkout locally. While
 * didStartTxGWCheckout_ is set, new starts are turned away. Controller and step controller are
 * held weakly between the steps, so either may be gone when an answer arrives.
 */
#include "payment/checkout/KLVPaymentTxGwController.h"

#include "payment/checkout/KLVGenericFailedScreen.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SecureZero.h"
#include "platform/net/HttpsClient.h"

#include <utility>

namespace payment {
namespace {

constexpr const char* kStartMethod = "start";
constexpr const char* kAdyenStartAction = "start_transaction";
constexpr const char* kEcomChipReaderType = "ecom_chip";

void logLine(const std::string& message) {
    platform::log("KLVPaymentTxGwController: " + message);
}

// Domain and code only: a server's description may echo what was sent.
std::string errorText(const std::optional<platform::Error>& error) {
    return error ? error->domain + " " + std::to_string(error->code) : "no error";
}

// Takes the top-level entries only; none, or JSON that is not an object, gives an empty map.
NamedParameters namedParameters(const std::optional<Json>& dictionary) {
    NamedParameters parameters;
    if (dictionary && dictionary->is_object()) {
        for (const auto& [name, value] : dictionary->items()) {
            parameters.emplace(name, Value(value));
        }
    }
    return parameters;
}

} // namespace

std::optional<std::string> endpointNameForPaymentTxGwType(uint64_t type) {
    switch (type) {
    case KLVPaymentTxGwTypeManualEntry:
        return "manual_entry/v0";
    case KLVPaymentTxGwTypeEcom:
        return "ecom/v0";
    case KLVPaymentTxGwTypeAdyen:
        return "miura-adyen/v0";
    default:
        return std::nullopt;
    }
}

// Created on first use and kept for the rest of the process.
KLVPaymentTxGwController& KLVPaymentTxGwController::sharedInstance() {
    static const std::shared_ptr<KLVPaymentTxGwController> shared =
        create(ZUDPaymentManager::sharedInstance(), NRVCashierWebService::defaultService());
    return *shared;
}

std::shared_ptr<KLVPaymentTxGwController>
KLVPaymentTxGwController::create(ZUDPaymentManager& paymentManager,
                                 NRVCashierWebService& webService) {
    // The object must be owned by a shared_ptr: without one weak_from_this gives an empty pointer,
    // and the callbacks would find no controller and do nothing.
    return std::shared_ptr<KLVPaymentTxGwController>(
        new KLVPaymentTxGwController(paymentManager, webService));
}

KLVPaymentTxGwController::KLVPaymentTxGwController(ZUDPaymentManager& paymentManager,
                                                   NRVCashierWebService& webService)
    : paymentManager_(paymentManager), webService_(webService) {}

KLVPaymentTxGwController::~KLVPaymentTxGwController() {
    // The string's own destructor frees its memory without overwriting it.
    wipeCardDetails();
}

void KLVPaymentTxGwController::startPaymentTxGwFlow(uint64_t type, std::string cardDetails,
                                                    uint64_t cardReaderType,
                                                    StepControllerPtr paymentStepController) {
    // Storing the new kind, endpoint and details would redirect the checkout that runs.
    if (didStartTxGWCheckout_) {
        // The parameter is this method's own copy, so it has to be wiped before returning; the
        // early return would otherwise free it with its content.
        platform::secureZero(cardDetails);
        logLine("a gateway checkout is running; the new one is ignored");
        return;
    }
    paymentTxGw_ = type;
    if (auto endpoint = endpointNameForPaymentTxGwType(type)) {
        endpointName_ = std::move(*endpoint);
    }
    // The old details are wiped before the assignment, which may release their buffer as it
    // stands.
    wipeCardDetails();
    cardDetails_ = std::move(cardDetails);
    cardReaderType_ = cardReaderType;
    paymentStepController_ = paymentStepController;
    // Everything is stored before this call, because the later steps read the fields rather than
    // take arguments.
    startTxGwFlow();
}

void KLVPaymentTxGwController::startManualEntryTxGwFlowWithCardDetails(
    std::string cardDetails, uint64_t cardReaderType, StepControllerPtr paymentStepController) {
    startPaymentTxGwFlow(KLVPaymentTxGwTypeManualEntry, std::move(cardDetails), cardReaderType,
                         std::move(paymentStepController));
}

void KLVPaymentTxGwController::startEcomTxGwFlowWithCardDetails(
    std::string cardDetails, uint64_t cardReaderType, StepControllerPtr paymentStepController) {
    startPaymentTxGwFlow(KLVPaymentTxGwTypeEcom, std::move(cardDetails), cardReaderType,
                         std::move(paymentStepController));
}

void KLVPaymentTxGwController::startAdyenCheckoutWithPaymentStepController(
    StepControllerPtr paymentStepController, AdyenCompletion completion) {
    // In these cases the completion is not called. The running flag is tested here as well as in
    // startPaymentTxGwFlow, since by then the waiting completion of the running checkout would
    // already be overwritten.
    if (!paymentStepController || !completion || didStartTxGWCheckout_) {
        return;
    }
    adyenCompletionBlock_ = std::move(completion);
    // No card details pass through this type; dictForCheckoutApp sends neither details nor a
    // reader type for it.
    startPaymentTxGwFlow(KLVPaymentTxGwTypeAdyen, std::string(), 0,
                         std::move(paymentStepController));
}

void KLVPaymentTxGwController::startTxGwFlow() {
    if (didStartTxGWCheckout_) {
        return;
    }
    // The overlay travels in the callbacks' captures, so it outlives this call until
    // checkoutFailed or startAnswered takes it down.
    Overlay overlay = checkoutUserInterface()->showActivityOverlay();
    std::weak_ptr<KLVPaymentTxGwController> weak = weak_from_this();
    startCheckoutWithCompletionBlock(
        [weak, overlay](std::shared_ptr<KLVJSCheckoutTxGwResult> result,
                        const std::optional<platform::Error>& error) {
            // A controller that was released in the meantime leaves the answer unused.
            if (auto self = weak.lock()) {
                self->checkoutAnswered(overlay, result, error);
            }
        });
}

void KLVPaymentTxGwController::startCheckoutWithCompletionBlock(CheckoutCompletion completion) {
    // Set before the request leaves, so a second start made while waiting for the answer is
    // refused.
    didStartTxGWCheckout_ = true;
    // The request is prepared with the step controller's parameters first and read from the
    // payment manager afterwards.
    paymentManager_.prepareCheckoutRequestWithParameters(passThroughParameters());
    // Without a request there is no amount, which the web service refuses as it should.
    const auto request = paymentManager_.checkoutRequest();
    webService_.checkoutTxGwWithRequest(request ? *request : KLVCheckoutRequest(),
                                        paymentManager_.uniqueCheckoutIdentifier(), needsKey(),
                                        std::move(completion));
}

void KLVPaymentTxGwController::checkoutAnswered(
    const Overlay& overlay, const std::shared_ptr<KLVJSCheckoutTxGwResult>& result,
    const std::optional<platform::Error>& error) {
    // An answer that is not a checkout record is a failure even when no error came with it.
    if (error || !result) {
        checkoutFailed(overlay, error);
        return;
    }
    std::weak_ptr<KLVPaymentTxGwController> weak = weak_from_this();
    finishCheckoutWithCheckoutResult(
        *result, [weak, overlay](bool success, const std::optional<platform::Error>& stepError,
                                 std::shared_ptr<KLVJSCheckoutTXGWResponse> response) {
            if (auto self = weak.lock()) {
                self->startAnswered(overlay, success, stepError, response);
            }
        });
}

void KLVPaymentTxGwController::checkoutFailed(const Overlay& overlay,
                                              const std::optional<platform::Error>& error) {
    logLine("the gateway checkout failed (" + errorText(error) + ")");
    // Clearing the flag permits a new attempt; endpoint and card details go too, so that nothing
    // of this checkout is left for it.
    didStartTxGWCheckout_ = false;
    endpointName_.clear();
    wipeCardDetails();
    overlay->dismissWithSuccess(false);
    // A lost connection says nothing a merchant can act on, but a server that answered with a
    // failure status does: that answer is shown.
    if (error && (error->domain != platform::urlErrorDomain ||
                  error->code == NRVURLErrorBadServerResponse)) {
        checkoutUserInterface()->showStandardAlert(*error);
    }
    // Comes with or without an alert, for instance when the answer had no error and no record. It
    // also tells a waiting Adyen completion about the failure.
    presentGenericFailedScreen();
}

void KLVPaymentTxGwController::finishCheckoutWithCheckoutResult(
    const KLVJSCheckoutTxGwResult& result, StepCompletion completion) {
    // No card details may reach the gateway unencrypted, nor an empty "card_detail" in their
    // place: without a usable key the checkout fails here.
    if (needsKey() && !encryptCardDetails(result)) {
        // This takes the same path as a gateway failure: startAnswered logs "no error", removes
        // the overlay and shows the failed screen.
        completion(false, std::nullopt, nullptr);
        return;
    }
    // Where a key is needed, cardDetails_ holds the encrypted text by now. A missing app or ID is
    // sent as empty text.
    const NamedParameters parameters =
        dictForCheckoutApp(result.appString().value_or(""), result.idString().value_or(""),
                           cardReaderTypeText(), cardDetails_);
    webService_.requestToTxGwWithEndpointName(endpointName_, kStartMethod,
                                              paymentManager_.uniqueCheckoutIdentifier(),
                                              parameters, std::move(completion));
}

// Replaces the plain text in cardDetails_ with its encrypted form and returns true. On false the
// plain text has been wiped and the caller must not send the field.
bool KLVPaymentTxGwController::encryptCardDetails(const KLVJSCheckoutTxGwResult& result) {
    const std::optional<std::string> key = result.publicKey();
    std::optional<std::string> encrypted;
    if (!key || key->empty()) {
        logLine("the gateway checkout carries no public key; no card details are sent");
    } else {
        encrypted = paymentManager_.encryptString(cardDetails_, *key);
        if (!encrypted) {
            logLine("the card details could not be encrypted; none are sent");
        }
    }
    // Runs on success and failure alike, and before the encrypted text is moved in, so the plain
    // text is cleared in its own buffer and not merely replaced.
    wipeCardDetails();
    if (!encrypted) {
        return false;
    }
    cardDetails_ = std::move(*encrypted);
    return true;
}

void KLVPaymentTxGwController::startAnswered(
    const Overlay& overlay, bool success, const std::optional<platform::Error>& error,
    const std::shared_ptr<KLVJSCheckoutTXGWResponse>& response) {
    // Done first, so that both outcomes below remove the overlay.
    overlay->dismiss();
    // A failed start may carry a transaction too, so the payment manager is updated before success
    // is judged.
    if (response) {
        paymentManager_.updateForCheckoutTransaction(response->checkoutTransaction());
    }
    if (success && !error && response) {
        // Stored before the screens are presented, because handleDirection adds it to the
        // decisions they lead to.
        txId_ = response->txID();
        // The response goes along so that presentScreens can recognise an Adyen start, which comes
        // without usable screens.
        presentScreens(response->screens(), response->firstScreenName(), response);
        return;
    }
    logLine("the gateway's start failed (" + errorText(error) + ")");
    presentGenericFailedScreen();
}

// None leaves the parameter out, while empty text is still sent. Ecom with the audio reader gives
// "ecom_chip", ecom with another reader gives "", and other gateway types give none.
std::optional<std::string> KLVPaymentTxGwController::cardReaderTypeText() const {
    if (paymentTxGw_ != KLVPaymentTxGwTypeEcom) {
        return std::nullopt;
    }
    return cardReaderType_ == ZUDReaderManagerReaderTypeAudioSCR_A ? kEcomChipReaderType : "";
}

NamedParameters
KLVPaymentTxGwController::dictForCheckoutApp(const std::string& app, const std::string& checkoutId,
                                             const std::optional<std::string>& cardReaderType,
                                             const std::string& cardDetails) const {
    // Ecom sends "checkout", "card_reader_type" and "card_detail"; manual entry sends the same
    // without the reader type, as cardReaderTypeText gives none for it; Adyen sends "checkout"
    // alone.
    NamedParameters parameters;
    parameters["checkout"] = Value(Json{{"app", app}, {"id", checkoutId}});
    if (paymentTxGw_ != KLVPaymentTxGwTypeAdyen) {
        if (cardReaderType) {
            parameters["card_reader_type"] = Value(*cardReaderType);
        }
        parameters["card_detail"] = Value(cardDetails);
    }
    return parameters;
}

void KLVPaymentTxGwController::presentScreens(const Json& screens,
                                              const std::string& firstScreenKey) {
    // Without a response there is no transaction code and no action, so these screens are not
    // taken for an Adyen start.
    presentScreens(&screens, firstScreenKey, nullptr);
}

void KLVPaymentTxGwController::presentScreens(
    const Json* screens, const std::optional<std::string>& firstScreenKey,
    const std::shared_ptr<KLVJSCheckoutTXGWResponse>& response) {
    const std::string code =
        response ? response->checkoutTransaction()->transactionCode().value_or("") : "";
    // Usable means a non-empty array together with the name of the screen to open first.
    const bool usable = screens && screens->is_array() && !screens->empty() && firstScreenKey &&
                        !firstScreenKey->empty();
    // The other answer that can go on has no usable screens but asks for "start_transaction". It
    // also needs a waiting completion and a transaction code, since that code is what the
    // completion receives.
    const bool adyenStart = !usable && adyenCompletionBlock_ && !code.empty() && response &&
                            response->action() == kAdyenStartAction;
    if (!usable && !adyenStart) {
        // The completion is taken out of its field here, so the nested call made by
        // presentGenericFailedScreen does not report the failure a second time.
        runAdyenBlockWithSuccess(false, code);
        presentGenericFailedScreen();
        return;
    }
    const StepControllerPtr stepController = paymentStepController_.lock();
    if (!stepController) {
        // The checkout's screens are gone, so no user decision can end this checkout.
        logLine("the checkout's step controller is gone");
        didStartTxGWCheckout_ = false;
        runAdyenBlockWithSuccess(false, code);
        return;
    }
    // handleDirection removes the handler after one direction, so every new set of screens needs
    // another one.
    stepController->setDirectionHandlerBlock(directionHandler());
    std::weak_ptr<KLVPaymentTxGwController> weak = weak_from_this();
    // `screens` is a borrowed pointer, and the block may run after its owner is gone, so the block
    // gets its own copies.
    const Json shown = usable ? *screens : Json::array();
    const std::string key = usable ? *firstScreenKey : std::string();
    // The step controller is captured strongly and stays alive until the block has run; the
    // controller itself is captured weakly.
    platform::runOnMainQueue([weak, stepController, adyenStart, code, shown, key] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // A waiting completion hears true only for an Adyen start, which shows no screens here.
        // When ordinary screens arrive it hears false, and the screens follow.
        self->runAdyenBlockWithSuccess(adyenStart, code);
        if (!adyenStart) {
            self->showScreens(stepController, shown, key);
        }
    });
}

void KLVPaymentTxGwController::showScreens(const StepControllerPtr& stepController,
                                           const Json& screens, const std::string& firstScreenKey) {
    // False means the step controller could not use the screens, for example because the first
    // screen's ref is not among them.
    if (stepController->insertScreensFromJSONArray(screens, firstScreenKey)) {
        return;
    }
    logLine("the step controller refused the screens");
    // A refused failed screen would be offered again and again.
    if (firstScreenKey != kKLVGenericFailedScreenRef) {
        presentGenericFailedScreen();
    }
}

void KLVPaymentTxGwController::runAdyenBlockWithSuccess(bool success, const std::string& ref) {
    // Emptying the field before the call makes the completion run at most once, even if it calls
    // back into the controller. `ref` is the transaction code and may be empty.
    AdyenCompletion completion = std::exchange(adyenCompletionBlock_, nullptr);
    if (completion) {
        completion(success, std::nullopt, ref);
    }
}

void KLVPaymentTxGwController::presentGenericFailedScreen() {
    const auto screen = genericFailedScreen();
    // A failure takes the same route as the gateway's screens: an array of one screen, opened by
    // that screen's own ref.
    presentScreens(Json::array({screen->proxyForJson()}), screen->ref().value_or(""));
}

KLVCheckoutStepController::DirectionHandler KLVPaymentTxGwController::directionHandler() {
    std::weak_ptr<KLVPaymentTxGwController> weak = weak_from_this();
    // The handler removes itself from the step controller while it runs: everything it needs
    // afterwards lives in the controller, not in the handler's captures.
    return [weak](long direction, std::optional<Json> parameters,
                  std::optional<std::string> methodName) {
        if (auto self = weak.lock()) {
            self->handleDirection(direction, parameters, methodName);
        }
    };
}

void KLVPaymentTxGwController::handleDirection(long direction,
                                               const std::optional<Json>& parameters,
                                               const std::optional<std::string>& methodName) {
    if (auto stepController = paymentStepController_.lock()) {
        // Removed before anything is sent, so a second tap on the same screen cannot send the
        // decision again.
        stepController->setDirectionHandlerBlock(nullptr);
    }
    // Leaving the screens only clears the running flag; the gateway is not told.
    if (direction != KLVDirectionUserDecided) {
        didStartTxGWCheckout_ = false;
        return;
    }
    // Built afresh for each decision: only what the user's direction carries, and the tx id.
    NamedParameters sent = namedParameters(parameters);
    // Written after the user's parameters, so the stored ID replaces an entry of the same name.
    if (txId_) {
        sent[kKeyTxID] = Value(*txId_);
    }
    Overlay overlay = checkoutUserInterface()->showActivityOverlay();
    std::weak_ptr<KLVPaymentTxGwController> weak = weak_from_this();
    // A decision without a method name is sent with an empty one.
    webService_.requestToTxGwWithEndpointName(
        endpointName_, methodName.value_or(""), paymentManager_.uniqueCheckoutIdentifier(), sent,
        [weak, overlay](bool success, const std::optional<platform::Error>& error,
                        std::shared_ptr<KLVJSCheckoutTXGWResponse> response) {
            if (auto self = weak.lock()) {
                self->directionAnswered(success, error, response);
            }
            // Outside the test above, so the overlay goes away even when the controller no longer
            // exists.
            overlay->dismiss();
        });
}

void KLVPaymentTxGwController::directionAnswered(
    bool success, const std::optional<platform::Error>& error,
    const std::shared_ptr<KLVJSCheckoutTXGWResponse>& response) {
    // Cleared on every answer, good or bad. handleDirection does not look at the flag, so
    // decisions on the next screens still get through.
    didStartTxGWCheckout_ = false;
    // As in startAnswered, a transaction that comes with a failure is recorded before the failure
    // is handled.
    if (response) {
        paymentManager_.updateForCheckoutTransaction(response->checkoutTransaction());
    }
    if (!success || error || !response) {
        logLine("the gateway refused the decision (" + errorText(error) + ")");
        presentGenericFailedScreen();
        return;
    }
    const Json* screens = response->screens();
    const std::optional<std::string> firstScreen = response->firstScreenName();
    // Tested before the call below, which dereferences both values.
    if (!screens || screens->empty() || !firstScreen || firstScreen->empty()) {
        presentGenericFailedScreen();
        return;
    }
    presentScreens(*screens, *firstScreen);
}

// Called before new details are stored, once encryption has been tried, when the checkout fails,
// and on destruction.
void KLVPaymentTxGwController::wipeCardDetails() {
    platform::secureZero(cardDetails_);
}

NamedParameters KLVPaymentTxGwController::passThroughParameters() const {
    const StepControllerPtr stepController = paymentStepController_.lock();
    // Passing true also clears the collected parameters in the step controller, so a later
    // checkout does not send them again. If the step controller is gone, the checkout goes on
    // without any.
    return stepController ? namedParameters(stepController->passThroughParamsReset(true))
                          : NamedParameters();
}

} // namespace payment
