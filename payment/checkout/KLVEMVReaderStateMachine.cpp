/*
 * Steers one card payment from the choice of a start for the connected reader to the exit reported
 * to the delegate. The two hooks, handleTransition and enteredState, pass control to the relay
 * methods, which ask for the next step through performTransition, so the payment advances as a
 * chain of such requests. Failures meet in handleErrorWithLatestPayloadDictionary, which either
 * reports to the gateway through state 3 or shows the failed screen and finishes. Calls to the
 * delegate and the step controller are moved to the main queue, because transitions run on the
 * machine's own queue.
 */
#include "payment/checkout/KLVEMVReaderStateMachine.h"

#include "payment/checkout/KLVGenericFailedScreen.h"
#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "payment/model/JsonAccess.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace payment {
namespace {

constexpr const char* kKeyReason = "reason";
constexpr const char* kKeyMethodName = "methodName";
constexpr const char* kKeyPayload = "payload";
constexpr const char* kReasonReaderUnplugged = "reader_unplugged";
constexpr const char* kReasonUnknown = "unknown";

// The pointer form of any_cast gives null for a value of another type instead of throwing, so null
// means either a missing key or a value that is not a string.
const std::string* userInfoString(const platform::Notification& notification, const char* key) {
    const auto found = notification.userInfo.find(key);
    return found == notification.userInfo.end() ? nullptr
                                                : std::any_cast<std::string>(&found->second);
}

} // namespace

// The pointers are borrowed, not owned. An environment made by hand may leave some of them null,
// which is why they are checked before use below.
KLVEMVReaderStateMachine::Environment KLVEMVReaderStateMachine::standardEnvironment() {
    Environment environment;
    environment.readerManager = &ZUDReaderManager::sharedInstance();
    environment.paymentManager = &ZUDPaymentManager::sharedInstance();
    environment.webService = &NRVCashierWebService::defaultService();
    environment.notifications = &platform::NotificationCenter::defaultCenter();
    return environment;
}

// The set-up is split because shared_from_this works only once a shared_ptr owns the object:
// observeReaderChanges needs self(), so it cannot run in the constructor. The constructor is
// private, which leaves this function as the way to get a machine that is observed, marked as
// running and started.
std::shared_ptr<KLVEMVReaderStateMachine>
KLVEMVReaderStateMachine::create(std::weak_ptr<KLVCheckoutStepController> stepController,
                                 std::weak_ptr<KLVEMVReaderStateDelegate> delegate,
                                 std::string checkoutApp, std::string checkoutId,
                                 Environment environment) {
    // The machine tells the managers of the main queue it is gone, so it goes there: its last
    // holder may be a transition on its queue or a reader answer elsewhere.
    std::shared_ptr<KLVEMVReaderStateMachine> machine(
        new KLVEMVReaderStateMachine(std::move(stepController), std::move(delegate),
                                     std::move(checkoutApp), std::move(checkoutId), environment),
        [](KLVEMVReaderStateMachine* gone) { platform::runOnMainQueue([gone] { delete gone; }); });
    // Observing first: an unplug while state 1 chooses the start is not lost.
    machine->observeReaderChanges();
    // Raised before start, so the flag already stands while the first transitions run. The
    // destructor lowers it again, unless commands are still being sent after the stop.
    if (environment.paymentManager) {
        environment.paymentManager->setStateMachineIsRunning(true);
    }
    machine->start();
    return machine;
}

KLVEMVReaderStateMachine::KLVEMVReaderStateMachine(
    std::weak_ptr<KLVCheckoutStepController> stepController,
    std::weak_ptr<KLVEMVReaderStateDelegate> delegate, std::string checkoutApp,
    std::string checkoutId, Environment environment)
    : KLVEMVReaderAbstractStateMachine(std::move(stepController), std::move(delegate),
                                       std::move(checkoutApp), std::move(checkoutId)),
      environment_(environment) {}

// Runs on the main queue through the deleter given in create. It must not call self(), since no
// shared_ptr owns the object any more.
KLVEMVReaderStateMachine::~KLVEMVReaderStateMachine() {
    setDelegate({});
    // After sendCommandsAfterStop the flag belongs to that chain of commands, which lowers it
    // after its last answer; lowering it here would announce the end too early.
    if (!shouldNotResetPaymentManagerRunningState_ && environment_.paymentManager) {
        environment_.paymentManager->setStateMachineIsRunning(false);
    }
    // An id of 0 means that no observer was registered, as happens with an environment without a
    // notification centre.
    if (readerChangeObserver_ != 0 && environment_.notifications) {
        environment_.notifications->removeObserver(readerChangeObserver_);
    }
    ZUDReaderManager* const readers = environment_.readerManager;
    if (!readers) {
        return;
    }
    // A reader without pin device mask support is shut down. Otherwise the reader is left on and
    // only the message callback is taken away, so that no message calls into a deleted machine.
    if (!readers->isPinDeviceMaskSupported()) {
        readers->shutdownReader();
    } else if (KLVPinPlusReader* const facade = readers->pinplusReader()) {
        facade->setUnsolicitedMessageCallback({});
    }
}

