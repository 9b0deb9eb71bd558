/*
 * Moves a reader through its states on a serial queue of its own. performTransition only queues a
 * request; runTransition later checks it against the state of that moment and, if it is allowed,
 * calls willLeaveState, handleTransition and enteredState in that order. These three hooks do
 * nothing here and are where a subclass acts. An error flagged during handleTransition keeps the
 * machine in its old state.
 */
#include "payment/checkout/KLVEMVReaderAbstractStateMachine.h"

#include "platform/dispatch/MainQueue.h"

#include <initializer_list>

namespace payment {

KLVEMVReaderAbstractStateMachine::KLVEMVReaderAbstractStateMachine(
    std::weak_ptr<KLVCheckoutStepController> stepController,
    std::weak_ptr<KLVEMVReaderStateDelegate> delegate, std::string checkoutApp,
    std::string checkoutId)
    : dispatchQueue_(std::make_shared<platform::SerialQueue>(kQueueLabel)),
      delegate_(std::move(delegate)), checkoutAppString_(std::move(checkoutApp)),
      checkoutIdString_(std::move(checkoutId)), stepController_(std::move(stepController)) {}

KLVEMVReaderAbstractStateMachine::~KLVEMVReaderAbstractStateMachine() {
    // The last holder may be a transition of this very queue; a queue cannot join its own thread,
    // so the main queue lets it go once that transition has returned.
    if (dispatchQueue_->isCurrent()) {
        // The task's body is empty: destroying its capture is what releases the queue.
        platform::mainQueue().async([queue = std::move(dispatchQueue_)] {});
    }
}

// Calls the entry hook directly on the caller's thread, without the queue, the check or a change
// to state_.
void KLVEMVReaderAbstractStateMachine::start() {
    enteredState(KLVEMVReaderStateReaderPluggedIn, KLVEMVReaderTransitionInitial, std::nullopt);
}

void KLVEMVReaderAbstractStateMachine::performTransition(KLVEMVReaderTransition transition,
                                                         KLVEMVReaderState state,
                                                         std::optional<Json> dictionary) {
    // The check waits for the queue: a check made here against the state of the moment would
    // let two callers on different threads pass transitions that exclude each other.
    std::weak_ptr<KLVEMVReaderAbstractStateMachine> weak = weak_from_this();
    // Requests still queued when the last owner lets go are dropped, as they are for a machine no
    // shared_ptr owns. The locked pointer keeps the machine alive through its transition, which is
    // how the destructor can come to run on this queue.
    dispatchQueue_->async([weak, transition, state, dictionary = std::move(dictionary)]() mutable {
        if (auto machine = weak.lock()) {
            machine->runTransition(transition, state, std::move(dictionary));
        }
    });
}

void KLVEMVReaderAbstractStateMachine::runTransition(KLVEMVReaderTransition transition,
                                                     KLVEMVReaderState state,
                                                     std::optional<Json> dictionary) {
    const KLVEMVReaderState current = state_;
    // A refused request is dropped without telling the caller.
    if (!isTransitionAllowed(transition, state)) {
        return;
    }
    // The exit actions of the final state run once, however many exits were queued.
    if (current == KLVEMVReaderStateFinished && state == KLVEMVReaderStateFinished) {
        return;
    }
    // state_ still holds the old state in this hook and the next.
    willLeaveState(current, transition, dictionary);
    // Only an error newly raised by handleTransition stops the move. With the flag false before
    // and true after, it is cleared, state_ stays and enteredState is not called, though
    // willLeaveState has already run.
    const bool errorBefore = errorOccured_;
    handleTransition(transition, state, dictionary);
    if (errorOccured_ && !errorBefore) {
        errorOccured_ = false;
        return;
    }
    // Set before the entry hook, which therefore sees the new state. A follow-up the hook requests
    // through performTransition is queued and checked after this transition returns.
    state_ = state;
    enteredState(state, transition, dictionary);
}

// The target state picks the rule, and the transition counts for just two targets. From
// PollingCard, PrepareReaderRequest is refused because PollingCard is not in its list, yet
// ReportError gets there.
bool KLVEMVReaderAbstractStateMachine::isTransitionAllowed(KLVEMVReaderTransition transition,
                                                           KLVEMVReaderState state) const {
    const KLVEMVReaderState current = state_;
    auto currentIsOneOf = [current](std::initializer_list<KLVEMVReaderState> states) {
        for (const auto s : states) {
            if (s == current) {
                return true;
            }
        }
        return false;
    };
    switch (state) {
    case KLVEMVReaderStateReaderPluggedIn:
        // No request leads back to this state; start() announces it without asking here.
        return false;
    case KLVEMVReaderStateProtectedMode:
        return current == KLVEMVReaderStateReaderPluggedIn;
    case KLVEMVReaderStatePrepareServerRequest:
        // An error or an unplugged reader may go to the server from whatever state the machine is
        // in.
        return transition == KLVEMVReaderTransitionReportError ||
               transition == KLVEMVReaderTransitionReaderUnplugged ||
               currentIsOneOf({KLVEMVReaderStateProtectedMode, KLVEMVReaderStateReaderRequest,
                               KLVEMVReaderStatePollingCard, KLVEMVReaderStateShowingScreens,
                               KLVEMVReaderStateReaderUnplugged});
    case KLVEMVReaderStateServerRequest:
        // Entered only through its preparation state, as ReaderRequest is through its own.
        return current == KLVEMVReaderStatePrepareServerRequest;
    case KLVEMVReaderStatePrepareReaderRequest:
        return transition == KLVEMVReaderTransitionReportError ||
               currentIsOneOf({KLVEMVReaderStateServerRequest, KLVEMVReaderStateReaderRequest,
                               KLVEMVReaderStatePinPlusStart});
    case KLVEMVReaderStateReaderRequest:
        return current == KLVEMVReaderStatePrepareReaderRequest;
    case KLVEMVReaderStatePollingCard:
    case KLVEMVReaderStateShowingScreens:
        return current == KLVEMVReaderStateServerRequest;
    case KLVEMVReaderStatePinPlusStart:
        return currentIsOneOf({KLVEMVReaderStateReaderPluggedIn, KLVEMVReaderStateServerRequest});
    case KLVEMVReaderStateReaderUnplugged:
    case KLVEMVReaderStateFinished:
        // Unplugging and finishing can come at any moment; a repeated finish passes here and is
        // stopped in runTransition.
        return true;
    }
    // Reached only by a value with no case above.
    return true;
}

// The dictionary is a mutable reference, so an override can change what enteredState receives.
void KLVEMVReaderAbstractStateMachine::handleTransition(KLVEMVReaderTransition, KLVEMVReaderState,
                                                        std::optional<Json>&) {}

void KLVEMVReaderAbstractStateMachine::enteredState(KLVEMVReaderState, KLVEMVReaderTransition,
                                                    const std::optional<Json>&) {}

void KLVEMVReaderAbstractStateMachine::willLeaveState(KLVEMVReaderState, KLVEMVReaderTransition,
                                                      const std::optional<Json>&) {}

} // namespace payment
