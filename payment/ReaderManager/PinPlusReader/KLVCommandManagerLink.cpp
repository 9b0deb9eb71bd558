// The link steps of KLVCommandManager: sending, timers, resends and negative
// acknowledgements, completion and reset. All of them run on the reader queue.
#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"

#include "payment/ReaderManager/PinPlusReader/KLVFramedCommand.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "platform/dispatch/MainQueue.h"

#include <algorithm>

namespace payment {

namespace {

// Together these give the transport an idle interval of at least 30 in dispatchCommand: a timeout
// of 40 gives 60, while one of 10 gives 15 and is raised to 30.
constexpr double kMinimumIdleInterval = 30;
constexpr double kIdleIntervalFactor = 1.5;

} // namespace

// Takes one command at a time. Number, completion and timeout must be in place before
// startDispatch, because dispatchCommand stamps the counter on the command and works out the idle
// interval from timeoutInterval_.
void KLVCommandManager::startSending(std::shared_ptr<KLVCommand> command, double timeout,
                                     Completion completion) {
    if (state_ != Idle || !command) {
        long code = state_ != Idle ? KLVReaderErrorBusy : KLVReaderErrorNoCommand;
        if (completion) {
            platform::mainQueue().async(
                [completion, code] { completion(nullptr, readerError(code)); });
        }
        return;
    }
    statistics_->addEvent(
        KLVPinPlusReaderQualityIndicatorEvent::qualityIndicatorEventWithCommand(*command));
    ++commandGeneration_;
    currentExecutingCommand_ = std::move(command);
    if (!currentExecutingCommand_->isProtected() && !shouldOverwriteSeqCounter()) {
        // Zero is skipped: after 255 the byte wraps to 0 and becomes 1, and after a reset the
        // first number is also 1.
        uint8_t next = static_cast<uint8_t>(sequenceCounter_ + 1);
        sequenceCounter_ = next == 0 ? 1 : next;
        currentExecutingCommand_->setSequenceNumber(sequenceCounter_);
    } else {
        sequenceCounter_ = currentExecutingCommand_->sequenceNumber();
    }
    uint8_t number = sequenceCounter_;
    updateEvent([number](KLVQualityIndicatorFigures& f) { f.sequenceNumber = number; });
    completionBlock_ = std::move(completion);
    timeoutInterval_ = timeout;
    startDispatch();
}

// Shared by the first send and by resends, so it restarts nackCount_ but leaves retryCount_ alone.
// The timer starts before the send: if dispatchCommand returns early for lack of a transport or
// frame, the timeout still leads to resends and finally an error.
void KLVCommandManager::startDispatch() {
    nackCount_ = 0;
    setState(WaitingForAck);
    startTimeout(acknowledgementTimeout());
    dispatchCommand(currentExecutingCommand_);
}

void KLVCommandManager::dispatchCommand(const std::shared_ptr<KLVCommand>& command) {
    auto transport = managerForTransportType();
    if (!transport || !command) {
        return;
    }
    transport->setDelegate(weak_from_this());
    command->setSequenceNumber(sequenceCounter_);
    auto frame = KLVFramedCommand::commandWithDataIncludingHeader(command)->framedData();
    if (!frame) {
        return;
    }
    transport->setTimeIntervalUntilReset(
        std::max(kIdleIntervalFactor * timeoutInterval_, kMinimumIdleInterval));
    transport->sendData(*frame);
}

// The timer waits on the main queue and then hops to the reader queue; if firing 4 arrives there
// after a restart has made generation 5, timerFired drops it. The exact comparison of doubles
// relies on callers passing timeoutInterval_ itself.
void KLVCommandManager::startTimeout(double interval) {
    invalidateTimer();
    bool isReceiveTimer = interval == timeoutInterval_;
    uint64_t generation = ++timerGeneration_;
    timer_ = platform::mainQueue().after(
        platform::seconds(interval), [weak = weak_from_this(), generation, isReceiveTimer] {
            if (auto self = weak.lock()) {
                self->readerQueue_.async([raw = self.get(), generation, isReceiveTimer] {
                    raw->timerFired(generation, isReceiveTimer);
                });
            }
        });
}

void KLVCommandManager::invalidateTimer() {
    if (timer_) {
        platform::mainQueue().cancel(*timer_);
        timer_.reset();
    }
}

void KLVCommandManager::timerFired(uint64_t generation, bool isReceiveTimer) {
    // A timer invalidated after it fired but before this step ran is stale.
    if (!timer_ || generation != timerGeneration_) {
        return;
    }
    timer_.reset();
    updateEvent([isReceiveTimer](KLVQualityIndicatorFigures& f) {
        ++(isReceiveTimer ? f.recvTimeout : f.sendTimeout);
    });
    dispatchNackOrResendCommand();
}

// Common recovery after a timeout, bad data, a negative acknowledgement or a transport error.
// Clearing the buffer first keeps leftover partial bytes from being joined to the reader's next
// answer; an idle link does nothing more.
void KLVCommandManager::dispatchNackOrResendCommand() {
    rejectInvalidData_ = false;
    clearReceiveBuffer();
    if (state_ == WaitingForAck) {
        // processFrame uses this to recognise a late answer to the resent command once a newer one
        // has its own number.
        lastResendSequenceNumber_ = currentExecutingCommand_->sequenceNumber();
        dispatchCurrentCommand();
    } else if (state_ == WaitingForResponse) {
        dispatchNackCommand();
    }
}

// With a limit of 3 an unacknowledged command goes out four times in all: retryCount_ 0, 1 and 2
// allow a resend, and 3 ends it with an error.
void KLVCommandManager::dispatchCurrentCommand() {
    invalidateTimer();
    if (retryCount_ >= maxCommandResends()) {
        runCompletionBlock(nullptr, readerError(KLVReaderErrorNotAcknowledged));
        return;
    }
    updateEvent([](KLVQualityIndicatorFigures& f) { ++f.resend; });
    startDispatch();
    ++retryCount_;
}

void KLVCommandManager::dispatchNackCommand() {
    // Testing with > allows one more than the resend limit: at 3, counts 0 to 3 each send one and
    // 4 gives up.
    if (nackCount_ > maxCommandResends()) {
        runCompletionBlock(nullptr, readerError(KLVReaderErrorResponseCorrupt));
        return;
    }
    updateEvent([](KLVQualityIndicatorFigures& f) { ++f.nackSent; });
    dispatchCommand(KLVCommand::nackCommandWithSequenceNumber(sequenceCounter_));
    startTimeout(timeoutInterval_);
    ++nackCount_;
}

// Moving completionBlock_ out means it is called at most once. With no caller to answer, the link
// goes idle at once; otherwise completeOnMainQueue does that later.
void KLVCommandManager::runCompletionBlock(const std::shared_ptr<KLVCommand>& response,
                                           const std::optional<platform::Error>& error) {
    if (auto event = statistics_->currentEvent()) {
        event->finalizeWithResult(response, error);
    }
    if (!completionBlock_) {
        setState(Idle);
        return;
    }
    completeOnMainQueue(std::exchange(completionBlock_, nullptr), response, error);
}

void KLVCommandManager::completeOnMainQueue(Completion completion,
                                            std::shared_ptr<KLVCommand> response,
                                            std::optional<platform::Error> error) {
    // The link stays busy until the main queue takes up the answer, so that a send made in
    // between fails as busy rather than overtaking it. It is set idle on its own queue (the main
    // queue never waits for that queue) before the caller hears the answer, so that a send made
    // from the completion finds it idle.
    auto answer = [completion = std::move(completion), response, error] {
        completion(response, error);
    };
    platform::mainQueue().async([weak = weak_from_this(), generation = commandGeneration_,
                                 answer = std::move(answer)]() mutable {
        auto self = weak.lock();
        if (!self) {
            answer();
            return;
        }
        self->readerQueue_.async([raw = self.get(), weak, generation,
                                  answer = std::move(answer)]() mutable {
            if (raw->commandGeneration_ == generation) {
                raw->setState(Idle);
            }
            platform::mainQueue().async([weak, answer = std::move(answer)] {
                answer();
                if (auto self = weak.lock()) {
                    // The empty data adds nothing but restarts the frame loop, which stopped at
                    // the frame that ended the command, so whole frames behind it are taken now.
                    self->readerQueue_.async([raw = self.get()] { raw->processReceivedData({}); });
                }
            });
        });
    });
}

// Going idle drops completionBlock_ uncalled, so runCompletionBlock has to take it out first.
// sequenceCounter_ is kept, so the next command goes on counting.
void KLVCommandManager::setState(int64_t state) {
    state_ = state;
    if (state != Idle) {
        return;
    }
    invalidateTimer();
    retryCount_ = 0;
    nackCount_ = 0;
    timeoutInterval_ = 0;
    completionBlock_ = nullptr;
    rejectInvalidData_ = false;
}

// The completion has to be taken before setState(Idle), which would discard it and leave the
// caller without an answer.
void KLVCommandManager::reset() {
    runCompletionBlock(nullptr, readerError(KLVReaderErrorLinkReset));
    if (auto transport = managerForTransportType()) {
        transport->reset();
    }
    clearReceiveBuffer();
    sequenceCounter_ = 0;
    setState(Idle);
    // A command sent after the reset must not be set idle by the abandoned one's completion.
    ++commandGeneration_;
    lastResendSequenceNumber_ = -1;
    invalidateTimer();
}

void KLVCommandManager::clearReceiveBuffer() {
    std::lock_guard lock(bufferMutex_);
    frameCutter_.clear();
}

} // namespace payment