// Needs a live shared_ptr owner, otherwise shared_from_this throws. The downcast holds because the
// class is final and the call comes from one of its own objects.
std::shared_ptr<KLVEMVReaderStateMachine> KLVEMVReaderStateMachine::self() {
    return std::static_pointer_cast<KLVEMVReaderStateMachine>(shared_from_this());
}

void KLVEMVReaderStateMachine::observeReaderChanges() {
    if (!environment_.notifications) {
        return;
    }
    // The notification centre keeps the block until the destructor removes it. A strong reference
    // in the block would keep the machine alive, and that destructor would never run.
    std::weak_ptr<KLVEMVReaderStateMachine> weak = self();
    readerChangeObserver_ = environment_.notifications->addObserver(
        kZUDReaderManagerNotificationNameReaderChange,
        [weak](const platform::Notification& notification) {
            if (auto machine = weak.lock()) {
                machine->cardReaderInsertDidChange(notification);
            }
        });
}

// Does the work that has to succeed before the new state is taken: an error raised in here keeps
// the machine in its old state. Transitions without a case, such as 5 and 8, only carry their
// dictionary on to enteredState.
void KLVEMVReaderStateMachine::handleTransition(KLVEMVReaderTransition transition,
                                                KLVEMVReaderState,
                                                std::optional<Json>& dictionary) {
    switch (transition) {
    case KLVEMVReaderTransitionEnterProtectedMode:
        enterProtectedModeTransition(dictionary);
        break;
    case KLVEMVReaderTransitionInsertCard:
        startPollingCardTransition(dictionary);
        break;
    case KLVEMVReaderTransitionSendToServer:
        sendRequestToServerTransition(dictionary);
        break;
    case KLVEMVReaderTransitionSendToReader:
        sendRequestToReaderTransition(dictionary);
        break;
    case KLVEMVReaderTransitionShowScreens: {
        // A missing list or key becomes an empty array or an empty string, and showScreens then
        // returns without showing anything.
        const Json* screens =
            dictionary ? arrayForKey(*dictionary, kKLVEMVReaderStateMachineAPIKeyScreens) : nullptr;
        const auto first =
            dictionary ? stringForKey(*dictionary, kKLVEMVReaderStateMachineAPIKeyFirstScreen)
                       : std::nullopt;
        presentScreens(screens ? *screens : Json::array(), first.value_or(""));
        break;
    }
    default:
        break;
    }
}

// Picks the follow-up step of the state just taken. States 4, 6, 7 and 8 have no case because they
// wait for something outside: the gateway, the reader, the card or the user.
void KLVEMVReaderStateMachine::enteredState(KLVEMVReaderState state,
                                            KLVEMVReaderTransition transition,
                                            const std::optional<Json>& dictionary) {
    switch (state) {
    case KLVEMVReaderStateReaderPluggedIn:
        enteredReaderPluggedIn();
        break;
    case KLVEMVReaderStateProtectedMode:
        enteredProtectedMode(dictionary);
        break;
    case KLVEMVReaderStatePrepareServerRequest:
        enteredPrepareServerRequest(dictionary, transition);
        break;
    case KLVEMVReaderStatePrepareReaderRequest:
        enteredPrepareReaderRequest(dictionary, transition);
        break;
    case KLVEMVReaderStatePinPlusStart:
        enteredPinPlusStart();
        break;
    case KLVEMVReaderStateReaderUnplugged:
        // Goes to the gateway step directly and not through the error path, so this step neither
        // raises the error flag nor uses up one of the reported errors.
        performTransition(KLVEMVReaderTransitionReportError, KLVEMVReaderStatePrepareServerRequest,
                          Json{{kKeyReason, kReasonReaderUnplugged}});
        break;
    case KLVEMVReaderStateFinished:
        enteredFinished();
        break;
    default:
        break;
    }
}

