/*
 * Runs the reader pairing screen as a state machine: setState records a state, then the provider's
 * configuration for it is painted as icon, message, buttons, pulse or carousel. While scanning, a
 * main-queue timer checks the device list at each interval and moves on to devices found or
 * nothing found. Taps, carousel selections and device provider callbacks lead to connecting and
 * its outcome; those callbacks are ignored while the screen is not showing. Closures hold the
 * screen weakly through self(), so a shared_ptr must own it before the view loads or scanning
 * starts.
 */
#include "payment/reader-setup/walkthrough/KLVWalkthroughVC.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/URLOpener.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace payment {

using namespace platform::ui;

namespace {

constexpr KLVColorStyle kBackgroundStyle = 2;
constexpr KLVColorStyle kMessageStyle = 18;
constexpr KLVColorStyle kTintStyle = 23;
constexpr KLVButtonStyle kButtonStyle = 1;
constexpr double kMessageFontSize = 18.0;
constexpr auto kStateTransition = std::chrono::milliseconds(500);

// Only these states add to errorCount_ in setState; given up is left out, being where the count
// leads.
bool isErrorState(unsigned state) {
    return state == KLVWalkthroughStateUnavailable || state == KLVWalkthroughStateNothingFound ||
           state == KLVWalkthroughStateConnectionFailed;
}

Color styleColor(KLVColorStyle style) {
    return colorForStyle(style).value_or(Color::black());
}

} // namespace

std::shared_ptr<KLVWalkthroughVC>
KLVWalkthroughVC::walkthroughForProvider(std::shared_ptr<KLVWalkthroughProviderProtocol> provider,
                                         std::weak_ptr<KLVWalkthroughVCDelegate> delegate) {
    std::shared_ptr<KLVWalkthroughVC> screen(new KLVWalkthroughVC(std::move(provider)));
    screen->setDelegate(std::move(delegate));
    // The device provider gets the screen here and not in the constructor, because no shared_ptr
    // owns the object while it is being constructed.
    screen->deviceProvider()->setDelegate(
        std::static_pointer_cast<KLVWalkthroughDeviceProviderDelegate>(screen));
    return screen;
}

KLVWalkthroughVC::KLVWalkthroughVC(std::shared_ptr<KLVWalkthroughProviderProtocol> provider)
    : provider_(std::move(provider)) {}

KLVWalkthroughVC::~KLVWalkthroughVC() {
    if (scanningTimer_) {
        platform::mainQueue().cancel(*scanningTimer_);
    }
}

std::shared_ptr<KLVWalkthroughVC> KLVWalkthroughVC::self() {
    return std::static_pointer_cast<KLVWalkthroughVC>(shared_from_this());
}

// The layout the screen's outlets live in: an icon in a square container, the message below
// it and two buttons side by side at the bottom.
void KLVWalkthroughVC::loadView() {
    auto root = make<View>();
    imageContainer_ = make<View>();
    imageView_ = make<ImageView>();
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    imageContainer_->addSubview(imageView_);
    labelUserMessage_ = make<Label>();
    labelUserMessage_->setNumberOfLines(0);
    labelUserMessage_->setTextAlignment(TextAlignment::Center);
    buttonPrimary_ = KLVButton::buttonWithStyle(kButtonStyle);
    buttonSecondary_ = KLVButton::buttonWithStyle(kButtonStyle);
    // The buttons belong to the screen's view, so a strong capture in their actions would make a
    // cycle that keeps the screen alive.
    std::weak_ptr<KLVWalkthroughVC> weak = self();
    buttonPrimary_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto screen = weak.lock()) {
            screen->buttonTappedAtIndex(0);
        }
    });
    buttonSecondary_->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto screen = weak.lock()) {
            screen->buttonTappedAtIndex(1);
        }
    });
    root->addSubview(imageContainer_);
    root->addSubview(labelUserMessage_);
    root->addSubview(buttonPrimary_);
    root->addSubview(buttonSecondary_);
    setView(root);
}

void KLVWalkthroughVC::viewDidLoad() {
    KLVViewController::viewDidLoad();
    deviceProvider()->setup();
    applyStyles();
    // Paints the state already held instead of calling setState, so previousState_ and errorCount_
    // stay untouched.
    updateForCurrentState();
}

