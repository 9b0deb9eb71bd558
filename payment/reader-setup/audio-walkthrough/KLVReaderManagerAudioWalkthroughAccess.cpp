/*
 * Carries out the walkthrough's calls that need more than plain forwarding: it fills in defaults
 * where the manager has no configuration or reader, narrows the detection answer to its success
 * flag and wraps a new negotiation for the walkthrough.
 */
#include "payment/reader-setup/audio-walkthrough/KLVReaderManagerAudioWalkthroughAccess.h"

#include "payment/reader-setup/audio-walkthrough/KLVPinPlusAudioWalkthroughNegotiation.h"

namespace payment {

KLVReaderManagerAudioWalkthroughAccess::KLVReaderManagerAudioWalkthroughAccess(
    ZUDReaderManager& manager, platform::NotificationCenter& notifications,
    NegotiationFactory negotiations)
    : manager_(manager), notifications_(notifications), negotiations_(std::move(negotiations)) {}

KLVPinPlusReaderConfiguration KLVReaderManagerAudioWalkthroughAccess::readerConfiguration() {
    return manager_.readerConfiguration().value_or(KLVPinPlusReaderConfiguration{});
}

void KLVReaderManagerAudioWalkthroughAccess::redetectPinPlus(
    std::function<void(bool success)> completion) {
    manager_.redetectPinPlus([completion = std::move(completion)](bool success, auto, auto) {
        if (completion) {
            completion(success);
        }
    });
}

void KLVReaderManagerAudioWalkthroughAccess::sendDisplayText(const std::string& text) {
    manager_.sendDisplayText(text, 0.0, {});
}

Json KLVReaderManagerAudioWalkthroughAccess::connectionQualityIndicators() {
    auto* reader = manager_.pinplusReader();
    // Reading also resets the statistics; without a reader the caller gets an empty object rather
    // than null.
    return reader ? reader->getAndResetConnectionQualityIndicatorDict() : Json::object();
}

std::shared_ptr<KLVAudioWalkthroughSpeedNegotiation>
KLVReaderManagerAudioWalkthroughAccess::newSpeedNegotiation() {
    auto negotiation = negotiations_ ? negotiations_() : nullptr;
    // Covers both an empty factory and one that returns nothing, so callers have to check for null
    // before starting.
    if (!negotiation) {
        return nullptr;
    }
    return std::make_shared<KLVPinPlusAudioWalkthroughNegotiation>(std::move(negotiation));
}

} // namespace payment
