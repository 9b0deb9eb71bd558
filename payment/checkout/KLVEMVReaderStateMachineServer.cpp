/*
 * Carries the gateway side of the state machine: it builds a request, sends it, and turns the
 * answer into the next transition. A request dictionary holds a method name and its params; a copy
 * travels with the call so that a failure can be reported together with the request that caused
 * it. An answer is used in two steps: its fields are stored first, then its action picks the next
 * state. The transaction id, the notification screens and the unprotected commands outlive a
 * single exchange, and web service calls are made on the main queue.
 */
#include "payment/checkout/KLVEMVReaderStateMachine.h"

#include "payment/model/JsonAccess.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace payment {
namespace {

constexpr const char* kKeyMethodName = "methodName";
constexpr const char* kKeyPayload = "payload";
constexpr const char* kKeyParams = "params";
constexpr const char* kKeyReason = "reason";
constexpr const char* kKeySdkTimeouts = "sdk_timeouts";
constexpr const char* kReasonUnknown = "unknown";
constexpr const char* kEndpointPinDevice = "pinplus/v0";
constexpr const char* kEndpointChipAndSignature = "chipnsign_pos/v0";

constexpr const char* kCommandInit = "init";
constexpr const char* kCommandCardStatus = "card_status";
constexpr const char* kCommandPleaseWait = "display_text_please_wait";
// Card detection counts as offered when all six names are present. Two of them, the please-wait
// text and the card status, are sent at once by startUnprotectedCommands.
constexpr const char* kCardDetectionCommands[] = {
    kCommandCardStatus,         "card_wait",
    "display_text_insert_card", kCommandPleaseWait,
    "display_text_tx_aborted",  "enter_protected_session"};

// Fallback for a dictionary that names no method itself. Any transition other than a card
// insertion or a start is sent as a set of responses.
std::string methodForTransition(KLVEMVReaderTransition transition) {
    switch (transition) {
    case KLVEMVReaderTransitionCardInserted:
        return "insert_card";
    case KLVEMVReaderTransitionStart:
        return "start";
    default:
        return "send_responses";
    }
}

// A named command the gateway wants sent at once: a non-empty "cmd" and a numeric time-out.
struct NamedCommand {
    std::string command;
    Json timeout;
};
// Gives nothing when the entry, its command or its time-out is unusable, so a caller needs one
// check. The end test must stay ahead of is_number, which would otherwise read past the entry's
// last key.
std::optional<NamedCommand> namedCommand(const Json& commands, const char* name) {
    const Json* entry = dictionaryForKey(commands, name);
    if (!entry) {
        return std::nullopt;
    }
    const auto command = stringForKey(*entry, "cmd");
    // Strictly a number: a flag would be read as a time-out of a millisecond.
    const auto timeout = entry->find("app_timeout");
    if (!command || command->empty() || timeout == entry->end() || !timeout->is_number()) {
        return std::nullopt;
    }
    return NamedCommand{*command, *timeout};
}

// Both callers test hasScreens first, so the empty array and empty name are just fallbacks that
// keep the two keys present.
Json screensDictionary(const KLVJSCheckoutTXGWResponse& answer) {
    const Json* screens = answer.screens();
    return Json{
        {kKLVEMVReaderStateMachineAPIKeyScreens, screens ? *screens : Json::array()},
        {kKLVEMVReaderStateMachineAPIKeyFirstScreen, answer.firstScreenName().value_or("")}};
}

// Screens are usable only together with the name of the first one; a list without that name counts
// as none.
bool hasScreens(const KLVJSCheckoutTXGWResponse& answer) {
    const Json* screens = answer.screens();
    const auto first = answer.firstScreenName();
    return screens && !screens->empty() && first && !first->empty();
}

} // namespace

void KLVEMVReaderStateMachine::enteredPrepareServerRequest(const std::optional<Json>& dictionary,
                                                           KLVEMVReaderTransition transition) {
    // Anything but an object becomes an empty object, so the lookups below find nothing and the
    // request goes out without parameters of its own.
    const Json source = dictionary && dictionary->is_object() ? *dictionary : Json::object();
    std::string method;
    Json params = Json::object();
    if (transition == KLVEMVReaderTransitionReportError) {
        // A cancel says why and nothing else: the parameters of the request that failed (a
        // reader's answers, a user's input) are not sent a second time.
        method = "cancel";
        params[kKeyReason] = stringForKey(source, kKeyReason).value_or(kReasonUnknown);
    } else if (auto name = stringForKey(source, kKeyMethodName)) {
        // When the dictionary names its method, just its payload is sent: {"methodName": "start",
        // "payload": {"checkout": c}} becomes method "start" with params {"checkout": c}. Without
        // a payload the params stay empty.
        method = std::move(*name);
        if (const Json* payload = dictionaryForKey(source, kKeyPayload)) {
            params = *payload;
        }
    } else {
        // Without a name the whole dictionary becomes the params. The start made by
        // enteredProtectedMode takes this path: method "start", with the reader and the checkout
        // as params.
        method = methodForTransition(transition);
        params = source;
    }
    // Done after the branches so that a cancel carries the id too, and so that the machine's id
    // replaces one already in the params. An empty id adds no key.
    if (!txId().empty()) {
        params[kKeyTxID] = txId();
    }
    performTransition(KLVEMVReaderTransitionSendToServer, KLVEMVReaderStateServerRequest,
                      Json{{kKeyMethodName, std::move(method)}, {kKeyParams, std::move(params)}});
}

