/*
 * Declares the controller that moves through one screen type at a time while reader detection and
 * speed negotiation finish asynchronously. Those two phases share the run number, the single timer
 * id and the weak negotiation handle, and an answer counts only for the run it was started under.
 * Each phase has a DidEnd method that receives its outcome, and the screen methods turn a
 * completed screen plus a success flag into the next one. Results go to the container through a
 * weakly held delegate.
 */
#pragma once

#include "payment/reader-setup/audio-walkthrough/KLVAudioWalkthroughReaderAccess.h"
#include "payment/reader-setup/audio-walkthrough/KLVAudioWalkthroughScreens.h"
#include "payment/reader-setup/audio-walkthrough/KLVCarouselItem.h"
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughPinPlusAudioViewControllerDelegate.h"
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughReaderViewController.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/ui/BarButtonItem.h"

#include <memory>
#include <optional>
#include <vector>

namespace payment {

// Sets up a DEZ+ reader on the audio cable: asks once for the microphone, detects the reader
// over the current audio modem and then the other one, negotiates the Manchester modem's line
// speed, and while detection fails leads the merchant through the usual causes (microphone,
// cable and power, switched on, volume, mode). The configuration is tried out, not saved,
// until the merchant leaves with a working set-up.
class KLVWalkthroughPinPlusAudioViewController : public KLVWalkthroughReaderViewController {
public:
    // Answers that never come end the wait through the failure path.
    static constexpr double kDetectionTimeoutSeconds = 30;
    // Four times the detection limit: negotiation may take 120 seconds where detection gets 30.
    static constexpr double kNegotiationTimeoutSeconds = 120;
    static constexpr double kTransitionSeconds = 0.5;
    static constexpr double kAnimationStartDelaySeconds = 0.5;
    static constexpr const char* kDisplayTextOnSuccess = "Kelvo";
    static constexpr const char* kSetupSuccessIdentifier = "pinplus#setup#success";
    static constexpr const char* kSetupFailedIdentifier = "pinplus#setup#failed";

    // Instances need shared ownership. The base's Cancel button captures weak_from_this(), which
    // is empty for an object that no shared_ptr owns, so Cancel would then silently do nothing.
    static std::shared_ptr<KLVWalkthroughPinPlusAudioViewController>
    create(std::shared_ptr<KLVAudioWalkthroughReaderAccess> readers);
    explicit KLVWalkthroughPinPlusAudioViewController(
        std::shared_ptr<KLVAudioWalkthroughReaderAccess> readers);
    ~KLVWalkthroughPinPlusAudioViewController() override;

