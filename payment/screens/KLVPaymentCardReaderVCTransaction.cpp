// The card reader screen's transaction: the gateway checkout and the EMV state machine, cards
// of the audio smart-card reader with the card check and the double-charge guard, and the
// signature road.
#include "payment/NRVUIElements/ErrorAlertLocalization.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReader.h"
#include "payment/checkout/KLVGenericFailedScreen.h"
#include "payment/checkout/KLVPaymentTxGwController.h"
#include "payment/checkout/ZUDResourceManager.h"
#include "payment/model/SignupNotificationAlert.h"
#include "payment/screens/KLVOutcomeUnknownAlert.h"
#include "payment/screens/KLVPaymentCardReaderVC.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/webservice/KLVCheckoutTexts.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/WebServiceErrors.h"
#include "platform/dispatch/MainQueue.h"

#include <chrono>
#include <cmath>
#include <regex>

namespace payment {

namespace {

constexpr double kSignatureErrorAlertDelaySeconds = 0.75;
constexpr double kMaskChangedRetrySeconds = 1.0;
// Compared with an age rounded up to whole minutes, and inclusive: an age of exactly 59 minutes
// still counts as recent, while 59 minutes and 30 seconds becomes 60 and does not.
constexpr long kDoubleChargeWindowMinutes = 59;
constexpr size_t kDirectDebitCardTextKeep = 6;

// Shared by all instances of the screen and kept for the life of the process, so the count carries
// over from one checkout screen to the next until a good level or resetLowBatteryCount clears it.
long lowBatteryDetections = 0;

// Anything but a JSON object, null included, gives an empty set of parameters rather than an
// error.
NamedParameters namedParametersOf(const Json& dictionary) {
    NamedParameters parameters;
    if (dictionary.is_object()) {
        for (const auto& [name, value] : dictionary.items()) {
            parameters.emplace(name, Value(value));
        }
    }
    return parameters;
}

// The package's texts give integers as "%i" or "%N$i"; they are filled like the objects.
std::string formatWithNumber(const std::string& format, const std::vector<std::string>& arguments) {
    // The optional position is captured and put back: "%2$i" becomes "%2$@", and a plain "%i"
    // becomes "%@" because the unmatched group inserts nothing. The pattern is static so that it
    // is compiled only once.
    static const std::regex integer("%([0-9]+\\$)?[id]");
    return formatWithArguments(std::regex_replace(format, integer, "%$1@"), arguments);
}

// The pointer to member picks which component to read, so one helper serves the masked number and
// the holder name. A null card, a card without components and an unset component all come back as
// nullopt.
std::optional<std::string> componentOf(const std::shared_ptr<NRVJSCard>& card,
                                       std::optional<std::string> NRVJSCardComponents::*member) {
    auto components = card ? card->cardComponents() : std::nullopt;
    return components ? (*components).*member : std::nullopt;
}

void showAlert(const std::string& title, const std::string& message, const std::string& button) {
    platform::ui::AlertView::create(title, message, {}, button)->show();
}

} // namespace

long KLVPaymentCardReaderVC::lowBatteryCount() {
    return lowBatteryDetections;
}

// An unknown level leaves the count alone, a level below the warning limit adds one, and a level
// at or above it resets to zero. Low, low, unknown, good therefore gives 1, 2, 2, 0.
void KLVPaymentCardReaderVC::updateLowBatteryCount(std::optional<double> batteryLevel) {
    if (!batteryLevel) {
        return;
    }
    lowBatteryDetections =
        *batteryLevel < KLVPinPlusReader::batteryLevelWarning() ? lowBatteryDetections + 1 : 0;
}

void KLVPaymentCardReaderVC::resetLowBatteryCount() {
    lowBatteryDetections = 0;
}

void KLVPaymentCardReaderVC::prepareCheckoutRequestWithCurrentReader() {
    auto reader = readerManager().currentReader();
    NamedParameters parameters;
    parameters.emplace("reader",
                       Value(reader ? reader->dictionaryRepresentation() : Json::object()));
    paymentManager().prepareCheckoutRequestWithParameters(parameters);
}

// Starting and deciding.

void KLVPaymentCardReaderVC::startCardReaderCommunication() {
    // While a checkout is rejected this returns before the interface update too, so a reader event
    // during a running checkout changes nothing through this call.
    if (rejectStartingCheckout_ || temporarilyRejectCheckout_) {
        return;
    }
    if (isPinDeviceCheckout()) {
        checkForReaderCommunicationAndProceedToCheckout();
    }
    updateUIElementsAnimated(false);
}

// Entry point and retry target of the reader check. A presented screen or a rejected checkout ends
// it without a retry, so something else must call it again. A state machine that is still running
// leads to another try after kRecheckSeconds, repeated until the machine has stopped.
void KLVPaymentCardReaderVC::checkForReaderCommunicationAndProceedToCheckout() {
    if (rejectStartingCheckout_ || temporarilyRejectCheckout_ || presentedViewController()) {
        return;
    }
    if (paymentManager().stateMachineIsRunning()) {
        afterDelay(kRecheckSeconds, [](KLVPaymentCardReaderVC& self) {
            self.checkForReaderCommunicationAndProceedToCheckout();
        });
        return;
    }
    // Without a PIN device there is nothing to redetect: an EMV reader goes straight to the
    // gateway checkout, and a plugged-in Datecs reader is asked to read a card.
    if (!isPinDeviceCheckout()) {
        if (isEMVFlowReader()) {
            prepareCheckoutRequestWithCurrentReader();
            proceedWithTxGwCheckout();
        } else if (readerManager().anyDatecsReaderIsPluggedIn()) {
            readerManager().readCardFromDatecs();
            if (cardReaderAnimationView_) {
                cardReaderAnimationView_->showActivityIndicator();
            }
        }
        return;
    }
    if (redetectPinPlusInProgress_) {
        return;
    }
    // Retries and reader events can both arrive while a redetection is running. The flag turns
    // them away until handleRedetection clears it, which it does after success and failure alike.
    redetectPinPlusInProgress_ = true;
    bottomActivityIndicator().startAnimating();
    auto weak = weakSelf();
    readerManager().redetectPinPlus([weak](bool success, auto information, auto) {
        if (auto self = weak.lock()) {
            self->handleRedetection(success, std::move(information));
        }
    });
}

void KLVPaymentCardReaderVC::handleRedetection(
    bool success, std::shared_ptr<KLVCommandPayloadResponseGetDeviceInfo> information) {
    if (success) {
        showPinPlusRetryButton_ = false;
        updateUIElementsAnimated(true);
        auto battery = information ? information->batteryState() : std::nullopt;
        // A missing answer or missing battery state is passed on as nullopt, which keeps the
        // earlier count. The count must be updated before the warning below is set from it, or the
        // picture would show the state of the previous detection.
        updateLowBatteryCount(battery ? std::optional<double>(*battery) : std::nullopt);
        if (auto pin = std::dynamic_pointer_cast<KLVCardReaderAnimationViewPinDevice>(
                cardReaderAnimationView_)) {
            pin->setShouldDisplayBatteryWarning(lowBatteryCount() != 0);
        }
        // The reader's data goes into the checkout request first, because proceedWithTxGwCheckout
        // sends that request.
        prepareCheckoutRequestWithCurrentReader();
        proceedWithTxGwCheckout();
    } else {
        handleFailedRedetection();
    }
    redetectPinPlusInProgress_ = false;
}

void KLVPaymentCardReaderVC::handleFailedRedetection() {
    auto& readers = readerManager();
    auto state = readers.readerState();
    auto connection = readers.connectionType();
    showPinPlusWalkthroughButtonIfNeeded();
    std::optional<double> retry;
    // The kind of checkout can change while the redetection runs. The retry then takes the branch
    // of checkForReaderCommunicationAndProceedToCheckout that works without a PIN device.
    if (!isPinDeviceCheckout()) {
        retry = kMaskChangedRetrySeconds;
        showPinPlusWalkthroughButtonIfNeeded();
        bottomActivityIndicator().stopAnimating();
    } else if (connection == ZUDConnectionTypeBluetooth) {
        readers.wakeReaderWithBlock({});
        // The user is asked to act only if Bluetooth is on and there is neither a connection nor a
        // pending request. The first time the walkthrough opens by itself; later the button is
        // added without the usual delay and the set-up text is shaken. No timed retry is set for
        // Bluetooth.
        if (!readers.bluetoothReaderIsConnected() && readers.isBluetoothPoweredOn() &&
            !readers.bluetoothReaderIsPendingConnectionRequest()) {
            if (didPresentPinPlusSetupBefore_) {
                addPinPlusWalkthroughButtonIfNeeded();
                instructionLabel().setText(labelTextPinPlusSetup());
                shakeInstructionLabel();
            } else {
                presentPinPlusWalkthrough();
            }
        }
    } else if (connection == ZUDConnectionTypeAudio) {
        // In these two states a timed retry would be of no use: once the reader has been detected,
        // readerStateChanged starts the communication again. In the other audio states the check
        // is repeated after kRecheckSeconds.
        if (state != ZUDReaderManagerReaderStateDeterminingReader &&
            state != ZUDReaderManagerReaderStateUnplugged) {
            retry = kRecheckSeconds;
        }
        showPinPlusWalkthroughButtonIfNeeded();
        bottomActivityIndicator().stopAnimating();
    }
    bottomActivityIndicator().stopAnimating();
    if (retry) {
        afterDelay(*retry, [](KLVPaymentCardReaderVC& self) {
            self.checkForReaderCommunicationAndProceedToCheckout();
        });
    }
}

// The gateway checkout and the state machine.

void KLVPaymentCardReaderVC::proceedWithTxGwCheckout() {
    minorButtonLeft().setEnabled(false);
    minorButtonRight().setEnabled(false);
    if (rejectStartingCheckout_ || temporarilyRejectCheckout_) {
        return;
    }
    // This has to come before the calls below. It blocks a second checkout while the web call is
    // open, lets startActivityIndicator swap the overlay for the bottom spinner, and makes
    // updateLabelsPinPlus choose the follow-the-reader text.
    setRejectStartingCheckout(true);
    startActivityIndicator();
    updateLabelsPinPlus();
    auto* nav = container();
    auto step = stepController_.lock();
    // The navigation container is the preferred source of the pass-through parameters, then the
    // step controller; with neither, an empty object adds nothing to the request.
    Json passThrough = nav ? nav->passThroughParamsReset(true)
                           : (step ? step->passThroughParamsReset(true) : Json::object());
    paymentManager().prepareCheckoutRequestWithParameters(namedParametersOf(passThrough));
    auto request = paymentManager().checkoutRequest();
    auto weak = weakSelf();
    environment_.webService->checkoutTxGwWithRequest(
        request ? *request : KLVCheckoutRequest(), paymentManager().uniqueCheckoutIdentifier(),
        false, [weak](std::shared_ptr<KLVJSCheckoutTxGwResult> result, const auto& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (result && !error) {
                self->startEMVFSMWithCheckoutResult(std::move(result));
                return;
            }
            // The failure is handled later on the main queue, so the error is copied: the callback
            // only receives a reference, which may be gone by then. The screen is looked up again
            // when the block runs, as it may have closed in between.
            platform::mainQueue().async([weak, error = std::optional<platform::Error>(error)] {
                if (auto screen = weak.lock()) {
                    screen->handleGatewayCheckoutFailure(error);
                }
            });
        });
}

void KLVPaymentCardReaderVC::handleGatewayCheckoutFailure(
    const std::optional<platform::Error>& error) {
    stopActivityIndicator();
    // The service may report neither a result nor an error; that counts as a failure too and is
    // shown with the default error.
    showStandardAlertView(error.value_or(cashierWebService::defaultError()));
    // The gateway made no transaction, so the card cannot have been charged: the screen under
    // the error says the payment failed, not that its outcome is unknown.
    auto failed =
        genericFailedScreenForType(static_cast<long>(KLVGenericFailedScreenKind::Warning));
    auto step = stepController_.lock();
    if (failed && step) {
        step->insertScreensFromJSONArray(Json::array({failed->proxyForJson()}),
                                         failed->ref().value_or(kKLVGenericFailedScreenRef));
    }
}

void KLVPaymentCardReaderVC::startEMVFSMWithCheckoutResult(
    std::shared_ptr<KLVJSCheckoutTxGwResult> result) {
    // A machine that already exists is never replaced, so a late second result is dropped. The
    // next one can be created only after readerStateMachineDidExit has released this one.
    if (!result || emvStateMachine_) {
        return;
    }
    emvStateMachine_ = KLVEMVReaderStateMachine::create(
        stepController_, weakSelf(), result->appString().value_or(""),
        result->idString().value_or(""), environment_.machine);
}

// What the state machine asks of the screen.

void KLVPaymentCardReaderVC::startActivityIndicator() {
    // Two indicators are in play: the overlay, created once and reused, and the spinner at the
    // bottom of this screen. The overlay stays visible when no checkout is under way, when another
    // screen is presented, or when the signature is on top of the iPad's navigation stack, since
    // the bottom spinner would be covered there. Otherwise it is hidden and the spinner runs
    // instead.
    if (!networkActivityView_) {
        networkActivityView_ = platform::ui::make<ZUDNetworkActivityView>();
        auto* nav = navigationController();
        if (KLVIsPad() && nav) {
            networkActivityView_->showInView(nav->view().shared_from_this());
        } else {
            networkActivityView_->show();
        }
    }
    if (!rejectStartingCheckout_ || presentedViewController()) {
        return;
    }
    auto* nav = navigationController();
    if (KLVIsPad() && nav && presentedSignature_ &&
        nav->topViewController() == presentedSignature_) {
        return;
    }
    // Out of sight, the overlay must not go on blocking the screens that follow.
    networkActivityView_->setHidden(true);
    networkActivityView_->setOutsideUserInteractionEnabled(true);
    bottomActivityIndicator().startAnimating();
}

void KLVPaymentCardReaderVC::stopActivityIndicator() {
    // The member is emptied before dismiss is called, so a call that comes back in during the
    // dismissal finds no overlay to dismiss twice. Without an overlay only the bottom spinner is
    // stopped.
    if (auto overlay = std::move(networkActivityView_)) {
        overlay->dismiss();
    }
    networkActivityView_.reset();
    bottomActivityIndicator().stopAnimating();
}

void KLVPaymentCardReaderVC::showOverlay() {
    // An overlay hidden by startActivityIndicator does not count as shown: it is dismissed and
    // replaced by a new, visible one.
    if (networkActivityView_ && !networkActivityView_->isHidden()) {
        return;
    }
    if (networkActivityView_) {
        networkActivityView_->dismiss();
    }
    networkActivityView_ = platform::ui::make<ZUDNetworkActivityView>();
    networkActivityView_->show();
}

void KLVPaymentCardReaderVC::showCardInsertionAnimation() {
    if (cardReaderAnimationView_) {
        cardReaderAnimationView_->startAnimation();
    }
}

void KLVPaymentCardReaderVC::readerStateMachineDidExit(KLVEMVReaderAbstractStateMachine&) {
    emvStateMachine_.reset();
}

void KLVPaymentCardReaderVC::showError(const platform::Error& error) {
    showAlert(alertTitle(error), alertMessage(error), "OK");
}

void KLVPaymentCardReaderVC::displayStringForKey(const std::string& key) {
    // The texts come from the current screen's transaction messages. If there are none, or the key
    // is unknown, or its value is not a non-empty string, the label keeps its present text.
    const Json* messages = screen_ ? screen_->transactionMessages() : nullptr;
    if (!messages || !messages->is_object()) {
        return;
    }
    auto found = messages->find(key);
    if (found != messages->end() && found->is_string() &&
        !found->get_ref<const std::string&>().empty()) {
        instructionLabel().setText(found->get<std::string>());
    }
}

void KLVPaymentCardReaderVC::cardProcessingHasStarted() {
    minorButtonLeft().setEnabled(false);
    minorButtonRight().setEnabled(false);
}

void KLVPaymentCardReaderVC::presentTransactionProgressScreen(
    std::shared_ptr<KLVJSTransactionProgressScreen> screen) {
    auto message = screen ? screen->message() : std::nullopt;
    instructionLabel().setText(message ? *message
                                       : KLVSharedLocalizedString(std::string(
                                             "PinPlusCheckoutLabelFollowReaderInstructions")));
    if (!cardReaderAnimationView_) {
        return;
    }
    // The running animation is stopped before the picture gets its new content. For a PIN device
    // the step's own animation is preferred, and the overlay image is used only if there is no
    // animation or the picture cannot play one. Other kinds of reader picture are just stopped.
    cardReaderAnimationView_->stopAnimation();
    auto picture =
        std::dynamic_pointer_cast<KLVCardReaderAnimationViewPinDevice>(cardReaderAnimationView_);
    if (!picture) {
        return;
    }
    picture->setAnimation(screen ? screen->animation() : nullptr);
    if (picture->supportsTransactionProgressAnimation() && picture->animation()) {
        picture->startAnimation();
        return;
    }
    auto overlay = screen ? screen->overlayImageResource() : nullptr;
    auto address = overlay ? overlay->urlString() : std::nullopt;
    picture->showOverlayImageWithURLString(address.value_or(""));
}

// Cards of the audio smart-card reader.

void KLVPaymentCardReaderVC::paymentManagerGotCard(ZUDPaymentManager&,
                                                   std::shared_ptr<NRVJSCard> card) {
    // schemeForCard also fills the notification through its second argument, so its alert can
    // appear even if the card is then turned down. Without a scheme, or with a blocked one, the
    // card is not stored and no checkout request is prepared.
    auto reader = paymentManager().currentCheckoutReader();
    std::shared_ptr<KLVJSSignupNotification> notification;
    auto scheme = reader && card ? reader->schemeForCard(card.get(), &notification) : nullptr;
    if (auto alert = alertViewWithSignupNotification(notification)) {
        alert->show();
    }
    if (!scheme || scheme->isBlocked()) {
        updateUIElementsAnimated(true);
        return;
    }
    prepareCheckoutRequestWithCurrentReader();
    // Has to precede cardDataIsValid, which checks the stored card and takes no argument. The
    // reader is stored with it because makeSignatureVC later asks it for the card's scheme.
    setLastCardRead(card, reader);
    if (cardReaderAnimationView_) {
        cardReaderAnimationView_->stopAnimation();
        cardReaderAnimationView_->hideActivityIndicator();
    }
    if (cardDataIsValid()) {
        readerManager().shutdownReader();
        startEcomCheckout();
    } else {
        startCardReaderCommunication();
    }
}

// More than a test: on failure it shows the error itself, so the caller only has to start the
// reader again.
bool KLVPaymentCardReaderVC::cardDataIsValid() {
    auto checked = ZUDPaymentManager::checkCard(lastCardRead_);
    if (checked) {
        return true;
    }
    auto error = checked.error();
    showAlert(alertTitle(error), alertMessage(error), KLVSharedLocalizedString(std::string("OK")));
    return false;
}

void KLVPaymentCardReaderVC::setLastCardRead(std::shared_ptr<NRVJSCard> card,
                                             std::shared_ptr<KLVJSCheckoutReader> reader) {
    lastReader_ = std::move(reader);
    lastCardRead_ = std::move(card);
}

void KLVPaymentCardReaderVC::startEcomCheckout() {
    // Set before the double-charge question, so that reader events cannot start another checkout
    // while the cashier is deciding.
    setRejectStartingCheckout(true);
    auto* nav = container();
    auto flow = nav ? nav->checkoutFlow() : nullptr;
    auto summary = flow ? flow->lastTransactionSummary() : nullptr;
    if (!summary) {
        proceedWithConfirmedEcomCheckout();
        return;
    }
    std::optional<long> minutes;
    if (auto date = summary->date()) {
        auto age = std::chrono::duration<float>(std::chrono::system_clock::now() - *date).count();
        // Rounded up, so 61 seconds count as 2 minutes. The absolute value makes a date slightly
        // in the future, as after a clock change, count by its distance from now.
        minutes = static_cast<long>(std::ceil(std::fabs(age) / 60.0f));
    }
    auto request = paymentManager().checkoutRequest();
    auto masked = componentOf(lastCardRead_, &NRVJSCardComponents::cardnumberFormattedMasked);
    // A summary without a date is treated as recent, so the question is asked rather than skipped.
    // It still appears only if the last successful checkout also matches this amount and masked
    // card number.
    bool recent = !minutes || *minutes <= kDoubleChargeWindowMinutes;
    if (!recent || !summary->successfulCheckoutMatchesAmount(
                       request ? request->totalAmount() : std::nullopt, masked.value_or(""))) {
        proceedWithConfirmedEcomCheckout();
        return;
    }
    // Without a time stamp the age is unknown: the question names no minutes.
    std::string message =
        minutes
            ? formatWithNumber(KLVSharedLocalizedString(
                                   std::string("KLVCheckoutDoubleChargeAlertMessageFormat")),
                               {std::to_string(*minutes)})
            : KLVSharedLocalizedString(std::string("KLVCheckoutDoubleChargeAlertMessageNoTime"));
    auto alert = platform::ui::AlertView::create(
        KLVSharedLocalizedString(std::string("KLVCheckoutDoubleChargeAlertTitle")), message,
        weakSelf(), KLVSharedLocalizedString(std::string("Cancel")),
        {KLVSharedLocalizedString(std::string("ZUDCartVC_CheckoutButtonTitle"))});
    alert->setTag(kConfirmEcomAlertTag);
    confirmEcomAlertView_ = alert;
    alert->show();
}

void KLVPaymentCardReaderVC::alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert,
                                                                long index) {
    confirmEcomAlertView_.reset();
    stopActivityIndicator();
    // Only the confirming button of the double-charge question goes on to the charge. Anything
    // else, cancelling included, drops the card and closes the checkout.
    if (alert.tag() == kConfirmEcomAlertTag && index != alert.cancelButtonIndex()) {
        proceedWithConfirmedEcomCheckout();
        return;
    }
    resetCardAndReader();
    if (auto* nav = container()) {
        nav->dismissCheckoutFlow();
    }
}