void KLVWalkthroughVC::viewWillAppear(bool animated) {
    KLVViewController::viewWillAppear(animated);
    // Set before scanning starts: a provider that calls back at once would otherwise be ignored.
    onScreen_ = true;
    // A screen that comes back in another state, such as devices found or an error, keeps showing
    // it until the user or the provider acts.
    if (state_ == KLVWalkthroughStateInitial || state_ == KLVWalkthroughStateScanning) {
        startScanningIfPossible();
    }
    view().setNeedsLayout();
}

void KLVWalkthroughVC::viewWillDisappear(bool animated) {
    KLVViewController::viewWillDisappear(animated);
    // Cleared before the scan is stopped, so callbacks raised by stopping no longer change the
    // state.
    onScreen_ = false;
    // Stopping leaves state_ alone: a screen left while scanning is still in that state and scans
    // again in viewWillAppear.
    stopScanning();
    if (auto alert = currentAlertView()) {
        // Closing with the cancel index makes alertViewClickedButtonAtIndex return without
        // dialling.
        alert->dismissWithClickedButton(alert->cancelButtonIndex(), animated);
    }
}

void KLVWalkthroughVC::applyStyles() {
    view().setBackgroundColor(styleColor(kBackgroundStyle));
    buttonPrimary_->setStyle(kButtonStyle);
    buttonSecondary_->setStyle(kButtonStyle);
    labelUserMessage_->setFont(KelvoFont::kelvoBoldFontOfSize(kMessageFontSize));
    labelUserMessage_->setTextColor(styleColor(kMessageStyle));
}

double KLVWalkthroughVC::pulseAnimationOffset() const {
    // The extra width the pulse needs beyond the icon, in whole points: an icon of 220 gives 79.2,
    // so 79.
    return std::floor(imageViewWidth() * 0.36);
}

// Below the navigation bar by half the pulse offset, so the outer ring clears the bar; tall
// windows get a little more air.
double KLVWalkthroughVC::topMargin() const {
    // With a guide of 64 and an icon of 220 this is 64 + 39.5, rounded down to 103; a root view
    // taller than 480 makes it 118. Before the view is loaded the extra 15 is left out.
    double top = std::floor(topLayoutGuideLength() + pulseAnimationOffset() * 0.5);
    const auto* root = isViewLoaded() ? &const_cast<KLVWalkthroughVC*>(this)->view() : nullptr;
    if (root && root->bounds().height() > 480) {
        top += 15;
    }
    return top;
}

namespace {

constexpr double kSideMargin = 20;
constexpr double kButtonHeight = 44;
constexpr double kBottomMargin = 20;
constexpr double kInterButtonSpacing = 10;
constexpr double kMessageGap = 15;
// Room for four lines of the message; it stays close to the icon above it.
constexpr double kMessageHeight = 96;

} // namespace

void KLVWalkthroughVC::viewDidLayoutSubviews() {
    KLVViewController::viewDidLayoutSubviews();
    const Rect b = view().bounds();
    const double side = imageViewWidth();
    const Rect container{{std::floor((b.width() - side) * 0.5), topMargin()}, {side, side}};
    imageContainer_->setFrame(container);
    imageView_->setFrame({{0, 0}, {side, side}});
    const double buttonsTop = b.height() - kBottomMargin - kButtonHeight;
    layoutButtons(buttonsTop, b.width());
    const double messageTop = container.maxY() + kMessageGap;
    // The message takes what is left between icon and buttons, from 0 to 96 points. In a view 480
    // high with a guide of 64 and an icon of 220, the icon ends at 323, the message starts at 338
    // and the buttons at 416, which leaves 416 - 15 - 338 = 63. The lower bound keeps the height
    // from going negative when they meet.
    labelUserMessage_->setFrame(
        {{kSideMargin, messageTop},
         {b.width() - 2 * kSideMargin,
          std::clamp(buttonsTop - kMessageGap - messageTop, 0.0, kMessageHeight)}});
    // The pulse and the carousel are children of the root, not of the image container, so the
    // icon's centre is converted to root coordinates first.
    const Point iconCentre = imageView_->convert(imageView_->bounds().center(), &view());
    if (auto pulse = currentPulsatingView()) {
        const double width = imageView_->bounds().width() + pulseAnimationOffset();
        pulse->setFrame({{iconCentre.x - width * 0.5, iconCentre.y - width * 0.5}, {width, width}});
        // The margins are derived from the image view's bounds, so they are renewed after its
        // frame is set above.
        updatePulsatingLayoutMargins();
    }
    if (auto carousel = currentDeviceCarousel()) {
        carousel->setFrame(
            {{0, iconCentre.y - container.height() * 0.5}, {b.width(), container.height()}});
    }
}

