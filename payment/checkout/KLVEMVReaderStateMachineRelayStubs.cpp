/*
 * Gives empty bodies to eight hooks of the state machine, so entering these states or running
 * these transitions does nothing: no request goes out and the dictionary passed by reference stays
 * as it was. A program can link just one definition of each member.
 */
#include "payment/checkout/KLVEMVReaderStateMachine.h"

namespace payment {

void KLVEMVReaderStateMachine::enteredPinPlusStart() {}

void KLVEMVReaderStateMachine::enteredProtectedMode(const std::optional<Json>&) {}

void KLVEMVReaderStateMachine::enterProtectedModeTransition(std::optional<Json>&) {}

void KLVEMVReaderStateMachine::enteredPrepareServerRequest(const std::optional<Json>&,
                                                           KLVEMVReaderTransition) {}

void KLVEMVReaderStateMachine::sendRequestToServerTransition(std::optional<Json>&) {}

void KLVEMVReaderStateMachine::enteredPrepareReaderRequest(const std::optional<Json>&,
                                                           KLVEMVReaderTransition) {}

void KLVEMVReaderStateMachine::sendRequestToReaderTransition(std::optional<Json>&) {}

void KLVEMVReaderStateMachine::startPollingCardTransition(std::optional<Json>&) {}

} // namespace payment