// The checkout reader decides the road by the card's API type: gateway e-commerce cards go to the
// gateway controller, and all others, or a missing reader, go to the signature.
void KLVPaymentCardReaderVC::proceedWithConfirmedEcomCheckout() {
    auto reader = paymentManager().currentCheckoutReader();
    if (reader && reader->apiTypeForCard(lastCardRead_.get()) == KLVCheckoutApiTypeTxGwEcom) {
        startEcomTxGwFlow();
    } else {
        presentSignatureVC();
    }
}

void KLVPaymentCardReaderVC::startEcomTxGwFlow() {
    // Taken out before the reset below, after which lastCardRead_ can no longer be relied on to
    // supply it.
    auto packet = lastCardRead_ ? lastCardRead_->base64packet() : std::nullopt;
    // The gateway controller holds the card from here on.
    resetCardAndReader();
    if (environment_.txGwController) {
        environment_.txGwController->startEcomTxGwFlowWithCardDetails(
            packet.value_or(""), readerManager().readerType(), stepController_.lock());
    }
}

// The signature road.

std::string KLVPaymentCardReaderVC::stringForSignatureTopLabel() const {
    auto request = paymentManager().checkoutRequest();
    std::string total =
        request ? request->formattedTotalAmountIncludingTipVerbose().value_or("") : "";
    auto step = stepController_.lock();
    // Read with false because this is only for display; chargeSignedCard asks for the same
    // parameters with true when it charges.
    Json params = step ? step->passThroughParamsReset(false) : Json::object();
    auto found = params.is_object() ? params.find("installments") : params.end();
    if (!params.is_object() || found == params.end() || !found->is_number_integer()) {
        return total;
    }
    auto installments = found->get<long long>();
    std::string format =
        KLVSharedLocalizedString(std::string("SignatureVCTotalAmountInstallmentsFormat"));
    // The instalment text needs at least 2 instalments and a format with both placeholders, since
    // a translation lacking one would lose the total or the count. With 3 instalments, "%1$@"
    // receives the total and "%2$i" receives 3; otherwise the plain total is shown.
    if (installments < 2 || format.empty() || format.find("%1$@") == std::string::npos ||
        format.find("%2$i") == std::string::npos) {
        return total;
    }
    return formatWithNumber(format, {total, std::to_string(installments)});
}