// The two layouts of the button row: with a secondary title both buttons share it, the
// spacing between them winning over the primary's trailing edge; without one the primary
// spans the row.
void KLVWalkthroughVC::layoutButtons(double top, double width) {
    const double row = width - 2 * kSideMargin;
    if (buttonsShareRow_) {
        // For a width of 320 the row is 280 and each button 135 wide: the primary covers 20 to
        // 155, the secondary 165 to 300.
        const double each = std::floor((row - kInterButtonSpacing) * 0.5);
        buttonPrimary_->setFrame({{kSideMargin, top}, {each, kButtonHeight}});
        buttonSecondary_->setFrame({{width - kSideMargin - each, top}, {each, kButtonHeight}});
    } else {
        buttonPrimary_->setFrame({{kSideMargin, top}, {row, kButtonHeight}});
        // Collapsed to no width at the trailing edge, so it takes nothing from the primary.
        buttonSecondary_->setFrame({{width - kSideMargin, top}, {0, kButtonHeight}});
    }
}

// Enters a state and repaints, even when the state is the same as before. Error states are
// counted, and the one that reaches the provider's maximum is replaced by given up: with a maximum
// of 3, the third error shows given up and the count starts over. Other states do not clear the
// count, so errors add up across rescans and retries.
void KLVWalkthroughVC::setState(unsigned state) {
    if (isErrorState(state)) {
        // An error met straight from the initial state is not counted, since nothing has been
        // tried yet.
        if (state_ != KLVWalkthroughStateInitial) {
            ++errorCount_;
        }
        if (errorCount_ >= provider_->maxErrorCount()) {
            errorCount_ = 0;
            state = KLVWalkthroughStateGivenUp;
        }
    }
    // Kept for updateFromState, which treats scanning after scanning differently from a real
    // change of state.
    previousState_ = state_;
    state_ = state;
    updateForCurrentState();
}

void KLVWalkthroughVC::startScanningIfPossible() {
    auto devices = deviceProvider();
    // A running discovery keeps its timer and scan count, so repeated availability reports do not
    // restart the cycle.
    if (devices->isDiscovering()) {
        return;
    }
    // Clears a leftover timer and the scan count, so that two timers never run side by side and
    // the rounds count from zero.
    stopScanning();
    if (!devices->isAvailable()) {
        setState(KLVWalkthroughStateUnavailable);
    } else if (devices->supportsDiscovery()) {
        // Painted before discovery starts, so that an outcome the provider reports at once is not
        // covered by "scanning".
        setState(KLVWalkthroughStateScanning);
        devices->startDiscovery();
        scheduleScanCycle();
    } else {
        // A provider without discovery has no device list to choose from, so it is asked to
        // connect with no device named.
        connectToDevice(nullptr);
    }
}

// Arms a one-shot timer that arms its successor each time it fires, until stopScanning cancels it.
void KLVWalkthroughVC::scheduleScanCycle() {
    std::weak_ptr<KLVWalkthroughVC> weak = self();
    // scanInterval is in seconds and may have a fraction, hence the step through a double
    // duration.
    const auto interval = std::chrono::duration_cast<platform::Duration>(
        std::chrono::duration<double>(provider_->scanInterval()));
    scanningTimer_ = platform::mainQueue().after(interval, [weak] {
        if (auto screen = weak.lock()) {
            screen->scanningTimer_.reset();
            // The next round is armed before this one is evaluated, because the evaluation may
            // call stopScanning, which has to find the new timer in order to cancel it. In the
            // reverse order a timer would outlive the stop.
            screen->scheduleScanCycle();
            screen->timerFiredScanningForDevices();
        }
    });
}