// The reader type decides the start: the audio reader goes to state 2, a PinPlus reader to state
// 11, and anything else, a missing reader manager included, counts as unplugged.
void KLVEMVReaderStateMachine::enteredReaderPluggedIn() {
    const bool audioReader =
        environment_.readerManager &&
        environment_.readerManager->readerType() == ZUDReaderManagerReaderTypeAudioSCR_B;
    if (audioReader) {
        performTransition(KLVEMVReaderTransitionEnterProtectedMode, KLVEMVReaderStateProtectedMode,
                          std::nullopt);
    } else if (isReaderPinPlusPluggedIn()) {
        performTransition(KLVEMVReaderTransitionStart, KLVEMVReaderStatePinPlusStart, std::nullopt);
    } else {
        // No gateway answer has set a transaction id at the start, so the error path does not
        // report here but shows the failed screen and finishes.
        handleErrorWithLatestPayloadDictionary(Json{{kKeyReason, kReasonReaderUnplugged}},
                                               std::nullopt);
    }
}

void KLVEMVReaderStateMachine::enteredFinished() {
    // The reader manager is a main-queue object, as is the delegate.
    platform::mainQueue().async([machine = self()] {
        ZUDReaderManager* const readers = machine->environment_.readerManager;
        // The destructor makes the same check, so shutdownReader can be called twice for one
        // payment.
        if (readers && !readers->isPinDeviceMaskSupported()) {
            readers->shutdownReader();
        }
        if (auto delegate = machine->delegate()) {
            // The delegate lets go of the machine during this call. The strong reference held by
            // the block keeps the object valid until the block ends.
            delegate->readerStateMachineDidExit(*machine);
            delegate->stopActivityIndicator();
        }
    });
}

// Reports to the gateway only if no platform error is given, a transaction id is known and the
// budget of three is not spent; otherwise the payment ends. With an id and no platform error,
// calls 1 to 3 are reported and call 4 shows the failed screen. A platform error ends the payment
// even on the first call.
void KLVEMVReaderStateMachine::handleErrorWithLatestPayloadDictionary(
    std::optional<Json> dictionary, std::optional<platform::Error> error) {
    // Comes before any further step: when a handler is the caller, this flag is how the error
    // becomes known and the machine stays where it was.
    setErrorOccured(true);
    // The number comes from the atomic increment itself, so two failures at the same moment on
    // different threads get different counts.
    const long count = ++errorCount_;
    const bool isObject = dictionary && dictionary->is_object();
    if (!error && !txId().empty() && count <= kMaxReportedErrors) {
        // A dictionary that already names its reason, such as "reader_unplugged", is passed on
        // unchanged.
        if (isObject && stringForKey(*dictionary, kKeyReason)) {
            performTransition(KLVEMVReaderTransitionReportError,
                              KLVEMVReaderStatePrepareServerRequest, std::move(dictionary));
            return;
        }
        // Keeps the other entries for the gateway but drops the method name. For example, a
        // dictionary with "methodName" and "payload" is reported as "payload" plus the reason
        // "unknown"; no dictionary at all gives just the reason.
        Json report = isObject ? *dictionary : Json::object();
        report.erase(kKeyMethodName);
        report[kKeyReason] = kReasonUnknown;
        performTransition(KLVEMVReaderTransitionReportError, KLVEMVReaderStatePrepareServerRequest,
                          std::move(report));
        return;
    }
    // Queued ahead of the exit, so the screen's block is already on the main queue when
    // enteredFinished adds the one in which the delegate lets go of the machine.
    presentFailedScreen();
    performTransition(KLVEMVReaderTransitionErrorExit, KLVEMVReaderStateFinished, std::nullopt);
}

void KLVEMVReaderStateMachine::presentFailedScreen() {
    // Without a transaction the card cannot have been charged; with one the outcome is unknown.
    const auto kind =
        txId().empty() ? KLVGenericFailedScreenKind::Warning : KLVGenericFailedScreenKind::Unknown;
    // The kind was settled before queuing, so a transaction id that arrives in the meantime does
    // not change which screen appears.
    platform::mainQueue().async([machine = self(), kind] {
        const Json screen = genericFailedScreenJsonForType(static_cast<long>(kind));
        machine->showScreens(Json::array({screen}), kKLVGenericFailedScreenRef, false);
    });
}

// Shows the screens of transition 14. If they cannot be shown, that counts as an error, unlike
// with the failed screen.
void KLVEMVReaderStateMachine::presentScreens(const Json& screens,
                                              const std::string& firstScreenKey) {
    showScreens(screens, firstScreenKey, true);
}

