/*
 * Lets a test play the reader manager and its speed negotiation, deciding itself when and how an
 * answer comes. Requests with a completion are stored and answered later by the test, while
 * display texts, resets and trial ends are recorded. The configuration is kept twice: setups
 * change the one in use, and the saved one follows at once outside a trial or at a committed end.
 * The events list is also open to a test's delegate, so the order of display texts and delegate
 * calls can be compared.
 */
#pragma once

#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/reader-setup/audio-walkthrough/KLVAudioWalkthroughReaderAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace payment::test {

// A speed negotiation that answers when the test says so; like the real one it keeps itself
// alive until it has answered.
class ScriptedNegotiation : public KLVAudioWalkthroughSpeedNegotiation,
                            public std::enable_shared_from_this<ScriptedNegotiation> {
public:
    // shared_from_this() requires that a shared_ptr already owns the object, as
    // newSpeedNegotiation() arranges. From here on the object owns itself, so one that is never
    // answered is never released.
    void startSpeedNegotiationWithCompletionBlock(Completion completion) override {
        completion_ = std::move(completion);
        self_ = shared_from_this();
    }
    // Counts the call and keeps the completion, so a test can still answer after the walkthrough
    // has given up.
    void stop() override { ++stops; }
    bool started() const { return completion_ != nullptr; }
    void answer(int64_t sendDivider, int64_t receiveDivider, float receiveFrequency,
                std::optional<platform::Error> error = std::nullopt) {
        auto completion = std::move(completion_);
        // Taking self_ out ends the self-ownership, and the local copy keeps the object alive
        // until the completion has returned.
        auto keep = std::move(self_);
        if (completion) {
            // The send frequency is derived from the divider: 5 gives 44100 / 5 = 8820. The
            // divider must not be zero.
            completion(sendDivider, receiveDivider, 44100.0f / static_cast<float>(sendDivider),
                       receiveFrequency, error);
        }
    }

    int stops = 0;

private:
    Completion completion_;
    std::shared_ptr<ScriptedNegotiation> self_;
};

// The reader manager as the walkthrough sees it, scripted by the test: the saved and the
// tried configuration, the reader state, the microphone answer, one pending detection at a
// time (with the transport it was asked on) and the negotiations made.
class ScriptedReaderAccess : public KLVAudioWalkthroughReaderAccess {
public:
    explicit ScriptedReaderAccess(int64_t savedTransport = KLVTransportTypeAudioPPCom) {
        saved.setTransportType(savedTransport);
        inUse = saved;
    }

    KLVPinPlusReaderConfiguration readerConfiguration() override { return inUse; }
    void beginConfigurationTrial() override { onTrial = true; }
    // Commit makes the configuration in use the saved one; otherwise the saved one comes back into
    // use. Either way the choice is appended to trialEnds.
    void endConfigurationTrial(bool commit) override {
        onTrial = false;
        trialEnds.push_back(commit);
        if (commit) {
            saved = inUse;
        } else {
            inUse = saved;
        }
    }
    void setupForReaderConfiguration(const KLVPinPlusReaderConfiguration& c) override {
        inUse = c;
        // During a trial the saved configuration stays untouched, which is what lets an abandoned
        // trial restore it.
        if (!onTrial) {
            saved = c;
        }
    }
    void resetSavedReaderConnection() override { ++resets; }
    ZUDReaderManagerReaderState readerState() override { return state; }
    bool isBluetoothSupported() override { return bluetoothSupported; }
    bool didAllowMicrophoneUsage() override { return microphoneAllowed; }
    void requestRecordingPermissionIfNecessary(std::function<void(bool)> block) override {
        permission = std::move(block);
    }
    void redetectPinPlus(std::function<void(bool)> completion) override {
        // The transport is noted when the question is asked, because the configuration may change
        // before the answer. A further request replaces the pending completion without calling it.
        detections.push_back(inUse.transportType());
        detection = std::move(completion);
    }
    void sendDisplayText(const std::string& text) override {
        displayTexts.push_back(text);
        events.push_back("display " + text);
    }
    Json connectionQualityIndicators() override {
        return Json{{"connection_type", "audio"}, {"events", Json::array()}, {"total", 1}};
    }
    std::shared_ptr<KLVAudioWalkthroughSpeedNegotiation> newSpeedNegotiation() override {
        auto negotiation = std::make_shared<ScriptedNegotiation>();
        // Kept weak so that a test can tell when the walkthrough and the negotiation itself have
        // let go.
        lastNegotiation = negotiation;
        return negotiation;
    }
    platform::NotificationCenter& notifications() override { return centre; }

    // Answers the pending detection.
    void answerDetection(bool success) {
        // Moved out before the call because the completion may ask for the next detection at once,
        // which stores a new function in this member.
        auto completion = std::move(detection);
        ASSERT_TRUE(completion) << "no detection pending";
        completion(success);
    }
    void postReaderTypeChange(ZUDReaderManagerReaderType to) {
        platform::Notification n{kZUDReaderManagerNotificationNameReaderChange, nullptr, {}};
        n.userInfo[kZUDReaderManagerNotificationKeyReaderTypeTo] =
            NSStringFromZUDReaderManagerReaderType(to);
        centre.post(n);
    }

    KLVPinPlusReaderConfiguration saved;
    KLVPinPlusReaderConfiguration inUse;
    bool onTrial = false;
    std::vector<bool> trialEnds;
    int resets = 0;
    ZUDReaderManagerReaderState state = ZUDReaderManagerReaderStatePluggedIn;
    bool bluetoothSupported = false;
    bool microphoneAllowed = true;
    std::function<void(bool)> permission;
    std::function<void(bool)> detection;
    std::vector<int64_t> detections;
    std::vector<std::string> displayTexts;
    std::vector<std::string> events;
    std::weak_ptr<ScriptedNegotiation> lastNegotiation;
    platform::NotificationCenter centre;
};

} // namespace payment::test
