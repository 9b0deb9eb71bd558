/*
 * Searches for a fast bit rate that works in each direction of the audio link, first receiving,
 * then sending. A rate is the sample rate over a whole divider, so a lower divider is faster.
 * run() repeats step(), which lowers the divider until a trial fails, raises it until one
 * succeeds, and then checks the result with echoes of growing length. This blocks on a serial
 * queue, with its progress in one Run; the outcome goes to the completion on the main queue.
 */
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVPinPlusSpeedNegotiation.h"

#include "payment/ReaderManager/PinPlusReader/KLVCommandCode.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestEcho.h"
#include "payment/ReaderManager/PinPlusReader/KLVCommandPayloadRequestSetComParameters.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "platform/dispatch/MainQueue.h"

#include <semaphore>

namespace payment {

namespace {

// A failed verification leads to the raising state of the same direction, not back to lowering.
// From there the divider can just grow, so the search cannot circle between two rates and ends at
// kTooSlowDivider at the latest.
enum NegotiationState {
    LoweringReceive = 0,
    VerifyingReceive = 1,
    RaisingReceive = 2,
    LoweringSend = 3,
    VerifyingSend = 4,
    RaisingSend = 5,
    Finished = 6,
};

constexpr size_t kSendTrialEchoLength = 8;

} // namespace

struct KLVPinPlusSpeedNegotiation::Run {
    int64_t sendDivider = kStartDivider;
    int64_t receiveDivider = kStartDivider;
    int state = LoweringReceive;
    size_t echoLength = kFirstEchoLength;
    int rounds = 0;
    std::optional<platform::Error> error;
    float sampleRate = 0;
};

std::shared_ptr<KLVPinPlusSpeedNegotiation>
KLVPinPlusSpeedNegotiation::create(std::shared_ptr<KLVCommandManager> link,
                                   std::shared_ptr<KLVAudioManagerPPCom> modem) {
    return std::make_shared<KLVPinPlusSpeedNegotiation>(std::move(link), std::move(modem));
}

KLVPinPlusSpeedNegotiation::KLVPinPlusSpeedNegotiation(std::shared_ptr<KLVCommandManager> link,
                                                       std::shared_ptr<KLVAudioManagerPPCom> modem)
    : link_(std::move(link)), modem_(std::move(modem)) {}

void KLVPinPlusSpeedNegotiation::startSpeedNegotiationWithCompletionBlock(Completion completion) {
    // This refusal calls the completion directly, on the caller's thread and with zero for all
    // four values; past this point it comes on the main queue.
    if (link_->transportType() != KLVTransportTypeAudioPPCom || !modem_) {
        if (completion) {
            completion(0, 0, 0.0f, 0.0f, readerError(KLVReaderErrorNeedsManchesterTransport));
        }
        return;
    }
    auto state = std::make_shared<Run>();
    state->sampleRate = modem_->service().getHardwareSampleRate();
    modem_->setCommunicationSpeed(static_cast<unsigned long>(kStartDivider));
    link_->setStrictModeEnabled(false);
    if (!queue_) {
        queue_ = std::make_unique<platform::SerialQueue>(kQueueLabel);
    }
    queue_->async([self = shared_from_this(), state, completion = std::move(completion)]() mutable {
        self->run(*state);
        self->link_->setStrictModeEnabled(false);
        // The last reference goes to the main queue with the completion: the run's own queue
        // must never be destroyed on itself.
        platform::mainQueue().async([self, state, completion = std::move(completion)] {
            if (completion) {
                // Rates follow from the dividers: a sample rate of 44100 over 6 gives 7350. After
                // an error the dividers are those the run had reached, so a caller must look at
                // the error first.
                completion(state->sendDivider, state->receiveDivider,
                           state->sampleRate / static_cast<float>(state->sendDivider),
                           state->sampleRate / static_cast<float>(state->receiveDivider),
                           state->error);
            }
        });
    });
}

void KLVPinPlusSpeedNegotiation::run(Run& run) {
    while (run.state != Finished && !run.error) {
        step(run);
    }
}

void KLVPinPlusSpeedNegotiation::step(Run& run) {
    switch (run.state) {
    case LoweringReceive:
        lowerDivider(run, run.receiveDivider, VerifyingReceive, RaisingReceive, false);
        break;
    case RaisingReceive:
        raiseDivider(run, run.receiveDivider, VerifyingReceive, false);
        break;
    case VerifyingReceive:
        verify(run, LoweringSend, RaisingReceive);
        break;
    case LoweringSend:
        lowerDivider(run, run.sendDivider, VerifyingSend, RaisingSend, true);
        break;
    case RaisingSend:
        raiseDivider(run, run.sendDivider, VerifyingSend, true);
        break;
    case VerifyingSend:
        verify(run, Finished, RaisingSend);
        break;
    default:
        run.state = Finished;
        break;
    }
}

void KLVPinPlusSpeedNegotiation::lowerDivider(Run& run, int64_t& divider, int verificationState,
                                              int failureState, bool sending) {
    if (divider - 1 < kFastestDivider) {
        divider = kFastestDivider;
        run.state = verificationState;
        return;
    }
    // divider refers to a field of run, so it has to change before trial() reads it. After a
    // failure it keeps the failed value and raising steps back: if 7 works and 6 fails,
    // raiseDivider() tries 7 again.
    --divider;
    if (!trial(run, sending).success) {
        run.state = failureState;
    }
}

void KLVPinPlusSpeedNegotiation::raiseDivider(Run& run, int64_t& divider, int successState,
                                              bool sending) {
    if (++divider >= kTooSlowDivider) {
        run.error = readerError(KLVReaderErrorAudioSpeedOrDecoding);
        return;
    }
    if (trial(run, sending).success) {
        run.state = successState;
    }
}

void KLVPinPlusSpeedNegotiation::verify(Run& run, int nextState, int failureState) {
    auto outcome = send(KLVCommandPayloadRequestEcho::echoWithPayloadLength(
                            run.echoLength, static_cast<unsigned>(run.echoLength)),
                        KLVTimeoutEcho.count());
    if (outcome.error && outcome.error->code == KLVReaderErrorLinkReset) {
        run.error = outcome.error;
        return;
    }
    if (!outcome.success) {
        // Echo length and rounds are kept, so once a slower divider passes its trial, verification
        // resumes with the length that failed.
        run.state = failureState;
        return;
    }
    // One echo goes out per step. A length L is followed by 8L and 64L as long as they stay below
    // kLongestEchoLength; reaching it completes a round, and the next one starts from the first
    // length.
    run.echoLength *= 8;
    if (run.echoLength < kLongestEchoLength) {
        return;
    }
    run.echoLength = kFirstEchoLength;
    if (++run.rounds >= kVerificationRounds) {
        run.state = nextState;
        run.echoLength = kFirstEchoLength;
        run.rounds = 0;
    }
}

KLVPinPlusSpeedNegotiation::Outcome KLVPinPlusSpeedNegotiation::trial(Run& run, bool sending) {
    Outcome outcome;
    // The sending rate is set in the local modem and tried with a short echo; for the receiving
    // rate the command itself carries the new frequency, and its answer is the test.
    if (sending) {
        modem_->setCommunicationSpeed(static_cast<unsigned long>(run.sendDivider));
        outcome = send(KLVCommandPayloadRequestEcho::echoWithPayloadLength(
                           kSendTrialEchoLength, static_cast<unsigned>(kSendTrialEchoLength)),
                       KLVTimeoutEcho.count());
    } else {
        double frequency = run.sampleRate / static_cast<float>(run.receiveDivider);
        outcome =
            send(KLVCommandPayloadRequestSetComParameters::setComParametersPayloadWithFrequency(
                     frequency, std::nullopt),
                 KLVTimeoutSetComParametersSpeedNegotiation.count());
    }
    // A link reset ends the whole run, while other errors merely count as a failed trial. A stop
    // request is looked at after a successful trial.
    if (outcome.error && outcome.error->code == KLVReaderErrorLinkReset) {
        run.error = outcome.error;
    } else if (outcome.success && shouldStop()) {
        run.error = readerError(KLVReaderErrorStopped);
    }
    return outcome;
}

bool KLVPinPlusSpeedNegotiation::isConfirmingAnswer(const std::shared_ptr<KLVCommand>& answer) {
    const platform::Bytes* bytes =
        answer && answer->payloadData() ? &answer->payloadData()->payloadData() : nullptr;
    // A missing answer, a missing payload or one under four bytes counts as no confirmation, as
    // does a nonzero third or fourth byte.
    return bytes && bytes->size() >= 4 && (*bytes)[2] == 0 && (*bytes)[3] == 0;
}

KLVPinPlusSpeedNegotiation::Outcome
KLVPinPlusSpeedNegotiation::send(std::shared_ptr<KLVCommandPayload> payload, double timeout) {
    struct Wait {
        std::binary_semaphore done{0};
        Outcome outcome;
    };
    // The callback shares ownership of the wait, so the semaphore still exists while release()
    // returns, even if this function has already left. The outcome is written before the release.
    // acquire() has no time limit of its own: the run continues once the link calls back.
    auto wait = std::make_shared<Wait>();
    link_->sendCommandWithPayload(std::move(payload), timeout,
                                  [wait](const std::shared_ptr<KLVCommand>& response,
                                         const std::optional<platform::Error>& error) {
                                      wait->outcome.error = error;
                                      wait->outcome.success =
                                          !error && isConfirmingAnswer(response);
                                      wait->done.release();
                                  });
    wait->done.acquire();
    return wait->outcome;
}

} // namespace payment