// Ends discovery, the timer and the round count but leaves state_ to the caller. It can be called
// with no scan running, as startScanningIfPossible does.
void KLVWalkthroughVC::stopScanning() {
    deviceProvider()->stopDiscovery();
    if (scanningTimer_) {
        platform::mainQueue().cancel(*scanningTimer_);
        scanningTimer_.reset();
    }
    scanCount_ = 0;
}

void KLVWalkthroughVC::timerFiredScanningForDevices() {
    // The list is looked at only when the timer fires, so devices found early in an interval are
    // shown together at its end.
    if (!currentDevices().empty()) {
        stopScanning();
        setState(KLVWalkthroughStateDevicesFound);
        return;
    }
    ++scanCount_;
    // With a maximum of 3, the first two empty rounds repaint the scanning state and the third
    // ends in nothing found.
    if (scanCount_ >= provider_->maxScanCount()) {
        scanCount_ = 0;
        stopScanning();
        setState(KLVWalkthroughStateNothingFound);
        return;
    }
    // Setting the same state again hands the new scanCount_ to the provider through
    // configurationForState, which lets the content vary from round to round.
    setState(KLVWalkthroughStateScanning);
}

void KLVWalkthroughVC::buttonTappedAtIndex(size_t index) {
    // The action is looked up at the time of the tap. An index past the list, such as the second
    // button with one action, becomes no action and the tap does nothing.
    const auto configuration = configurationForState(state_);
    const unsigned action = index < configuration->buttonActions.size()
                                ? configuration->buttonActions[index]
                                : KLVWalkthroughButtonActionNone;
    switch (action) {
    case KLVWalkthroughButtonActionConnect:
    case KLVWalkthroughButtonActionRetryConnect:
        connectToCenteredDeviceIfPossible();
        break;
    case KLVWalkthroughButtonActionCallSupport:
        callSupport();
        break;
    case KLVWalkthroughButtonActionRescan:
        startScanningIfPossible();
        break;
    case KLVWalkthroughButtonActionDone:
        dismissWithSuccess(true, false);
        break;
    default:
        break;
    }
}

// Picks the target for both connect and retry: none for a provider without discovery, else the
// device centred in the carousel, else the one tried last.
void KLVWalkthroughVC::connectToCenteredDeviceIfPossible() {
    if (!deviceProvider()->supportsDiscovery()) {
        connectToDevice(nullptr);
        return;
    }
    if (auto carousel = currentDeviceCarousel()) {
        const auto centred = carousel->centeredIndexPath();
        if (!centred) {
            // With no cell centred there is no clear choice, so the tap is dropped and the state
            // stays.
            return;
        }
        const auto devices = currentDevices();
        const auto row = static_cast<size_t>(centred->row);
        // The device list may have become shorter than the carousel's rows; a row past its end
        // gives null, which connectToDevice turns into given up.
        connectToDevice(row < devices.size() ? devices[row] : nullptr);
        return;
    }
    // Reached when retrying after a failed connection, where no carousel is shown. The device is
    // held weakly, so if nobody else keeps it this is null and ends in given up.
    connectToDevice(lastConnectingDevice_.lock());
}

void KLVWalkthroughVC::connectToDevice(const KLVWalkthroughDeviceProviderDevice::Ptr& device) {
    // Null is a valid target only for a provider without discovery; otherwise it means the chosen
    // device is gone.
    if (!device && deviceProvider()->supportsDiscovery()) {
        setState(KLVWalkthroughStateGivenUp);
        return;
    }
    // The state shows "connecting" before the device provider is asked: a provider that
    // refuses the device at once reports a failure that must not be painted over.
    lastConnectingDevice_ = device;
    setState(KLVWalkthroughStateConnecting);
    deviceProvider()->connectToDevice(device);
}

void KLVWalkthroughVC::providerDidUpdateAvailability(
    KLVWalkthroughDeviceProviderProtocol& devices) {
    if (!onScreen_) {
        return;
    }
    if (devices.isAvailable()) {
        // Scanning starts whatever the present state, so a radio switched back on leads out of the
        // unavailable state unaided.
        startScanningIfPossible();
    } else if (state_ != KLVWalkthroughStateUnavailable) {
        // Reached only on the change to unavailable; a repeated report would otherwise add to
        // errorCount_ each time.
        stopScanning();
        setState(KLVWalkthroughStateUnavailable);
    }
}