std::string KLVPaymentCardReaderVC::cardNumberTextForDisclaimerStyle(const std::string& text,
                                                                     long style) {
    if (style == 0) {
        return text;
    }
    // Counted in characters: the masked digits are multi-byte.
    size_t start = text.size();
    // Each round steps back over one whole UTF-8 character by skipping its continuation bytes,
    // which have the form 10xxxxxx. Four three-byte bullets followed by 1234 make 16 bytes: four
    // digits bring start to 12 and two bullets to 6, leaving two bullets and 1234. A text of six
    // characters or fewer is kept whole.
    for (size_t kept = 0; start > 0 && kept < kDirectDebitCardTextKeep; ++kept) {
        do {
            --start;
        } while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
    }
    return text.substr(start);
}

std::shared_ptr<ZUDSignatureVC> KLVPaymentCardReaderVC::makeSignatureVC() {
    auto scheme =
        lastReader_ && lastCardRead_ ? lastReader_->schemeForCard(lastCardRead_.get()) : nullptr;
    auto icon = scheme ? scheme->disclaimerIconURLString() : std::nullopt;
    std::string cardText =
        componentOf(lastCardRead_, &NRVJSCardComponents::cardnumberFormattedMasked).value_or("");
    auto signature = ZUDSignatureVC::signatureVC();
    signature->setDelegate(weakSelf());
    long style = ZUDSignatureVC::legalDisclaimerStyleForSignatureScreentype(
        scheme ? scheme->signatureScreenType() : 0);
    auto settings = environment_.webService ? environment_.webService->userDefaults() : nullptr;
    // A style other than 0 adds the merchant's address and the ELV button title and shortens the
    // card text. The shortening has to happen before cardText is handed to the label below.
    if (style != 0) {
        signature->setTextMerchantAddressELV(settings ? settings->merchantNameAndAdressForELV()
                                                      : std::nullopt);
        signature->setTitleTopDisclaimerButton(ZUDSignatureVC::legalDisclaimerELV());
        cardText = cardNumberTextForDisclaimerStyle(cardText, style);
    }
    signature->setLegalDisclaimerDisplayStyle(style);
    if (icon && environment_.imageCache) {
        signature->setCardIconImage(
            environment_.imageCache->cachedImageForImageURLString(*icon, false));
    }
    signature->setCardInfoDisplayAtBottom(style == 0);
    signature->setTextCardLabel1(cardText);
    signature->setTextCardHolder(
        componentOf(lastCardRead_, &NRVJSCardComponents::cardHolder).value_or(""));
    signature->setTextLegalDisclaimerBottom(
        KLVSharedLocalizedString(std::string("SignatureVCCreditCardDisclaimer")));
    signature->setTextTopLabelTotal(stringForSignatureTopLabel());
    signature->setTextTopLabelMerchantName(settings ? settings->userAliasName().value_or("")
                                                    : std::string());
    return signature;
}

