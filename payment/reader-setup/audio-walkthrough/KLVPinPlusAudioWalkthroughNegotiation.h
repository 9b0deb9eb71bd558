/*
 * Adapts KLVPinPlusSpeedNegotiation to the walkthrough's interface by forwarding start and stop to
 * the object it wraps. Starting takes a shared reference to the adapter itself, so an instance
 * must already be owned by a shared_ptr by then.
 */
#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVPinPlusSpeedNegotiation.h"
#include "payment/reader-setup/audio-walkthrough/KLVAudioWalkthroughReaderAccess.h"

#include <memory>

namespace payment {

// The reader stack's line speed negotiation as the walkthrough runs it.
class KLVPinPlusAudioWalkthroughNegotiation
    : public KLVAudioWalkthroughSpeedNegotiation,
      public std::enable_shared_from_this<KLVPinPlusAudioWalkthroughNegotiation> {
public:
    explicit KLVPinPlusAudioWalkthroughNegotiation(
        std::shared_ptr<KLVPinPlusSpeedNegotiation> negotiation)
        : negotiation_(std::move(negotiation)) {}

    void startSpeedNegotiationWithCompletionBlock(Completion completion) override;
    void stop() override { negotiation_->stop(); }

private:
    std::shared_ptr<KLVPinPlusSpeedNegotiation> negotiation_;
};

} // namespace payment
