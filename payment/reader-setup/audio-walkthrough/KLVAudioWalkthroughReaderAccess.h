#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVPinPlusReaderConfiguration.h"
#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace payment {

// One line speed negotiation of the Manchester modem, as the audio walkthrough runs it.
class KLVAudioWalkthroughSpeedNegotiation {
public:
    using Completion =
        std::function<void(int64_t sendDivider, int64_t receiveDivider, float sendFrequency,
                           float receiveFrequency, const std::optional<platform::Error>& error)>;

    virtual ~KLVAudioWalkthroughSpeedNegotiation() = default;
    // Calls `completion` once on the main queue; the negotiation keeps itself alive until then.
    virtual void startSpeedNegotiationWithCompletionBlock(Completion completion) = 0;
    // Ends a running negotiation early (it still answers, with an error).
    virtual void stop() = 0;
};

// What the audio walkthrough uses of the reader manager and the reader stack. Every answer
// arrives on the main queue except the microphone answer, which may come from any thread.
class KLVAudioWalkthroughReaderAccess {
public:
    virtual ~KLVAudioWalkthroughReaderAccess() = default;

    virtual KLVPinPlusReaderConfiguration readerConfiguration() = 0;
    // Configurations set between the two are used but not saved; the end saves the one in
    // use (`commit`) or brings the saved one back.
    virtual void beginConfigurationTrial() = 0;
    virtual void endConfigurationTrial(bool commit) = 0;
    virtual void
    setupForReaderConfiguration(const KLVPinPlusReaderConfiguration& configuration) = 0;
    virtual void resetSavedReaderConnection() = 0;

    virtual ZUDReaderManagerReaderState readerState() = 0;
    virtual bool isBluetoothSupported() = 0;
    virtual bool didAllowMicrophoneUsage() = 0;
    virtual void requestRecordingPermissionIfNecessary(std::function<void(bool granted)> block) = 0;
    virtual void redetectPinPlus(std::function<void(bool success)> completion) = 0;
    virtual void sendDisplayText(const std::string& text) = 0;
    // The link statistics since the last call; they start again from zero.
    virtual Json connectionQualityIndicators() = 0;
    virtual std::shared_ptr<KLVAudioWalkthroughSpeedNegotiation> newSpeedNegotiation() = 0;
    // Where the reader manager posts its reader changes.
    virtual platform::NotificationCenter& notifications() = 0;
};

} // namespace payment
