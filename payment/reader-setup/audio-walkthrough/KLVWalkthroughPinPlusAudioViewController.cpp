/*
 * Leads the merchant through connecting a reader by audio cable. Construction starts a
 * configuration trial and picks the first screen; the first appearance asks for microphone
 * permission and then detects the reader, trying one modem and then the other. With
 * KLVTransportTypeAudioPPCom a found reader goes on to speed negotiation unless a finished one is
 * kept. Permission, detection and negotiation answers carry the run_ value they started with and
 * are dropped once it has moved on. Leaving ends the trial, saving the configuration only on
 * success.
 */
#include "payment/reader-setup/audio-walkthrough/KLVWalkthroughPinPlusAudioViewController.h"

#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/webservice/NRVCashierUserDefaults.h"

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/ReaderManager/PinPlusReader/KLVReaderError.h"
#include "payment/ReaderManager/PinPlusReader/KLVTransportType.h"
#include "payment/reader-setup/audio-walkthrough/KLVAnimatedImageView.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/IdleTimer.h"

#include <cstdio>

namespace payment {

using Self = KLVWalkthroughPinPlusAudioViewController;
using platform::ui::View;

namespace {

constexpr KLVButtonStyle kFilledButton = 1;
// The reader manager's line for the Manchester modem before any negotiation.
constexpr float kDefaultRecvFrequency = 3150.0f;
constexpr int64_t kDefaultSendDivider = 8;

bool isAudio(int64_t transport) {
    return transport == KLVTransportTypeAudioSonavex || transport == KLVTransportTypeAudioPPCom;
}

// The stored transports whose saved connection a failed or cancelled set-up does not keep.
bool forgetsSavedConnection(int64_t transport) {
    // Values above kKLVTransportTypeLast count as well, so a stored number this code does not know
    // is forgotten rather than kept.
    return transport == KLVTransportTypeNone || transport == KLVTransportTypeSocket ||
           transport == KLVTransportTypeBluetoothClassic || transport == KLVTransportTypeTest ||
           transport > kKLVTransportTypeLast;
}

// The format's one "%@" gets the support number.
std::string fillFormat(const std::string& format, const std::string& value) {
    const auto at = format.find("%@");
    if (at == std::string::npos) {
        return format;
    }
    // Skips the two characters of the marker: "Call %@ now" with "123" has it at 5, so the parts
    // are "Call ", "123" and the rest from 7, " now".
    return format.substr(0, at) + value + format.substr(at + 2);
}

} // namespace

// Instances have to be owned by a shared_ptr, because the callbacks reach the controller through
// weak_from_this.
std::shared_ptr<Self> Self::create(std::shared_ptr<KLVAudioWalkthroughReaderAccess> readers) {
    return std::make_shared<Self>(std::move(readers));
}

Self::KLVWalkthroughPinPlusAudioViewController(
    std::shared_ptr<KLVAudioWalkthroughReaderAccess> readers)
    : readers_(std::move(readers)) {
    // Comes before the first screen is chosen, because that choice reads the transport and
    // enforceCheckModeStep_, both settled here. A configuration that was not audio thus opens on
    // the mode check when the microphone is allowed and the reader is plugged in.
    setupReaderConfiguration();
    currentScreenType_ = KLVAudioWalkthroughScreenNone;
    isInitialAppearance_ = true;
    keepReaderPoweredOnSuccess_ = true;
    transitionToUpcomingScreenWithSuccess(false, false);
}

Self::~KLVWalkthroughPinPlusAudioViewController() {
    unregisterAndStopScanning();
    // The pending timer holds a plain pointer to this object, so it must not outlive it.
    cancelTimeout();
}

// The reader manager's own configuration is tried out: nothing is saved until the merchant
// leaves with a working set-up, so a saved Bluetooth reader survives a cancelled one.
void Self::setupReaderConfiguration() {
    // Runs again when detection changes modems; the flag keeps the changed settings from being
    // overwritten and the trial from being begun twice.
    if (!hasConnectionSettings_) {
        currentConnectionSettings_ = readers_->readerConfiguration();
        hasConnectionSettings_ = true;
        readers_->beginConfigurationTrial();
    }
    // Settings that are already audio pass through untouched. For others the transport is
    // replaced, while a receive frequency or send divider above zero is kept.
    if (!isAudio(currentConnectionSettings_.transportType())) {
        enforceCheckModeStep_ = true;
        initialSettingWasNotAudio_ = true;
        currentConnectionSettings_.setTransportType(KLVTransportTypeAudioPPCom);
        // A configuration of another transport has no line: the modem would start silent.
        if (currentConnectionSettings_.recvFrequency() <= 0) {
            currentConnectionSettings_.setRecvFrequency(kDefaultRecvFrequency);
        }
        if (currentConnectionSettings_.sendDivider() <= 0) {
            currentConnectionSettings_.setSendDivider(kDefaultSendDivider);
        }
    }
    readers_->setupForReaderConfiguration(currentConnectionSettings_);
}

void Self::viewDidLoad() {
    KLVWalkthroughReaderViewController::viewDidLoad();
    // The first screen was chosen before the walkthrough could hand itself to its buttons.
    showScreen(currentScreenType_, false);
}

void Self::viewWillAppear(bool animated) {
    KLVWalkthroughReaderViewController::viewWillAppear(animated);
    registerObservers();
    // Observers are registered on every appearance, but detection starts by itself only on the
    // first; after a later return it takes a button or a reader change.
    if (isInitialAppearance_) {
        isInitialAppearance_ = false;
        startInitialDetection();
    }
}

void Self::viewWillDisappear(bool animated) {
    KLVWalkthroughReaderViewController::viewWillDisappear(animated);
    unregisterAndStopScanning();
    abandonRun();
    // startSpeedNegotiation switches the idle timer off, and it is switched back on here, so the
    // phone may sleep again once the walkthrough is off screen.
    platform::ui::IdleTimer::setIdleTimerDisabled(false);
}

void Self::registerObservers() {
    // Removing an earlier observer first keeps one registration at most, even when the view
    // appears twice without disappearing in between.
    unregisterAndStopScanning();
    std::weak_ptr<ViewController> weak = weak_from_this();
    readerObserver_ = readers_->notifications().addObserver(
        kZUDReaderManagerNotificationNameReaderChange,
        [weak](const platform::Notification& notification) {
            if (auto self = std::static_pointer_cast<Self>(weak.lock())) {
                self->readerDidChange(notification);
            }
        });
}

void Self::unregisterAndStopScanning() {
    if (readerObserver_ != 0) {
        readers_->notifications().removeObserver(readerObserver_);
        readerObserver_ = 0;
    }
}

void Self::readerDidChange(const platform::Notification& notification) {
    const auto found = notification.userInfo.find(kZUDReaderManagerNotificationKeyReaderTypeTo);
    // The pointer form of any_cast gives null for a value of another type instead of throwing, so
    // a missing key and an unexpected type are both ignored below.
    const auto* type =
        found == notification.userInfo.end() ? nullptr : std::any_cast<std::string>(&found->second);
    if (!type) {
        return;
    }
    // A reader that turns up starts a detection without a button press; while one is already
    // going, retryConnectingToDevice turns the call away.
    if (*type == NSStringFromZUDReaderManagerReaderType(ZUDReaderManagerReaderTypePinPlus)) {
        retryConnectingToDevice();
    } else if (*type ==
               NSStringFromZUDReaderManagerReaderType(ZUDReaderManagerReaderTypeDeviceUnplugged)) {
        transitionToScreenType(KLVAudioWalkthroughScreenCheckPowerAndConnection);
    }
}

// Wraps an action so that it runs only while the controller is alive, still in the given run and
// not yet left. The weak reference keeps a waiting callback from prolonging the controller's life.
std::function<void()>
Self::guarded(uint64_t run, std::function<void(KLVWalkthroughPinPlusAudioViewController&)> action) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    return [weak, run, action = std::move(action)] {
        auto self = std::static_pointer_cast<Self>(weak.lock());
        if (self && self->run_ == run && !self->didLeave_) {
            action(*self);
        }
    };
}