    // Null when no delegate was set or it has since been destroyed, so callers must test the
    // result. The returned shared pointer keeps the delegate alive while the caller uses it.
    std::shared_ptr<KLVWalkthroughPinPlusAudioViewControllerDelegate> delegate() const {
        return delegate_.lock();
    }
    void setDelegate(std::weak_ptr<KLVWalkthroughPinPlusAudioViewControllerDelegate> d) {
        delegate_ = std::move(d);
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Returns a reference to the member, not a snapshot: it changes with the walkthrough and is
    // valid only as long as the controller. Copy it to keep the settings.
    const KLVPinPlusReaderConfiguration& currentConnectionSettings() const {
        return currentConnectionSettings_;
    }
    long currentScreenType() const { return currentScreenType_; }
    void setCurrentScreenType(long type);
    long lastScreenType() const { return lastScreenType_; }
    bool enforceCheckModeStep() const { return enforceCheckModeStep_; }
    bool initialSettingWasNotAudio() const { return initialSettingWasNotAudio_; }
    bool didStartAudioRetry() const { return didStartAudioRetry_; }
    bool shouldStartFlowBasedOnUserSettings() const { return shouldStartFlowBasedOnUserSettings_; }
    void setShouldStartFlowBasedOnUserSettings(bool v) { shouldStartFlowBasedOnUserSettings_ = v; }

    bool isReaderStateUnplugged();
    long upcomingScreenTypeForCompletedScreenType(long completed, bool success);
    void transitionToUpcomingScreenWithSuccess(bool success, bool animated = true);
    void transitionToScreenType(long type, bool animated = true);

    std::optional<std::string> titleForScreenType(long type) const;
    std::vector<std::shared_ptr<NRVCarouselItem>> itemsForScreenType(long type) const;
    std::vector<platform::ui::View::Ptr> buttonsForScreenType(long type);
    static platform::ui::Image::Ptr sharedImageWithName(const std::string& name);

    platform::ui::View::Ptr columnPagingView(NRVColumnPagingScrollView& view,
                                             size_t column) override;

    using KLVWalkthroughReaderViewController::dismissFromButton;
    // The using-declaration above is needed because declaring a dismissFromButton here hides the
    // base's overloads of that name. The one-bool form is not overridden, so a call with a single
    // argument runs the base's plain dismissal, not the two-argument form below.
    void dismissFromButton() override;
    void dismissWithSuccessFromButton() override;
    void switchFromCableToBluetooth();
    void dismissFromButton(bool setupSuccess, bool tryBTLE);
    // The result drives the retry button: on false, retryConnectionFromButton() in the base shakes
    // the pictures instead.
    bool retryConnectingToDevice() override;

private:
    void setupReaderConfiguration();
    void startInitialDetection();
    void registerObservers();
    void unregisterAndStopScanning();
    void readerDidChange(const platform::Notification& notification);
    void redetect(bool firstModem);
    void detectionDidEnd(bool firstModem, bool success);
    void proceedAfterAudioDetectionWithSuccess(bool success);
    void startSpeedNegotiation();
    // The fields have no default values, so an instance declared without an initialiser holds
    // indeterminate numbers. Fill in all three before passing it on.
    struct NegotiatedSpeed {
        int64_t sendDivider;
        int64_t receiveDivider;
        float receiveFrequency;
    };
    void reportSpeedNegotiation(const NegotiatedSpeed& speed) const;
    // A speed is passed even when there is an error, so look at `error` before using the numbers.
    void speedNegotiationDidEnd(const NegotiatedSpeed& speed,
                                const std::optional<platform::Error>& error);
    void proceedAfterDetection();
    void endRun();
    void abandonRun();
    void armTimeout(double seconds, std::function<void()> expired);
    void cancelTimeout();
    void logQualityIndicators(const char* identifier);
    void applyScreen(long type, bool animated);
    void showScreen(long type, bool animated);
    void updateBluetoothItem(long type);
    std::shared_ptr<platform::ui::View> newButton(const std::string& titleKey,
                                                  std::function<void()> action);
    // Runs `action` on this walkthrough when it still exists and `run` is still current.
    std::function<void()>
    guarded(uint64_t run, std::function<void(KLVWalkthroughPinPlusAudioViewController&)> action);

    std::shared_ptr<KLVAudioWalkthroughReaderAccess> readers_;
    KLVPinPlusReaderConfiguration currentConnectionSettings_;
    // The settings are a value member and cannot be null, so a separate flag has to tell filled-in
    // settings from default-constructed ones.
    bool hasConnectionSettings_ = false;
    long currentScreenType_ = KLVAudioWalkthroughScreenNone;
    long lastScreenType_ = KLVAudioWalkthroughScreenNone;
    bool enforceCheckModeStep_ = false;
    bool initialSettingWasNotAudio_ = false;
    // The one flag that starts out true. A view can appear more than once in its life, for
    // instance after a screen covering it goes away, so work for the first appearance needs this
    // marker.
    bool isInitialAppearance_ = true;
    bool didStartAudioRetry_ = false;
    bool keepReaderPoweredOnSuccess_ = false;
    bool shouldStartFlowBasedOnUserSettings_ = false;
    bool didLeave_ = false;
    // Weak, so that a container which owns the walkthrough and is also its delegate does not form
    // an ownership cycle.
    std::weak_ptr<KLVWalkthroughPinPlusAudioViewControllerDelegate> delegate_;
    platform::NotificationCenter::ObserverId readerObserver_ = 0;
    // Each detection run or negotiation gets a number; answers of an older one are dropped.
    uint64_t run_ = 0;
    // Room for one timer only: arming a second while the first is pending would lose the first id,
    // and with it the means to cancel that timer.
    platform::TimerId timeout_ = 0;
    // Does not keep the negotiation alive. Lock it and test for null before each use.
    std::weak_ptr<KLVAudioWalkthroughSpeedNegotiation> negotiation_;
    // Value-initialised, so it is no real start time until a negotiation has begun; a duration
    // computed from it before then is meaningless.
    platform::TimePoint negotiationStarted_{};
};

} // namespace payment
