/*
 * Names the states and transitions that steer the EMV reader state machine, together with the
 * dictionary keys its steps share. Each performTransition call pairs a transition with the state
 * it leads to, and an optional dictionary travels along with the pair.
 */
#pragma once

#include <cstdint>

namespace payment {

// States of the EMV reader state machine.
enum KLVEMVReaderState : int32_t {
    KLVEMVReaderStateReaderPluggedIn = 1,
    KLVEMVReaderStateProtectedMode = 2,
    KLVEMVReaderStatePrepareServerRequest = 3,
    KLVEMVReaderStateServerRequest = 4,
    KLVEMVReaderStatePrepareReaderRequest = 5,
    KLVEMVReaderStateReaderRequest = 6,
    KLVEMVReaderStatePollingCard = 7,
    KLVEMVReaderStateShowingScreens = 8,
    // Not a resting place: on entry the machine asks at once for ReportError into state 3, with
    // the reason "reader_unplugged".
    KLVEMVReaderStateReaderUnplugged = 9,
    KLVEMVReaderStateFinished = 10,
    // Chosen from state 1 when the reader is a PinPlus one; the audio reader goes to state 2
    // instead.
    KLVEMVReaderStatePinPlusStart = 11,
};

// Transitions of the EMV reader state machine (7 and 15 are not used).
enum KLVEMVReaderTransition : int32_t {
    KLVEMVReaderTransitionInitial = 1,
    KLVEMVReaderTransitionEnterProtectedMode = 2,
    KLVEMVReaderTransitionStart = 3,
    KLVEMVReaderTransitionInsertCard = 4,
    KLVEMVReaderTransitionSendPayload = 5,
    KLVEMVReaderTransitionSendToServer = 6,
    KLVEMVReaderTransitionNextReaderRequest = 8,
    KLVEMVReaderTransitionSendToReader = 9,
    KLVEMVReaderTransitionReaderRequests = 10,
    KLVEMVReaderTransitionReportError = 11,
    KLVEMVReaderTransitionCardInserted = 12,
    KLVEMVReaderTransitionReaderUnplugged = 13,
    KLVEMVReaderTransitionShowScreens = 14,
    KLVEMVReaderTransitionErrorExit = 16,
    KLVEMVReaderTransitionUserExit = 17,
};

inline constexpr const char* kKLVEMVReaderStateMachineErrorDomain =
    "com.kelvo.klvemvreaderstatemachine.error";
// The gateway answered with neither an answer nor an error.
inline constexpr long kKLVEMVReaderStateMachineErrorEmptyAnswer = 1001;

// On entering state 5 by transition 10 this list moves to the relay's own "fromServer" entry.
inline constexpr const char* kKLVEMVReaderStateMachineAPIKeyRequests = "requests";
inline constexpr const char* kKLVEMVReaderStateMachineAPIKeyScreens = "screens";
inline constexpr const char* kKLVEMVReaderStateMachineAPIKeyFirstScreen = "show_screen";
inline constexpr const char* kKLVEMVReaderStateMachineAPIKeyTransactionMessage =
    "transaction_message_key";
// Holds either the "responses" to reader commands or the "insert_processing_result" of a card
// poll.
inline constexpr const char* kKLVEMVReaderStateMachineStateDictKeyReader = "reader";

} // namespace payment