// The system may answer on any thread; the walkthrough is touched on the main queue only.
void Self::startInitialDetection() {
    // Takes a new run number before asking. If a reader change starts a detection or the view
    // disappears while the question is open, run_ moves on and the late answer is dropped.
    const uint64_t run = ++run_;
    readers_->requestRecordingPermissionIfNecessary(
        [weak = std::weak_ptr<ViewController>(weak_from_this()), run](bool granted) {
            platform::mainQueue().async([weak, run, granted] {
                auto self = std::static_pointer_cast<Self>(weak.lock());
                if (!self || self->run_ != run || self->didLeave_) {
                    return;
                }
                if (granted) {
                    self->retryConnectingToDevice();
                } else {
                    // A refusal counts as a failed check, and with the microphone not allowed the
                    // next screen is the microphone one whatever was shown before.
                    self->transitionToUpcomingScreenWithSuccess(false, true);
                }
            });
        });
}

void Self::setCurrentScreenType(long type) {
    lastScreenType_ = currentScreenType_;
    currentScreenType_ = type;
}

bool Self::isReaderStateUnplugged() {
    return readers_->readerState() == ZUDReaderManagerReaderStateUnplugged;
}

long Self::upcomingScreenTypeForCompletedScreenType(long completed, bool success) {
    KLVAudioWalkthroughFacts facts;
    facts.transportType = currentConnectionSettings_.transportType();
    facts.negotiated = currentConnectionSettings_.hasFinishedSpeedNegotiation();
    facts.enforceCheckModeStep = enforceCheckModeStep_;
    // The reader manager is asked only after a failure, since the choice after a success does not
    // use these facts. The plug state matters only with the microphone allowed, because a refusal
    // is decided first.
    if (!success) {
        facts.microphoneAllowed = readers_->didAllowMicrophoneUsage();
        facts.readerUnplugged = facts.microphoneAllowed && isReaderStateUnplugged();
    }
    const auto next = upcomingAudioWalkthroughScreen(completed, success, facts);
    // Clearing the flag here limits the mode-first order to one pass; later choices then see it as
    // false.
    if (next.clearsEnforceCheckModeStep) {
        enforceCheckModeStep_ = false;
    }
    return next.screen;
}

