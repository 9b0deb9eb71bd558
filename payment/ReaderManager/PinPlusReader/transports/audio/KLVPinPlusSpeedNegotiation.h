#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVCommandManager.h"
#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVAudioManagerPPCom.h"
#include "platform/dispatch/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace payment {

// Finds by trial the fastest speeds at which commands still cross the audio line through the
// Manchester modem: first the reader's sending speed (told to it as communication parameters),
// then the modem's own, each as a divider of the hardware sample rate, and each confirmed by
// three rounds of echoes of growing length.
class KLVPinPlusSpeedNegotiation : public std::enable_shared_from_this<KLVPinPlusSpeedNegotiation> {
public:
    using Completion =
        std::function<void(int64_t sendDivider, int64_t receiveDivider, float sendFrequency,
                           float receiveFrequency, const std::optional<platform::Error>& error)>;

    static constexpr const char* kQueueLabel = "com.kelvo.readerspeed";
    static constexpr int64_t kStartDivider = 8;
    static constexpr int64_t kFastestDivider = 4;
    static constexpr int64_t kTooSlowDivider = 21;
    static constexpr size_t kFirstEchoLength = 16;
    static constexpr size_t kLongestEchoLength = 2048;
    static constexpr int kVerificationRounds = 3;

    static std::shared_ptr<KLVPinPlusSpeedNegotiation>
    create(std::shared_ptr<KLVCommandManager> link, std::shared_ptr<KLVAudioManagerPPCom> modem);

    // Whether the reader's answer to a trial or an echo says it went through: a payload of at
    // least four bytes whose status word, its third and fourth, is 0000.
    static bool isConfirmingAnswer(const std::shared_ptr<KLVCommand>& answer);

    void startSpeedNegotiationWithCompletionBlock(Completion completion);
    void stop() { shouldStop_ = true; }
    bool shouldStop() const { return shouldStop_.load(); }
    void setShouldStop(bool stop) { shouldStop_ = stop; }

    KLVPinPlusSpeedNegotiation(std::shared_ptr<KLVCommandManager> link,
                               std::shared_ptr<KLVAudioManagerPPCom> modem);

private:
    struct Run;
    struct Outcome {
        bool success = false;
        std::optional<platform::Error> error;
    };

    void run(Run& run);
    void step(Run& run);
    void lowerDivider(Run& run, int64_t& divider, int verificationState, int failureState,
                      bool sending);
    void raiseDivider(Run& run, int64_t& divider, int successState, bool sending);
    void verify(Run& run, int nextState, int failureState);
    Outcome trial(Run& run, bool sending);
    Outcome send(std::shared_ptr<KLVCommandPayload> payload, double timeout);

    std::shared_ptr<KLVCommandManager> link_;
    std::shared_ptr<KLVAudioManagerPPCom> modem_;
    std::atomic<bool> shouldStop_{false};
    std::unique_ptr<platform::SerialQueue> queue_;
};

} // namespace payment
