/*
 * Carries out login, logout, checkout and the preference screen by driving a web service, device
 * managers and a set of screens, all taken from one Environment. A checkout runs from
 * checkoutWithRequest to the web service, back into checkoutFlowArrived, on to presentCheckoutFlow
 * and, once the container reports, to checkoutEnded. checkoutInProgress_ spans that whole path,
 * and the step that ends the checkout must clear it, or later checkouts are refused. Operations
 * that change shared state re-run themselves on the main queue when called elsewhere. Failures
 * reach the caller through the completion as SDK error codes, in several places wrapping the
 * underlying error.
 */
#include "payment/checkout/KelvoSDKState.h"

#include "payment/checkout/KLVCheckoutStepControllerFactory.h"
#include "payment/checkout/KLVInfoFile.h"
#include "payment/checkout/KLVKelvoSDKError.h"
#include "payment/checkout/ZUDLocationManager.h"
#include "payment/checkout/ZUDPaymentManager.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/webservice/KLVPackageResources.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"
#include "payment/webservice/ServerErrorRecords.h"
#include "platform/audio/AudioSession.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"

namespace payment {
namespace {

using platform::ui::ViewController;

// Counted from a successful login. The tooltip setting is read before the wait starts, so
// switching tooltips off during this second does not cancel the audio start.
constexpr auto kAudioSessionDelayAfterLogin = platform::seconds(1.0);

// True when the call was moved to the main queue; the caller then returns at once.
bool hoppedToMainQueue(platform::Task task) {
    if (platform::mainQueue().isCurrent()) {
        return false;
    }
    // The task calls the same method again. That second run finds itself on the main queue and
    // carries on past this check, so a call hops at most once.
    platform::mainQueue().async(std::move(task));
    return true;
}

// Queues the answer even when already on the main queue, so the refusing method returns before its
// caller's completion runs. The lambda holds its own copy of the error, because the reference may
// be gone by then. An empty completion queues nothing.
void answerLater(const KelvoSDKState::SuccessCompletion& completion, bool success,
                 const std::optional<platform::Error>& error) {
    if (completion) {
        platform::mainQueue().async([completion, success, error] { completion(success, error); });
    }
}

// Pad-sized windows show the package's screens as a form sheet.
void useFormSheetOnPad(ViewController& vc) {
    if (platform::Device::current().userInterfaceIdiom() == platform::UserInterfaceIdiom::pad) {
        vc.setModalPresentationStyle(platform::ui::ModalPresentationStyle::FormSheet);
    }
}

} // namespace

KelvoSDKState::Environment KelvoSDKState::standardEnvironment() {
    auto main = std::make_shared<platform::Bundle>(platform::Bundle::mainBundle().resourcePath(),
                                                   platform::Bundle::preferredLanguages());
    auto package = std::make_shared<platform::Bundle>(packageResourcesPath(),
                                                      platform::Bundle::preferredLanguages());
    // The values are matched to the Environment fields by position. The two bundles have the same
    // type, so swapping them would still compile, yet package texts would then be looked up in the
    // host app's resources.
    return {&NRVCashierWebService::defaultService(),
            []() -> ZUDReaderManager& { return ZUDReaderManager::sharedInstance(); },
            []() -> ZUDPaymentManager& { return ZUDPaymentManager::sharedInstance(); },
            []() -> ZUDLocationManager& { return ZUDLocationManager::sharedManager(); },
            [] { return checkoutScreens(); },
            std::move(main),
            std::move(package),
            [] {
                // Fetched on each call instead of being stored, so the caller gets the backend the
                // audio session has at that moment.
                return platform::audio::AudioSession::sharedInstance().backend();
            }};
}

KelvoSDKState& KelvoSDKState::shared() {
    // Held by a shared_ptr because the operations call shared_from_this(), which throws for an
    // object no shared_ptr owns. The static is initialised once, even if several threads come here
    // first together.
    static const std::shared_ptr<KelvoSDKState> state = create(standardEnvironment());
    return *state;
}

std::shared_ptr<KelvoSDKState> KelvoSDKState::create(Environment environment) {
    // make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<KelvoSDKState>(new KelvoSDKState(std::move(environment)));
}

KelvoSDKState::KelvoSDKState(Environment environment) : environment_(std::move(environment)) {}

// Null both when no source of screens is set and when the source has none to give, so callers must
// test the result before using it.
std::shared_ptr<KLVCheckoutScreens> KelvoSDKState::screens() const {
    return environment_.screens ? environment_.screens() : nullptr;
}

// Without a package bundle the key itself comes back, so the caller still has a text to show.
std::string KelvoSDKState::packageString(const std::string& key) const {
    return environment_.packageBundle
               ? environment_.packageBundle->localizedString(key, "KLVSharedLocalizable")
               : key;
}

// Does its work once per state object. Each refusal comes before the first side effect, so a
// refused call changes nothing and set-up can be tried again with a key and on the main queue.
bool KelvoSDKState::setupWithAPIKey(const std::optional<std::string>& apiKey) {
    if (!apiKey) {
        logLine("error: please provide an apiKey");
        return false;
    }
    if (!platform::mainQueue().isCurrent()) {
        logLine("error: setupWithAPIKey must be called on the main queue.");
        return false;
    }
    if (didSetup_) {
        logLine("error: SDK has been setup before.");
        return false;
    }
    if (auto screens = this->screens()) {
        screens->setupAppearances();
        screens->readerStatusTooltipCentre();
    }
    environment_.locationManager().startUpdatingLocation();
    environment_.webService->setApiKey(*apiKey);
    // Set last, so a thread that reads didSetup() as true knows the key has already been handed to
    // the web service.
    didSetup_ = true;
    return true;
}

// Shared by both ways of logging in and fit to be called repeatedly: a resource bundle the reader
// manager already has is left in place.
void KelvoSDKState::startManagers() {
    environment_.locationManager().startUpdatingLocation();
    auto& readerManager = environment_.readerManager();
    if (!readerManager.bundleContainingReaderResources()) {
        readerManager.setBundleContainingReaderResources(environment_.packageBundle);
    }
}

// The web service is asked every time and no copy is kept. The answer can change while a call
// waits for its hop, which is why the login methods test it again when they re-run on the main
// queue.
bool KelvoSDKState::isLoggedIn() const {
    return environment_.webService->isLoggedIn();
}

void KelvoSDKState::startAudioSessionSoonIfTooltipsEnabled() {
    auto screens = this->screens();
    if (!screens || !screens->readerStatusTooltipCentre().enabled()) {
        return;
    }
    // A weak pointer, so the pending timer does not keep the state alive; if the state is gone
    // when it fires, nothing is started.
    std::weak_ptr<KelvoSDKState> weak = weak_from_this();
    platform::mainQueue().after(kAudioSessionDelayAfterLogin, [weak] {
        if (auto self = weak.lock()) {
            self->environment_.readerManager().startAudioSession();
        }
    });
}

// A caller who is already logged in is answered at once, on the calling thread and before this
// method returns. A login screen that cannot be shown is answered through the queue instead.
void KelvoSDKState::presentLoginFromViewController(ViewControllerPtr presenter, bool animated,
                                                   SuccessCompletion completion) {
    if (isLoggedIn()) {
        if (completion) {
            completion(false, sdkErrorWithCode(KLVKelvoSDKErrorAlreadyLoggedIn));
        }
        return;
    }
    auto self = shared_from_this();
    if (hoppedToMainQueue(
            [=] { self->presentLoginFromViewController(presenter, animated, completion); })) {
        return;
    }
    startManagers();
    auto screens = this->screens();
    // A missing part makes the next one null too, so the single test of the container below also
    // covers missing screens and a missing login screen.
    auto login = screens ? screens->makeLoginScreen() : nullptr;
    auto container = login ? screens->makeLoginContainer(login->viewController()) : nullptr;
    if (!container || !presenter) {
        logLine("Error: the login screen cannot be shown.");
        answerLater(completion, false, sdkErrorWithCode(KLVKelvoSDKErrorGeneral));
        return;
    }
    useFormSheetOnPad(*container);
    // The state owns the login screen through loginScreen_, and the screen owns this block. A
    // strong pointer back to the state would close a ring that never frees itself.
    std::weak_ptr<KelvoSDKState> weak = self;
    std::weak_ptr<ViewController> weakContainer = container;
    login->setLoginCompletionBlock([weak, weakContainer, completion](
                                       const std::optional<platform::Error>& error, bool success) {
        auto self = weak.lock();
        if (self && success) {
            self->startAudioSessionSoonIfTooltipsEnabled();
        }
        // An error is reported without dismissing anything, so the login screen stays up. Only an
        // answer without an error goes on to the dismissal below.
        if (error) {
            if (completion) {
                completion(success, sdkErrorWithCode(KLVKelvoSDKErrorGeneral, error));
            }
            return;
        }
        auto shown = weakContainer.lock();
        auto report = [completion, success] {
            if (completion) {
                completion(success, std::nullopt);
            }
        };
        // With the container still alive, the report is handed to its dismissal; otherwise it is
        // queued, so the caller gets an answer either way.
        shown ? shown->dismiss(true, report) : platform::mainQueue().async(report);
    });
    loginScreen_ = login;
    presenter->present(container, true);
}

void KelvoSDKState::loginWithToken(std::string token, SuccessCompletion completion) {
    if (isLoggedIn()) {
        if (completion) {
            completion(false, sdkErrorWithCode(KLVKelvoSDKErrorAlreadyLoggedIn));
        }
        return;
    }
    auto self = shared_from_this();
    if (hoppedToMainQueue([=] { self->loginWithToken(token, completion); })) {
        return;
    }
    startManagers();
    if (auto screens = this->screens()) {
        // Both the name and the password remembered from an earlier login are dropped here,
        // whereas logout drops the password alone.
        screens->rememberedCredentials().resetRememberedUsernameAndPassword();
    }
    std::weak_ptr<KelvoSDKState> weak = self;
    environment_.webService->loginWithToken(token, [weak, completion](bool success,
                                                                      ErrorRef error) {
        // The weak pointer guards only the audio start. The completion is answered even if the
        // state has gone in the meantime.
        if (success) {
            if (auto self = weak.lock()) {
                self->startAudioSessionSoonIfTooltipsEnabled();
            }
        }
        if (completion) {
            // An error that arrives together with success is dropped; a failure is wrapped as
            // LoginFailed with the service's error inside.
            completion(success,
                       success
                           ? std::nullopt
                           : std::optional(sdkErrorWithCode(KLVKelvoSDKErrorLoginFailed, error)));
        }
    });
}

// Does not test for a login first. The remembered password is reset before the service is asked,
// so it is forgotten even if the logout then fails, and the service's error is passed on without
// an SDK code.
void KelvoSDKState::logoutWithCompletionBlock(SuccessCompletion completion) {
    auto self = shared_from_this();
    if (hoppedToMainQueue([=] { self->logoutWithCompletionBlock(completion); })) {
        return;
    }
    if (auto screens = this->screens()) {
        screens->rememberedCredentials().resetRememberedPassword();
    }
    environment_.webService->logoutWithCompletionBlock([completion](bool success, ErrorRef error) {
        if (completion) {
            completion(success, error);
        }
    });
}

// Null means logged out. A login without stored defaults still gives a merchant, but one with
// neither currency nor code, so callers must allow for both being absent.
std::shared_ptr<KLVMerchant> KelvoSDKState::currentMerchant() const {
    if (!isLoggedIn()) {
        return nullptr;
    }
    auto defaults = environment_.webService->userDefaults();
    if (!defaults) {
        return std::make_shared<KLVMerchant>(std::nullopt, std::nullopt);
    }
    auto merchant =
        std::make_shared<KLVMerchant>(defaults->currencyCode(), defaults->merchantCode());
    merchant->setMaximumCheckoutAmount(defaults->maximumCheckoutAmount());
    return merchant;
}

// Has no completion, so a refused call shows only in the log. It leaves checkoutInProgress_ alone
// and therefore never stands in the way of the checkout it prepares.
void KelvoSDKState::prepareForCheckout() {
    auto self = shared_from_this();
    if (hoppedToMainQueue([self] { self->prepareForCheckout(); })) {
        return;
    }
    if (!isLoggedIn()) {
        logLine("Ignoring 'prepareForCheckout'. Not logged in.");
        return;
    }
    if (checkoutInProgress_) {
        logLine("Ignoring 'prepareForCheckout'. Checkout is in progress.");
        return;
    }
    environment_.readerManager().wakeReaderWithBlock(nullptr);
    environment_.locationManager().startUpdatingLocation();
}

// For refusals made before a checkout has begun. It must not clear checkoutInProgress_: when a
// second checkout is refused, the flag belongs to the first, which is still running.
void KelvoSDKState::failCheckout(const std::string& why, long code,
                                 const ResultCompletion& completion) {
    logLine(why);
    if (completion) {
        auto error = sdkErrorWithCode(code);
        platform::mainQueue().async([completion, error] { completion(nullptr, error); });
    }
}

std::shared_ptr<NRVJSAffiliate>
KelvoSDKState::affiliateFor(const KLVCheckoutRequest& request) const {
    auto affiliate = std::make_shared<NRVJSAffiliate>();
    // Identifies the host app by its own information file, while the key is the one the web
    // service was given during set-up.
    affiliate->setSourceApplication(infoString(hostAppInfo(), "identifier"));
    affiliate->setKey(environment_.webService->apiKey());
    affiliate->setCurrencyCode(request.currencyCode());
    affiliate->setForeignTransactionID(request.foreignTransactionID());
    return affiliate;
}

void KelvoSDKState::checkoutWithRequest(std::shared_ptr<KLVCheckoutRequest> request,
                                        ViewControllerPtr presenter, ResultCompletion completion) {
    auto self = shared_from_this();
    if (hoppedToMainQueue([=] { self->checkoutWithRequest(request, presenter, completion); })) {
        return;
    }
    if (!isLoggedIn()) {
        failCheckout("Not presenting checkout as user is not logged in.",
                     KLVKelvoSDKErrorNotLoggedIn, completion);
        return;
    }
    if (checkoutInProgress_) {
        failCheckout("Not presenting checkout as checkout is already in progress",
                     KLVKelvoSDKErrorCheckoutInProgress, completion);
        return;
    }
    // Set before the server is asked, so a second call made while the answer is on its way is
    // refused. From here on, checkoutFlowArrived clears it if nothing can be shown, and
    // checkoutEnded clears it otherwise.
    checkoutInProgress_ = true;
    environment_.locationManager().startUpdatingLocation();
    auto& readerManager = environment_.readerManager();
    readerManager.startAudioSession();
    readerManager.setReaderDetectionDisplayText(packageString("PinPlusSetupSucessReaderMessage"));
    if (!request) {
        // Asked for like any other, it fails as a request without a total does.
        request = std::make_shared<KLVCheckoutRequest>();
    }
    // Written into the caller's own request object, replacing any affiliate it had. This must come
    // before the request goes to the payment manager and the web service.
    request->setAffiliate(affiliateFor(*request));
    environment_.paymentManager().setCheckoutRequest(request);
    // The callback holds the state strongly, unlike the screens' blocks: the state has to be there
    // when the answer comes, to show the flow or to clear the flag.
    environment_.webService->checkoutFlowWithCheckoutRequest(
        *request, [self, request, presenter, completion](std::shared_ptr<KLVJSCheckoutObject> flow,
                                                         ErrorRef error) {
            self->checkoutFlowArrived(request, flow, error, presenter, completion);
        });
}

void KelvoSDKState::checkoutFlowArrived(const std::shared_ptr<KLVCheckoutRequest>&,
                                        const std::shared_ptr<KLVJSCheckoutObject>& flow,
                                        ErrorRef error, const ViewControllerPtr& presenter,
                                        const ResultCompletion& completion) {
    // Presenting stands last in the condition because it has side effects; it runs only when there
    // is no error and a first screen and a presenter exist. If it succeeds, the flag stays set and
    // the completion waits for checkoutEnded.
    if (!error && flow && flow->firstScreen() && presenter &&
        presentCheckoutFlow(flow, presenter, completion)) {
        return;
    }
    checkoutInProgress_ = false;
    if (completion) {
        // A proposal in the error selects CheckoutProposal; everything else is CheckoutFailed. A
        // flow without a first screen, for example, arrives with no error and is reported as
        // CheckoutFailed with an empty inner error.
        long code = error && cashierWebService::proposal(*error) ? KLVKelvoSDKErrorCheckoutProposal
                                                                 : KLVKelvoSDKErrorCheckoutFailed;
        completion(nullptr, sdkErrorWithCode(code, error));
    }
}

// Builds the parts that may be missing first. It returns false before readers are registered or
// anything is presented, so the caller has only the flag to clear.
bool KelvoSDKState::presentCheckoutFlow(const std::shared_ptr<KLVJSCheckoutObject>& flow,
                                        const ViewControllerPtr& presenter,
                                        const ResultCompletion& completion) {
    auto screens = this->screens();
    auto step = std::make_shared<KLVJSSignupStep>();
    step->setScreens(flow->screens());
    const auto& factory = checkoutStepControllerFactory();
    // An installed factory takes precedence over the screens' own step controller. The container
    // still comes from the screens, so a factory alone is not enough to show a checkout.
    auto stepController =
        factory ? factory(step) : (screens ? screens->makeStepController(step) : nullptr);
    auto firstScreen =
        stepController ? stepController->dialogControllerForScreen(flow->firstScreen()) : nullptr;
    auto container = firstScreen && screens ? screens->makeCheckoutContainer(firstScreen) : nullptr;
    if (!container) {
        logLine("Error: the checkout's first screen cannot be shown.");
        return false;
    }
    // Stays registered with the payment manager until checkoutEnded replaces it with an empty set.
    environment_.paymentManager().setCheckoutReaders(flow->readers(),
                                                     flow->unmatchedReaderNotification());
    stepController->resetNavigationControllerUpToViewController(firstScreen);
    // The container is made around firstScreen, whose Cancel button keeps this handler. A strong
    // pointer here could make the two keep each other alive.
    std::weak_ptr<KLVCheckoutContainer> weakContainer = container;
    firstScreen->navigationItem().setLeftBarButtonItem(
        std::make_shared<platform::ui::BarButtonItem>(platform::ui::SystemItem::Cancel,
                                                      [weakContainer](auto&) {
                                                          if (auto shown = weakContainer.lock()) {
                                                              shown->dismissCheckoutFlow();
                                                          }
                                                      }));
    container->setCheckoutFlow(flow);
    auto shown = container->viewController();
    useFormSheetOnPad(*shown);
    stepController->setNavController(container);
    container->setDelegate(stepController);
    container->setCurrentDialogStepController(stepController);
    // The state owns the container through checkoutContainer_, so the container's block may only
    // point back weakly. If the state is gone when the block runs, the caller's completion is not
    // called.
    std::weak_ptr<KelvoSDKState> weak = weak_from_this();
    container->setCompletionBlock(
        [weak, completion](std::shared_ptr<KLVJSCheckoutTransaction> transaction, ErrorRef error) {
            if (auto self = weak.lock()) {
                self->checkoutEnded(std::move(transaction), error, completion);
            }
        });
    checkoutContainer_ = container;
    presenter->present(shown, true);
    return true;
}

void KelvoSDKState::checkoutEnded(std::shared_ptr<KLVJSCheckoutTransaction> transaction,
                                  ErrorRef error, const ResultCompletion& completion) {
    auto self = shared_from_this();
    std::optional<platform::Error> reported = error;
    if (hoppedToMainQueue([=] { self->checkoutEnded(transaction, reported, completion); })) {
        return;
    }
    // Made even when there is no transaction, so this path hands over a result object also with an
    // error, while checkouts that fail before being shown hand over null. The move is fine here
    // because the hop's lambda took a copy.
    auto result = std::make_shared<KLVCheckoutResult>(std::move(transaction));
    environment_.paymentManager().setCheckoutReaders({}, nullptr);
    // Cleared before the completion runs, so the caller may start the next checkout from inside
    // it. The container is moved out of its member below for the same moment, leaving room for a
    // new one.
    checkoutInProgress_ = false;
    // The container may still be running the completion that brought us here.
    platform::mainQueue().async([ended = std::move(checkoutContainer_)] {});
    if (completion) {
        completion(result,
                   error ? std::optional(sdkErrorWithCode(KLVKelvoSDKErrorCheckoutFailed, error))
                         : std::nullopt);
    }
}

// The first matching reason wins: with a checkout running and preferences shown, the caller gets
// CheckoutInProgress. Preferences already on screen give only the general code, so the log line is
// what tells that case apart.
std::optional<platform::Error> KelvoSDKState::sanityErrorNotLoggedInOrTaskInProgress() const {
    if (!isLoggedIn()) {
        logLine("Error: user is not logged in.");
        return sdkErrorWithCode(KLVKelvoSDKErrorNotLoggedIn);
    }
    if (checkoutInProgress_) {
        logLine("Error: checkout is already in progress");
        return sdkErrorWithCode(KLVKelvoSDKErrorCheckoutInProgress);
    }
    if (presentingCheckoutPreferences_) {
        logLine("Error: already/still presenting preferences");
        return sdkErrorWithCode(KLVKelvoSDKErrorGeneral);
    }
    return std::nullopt;
}

void KelvoSDKState::presentCheckoutPreferencesFromViewController(ViewControllerPtr presenter,
                                                                 bool animated,
                                                                 SuccessCompletion completion) {
    auto self = shared_from_this();
    if (hoppedToMainQueue([=] {
            self->presentCheckoutPreferencesFromViewController(presenter, animated, completion);
        })) {
        return;
    }
    if (auto error = sanityErrorNotLoggedInOrTaskInProgress()) {
        answerLater(completion, false, error);
        return;
    }
    auto screens = this->screens();
    auto preferences = screens ? screens->makeCheckoutPreferenceScreen() : nullptr;
    auto container =
        preferences
            ? screens->makeNavigationControllerWithDefaultRotation(preferences->viewController())
            : nullptr;
    if (!container || !presenter) {
        logLine("Error: the checkout preferences cannot be shown.");
        answerLater(completion, false, sdkErrorWithCode(KLVKelvoSDKErrorGeneral));
        return;
    }
    // Set only once the screen, its container and the presenter are known to exist. The completion
    // block is the one place that clears it, so setting it before the early return above would
    // lock the preferences out for good.
    presentingCheckoutPreferences_ = true;
    std::weak_ptr<KelvoSDKState> weak = self;
    // Lowers the flag before calling back, so the preferences can be opened again from the
    // completion. The screen's error is passed on unchanged.
    preferences->setCompletionBlock([weak, completion](bool success, ErrorRef error) {
        if (auto self = weak.lock()) {
            self->presentingCheckoutPreferences_ = false;
        }
        if (completion) {
            completion(success, error);
        }
    });
    useFormSheetOnPad(*container);
    preferenceScreen_ = preferences;
    presenter->present(container, animated);
}

// Switching on starts the audio session at once; switching off leaves a running session as it is.
// The stored setting also decides whether a later login starts the session.
void KelvoSDKState::setUINotificationsForReaderStatusEnabled(bool enabled) {
    auto self = shared_from_this();
    if (hoppedToMainQueue(
            [self, enabled] { self->setUINotificationsForReaderStatusEnabled(enabled); })) {
        return;
    }
    if (enabled) {
        environment_.readerManager().startAudioSession();
    }
    if (auto screens = this->screens()) {
        screens->readerStatusTooltipCentre().setEnabled(enabled);
    }
}

std::optional<std::string>
KelvoSDKState::sdkInfoPlistStringForKey(const std::optional<std::string>& key) {
    if (!key) {
        return std::nullopt;
    }
    // Threads that arrive together wait for a single read, after which info_ no longer changes and
    // needs no lock. Asking for both version texts reads the file once and looks it up twice. A
    // read that found no file is not repeated either.
    std::call_once(infoOnce_, [this] {
        info_ = readInfoFile(
            environment_.packageBundle
                ? std::optional(environment_.packageBundle->resourcePath() / "KelvoSDK-Info.json")
                : std::nullopt);
    });
    return infoString(info_, *key);
}

// Goes to the file on each call, unlike the package's information, which is kept in info_.
Json KelvoSDKState::hostAppInfo() const {
    return readInfoFile(environment_.mainBundle
                            ? environment_.mainBundle->pathForResource("Info", "json")
                            : std::nullopt);
}

void KelvoSDKState::logLine(const std::string& text) {
    platform::log("KelvoSDK: " + text);
}

// Not const, because the first lookup may be the one that fills info_.
std::optional<std::string> KelvoSDKState::bundleVersion() {
    return sdkInfoPlistStringForKey("version");
}

std::optional<std::string> KelvoSDKState::bundleVersionShortString() {
    return sdkInfoPlistStringForKey("shortVersion");
}

} // namespace payment