void Self::transitionToUpcomingScreenWithSuccess(bool success, bool animated) {
    transitionToScreenType(upcomingScreenTypeForCompletedScreenType(currentScreenType_, success),
                           animated);
}

void Self::transitionToScreenType(long type, bool animated) {
    // A repeated failure that leads to the same screen leaves its page, its buttons and
    // lastScreenType_ as they are.
    if (type == currentScreenType_) {
        return;
    }
    if (animated && isViewLoaded()) {
        // The transition block is empty; applyScreen below makes the actual changes.
        View::transition(view(), platform::seconds(kTransitionSeconds),
                         platform::ui::Transition::CrossDissolve, [] {});
    }
    applyScreen(type, animated);
}

void Self::applyScreen(long type, bool animated) {
    setCurrentScreenType(type);
    showScreen(type, animated);
}

// Draws a screen without recording it as current, which lets viewDidLoad draw the first one again
// while lastScreenType_ stays correct. Label and scrolling are guarded because the constructor
// gets here before the view is loaded.
void Self::showScreen(long type, bool animated) {
    setButtons(buttonsForScreenType(type));
    setCarouselItems(itemsForScreenType(type));
    if (titleLabel()) {
        titleLabel()->setText(titleForScreenType(type).value_or(""));
    }
    // The buttons were just replaced, so the new ones have to be disabled again while work is
    // going on, for instance when detection passes into negotiation.
    if (activityView()) {
        setButtonsEnabled(false);
    }
    setLeftBarButtonItemVisible(type != KLVAudioWalkthroughScreenSpeedNegotiation, animated);
    if (isViewLoaded()) {
        scrollToColumnAtIndex(0, animated);
    }
    updateBluetoothItem(type);
}

