/*
 * Connects the walkthrough to a ZUDReaderManager by passing most calls straight through, so trial
 * state, reader state and saved connections stay with the manager. The notification center and the
 * negotiation factory are handed in separately, and a negotiation is made only when the
 * walkthrough asks for one.
 */
#pragma once

#include "payment/ReaderManager/PinPlusReader/transports/audio/KLVPinPlusSpeedNegotiation.h"
#include "payment/checkout/ZUDReaderManager.h"
#include "payment/reader-setup/audio-walkthrough/KLVAudioWalkthroughReaderAccess.h"

#include <functional>
#include <memory>

namespace payment {

// The audio walkthrough's access to the reader manager and the reader stack.
class KLVReaderManagerAudioWalkthroughAccess : public KLVAudioWalkthroughReaderAccess {
public:
    // Makes the reader stack's negotiation over the link the manager uses; none when the
    // Manchester modem is not there.
    using NegotiationFactory = std::function<std::shared_ptr<KLVPinPlusSpeedNegotiation>()>;

    // Keeps references to the manager and the notification center, so both must outlive this
    // object. The factory is moved in and may be empty; newSpeedNegotiation then returns null.
    KLVReaderManagerAudioWalkthroughAccess(ZUDReaderManager& manager,
                                           platform::NotificationCenter& notifications,
                                           NegotiationFactory negotiations);

    // Returned by value: changing the copy has no effect on the manager until it is passed to
    // setupForReaderConfiguration.
    KLVPinPlusReaderConfiguration readerConfiguration() override;
    void beginConfigurationTrial() override { manager_.beginReaderConfigurationTrial(); }
    void endConfigurationTrial(bool commit) override {
        manager_.endReaderConfigurationTrial(commit);
    }
    void setupForReaderConfiguration(const KLVPinPlusReaderConfiguration& configuration) override {
        manager_.setupForReaderConfiguration(configuration);
    }
    void resetSavedReaderConnection() override { manager_.resetSavedReaderConnection(); }
    ZUDReaderManagerReaderState readerState() override { return manager_.readerState(); }
    bool isBluetoothSupported() override { return manager_.isBluetoothSupported(); }
    bool didAllowMicrophoneUsage() override { return manager_.didAllowMicrophoneUsage(); }
    // The block is handed on unchanged, so it runs on whatever thread the manager answers on;
    // callers must switch to the main queue themselves.
    void requestRecordingPermissionIfNecessary(std::function<void(bool granted)> block) override {
        manager_.requestRecordingPermissionIfNecessary(std::move(block));
    }
    void redetectPinPlus(std::function<void(bool success)> completion) override;
    void sendDisplayText(const std::string& text) override;
    Json connectionQualityIndicators() override;
    std::shared_ptr<KLVAudioWalkthroughSpeedNegotiation> newSpeedNegotiation() override;
    platform::NotificationCenter& notifications() override { return notifications_; }

private:
    ZUDReaderManager& manager_;
    platform::NotificationCenter& notifications_;
    NegotiationFactory negotiations_;
};

} // namespace payment