void KLVPaymentCardReaderVC::presentSignatureVC() {
    auto* nav = navigationController();
    if (!nav) {
        // With no navigation controller the signature cannot be shown; the empty list makes
        // proceedWithScreens fall back to the generic failed screen.
        proceedWithScreens({});
        return;
    }
    auto signature = makeSignatureVC();
    // Remembered so that startActivityIndicator can tell when the signature is the top screen;
    // proceedWithScreens and signatureVCDidTapCancel let it go.
    presentedSignature_ = signature;
    if (signatureNeedsModalPresentation()) {
        signature->setModalTransitionStyle(platform::ui::ModalTransitionStyle::CrossDissolve);
        nav->present(signature, true);
    } else {
        nav->pushViewController(signature, true);
    }
}

void KLVPaymentCardReaderVC::signatureVCDidTapPay(ZUDSignatureVC&, const void*,
                                                  const Json& signature,
                                                  const platform::ui::Image::Ptr&) {
    // The overlay goes up before the request, so the screen is covered while the charge is open;
    // the answer in chargeSignedCard takes it down.
    showOverlay();
    chargeSignedCard(signature);
}

void KLVPaymentCardReaderVC::chargeSignedCard(const Json& signature) {
    auto* nav = container();
    auto step = stepController_.lock();
    Json params = nav ? nav->passThroughParamsReset(true)
                      : (step ? step->passThroughParamsReset(true) : Json::object());
    auto weak = weakSelf();
    paymentManager().checkoutWithCard(
        lastCardRead_, signature, namedParametersOf(params),
        [weak](std::shared_ptr<NRVJSCheckoutResult> result,
               const std::optional<platform::Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (self->networkActivityView_) {
                self->networkActivityView_->dismiss();
                self->networkActivityView_.reset();
            }
            KLVJSSignupStep::ScreenList screens;
            if (result && !error) {
                screens = result->screens();
            } else if (error && cashierWebService::isOutcomeUnknownError(*error)) {
                self->checkUnknownOutcome();
                return;
            } else if (error) {
                // The alert is delayed so that proceedWithScreens, called right below with an
                // empty list, can bring up the failed screen first. The block owns a copy of the
                // error and does not need this screen to be alive.
                platform::mainQueue().after(
                    platform::seconds(kSignatureErrorAlertDelaySeconds),
                    [shown = *error] { showAlert(alertTitle(shown), alertMessage(shown), "OK"); });
            }
            self->proceedWithScreens(std::move(screens));
        });
}

