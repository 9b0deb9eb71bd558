#include "payment/reader-setup/audio-walkthrough/KLVPinPlusAudioWalkthroughNegotiation.h"

namespace payment {

// The completion holds this object, so it lives exactly until it has answered.
void KLVPinPlusAudioWalkthroughNegotiation::startSpeedNegotiationWithCompletionBlock(
    Completion completion) {
    negotiation_->startSpeedNegotiationWithCompletionBlock(
        [self = shared_from_this(), completion = std::move(completion)](
            int64_t sendDivider, int64_t receiveDivider, float sendFrequency,
            float receiveFrequency, const std::optional<platform::Error>& error) mutable {
            auto done = std::move(completion);
            self.reset();
            if (done) {
                done(sendDivider, receiveDivider, sendFrequency, receiveFrequency, error);
            }
        });
}

} // namespace payment
