/*
 * Feeds the gateway's commands to the card reader one at a time and returns the collected answers
 * together. The progress lives in the dictionary that travels with the transitions: "fromServer"
 * holds the commands still to send, "fromReader" the answers so far and "sdk_timeouts" the waiting
 * times. State 5 prepares it, sendRequestToReaderTransition takes off the first command, and
 * handleReaderAnswer either loops back to state 5 or moves to state 3 with the answers. During
 * card detection continueCardDetection lengthens the list as answers come in. Card polling and the
 * commands sent after the stop run outside this loop.
 */
#include "payment/checkout/KLVEMVReaderStateMachine.h"

#include "payment/ReaderManager/PinPlusReader/KLVCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadResponseCardStatus.h"
#include "payment/model/JsonAccess.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Base64.h"

namespace payment {
namespace {

constexpr const char* kKeyMethodName = "methodName";
constexpr const char* kKeyPayload = "payload";
constexpr const char* kKeySdkTimeouts = "sdk_timeouts";
constexpr const char* kKeyFromServer = "fromServer";
constexpr const char* kKeyFromReader = "fromReader";
constexpr const char* kNoCardInserted = "no_card_inserted";
// The DEZ+ link was reset and the pending command abandoned.
constexpr long kLinkResetCode = 21;
constexpr KLVCommandCode kProgressEndCommand{KLVModuleReader, 17};

// A failure carries the code and no reply, so code 5 gives "is_successful" false and "error" 5. A
// success without a reply gives an empty "response" string.
Json readerAnswerEntry(bool success, long code, const std::optional<platform::Bytes>& reply) {
    if (!success) {
        return Json{{"is_successful", false}, {"error", code}};
    }
    return Json{{"is_successful", true}, {"response", reply ? platform::base64Encode(*reply) : ""}};
}

// The DEZ+ payload of a reader answer, protected when its message says so.
std::shared_ptr<KLVCommandPayload> answerPayload(const std::optional<platform::Bytes>& reply,
                                                 const std::optional<platform::Bytes>& payload) {
    if (!payload) {
        return nullptr;
    }
    // A missing reply, or one that does not tell, counts as unprotected.
    const bool isProtected = reply && KLVCommand::isPayloadDataProtected(*reply).value_or(false);
    return KLVCommandPayload::payloadDataWithRawData(*payload, isProtected, KLVDirectionResponse);
}

// The time-out of the next command in seconds, taken off the list.
double takeTimeout(Json& dictionary) {
    // The list is in milliseconds and the result in seconds: a list of 5000 and 2000 returns 5.0
    // and leaves 2000 for the next command.
    const auto found = dictionary.find(kKeySdkTimeouts);
    if (found == dictionary.end() || !found->is_array() || found->empty()) {
        return KLVEMVReaderStateMachine::kDefaultReaderCommandTimeout;
    }
    // Copied first, because the erase destroys the element. An entry that is not a number is
    // removed as well, which keeps the later entries matched to their commands.
    const Json first = found->front();
    found->erase(found->begin());
    return first.is_number() ? first.get<double>() / 1000.0
                             : KLVEMVReaderStateMachine::kDefaultReaderCommandTimeout;
}

std::optional<platform::Bytes> decodedCommand(const Json& command) {
    return command.is_string() ? platform::base64Decode(command.get<std::string>()) : std::nullopt;
}

// Sends the command at index and calls itself from the answer, so the next one waits for the
// success of the one before. If the second of three fails, the third is not sent. The machine is
// not captured, so the chain can outlast it, but both managers must live until the chain ends.
void sendCommandAfterStop(ZUDReaderManager* readers, ZUDPaymentManager* payments,
                          std::shared_ptr<const Json> requests, size_t index) {
    readers->sendRequestToReader(
        decodedCommand((*requests)[index]), KLVEMVReaderStateMachine::kCommandAfterStopTimeout,
        [readers, payments, requests, index](bool success, long, std::optional<platform::Bytes>,
                                             std::optional<platform::Bytes>) {
            if (success && index + 1 < requests->size()) {
                sendCommandAfterStop(readers, payments, requests, index + 1);
                return;
            }
            // Reached after the last command or the first failure; the running flag drops two
            // seconds later.
            platform::mainQueue().after(
                platform::seconds(KLVEMVReaderStateMachine::kRunningFlagDelayAfterStop),
                [payments] {
                    if (payments) {
                        payments->setStateMachineIsRunning(false);
                    }
                });
        });
}

} // namespace

void KLVEMVReaderStateMachine::enteredPrepareReaderRequest(const std::optional<Json>& dictionary,
                                                           KLVEMVReaderTransition transition) {
    // On the way back from a reader answer, by transition 8, the dictionary already has its
    // working form and goes on unchanged.
    if (transition != KLVEMVReaderTransitionReaderRequests) {
        performTransition(KLVEMVReaderTransitionSendToReader, KLVEMVReaderStateReaderRequest,
                          dictionary);
        return;
    }
    Json working = dictionary && dictionary->is_object() ? *dictionary : Json::object();
    const Json* requests = arrayForKey(working, kKLVEMVReaderStateMachineAPIKeyRequests);
    if (!requests || requests->empty()) {
        handleErrorWithLatestPayloadDictionary(dictionary, std::nullopt);
        return;
    }
    // requests points into working, so the list has to be copied before its old entry is erased.
    working[kKeyFromServer] = *requests;
    working[kKeyFromReader] = Json::array();
    working.erase(kKLVEMVReaderStateMachineAPIKeyRequests);
    // An entry that is not an array is dropped, and takeTimeout then falls back to 30 seconds.
    if (!arrayForKey(working, kKeySdkTimeouts)) {
        working.erase(kKeySdkTimeouts);
    }
    performTransition(KLVEMVReaderTransitionSendToReader, KLVEMVReaderStateReaderRequest,
                      std::move(working));
}

// Works on a copy, so that on an error the dictionary given to the error path still contains the
// command that could not be sent.
void KLVEMVReaderStateMachine::sendRequestToReaderTransition(std::optional<Json>& dictionary) {
    Json sent = dictionary && dictionary->is_object() ? *dictionary : Json::object();
    const auto fromServer = sent.find(kKeyFromServer);
    const bool hasCommand = fromServer != sent.end() && fromServer->is_array() &&
                            !fromServer->empty() && fromServer->front().is_string() &&
                            !fromServer->front().get<std::string>().empty();
    ZUDReaderManager* const readers = environment_.readerManager;
    if (!hasCommand || !readers) {
        handleErrorWithLatestPayloadDictionary(dictionary, std::nullopt);
        return;
    }
    auto command = decodedCommand(fromServer->front());
    fromServer->erase(fromServer->begin());
    // Taken off together with the command, so that both lists move forward in step.
    const double timeout = takeTimeout(sent);
    if (!command) {
        handleErrorWithLatestPayloadDictionary(dictionary, std::nullopt);
        return;
    }
    // What remains becomes the transition's dictionary: with commands A and B waiting, A goes to
    // the reader and only B stays listed.
    dictionary = sent;
    platform::mainQueue().async([machine = self(), readers, sent, command, timeout] {
        readers->sendRequestToReader(
            command, timeout,
            [machine, sent](bool success, long code, std::optional<platform::Bytes> reply,
                            std::optional<platform::Bytes> payload) {
                // The strong reference keeps the machine alive until the reader answers. sent is
                // passed twice, once as the record of what went out and once as the copy that
                // collects the answer.
                machine->handleReaderAnswer(sent, sent, success, code, reply, payload);
            });
    });
}

void KLVEMVReaderStateMachine::handleReaderAnswer(const Json& sent, Json working, bool success,
                                                  long code,
                                                  const std::optional<platform::Bytes>& reply,
                                                  const std::optional<platform::Bytes>& payload) {
    // An answer counts only while the machine still waits for one in state 6. After an unplug or
    // an exit it is dropped, and so is the answer of an abandoned command.
    if (code == kLinkResetCode || state() != KLVEMVReaderStateReaderRequest) {
        return;
    }
    if (!working[kKeyFromReader].is_array()) {
        working[kKeyFromReader] = Json::array();
    }
    // Failures are recorded too, so the gateway also learns which command went wrong.
    working[kKeyFromReader].push_back(readerAnswerEntry(success, code, reply));
    // The rest of the list is given up after a failure. If B fails among A, B and C, C is not sent
    // and the gateway gets two entries.
    if (!success) {
        working.erase(kKeyFromServer);
    }
    const auto parsed = answerPayload(reply, payload);
    // Has to run before the list is checked below, because commands appended here keep the loop at
    // the reader instead of going back to the gateway.
    if (cardDetectionState_ != 0) {
        continueCardDetection(working, code, parsed);
    }
    if (parsed && parsed->is(kProgressEndCommand)) {
        platform::mainQueue().async([weak = std::weak_ptr(self())] {
            auto machine = weak.lock();
            if (auto delegate = machine ? machine->delegate() : nullptr) {
                delegate->presentTransactionProgressScreen(nullptr);
            }
        });
    }
    const Json* left = arrayForKey(working, kKeyFromServer);
    if (left && !left->empty()) {
        performTransition(KLVEMVReaderTransitionNextReaderRequest,
                          KLVEMVReaderStatePrepareReaderRequest, std::move(working));
        return;
    }
    // The answers are added to the payload that came with the commands, so its other entries
    // return to the gateway unchanged; an existing "reader" entry is replaced.
    const Json* payloadOfSent = dictionaryForKey(sent, kKeyPayload);
    Json params = payloadOfSent ? *payloadOfSent : Json::object();
    params[kKLVEMVReaderStateMachineStateDictKeyReader] =
        Json{{"responses", working[kKeyFromReader]}};
    // The gateway may name the method that takes the answers; a missing or empty name becomes
    // "send_responses".
    auto method = stringForKey(working, kKeyMethodName).value_or("");
    performTransition(KLVEMVReaderTransitionSendPayload, KLVEMVReaderStatePrepareServerRequest,
                      Json{{kKeyPayload, std::move(params)},
                           {kKeyMethodName, method.empty() ? "send_responses" : method}});
}

// State 1 waits for a card status, state 2 for the answer to "card_wait", and 0 means no detection
// is running. Answers of another type leave the state alone: after an unsuccessful status the
// answer to "display_text_insert_card" passes through in state 2, and the one to "card_wait" then
// decides.
void KLVEMVReaderStateMachine::continueCardDetection(
    Json& working, long code, const std::shared_ptr<KLVCommandPayload>& payload) {
    if (cardDetectionState_ == 1) {
        const auto status = std::dynamic_pointer_cast<KLVCommandPayloadResponseCardStatus>(payload);
        if (!status) {
            return;
        }
        cardDetectionState_ = 2;
        if (!status->isSuccessful()) {
            appendUnprotectedCommand(working, "display_text_insert_card");
        }
        appendUnprotectedCommand(working, "card_wait");
        return;
    }
    const auto wait = std::dynamic_pointer_cast<KLVCommandPayloadResponseCardWait>(payload);
    if (cardDetectionState_ != 2 || !wait) {
        return;
    }
    // Detection ends with this answer whatever it says, so later answers are no longer examined.
    cardDetectionState_ = 0;
    // Both the reader's code and the payload must report success before a protected session is
    // requested.
    if (code == 0 && wait->isSuccessful()) {
        appendUnprotectedCommand(working, "display_text_please_wait");
        appendUnprotectedCommand(working, "enter_protected_session");
    } else {
        appendUnprotectedCommand(working, "display_text_tx_aborted");
    }
}

void KLVEMVReaderStateMachine::appendUnprotectedCommand(Json& working, const char* name) const {
    // After a failed answer the list has been erased, so nothing is appended and the answers go
    // straight to the gateway.
    const auto fromServer = working.find(kKeyFromServer);
    if (fromServer == working.end() || !fromServer->is_array()) {
        return;
    }
    const Json* entry = dictionaryForKey(unprotectedCommands_, name);
    const auto command = entry ? stringForKey(*entry, "cmd") : std::nullopt;
    const auto timeout = entry ? entry->find("app_timeout") : Json::const_iterator{};
    const bool numeric = entry && timeout != entry->end() && timeout->is_number();
    // A name without a command adds an empty string, which sendRequestToReaderTransition refuses
    // and hands to the error path.
    fromServer->push_back(command.value_or(""));
    if (!working[kKeySdkTimeouts].is_array()) {
        working[kKeySdkTimeouts] = Json::array();
    }
    // In milliseconds like the gateway's own entries; the default of 30000 is read back by
    // takeTimeout as 30 seconds.
    working[kKeySdkTimeouts].push_back(numeric ? *timeout : Json(kDefaultCardDetectionTimeoutMs));
}

void KLVEMVReaderStateMachine::startPollingCardTransition(std::optional<Json>& dictionary) {
    const auto given =
        dictionary ? stringForKey(*dictionary, kKLVEMVReaderStateMachineAPIKeyTransactionMessage)
                   : std::nullopt;
    const std::string key = given.value_or(kNoCardInserted);
    ZUDReaderManager* const readers = environment_.readerManager;
    // The block and the polling callback hold the machine strongly, so it lives at least until the
    // poll has answered.
    platform::mainQueue().async([machine = self(), readers, key] {
        if (auto delegate = machine->delegate()) {
            delegate->stopActivityIndicator();
            delegate->showCardInsertionAnimation();
            delegate->displayStringForKey(key);
        }
        if (!readers) {
            machine->handleErrorWithLatestPayloadDictionary(std::nullopt, std::nullopt);
            return;
        }
        readers->waitForCardWithTimeout(
            static_cast<float>(kCardPollingTimeout), [machine](bool success, int result) {
                // A poll that fails passes no reason, so the error path reports "unknown", or ends
                // the payment if there is no transaction or the budget is spent.
                if (!success) {
                    machine->handleErrorWithLatestPayloadDictionary(std::nullopt, std::nullopt);
                    return;
                }
                machine->performTransition(KLVEMVReaderTransitionCardInserted,
                                           KLVEMVReaderStatePrepareServerRequest,
                                           Json{{kKLVEMVReaderStateMachineStateDictKeyReader,
                                                 Json{{"insert_processing_result", result}}}});
            });
    });
}

void KLVEMVReaderStateMachine::sendCommandsAfterStop(const Json& requests) {
    ZUDReaderManager* const readers = environment_.readerManager;
    // With nothing to send the mark below stays unset, and the destructor lowers the running flag
    // as usual.
    if (!readers || !requests.is_array() || requests.empty()) {
        return;
    }
    // Set before the first command goes out, so that a machine deleted while the chain runs leaves
    // the running flag to it.
    shouldNotResetPaymentManagerRunningState_ = true;
    sendCommandAfterStop(readers, environment_.paymentManager,
                         std::make_shared<const Json>(requests), 0);
}

} // namespace payment