void KLVEMVReaderStateMachine::sendRequestToServerTransition(std::optional<Json>& dictionary) {
    NRVCashierWebService* const webService = environment_.webService;
    if (!webService) {
        handleErrorWithLatestPayloadDictionary(dictionary, std::nullopt);
        return;
    }
    const Json request = dictionary && dictionary->is_object() ? *dictionary : Json::object();
    // Without a reader manager the request goes to the chip and signature endpoint.
    const bool pinDevice =
        environment_.readerManager && environment_.readerManager->isPinDeviceMaskSupported();
    const std::string endpoint = pinDevice ? kEndpointPinDevice : kEndpointChipAndSignature;
    const std::string method = stringForKey(request, kKeyMethodName).value_or("");
    const Json* params = dictionaryForKey(request, kKeyParams);
    const std::string clientId =
        environment_.paymentManager ? environment_.paymentManager->uniqueCheckoutIdentifier() : "";
    // The dictionary is the caller's and may be gone when the block runs, so the block takes
    // copies. The named parameters are built here, while params still points into the local
    // request. Holding the machine itself, not a weak pointer, keeps it alive until the answer has
    // been handled.
    platform::mainQueue().async([machine = self(), webService, endpoint, method, clientId,
                                 named = namedParametersFromJson(params ? *params : Json::object()),
                                 request] {
        webService->requestToTxGwWithEndpointName(
            endpoint, method, clientId, named,
            [machine, request](bool, std::optional<platform::Error> error,
                               std::shared_ptr<KLVJSCheckoutTXGWResponse> answer) {
                machine->handleGatewayAnswer(request, std::move(error), answer);
            });
    });
}

void KLVEMVReaderStateMachine::handleGatewayAnswer(
    const Json& request, std::optional<platform::Error> error,
    const std::shared_ptr<KLVJSCheckoutTXGWResponse>& answer) {
    // An answer without its inner dictionary counts as no answer. The gateway's own error is
    // passed on when there is one; otherwise the empty-answer error takes its place.
    if (error || !answer || !answer->internalDict()) {
        if (!error) {
            platform::log("KLVEMVReaderStateMachine: the gateway answered with nothing");
        }
        handleErrorWithLatestPayloadDictionary(
            request, error ? std::move(error)
                           : platform::Error(kKLVEMVReaderStateMachineErrorDomain,
                                             kKLVEMVReaderStateMachineErrorEmptyAnswer));
        return;
    }
    // The fields come first because the action may start a transition that leads to another
    // request, and that request needs the new transaction id.
    takeGatewayAnswerFields(*answer);
    handleGatewayAction(request, *answer);
}

void KLVEMVReaderStateMachine::takeGatewayAnswerFields(const KLVJSCheckoutTXGWResponse& answer) {
    // An answer without an id, or with an empty one, leaves the known id in force.
    if (auto tx = answer.txID(); tx && !tx->empty()) {
        setTxId(*tx);
    }
    // A non-empty set replaces the old one as a whole, so no screen of an earlier answer lingers;
    // an empty or absent set keeps the old one. The refs are widened to match the map's key, which
    // the reader's message ids are looked up by.
    if (auto screens = answer.notificationScreens(); screens && !screens->empty()) {
        notificationScreens_.clear();
        for (const auto& [ref, screen] : *screens) {
            notificationScreens_[static_cast<int64_t>(ref)] = screen;
        }
    }
    if (auto key = answer.readerMessage(); key && !key->empty()) {
        // The key is copied because the answer may be gone by the time the block runs. The weak
        // pointer lets a pending message lapse with the machine.
        platform::mainQueue().async([weak = std::weak_ptr(self()), key = *key] {
            auto machine = weak.lock();
            if (auto delegate = machine ? machine->delegate() : nullptr) {
                delegate->displayStringForKey(key);
            }
        });
    }
    if (auto leave = answer.leaveProtectedSessionCommandData();
        leave && environment_.readerManager) {
        environment_.readerManager->setLeaveProtectedModeCommandData(leave);
    }
    if (environment_.paymentManager) {
        environment_.paymentManager->updateForCheckoutTransaction(answer.checkoutTransaction());
    }
}