void KLVPaymentCardReaderVC::checkUnknownOutcome() {
    auto weak = weakSelf();
    KLVOutcomeUnknownAlert::show(
        paymentManager(),
        [weak](std::shared_ptr<NRVJSCheckoutResult> result) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            auto screens = result->screens();
            // Told that it failed, the cashier knows the card was not charged.
            if (screens.empty() && result->checkoutStatus() == NRVJSCheckoutStatusFailed) {
                screens = {genericFailedScreenForType(
                    static_cast<long>(KLVGenericFailedScreenKind::Warning))};
            }
            self->proceedWithScreens(std::move(screens));
        },
        [weak] {
            // Ending the check without a result passes an empty list, which becomes
            // genericFailedScreen() and not the Warning screen used for a payment known to have
            // failed.
            if (auto self = weak.lock()) {
                self->proceedWithScreens({});
            }
        });
}

void KLVPaymentCardReaderVC::proceedWithScreens(KLVJSSignupStep::ScreenList screens) {
    resetCardAndReader();
    if (screens.empty()) {
        screens = {genericFailedScreen()};
    }
    auto* nav = container();
    if (!nav) {
        return;
    }
    // The next screens are handed to the navigation controller before a modal signature is
    // dismissed, so they are already in place when it goes away.
    nav->presentNextScreens(screens);
    if (signatureNeedsModalPresentation() && nav->presentedViewController()) {
        nav->dismiss(true);
    }
    presentedSignature_.reset();
}

void KLVPaymentCardReaderVC::signatureVCDidTapCancel(ZUDSignatureVC&, const void*) {
    resetCardAndReader();
    presentedSignature_.reset();
    auto* nav = container();
    if (!nav) {
        return;
    }
    // A modal signature must be gone before the flow itself is dismissed, so that step waits for
    // the completion handler. The handler holds the controller weakly and casts it back, because
    // shared_from_this gives the base type. A pushed signature needs no such wait.
    if (nav->presentedViewController()) {
        std::weak_ptr<platform::ui::ViewController> weakNav = nav->shared_from_this();
        nav->dismiss(true, [weakNav] {
            if (auto shown =
                    std::dynamic_pointer_cast<KLVPaymentNavigationController>(weakNav.lock())) {
                shown->dismissCheckoutFlow();
            }
        });
        return;
    }
    nav->dismissCheckoutFlow();
}

} // namespace payment