void Self::updateBluetoothItem(long type) {
    const auto screen = audioWalkthroughScreen(type);
    // Clears the item explicitly, since the one from the previous screen would otherwise stay in
    // the bar.
    if (!screen || !screen->bluetoothItem || !readers_->isBluetoothSupported()) {
        navigationItem().setRightBarButtonItem(nullptr);
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setRightBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
        KLVSharedLocalizedString(std::string("PinPlusSetupButtonConnectionSelectionBT")),
        platform::ui::BarButtonItemStyle::Plain, [weak](platform::ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<Self>(weak.lock())) {
                self->switchFromCableToBluetooth();
            }
        }));
}

std::optional<std::string> Self::titleForScreenType(long type) const {
    const auto screen = audioWalkthroughScreen(type);
    if (!screen) {
        return std::nullopt;
    }
    return KLVSharedLocalizedString(std::string(screen->titleKey));
}

std::vector<std::shared_ptr<NRVCarouselItem>> Self::itemsForScreenType(long type) const {
    const auto screen = audioWalkthroughScreen(type);
    if (!screen) {
        return {};
    }
    std::string text = KLVSharedLocalizedString(std::string(screen->textKey));
    // Only this screen's text is a format; without filling it in, the merchant would see the
    // marker instead of the support number.
    if (type == KLVAudioWalkthroughScreenEndFailed) {
        text = fillFormat(text, supportPhoneNumberForDisplay());
    }
    auto item = std::make_shared<KLVCarouselItem>();
    item->setText(text);
    item->setImage(sharedImageWithName(screen->imageName));
    return {item};
}

std::shared_ptr<View> Self::newButton(const std::string& titleKey, std::function<void()> action) {
    auto button = KLVButton::buttonWithStyle(kFilledButton);
    button->setTitle(KLVSharedLocalizedString(titleKey));
    button->setAction("TouchInside", std::move(action));
    return button;
}