void KLVEMVReaderStateMachine::showScreens(const Json& screens, const std::string& firstScreenKey,
                                           bool failureIsAnError) {
    // Nothing to show is not an error, even when failureIsAnError is set: the method returns
    // before it touches the delegate or the controller.
    if (!screens.is_array() || screens.empty() || firstScreenKey.empty()) {
        return;
    }
    // A default-built screen is passed because null would be ignored by the method called here.
    presentTransactionProgressScreenIfNeeded(std::make_shared<KLVJSTransactionProgressScreen>());
    std::weak_ptr<KLVEMVReaderStateMachine> weak = self();
    platform::mainQueue().async([weak] {
        auto machine = weak.lock();
        if (auto delegate = machine ? machine->delegate() : nullptr) {
            delegate->stopActivityIndicator();
        }
    });
    // The step controller is a main-queue object: its handler and its screens are set there.
    platform::runOnMainQueue([weak, screens, firstScreenKey, failureIsAnError] {
        auto machine = weak.lock();
        if (!machine) {
            return;
        }
        auto controller = machine->stepController();
        if (controller) {
            // Installed before the screens go in, so a decision on the very first screen finds its
            // handler. The controller stores the block, hence the weak reference to the machine.
            controller->setDirectionHandlerBlock([weak](long direction,
                                                        std::optional<Json> parameters,
                                                        std::optional<std::string> methodName) {
                auto handled = weak.lock();
                if (!handled) {
                    return;
                }
                // Every direction other than a decision counts as the user leaving and finishes
                // the payment without a payload.
                if (direction != KLVDirectionUserDecided) {
                    handled->performTransition(KLVEMVReaderTransitionUserExit,
                                               KLVEMVReaderStateFinished, std::nullopt);
                    return;
                }
                // A decision without parameters or method leaves the entry out.
                Json decision = Json::object();
                if (parameters) {
                    decision[kKeyPayload] = std::move(*parameters);
                }
                if (methodName) {
                    decision[kKeyMethodName] = std::move(*methodName);
                }
                // Uses the same transition, state and keys as handleReaderAnswer, so user
                // decisions and reader answers reach the gateway by one route.
                handled->performTransition(KLVEMVReaderTransitionSendPayload,
                                           KLVEMVReaderStatePrepareServerRequest,
                                           std::move(decision));
                if (auto delegate = handled->delegate()) {
                    delegate->startActivityIndicator();
                }
            });
        }
        // A step controller that is already gone gives false too, and is handled like screens that
        // were refused.
        const bool shown =
            controller && controller->insertScreensFromJSONArray(screens, firstScreenKey);
        if (!shown && failureIsAnError) {
            machine->handleErrorWithLatestPayloadDictionary(std::nullopt, std::nullopt);
        } else if (!shown) {
            platform::log("KLVEMVReaderStateMachine: the failed screen could not be shown");
        }
        if (auto delegate = machine->delegate()) {
            delegate->stopActivityIndicator();
        }
    });
}

// Ignores null, so it cannot end a progress screen that is showing. handleReaderAnswer does that
// by calling the delegate itself.
void KLVEMVReaderStateMachine::presentTransactionProgressScreenIfNeeded(
    std::shared_ptr<KLVJSTransactionProgressScreen> screen) {
    if (!screen) {
        return;
    }
    std::weak_ptr<KLVEMVReaderStateMachine> weak = self();
    platform::mainQueue().async([weak, screen = std::move(screen)] {
        auto machine = weak.lock();
        if (auto delegate = machine ? machine->delegate() : nullptr) {
            delegate->presentTransactionProgressScreen(screen);
        }
    });
}

bool KLVEMVReaderStateMachine::isReaderPinPlusPluggedIn() const {
    return environment_.readerManager &&
           environment_.readerManager->readerType() == ZUDReaderManagerReaderTypePinPlus;
}

void KLVEMVReaderStateMachine::cardReaderInsertDidChange(
    const platform::Notification& notification) {
    // The state is atomic, so this early check works on whichever thread delivers the
    // notification. The allowed-transition table is still consulted later on the queue.
    if (state() == KLVEMVReaderStateFinished) {
        return;
    }
    const std::string* to =
        userInfoString(notification, kZUDReaderManagerNotificationKeyReaderStateTo);
    const std::string* from =
        userInfoString(notification, kZUDReaderManagerNotificationKeyReaderStateFrom);
    if (!to || !from) {
        return;
    }
    // Going from Unknown to Unplugged is the first reading of a reader that was not there, not a
    // loss, and is ignored. From any other state, Unplugged starts transition 13.
    if (*to == NSStringFromZUDReaderManagerReaderState(ZUDReaderManagerReaderStateUnplugged) &&
        *from != NSStringFromZUDReaderManagerReaderState(ZUDReaderManagerReaderStateUnknown)) {
        performTransition(KLVEMVReaderTransitionReaderUnplugged, KLVEMVReaderStateReaderUnplugged,
                          std::nullopt);
    }
}

} // namespace payment