void KLVWalkthroughVC::provider(KLVWalkthroughDeviceProviderProtocol& devices,
                                const KLVWalkthroughDevices&,
                                const std::optional<platform::Error>& error) {
    if (!onScreen_) {
        return;
    }
    if (error) {
        // A discovery error goes to given up directly, without passing through the error count.
        stopScanning();
        setState(KLVWalkthroughStateGivenUp);
        return;
    }
    if (devices.isAvailable()) {
        // News from discovery drops the device tried last, so a later retry does not aim at it.
        // The reported list itself is not read here; the scan timer picks it up through
        // currentDevices().
        lastConnectingDevice_.reset();
    }
}

void KLVWalkthroughVC::providerDidConnect(KLVWalkthroughDeviceProviderProtocol& devices,
                                          const KLVWalkthroughDeviceProviderDevice::Ptr&,
                                          const std::optional<platform::Error>& error) {
    if (!onScreen_) {
        return;
    }
    if (error) {
        // lastConnectingDevice_ is kept on failure, since the retry button needs it as its target.
        setState(KLVWalkthroughStateConnectionFailed);
        return;
    }
    lastConnectingDevice_.reset();
    // Saved while the device is still connected; the teardown follows.
    devices.saveConnectedDeviceAsDefault();
    devices.teardownAndDisconnect(false);
    setState(KLVWalkthroughStateConnected);
    if (auto listener = delegate()) {
        // Reports the detection only. The finish callback comes from dismissWithSuccess, for
        // instance when Done is tapped.
        listener->walkthroughControllerDidDetectWithSuccess(*this, true);
    }
}

void KLVWalkthroughVC::carouselDidSelectDevice(
    KLVDeviceCarousel&, const KLVWalkthroughDeviceProviderDevice::Ptr& device) {
    connectToDevice(device);
}

Image::Ptr KLVWalkthroughVC::carouselImageForDevice(
    KLVDeviceCarousel&, const KLVWalkthroughDeviceProviderDevice::Ptr& device, bool front) {
    return provider_->imageForDevice(device, front ? KLVWalkthroughDeviceAppearanceFront
                                                   : KLVWalkthroughDeviceAppearanceBack);
}

// The way out for Done, Cancel and the cable button, the last passing retryWithCable as true.
// Closing is left to the delegate when there is one; only without one does the screen dismiss
// itself.
void KLVWalkthroughVC::dismissWithSuccess(bool success, bool retryWithCable) {
    stopScanning();
    deviceProvider()->teardownAndDisconnect(false);
    if (auto listener = delegate()) {
        listener->walkthroughControllerDidFinishWithSuccess(*this, success, retryWithCable);
    } else {
        dismiss(true);
    }
}

// The call is offered only where something can dial the number.
void KLVWalkthroughVC::callSupport() {
    const auto url = KLVWalkthroughStateConfiguration::supportPhoneURL();
    std::vector<std::string> others;
    if (url && platform::URLOpener::shared().canOpenURL(*url)) {
        others.push_back(KLVSharedLocalizedString(std::string("Call")));
    }
    // With nothing to dial the alert still shows the number, with Cancel as its sole button.
    auto alert = AlertView::create(KLVWalkthroughStateConfiguration::supportPhoneNumber(), "",
                                   std::static_pointer_cast<AlertViewDelegate>(self()),
                                   KLVSharedLocalizedString(std::string("Cancel")), others);
    currentAlertView_ = alert;
    alert->show();
}

void KLVWalkthroughVC::alertViewClickedButtonAtIndex(AlertView& alert, long index) {
    if (index == alert.cancelButtonIndex()) {
        return;
    }
    // The alert carries only display text, so the URL is looked up and tested again; it may have
    // changed while the alert was open.
    const auto url = KLVWalkthroughStateConfiguration::supportPhoneURL();
    if (url && platform::URLOpener::shared().canOpenURL(*url)) {
        platform::URLOpener::shared().openURL(*url);
    }
}

KLVWalkthroughStateConfiguration::Ptr
KLVWalkthroughVC::configurationForState(unsigned state) const {
    // The repeat count has a meaning only while scanning; other states pass 0.
    const long repeat = state == KLVWalkthroughStateScanning ? static_cast<long>(scanCount_) : 0;
    return provider_->configurationForState(state, repeat, lastConnectingDevice_.lock());
}