std::vector<View::Ptr> Self::buttonsForScreenType(long type) {
    const auto screen = audioWalkthroughScreen(type);
    if (!screen) {
        return {};
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Turns a member function into a button action. The action holds the controller weakly,
    // because the controller owns the buttons and a strong hold would form a cycle.
    auto on = [weak](void (Self::*operation)()) {
        return [weak, operation] {
            if (auto self = std::static_pointer_cast<Self>(weak.lock())) {
                ((*self).*operation)();
            }
        };
    };
    std::vector<View::Ptr> buttons;
    if (screen->retryButton) {
        buttons.push_back(
            newButton("PinPlusSetupButtonRetry", on(&Self::retryConnectionFromButton)));
    }
    // The call button needs both a support number and a device able to open it; otherwise the
    // failed screen offers just the retry.
    const auto phone = supportPhoneUrl();
    if (screen->callSupportButton && phone && platform::URLOpener::shared().canOpenURL(*phone)) {
        buttons.push_back(
            newButton("PinPlusSetupButtonCallSupport", on(&Self::callSupportFromButton)));
    }
    if (screen->doneButton) {
        buttons.push_back(
            newButton("PinPlusSetupButtonEndSuccess", on(&Self::dismissWithSuccessFromButton)));
    }
    return buttons;
}

platform::ui::Image::Ptr Self::sharedImageWithName(const std::string& name) {
    // A missing picture is replaced by an empty one of 1 by 1, so the carousel item still gets an
    // image.
    auto image = kelvoSharedImageNamed(name);
    return image ? image : platform::ui::Image::render({1, 1}, 1, [](auto&) {});
}

View::Ptr Self::columnPagingView(NRVColumnPagingScrollView& view, size_t column) {
    auto page = KLVWalkthroughReaderViewController::columnPagingView(view, column);
    auto images = std::dynamic_pointer_cast<KLVAnimatedImageView>(page);
    // Pages of another view type or without a sequence are returned unchanged. For the others the
    // start is delayed, and the weak reference lets the page go away before the delay is over.
    if (images && !images->animationImages().empty()) {
        std::weak_ptr<KLVAnimatedImageView> weak = images;
        platform::mainQueue().after(platform::seconds(kAnimationStartDelaySeconds), [weak] {
            if (auto imageView = weak.lock()) {
                imageView->startAnimating();
            }
        });
    }
    return page;
}

void Self::dismissFromButton() {
    dismissFromButton(false, false);
}

void Self::dismissWithSuccessFromButton() {
    dismissFromButton(true, false);
}

void Self::switchFromCableToBluetooth() {
    dismissFromButton(false, true);
}

void Self::dismissFromButton(bool setupSuccess, bool tryBTLE) {
    // The walkthrough finishes once: a second tap, or cancel after the Bluetooth switch, must not
    // end the trial or tell the delegate again.
    if (didLeave_) {
        return;
    }
    abandonRun();
    didLeave_ = true;
    readers_->endConfigurationTrial(setupSuccess);
    // Read after the trial has ended, so this is the configuration that remains and not the one
    // tried out. After a cancel that began with KLVTransportTypeNone, the audio transport is gone
    // again, None is found and the saved connection is reset.
    if (forgetsSavedConnection(readers_->readerConfiguration().transportType())) {
        readers_->resetSavedReaderConnection();
    }
    // Decided by the screen and not by setupSuccess: cancelling on the success screen logs no
    // failure, because the success was logged when the reader was detected.
    if (currentScreenType_ != KLVAudioWalkthroughScreenEndSuccess) {
        logQualityIndicators(kSetupFailedIdentifier);
    }
    // A delegate takes over the dismissal and is the only one to learn of tryBTLE; the base class
    // dismisses when there is none.
    if (auto d = delegate()) {
        d->walkthroughControllerDidFinishWithSuccess(*this, setupSuccess, tryBTLE);
        return;
    }
    KLVWalkthroughReaderViewController::dismissFromButton(setupSuccess);
}

// Starts a detection and returns true only if it did. It returns false after leaving, with the
// reader unplugged, which shows the connection screen instead, and while an earlier run is still
// going.
bool Self::retryConnectingToDevice() {
    if (didLeave_) {
        return false;
    }
    if (isReaderStateUnplugged()) {
        transitionToScreenType(KLVAudioWalkthroughScreenCheckPowerAndConnection);
        return false;
    }
    if (didStartAudioRetry_) {
        return false;
    }
    showActivityView();
    // Stays set through the second modem and a following negotiation, so reader changes in that
    // time start nothing new. endRun and speedNegotiationDidEnd clear it.
    didStartAudioRetry_ = true;
    redetect(true);
    return true;
}

// A run tries the configured modem and, when that fails, the other one once.
void Self::redetect(bool firstModem) {
    // The timeout and the answer share one run number, and whichever comes first wins. If run_
    // goes from 4 to 5 here, the first to arrive moves it to 6 in detectionDidEnd, and the other,
    // still holding 5, is ignored.
    const uint64_t run = ++run_;
    armTimeout(kDetectionTimeoutSeconds,
               guarded(run, [firstModem](Self& self) { self.detectionDidEnd(firstModem, false); }));
    std::weak_ptr<ViewController> weak = weak_from_this();
    readers_->redetectPinPlus([weak, run, firstModem](bool success) {
        auto self = std::static_pointer_cast<Self>(weak.lock());
        if (self && self->run_ == run && !self->didLeave_) {
            self->detectionDidEnd(firstModem, success);
        }
    });
}

void Self::detectionDidEnd(bool firstModem, bool success) {
    cancelTimeout();
    ++run_;
    // A success ends the search at once, and so does the failure of the second modem; only a first
    // failure goes on to the swap below.
    if (success || !firstModem) {
        proceedAfterAudioDetectionWithSuccess(success);
        return;
    }
    // The swap stays in the settings when the second modem fails too, so the next retry begins
    // with the modem tried last.
    switch (currentConnectionSettings_.transportType()) {
    case KLVTransportTypeAudioPPCom:
        currentConnectionSettings_.setTransportType(KLVTransportTypeAudioSonavex);
        break;
    case KLVTransportTypeAudioSonavex:
        currentConnectionSettings_.setTransportType(KLVTransportTypeAudioPPCom);
        break;
    default:
        proceedAfterAudioDetectionWithSuccess(false);
        return;
    }
    // The manager must have the other modem before detection is repeated, or it would search with
    // the one that just failed.
    setupReaderConfiguration();
    redetect(false);
}

void Self::proceedAfterAudioDetectionWithSuccess(bool success) {
    // This modem has no speed negotiation, so the run is over after detection and a success is
    // reported right away.
    if (currentConnectionSettings_.transportType() == KLVTransportTypeAudioSonavex) {
        endRun();
        transitionToUpcomingScreenWithSuccess(success);
        if (success) {
            proceedAfterDetection();
        }
        return;
    }
    // Comes before the screen is chosen: with the flag still set, a success would lead straight to
    // the success screen instead of the negotiation. Only the local settings change here, not the
    // manager's.
    if (currentConnectionSettings_.hasFinishedSpeedNegotiation() &&
        !shouldStartFlowBasedOnUserSettings_) {
        currentConnectionSettings_.setHasFinishedSpeedNegotiation(false);
    }
    transitionToUpcomingScreenWithSuccess(success);
    if (!success) {
        endRun();
        return;
    }
    if (!currentConnectionSettings_.hasFinishedSpeedNegotiation()) {
        startSpeedNegotiation();
        return;
    }
    // Only with a caller that keeps a negotiated line: nothing more to wait for.
    dismissActivityView();
}

// The walkthrough keeps no hold on the negotiation: it lives until it has answered.
void Self::startSpeedNegotiation() {
    platform::ui::IdleTimer::setIdleTimerDisabled(true);
    auto negotiation = readers_->newSpeedNegotiation();
    if (!negotiation) {
        // Ends like any failed negotiation, so the merchant gets the failed screen instead of
        // waiting for an answer that cannot come.
        speedNegotiationDidEnd({0, 0, 0}, readerError(KLVReaderErrorNeedsManchesterTransport));
        return;
    }
    const uint64_t run = ++run_;
    // negotiation_ is a weak reference, used just to stop a running negotiation on timeout or on
    // leaving.
    negotiation_ = negotiation;
    negotiationStarted_ = platform::mainQueue().clock().now();
    armTimeout(kNegotiationTimeoutSeconds, guarded(run, [](Self& self) {
                   if (auto running = self.negotiation_.lock()) {
                       running->stop();
                   }
                   self.speedNegotiationDidEnd({0, 0, 0}, readerError(KLVReaderErrorStopped));
               }));
    std::weak_ptr<ViewController> weak = weak_from_this();
    negotiation->startSpeedNegotiationWithCompletionBlock([weak, run](
                                                              int64_t sendDivider,
                                                              int64_t receiveDivider, float,
                                                              float receiveFrequency,
                                                              const std::optional<platform::Error>&
                                                                  error) {
        auto self = std::static_pointer_cast<Self>(weak.lock());
        if (self && self->run_ == run && !self->didLeave_) {
            self->speedNegotiationDidEnd({sendDivider, receiveDivider, receiveFrequency}, error);
        }
    });
}

// Common end for an answer, a timeout and a negotiation that could not be made. Raising run_ shuts
// out whichever of answer and timeout comes later.
void Self::speedNegotiationDidEnd(const NegotiatedSpeed& speed,
                                  const std::optional<platform::Error>& error) {
    cancelTimeout();
    ++run_;
    negotiation_.reset();
    didStartAudioRetry_ = false;
    // The new line is handed to the manager before proceedAfterDetection sends text to the reader.
    // The finished flag makes the last step choose the success screen; after an error the settings
    // stay as they were. The receive divider is only reported, not stored.
    if (!error) {
        currentConnectionSettings_.setRecvFrequency(speed.receiveFrequency);
        currentConnectionSettings_.setSendDivider(speed.sendDivider);
        currentConnectionSettings_.setHasFinishedSpeedNegotiation(true);
        readers_->setupForReaderConfiguration(currentConnectionSettings_);
        proceedAfterDetection();
        reportSpeedNegotiation(speed);
    }
    dismissActivityView();
    transitionToUpcomingScreenWithSuccess(!error);
}

void Self::reportSpeedNegotiation(const NegotiatedSpeed& speed) const {
    const double seconds =
        std::chrono::duration<double>(platform::mainQueue().clock().now() - negotiationStarted_)
            .count();
    // User defaults may be absent; the report then goes out without a merchant code.
    const auto& settings = webService().userDefaults();
    std::optional<std::string> merchantCode = settings ? settings->merchantCode() : std::nullopt;
    reportToAnalytics([&](KLVAnalytics& a) {
        a.logSpeedNegotiationWithDuration(seconds, merchantCode, speed.receiveDivider,
                                          speed.sendDivider);
    });
}

// Runs once the line is ready: after detection with KLVTransportTypeAudioSonavex, or after a
// successful negotiation. The delegate hears of the detection here and of the finished set-up only
// when the merchant leaves.
void Self::proceedAfterDetection() {
    logQualityIndicators(kSetupSuccessIdentifier);
    readers_->sendDisplayText(kDisplayTextOnSuccess);
    if (auto d = delegate()) {
        d->walkthroughControllerDidDetectWithSuccess(*this, true);
    }
}

void Self::logQualityIndicators(const char* identifier) {
    // Reading the indicators sets them back to zero, so a log entry covers the time since the
    // previous reading and a second call does not repeat the same figures.
    webService().logQualityIndicators(readers_->connectionQualityIndicators(),
                                      std::string(identifier), {});
}

void Self::endRun() {
    didStartAudioRetry_ = false;
    dismissActivityView();
}

// Leaving, or the screen going away, drops whatever is still outstanding.
void Self::abandonRun() {
    // Raised before stop is called, because a stopped negotiation still answers and that answer
    // must already be out of date.
    ++run_;
    cancelTimeout();
    if (auto running = negotiation_.lock()) {
        running->stop();
    }
    negotiation_.reset();
    if (didStartAudioRetry_ || activityView()) {
        endRun();
    }
}

// There is one timer for detection and negotiation together, so arming it replaces a pending one.
void Self::armTimeout(double seconds, std::function<void()> expired) {
    cancelTimeout();
    timeout_ = platform::mainQueue().after(platform::seconds(seconds), [this, expired] {
        // Cleared before the action runs, because the action may arm a new timer, as a first
        // detection timeout does for the second modem. Clearing afterwards would lose that timer's
        // number and leave it impossible to cancel.
        timeout_ = 0;
        expired();
    });
}

void Self::cancelTimeout() {
    // Zero means no timer is pending, which makes repeated calls harmless.
    if (timeout_ != 0) {
        platform::mainQueue().cancel(timeout_);
        timeout_ = 0;
    }
}

} // namespace payment