// The order of the tests decides which part of an answer counts: "stop", then "insert_card", then
// reader requests, then unprotected commands, and screens last. An answer with both reader
// requests and screens therefore goes to the reader, and one with none of these is an error.
void KLVEMVReaderStateMachine::handleGatewayAction(const Json& request,
                                                   const KLVJSCheckoutTXGWResponse& answer) {
    const std::string action = answer.action().value_or("");
    const bool screens = hasScreens(answer);
    if (action == "stop") {
        // A stop must have something to show the user, so without screens it is handled as an
        // error and its reader requests are not sent.
        if (!screens) {
            handleErrorWithLatestPayloadDictionary(request, std::nullopt);
            return;
        }
        performTransition(KLVEMVReaderTransitionShowScreens, KLVEMVReaderStateFinished,
                          screensDictionary(answer));
        // The closing commands go out after the move to the finished state, and the screens do not
        // depend on them.
        if (const Json* requests = answer.readerRequests()) {
            sendCommandsAfterStop(*requests);
        }
        return;
    }
    if (action == "insert_card") {
        performTransition(KLVEMVReaderTransitionInsertCard, KLVEMVReaderStatePollingCard,
                          std::nullopt);
        return;
    }
    // Reached by answers that neither stop nor ask for a card, including those that end in screens
    // or an error below.
    platform::mainQueue().async([weak = std::weak_ptr(self())] {
        auto machine = weak.lock();
        if (auto delegate = machine ? machine->delegate() : nullptr) {
            delegate->startActivityIndicator();
        }
    });
    if (answer.readerRequests()) {
        presentTransactionProgressScreenIfNeeded(answer.progressScreen());
        performTransition(KLVEMVReaderTransitionReaderRequests,
                          KLVEMVReaderStatePrepareReaderRequest, *answer.readerDictionary());
        return;
    }
    const Json* commands = answer.unprotectedCommands();
    if (!commands) {
        if (screens) {
            performTransition(KLVEMVReaderTransitionShowScreens, KLVEMVReaderStateShowingScreens,
                              screensDictionary(answer));
        } else {
            handleErrorWithLatestPayloadDictionary(request, std::nullopt);
        }
        return;
    }
    presentTransactionProgressScreenIfNeeded(answer.progressScreen());
    startUnprotectedCommands(request, *commands);
}

// Turns the gateway's named commands into a reader request: one command for "init", two for card
// detection. Nothing is sent unless each command needed is complete.
void KLVEMVReaderStateMachine::startUnprotectedCommands(const Json& request, const Json& commands) {
    // "init" wins over card detection whatever else came with it.
    const bool init = commands.contains(kCommandInit);
    bool cardDetection = !init;
    for (const char* name : kCardDetectionCommands) {
        // One missing name is enough to rule card detection out.
        cardDetection = cardDetection && commands.contains(name);
    }
    if (!init && !cardDetection) {
        handleErrorWithLatestPayloadDictionary(request, std::nullopt);
        return;
    }
    if (cardDetection) {
        // The full set is kept because just two of its commands are sent now. An "init" leaves the
        // stored set as it was.
        unprotectedCommands_ = commands;
    }
    const auto first =
        init ? namedCommand(commands, kCommandInit) : namedCommand(commands, kCommandPleaseWait);
    // For "init" the second command repeats the first, so the check below serves both cases; the
    // copy is not added to the request.
    const auto second = init ? first : namedCommand(commands, kCommandCardStatus);
    if (!first || !second) {
        handleErrorWithLatestPayloadDictionary(request, std::nullopt);
        return;
    }
    // The two arrays are paired by position. For card detection with time-outs 500 and 2000 they
    // become [please wait, card status] and [500, 2000]; for "init" each holds one element.
    Json requests = Json::array({first->command});
    Json timeouts = Json::array({first->timeout});
    if (cardDetection) {
        requests.push_back(second->command);
        timeouts.push_back(second->timeout);
    }
    // Card detection begins at 1, while "init" sets 0 and so also clears what an earlier detection
    // left. It is set before the transition so that the states that follow see the new value.
    cardDetectionState_ = cardDetection ? 1 : 0;
    performTransition(KLVEMVReaderTransitionReaderRequests, KLVEMVReaderStatePrepareReaderRequest,
                      Json{{kKLVEMVReaderStateMachineAPIKeyRequests, std::move(requests)},
                           {kKeySdkTimeouts, std::move(timeouts)}});
}

} // namespace payment