void KLVWalkthroughVC::updateForCurrentState() {
    updateFromState(previousState_, state_);
}

// Paints the new state's content at once, then swaps the pulse and the carousel: scanning has the
// pulse, devices found has the carousel, the others have neither. A cross-dissolve follows, except
// between two scanning rounds.
void KLVWalkthroughVC::updateFromState(unsigned from, unsigned to) {
    appliedConfiguration_ = configurationForState(to);
    applyConfiguration(*appliedConfiguration_);
    bool flip = false;
    if (to == KLVWalkthroughStateScanning) {
        insertPulsatingViewIfNeeded();
        if (auto carousel = currentDeviceCarousel()) {
            carousel->removeFromSuperview();
        }
        if (from == KLVWalkthroughStateScanning) {
            // A further scanning round changes only the content; returning here lets the rings
            // pulse on without a pause.
            return;
        }
    } else {
        if (auto pulse = currentPulsatingView()) {
            pulse->removeFromSuperview();
        }
        if (to == KLVWalkthroughStateDevicesFound) {
            insertDeviceCarouselIfNeeded();
            flip = true;
        } else if (auto carousel = currentDeviceCarousel()) {
            carousel->removeFromSuperview();
        }
    }
    auto pulse = currentPulsatingView();
    // The pulse is halted for the dissolve and its former setting is restored on completion.
    const bool wasAnimating = pulse && pulse->isAnimating();
    if (pulse) {
        pulse->setAnimating(false);
    }
    std::weak_ptr<KLVWalkthroughVC> weak = self();
    View::transition(
        view(), kStateTransition, Transition::CrossDissolve, [] {},
        [weak, wasAnimating, flip](bool) {
            auto screen = weak.lock();
            if (!screen) {
                return;
            }
            if (auto pulse = screen->currentPulsatingView()) {
                pulse->setAnimating(wasAnimating);
            }
            // Looked up afresh because a later state may have removed the carousel during the half
            // second. The cells flip only once the dissolve is over.
            if (auto carousel = screen->currentDeviceCarousel(); carousel && flip) {
                carousel->flipAllCellsToBackSide();
            }
        });
}

void KLVWalkthroughVC::applyConfiguration(const KLVWalkthroughStateConfiguration& configuration) {
    // A state set before the view exists is not lost: viewDidLoad paints the current one.
    if (!isViewLoaded()) {
        return;
    }
    imageView_->setImage(configuration.icon);
    labelUserMessage_->setText(configuration.userMessage);
    applyBarButtons(configuration);
    // Both buttons are cleared first, so nothing of the former state remains when the new one has
    // fewer actions.
    buttonPrimary_->setHidden(true);
    buttonSecondary_->setHidden(true);
    buttonPrimary_->setTitle(std::string());
    buttonSecondary_->setTitle(std::string());
    buttonsShareRow_ = false;
    const auto& actions = configuration.buttonActions;
    if (!actions.empty()) {
        const auto first = provider_->localizedTitleForAction(actions[0], state_);
        // The secondary button depends on the primary: if the first action has no title, neither
        // is shown, even when a second action exists.
        if (first && !first->empty()) {
            buttonPrimary_->setTitle(*first);
            buttonPrimary_->setHidden(false);
            const unsigned second =
                actions.size() > 1 ? actions[1] : KLVWalkthroughButtonActionNone;
            const auto secondTitle = provider_->localizedTitleForAction(second, state_);
            if (secondTitle && !secondTitle->empty()) {
                buttonSecondary_->setTitle(*secondTitle);
                buttonSecondary_->setHidden(false);
                buttonsShareRow_ = true;
            }
        }
    }
    view().setNeedsLayout();
}

void KLVWalkthroughVC::applyBarButtons(const KLVWalkthroughStateConfiguration& configuration) {
    auto& item = navigationItem();
    std::weak_ptr<KLVWalkthroughVC> weak = self();
    if (configuration.showsCableButton) {
        // An item already in place is kept, so repaints such as those of each scanning round do
        // not replace it.
        if (!item.rightBarButtonItem()) {
            item.setRightBarButtonItem(std::make_shared<BarButtonItem>(
                KLVSharedLocalizedString(std::string("kelvo_pp_setup_try_cable")),
                BarButtonItemStyle::Plain, [weak](BarButtonItem&) {
                    if (auto screen = weak.lock()) {
                        screen->dismissWithSuccess(false, true);
                    }
                }));
        }
    } else {
        item.setRightBarButtonItem(nullptr);
    }
    if (configuration.showsCancelButton) {
        if (!item.leftBarButtonItem()) {
            item.setLeftBarButtonItem(
                std::make_shared<BarButtonItem>(SystemItem::Cancel, [weak](BarButtonItem&) {
                    if (auto screen = weak.lock()) {
                        screen->dismissWithSuccess(false, false);
                    }
                }));
        }
    } else {
        item.setLeftBarButtonItem(nullptr);
    }
}

void KLVWalkthroughVC::insertPulsatingViewIfNeeded() {
    if (currentPulsatingView() || !isViewLoaded()) {
        return;
    }
    auto pulse = make<KLVWalkthroughPulsatingView>();
    pulse->setTintColor(styleColor(kTintStyle));
    auto& root = view();
    const auto& children = root.subviews();
    size_t below = 0;
    // Finds the image container's index; inserting there moves the container up by one and leaves
    // the rings behind the icon. At index 0 the pulse becomes 0 and the container 1.
    while (below < children.size() && children[below] != imageContainer_) {
        ++below;
    }
    root.insertSubview(pulse, below);
    // Has to be set before the layout pass below, because viewDidLayoutSubviews finds the pulse
    // through it to set its frame and margins.
    currentPulsatingView_ = pulse;
    root.setNeedsLayout();
    root.layoutIfNeeded();
}

// The rings leave a fixed disc around the icon: the margin is what is left of the ring's
// radius once the disc is taken.
void KLVWalkthroughVC::updatePulsatingLayoutMargins() {
    auto pulse = currentPulsatingView();
    if (!pulse) {
        return;
    }
    // An icon of 260 in a large window gives (260 + 93 - 200) / 2 = 76.5; an icon of 220 in a
    // small one gives (220 + 79 - 170) / 2 = 64.5.
    const double disc = KLVWalkthroughStateConfiguration::isLargeWindow() ? 200 : 170;
    const double margin = (imageView_->bounds().width() + pulseAnimationOffset() - disc) * 0.5;
    pulse->setKlv_layoutMargins({margin, margin, margin, margin});
}

void KLVWalkthroughVC::insertDeviceCarouselIfNeeded() {
    if (!isViewLoaded()) {
        return;
    }
    if (auto carousel = currentDeviceCarousel()) {
        // A carousel already on screen is refilled in place, so no second one is stacked on it.
        carousel->updateForDevices(currentDevices());
        return;
    }
    auto& root = view();
    const Rect container = imageContainer_->frame();
    auto carousel = KLVDeviceCarousel::create(
        {{0, container.minY()}, {root.bounds().width(), container.height()}});
    // Delegate and data source are attached before updateForDevices below, so they are there when
    // the cells ask for their pictures.
    carousel->setCarouselDelegate(std::static_pointer_cast<KLVDeviceCarouselDelegate>(self()));
    carousel->setCarouselDataSource(std::static_pointer_cast<KLVDeviceCarouselDataSource>(self()));
    // Each cell has the size of the icon container, so the centred device sits where the icon is.
    carousel->flowLayout().setItemSize(container.size);
    // Off the iPad the provider's inset draws the cells together: an inset of 30 gives -20, so
    // neighbours overlap by 20 points.
    const double spacing = KLVIsPad() ? 10.0 : 10.0 - provider_->carouselItemSpacingInset();
    carousel->flowLayout().setMinimumLineSpacing(spacing);
    const auto& children = root.subviews();
    size_t above = 0;
    while (above < children.size() && children[above] != imageContainer_) {
        ++above;
    }
    // One place above the container, so the carousel covers the icon. The bound matters if the
    // container is not found: the loop then ends at the child count, and one more would be past
    // the end.
    root.insertSubview(carousel, std::min(above + 1, children.size()));
    currentDeviceCarousel_ = carousel;
    carousel->updateForDevices(currentDevices());
    root.setNeedsLayout();
}

} // namespace payment
