// The card reader screen's instruction text, its answers to the reader manager's reader
// changes and the reader set-up walkthrough.
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/ReaderManager/PinPlusReader/transports/bluetooth/KLVBluetoothReader.h"
#include "payment/screens/KLVPaymentCardReaderVC.h"
#include "payment/screens/KLVReaderSetupScreens.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/BarButtonItem.h"

#include <any>

namespace payment {

namespace {

constexpr int64_t kTransportBluetoothLE = 3;

// Gives nullopt both when the key is absent and when the stored value is not a std::string: the
// pointer form of any_cast returns null on another type instead of throwing. A value stored as a
// plain char pointer therefore also reads as missing.
std::optional<std::string> userInfoString(const platform::Notification& notification,
                                          const char* key) {
    auto found = notification.userInfo.find(key);
    if (found == notification.userInfo.end()) {
        return std::nullopt;
    }
    if (const auto* text = std::any_cast<std::string>(&found->second)) {
        return *text;
    }
    return std::nullopt;
}

bool isWakeable(const std::shared_ptr<KLVBluetoothReader>& reader) {
    return reader && reader->readerWake() == KLVBluetoothReaderWakeSupported;
}

} // namespace

// Both helpers are called without a test because each returns at once when isPinDeviceCheckout()
// does not suit it. One pass therefore writes the instruction label from one of them only.
void KLVPaymentCardReaderVC::updateLabels() {
    updateLabelsPinPlus();
    updateLabelsNoPinPlus();
}

// The first matching case wins. A wakeable Bluetooth LE reader, or a checkout already under way,
// gives the follow-the-reader text whatever the link looks like. After that the link decides: a
// Bluetooth reader that is not connected but has a known peripheral name gives the power-on text,
// and one without a name gives the set-up text.
void KLVPaymentCardReaderVC::updateLabelsPinPlus() {
    if (!isPinDeviceCheckout()) {
        return;
    }
    auto& readers = readerManager();
    const auto& configuration = readers.readerConfiguration();
    bool wakeMode = configuration && configuration->transportType() == kTransportBluetoothLE &&
                    isWakeable(configuration->bluetoothReader());
    std::string key;
    if (wakeMode || rejectStartingCheckout_) {
        key = "PinPlusCheckoutLabelFollowReaderInstructions";
    } else if (readers.connectionType() != ZUDConnectionTypeAudio) {
        if (readers.bluetoothReaderIsConnected()) {
            key = "PinPlusCheckoutLabelFollowReaderInstructions";
        } else if (readers.bluetoothPeripheralName()) {
            key = "PinPlusCheckoutLabelPowerOnReader";
        } else {
            // labelTextPinPlusSetup() is shown as it comes and is not looked up as a key, so this
            // case returns before the lookup at the end.
            instructionLabel().setText(labelTextPinPlusSetup());
            return;
        }
    } else if (readers.readerState() == ZUDReaderManagerReaderStateUnplugged) {
        key = "PinPlusCheckoutLabelPlugInReader";
    } else {
        key = "PinPlusCheckoutLabelPowerOnReader";
    }
    instructionLabel().setText(KLVSharedLocalizedString(key));
}

void KLVPaymentCardReaderVC::updateLabelsNoPinPlus() {
    if (isPinDeviceCheckout()) {
        return;
    }
    auto key = labelTextNoPinPlus();
    instructionLabel().setText(key ? KLVSharedLocalizedString(*key) : std::string());
}

// Returns a localization key rather than text; nullopt makes updateLabelsNoPinPlus empty the
// label. A card held in lastCardRead_ outranks the reader state. The call is not a pure query,
// since the failed-read case also schedules a refresh.
std::optional<std::string> KLVPaymentCardReaderVC::labelTextNoPinPlus() {
    if (lastCardRead_) {
        return "ZUDCardSwipeVC_CardLabelTextGotCard";
    }
    switch (readerManager().readerState()) {
    case ZUDReaderManagerReaderStateUnknown:
    case ZUDReaderManagerReaderStateUnplugged:
        return "CheckoutReaderScreenLabelTextInsertReader";
    case ZUDReaderManagerReaderStateDeterminingReader:
        return "ZUDCardSwipeVC_CardLabelTextStartingReader";
    case ZUDReaderManagerReaderStateReading:
        return "ZUDCardSwipeVC_CardLabelTextReading";
    case ZUDReaderManagerReaderStateGotCard:
        return "ZUDCardSwipeVC_CardLabelTextGotCard";
    case ZUDReaderManagerReaderStateReadFailed:
        return "ZUDCardSwipeVC_CardLabelTextFailedReading";
    case ZUDReaderManagerReaderStatePluggedIn:
        if (!hasValidReader()) {
            return "CheckoutReaderScreenLabelTextInsertReader";
        }
        if (!readerManager().anyDatecsReaderIsPluggedIn()) {
            return "ZUDCardSwipeVC_CardLabelTextStartingReader";
        }
        // readerStateChanged sets this flag on a failed read. It keeps the failure text up after
        // the reader has gone back to PluggedIn, where the press-button text would otherwise
        // replace it at once.
        if (firstReadFailed_) {
            scheduleReadFailedRefresh();
            return "ZUDCardSwipeVC_CardLabelTextFailedReading";
        }
        return "ZUDCardSwipeVC_CardLabelTextPressButton";
    default:
        return std::nullopt;
    }
}

// The failure text stays for a while, then gives way to the normal text.
void KLVPaymentCardReaderVC::scheduleReadFailedRefresh() {
    // updateLabels can run many times while the failure text is up; the flag keeps that to one
    // pending refresh.
    if (labelUpdateDispatched_) {
        return;
    }
    labelUpdateDispatched_ = true;
    afterDelay(kReadFailedTextSeconds, [](KLVPaymentCardReaderVC& self) {
        // The order matters. firstReadFailed_ has to be cleared before updateLabels, or
        // labelTextNoPinPlus would choose the failure text again. labelUpdateDispatched_ is
        // cleared last, so nothing run by updateLabels can queue a second refresh.
        self.firstReadFailed_ = false;
        self.updateLabels();
        self.labelUpdateDispatched_ = false;
    });
}

void KLVPaymentCardReaderVC::readerStateChanged(const platform::Notification& notification) {
    auto to = userInfoString(notification, kZUDReaderManagerNotificationKeyReaderStateTo);
    if (!to || *to == kZUDReaderManagerReaderStateGotCard) {
        return;
    }
    auto from = userInfoString(notification, kZUDReaderManagerNotificationKeyReaderStateFrom);
    // Only the step from DeterminingReader to PluggedIn counts as a detection. If the notification
    // has no previous state, the empty optional compares unequal and this stays false, so the
    // reader is not started from here.
    bool detected = *to == kZUDReaderManagerReaderStatePluggedIn &&
                    from == std::string(kZUDReaderManagerReaderStateDeterminingReader);
    if ((detected || *to == kZUDReaderManagerReaderStateUnknown) && !hasValidReader()) {
        if (isPinDeviceCheckout()) {
            // Held strongly: the re-check runs even when the screen is on its way out.
            auto held = self();
            platform::mainQueue().after(platform::seconds(kRecheckSeconds), [held] {
                held->checkForReaderCommunicationAndProceedToCheckout();
            });
            return;
        }
        showPinPlusRetryButton_ = true;
        updateLabels();
        updateUIElementsAnimated(true);
        return;
    }
    // Read once, because the completion handler further down captures this value and starts the
    // animation according to the reader type at the time of the change, not at the time the update
    // ends.
    bool audio = ZUDReaderManager::isAnyDatecsReaderType(readerManager().readerType());
    if (audio && *to == kZUDReaderManagerReaderStateReadFailed) {
        firstReadFailed_ = true;
        startCardReaderCommunication();
    }
    updateLabels();
    if (*to == kZUDReaderManagerReaderStateUnplugged) {
        if (cardReaderAnimationView_) {
            cardReaderAnimationView_->stopAnimation();
        }
        showPinPlusRetryButton_ = false;
        updateUIElementsAnimated(true);
        if (audio) {
            readerManager().shutdownReader();
        }
    } else if (detected) {
        startCardReaderCommunication();
        auto weak = weakSelf();
        updateUIElementsAnimated(true, [weak, audio](bool) {
            auto self = weak.lock();
            if (self && audio && self->cardReaderAnimationView_) {
                self->cardReaderAnimationView_->startAnimation();
            }
        });
    }
    // Reading is the one state that may keep the spinner which
    // checkForReaderCommunicationAndProceedToCheckout shows when it starts a card read; every
    // other state that gets this far hides it.
    if (*to != kZUDReaderManagerReaderStateReading && cardReaderAnimationView_) {
        cardReaderAnimationView_->hideActivityIndicator();
    }
    updateReaderViewForReaderType(readerManager().readerType());
}

// Reader set-up.

bool KLVPaymentCardReaderVC::needsToOpenPinPlusWalkthrough() {
    if (!isPinDeviceCheckout()) {
        return false;
    }
    auto& readers = readerManager();
    if (readers.connectionType() == ZUDConnectionTypeAudio) {
        return !readers.userHasSavedConnectionType();
    }
    // The reader's saved link, not the record's in-memory reader, which only a live connection
    // fills: a saved wakeable reader is set up even while it is still asleep.
    auto last = readers.lastKnownReader();
    if (last && last->readerConfiguration() &&
        isWakeable(last->readerConfiguration()->bluetoothReader())) {
        return !readers.userHasSavedConnectionType();
    }
    // Without a wakeable saved reader, the live link decides. A reader that is connected, or has a
    // connection request pending, needs no walkthrough; only when both are false is it opened.
    return !readers.bluetoothReaderIsConnected() &&
           !readers.bluetoothReaderIsPendingConnectionRequest();
}

void KLVPaymentCardReaderVC::presentPinPlusWalkthrough() {
    auto setup = terminalSetup();
    if (!setup) {
        return;
    }
    setup->setModalPresentationStyle(platform::ui::ModalPresentationStyle::OverFullScreen);
    // Set only once there is a set-up screen to present. handleFailedRedetection reads it to open
    // the walkthrough by itself the first time and to offer just the button and a text afterwards.
    didPresentPinPlusSetupBefore_ = true;
    present(setup, true);
}

bool KLVPaymentCardReaderVC::needsToPreventShowingPinPlusWalkthroughButton() {
    return navigationItem().rightBarButtonItem() || !isPinDeviceCheckout() ||
           rejectStartingCheckout_ || modalView_;
}

// The conditions are tested here and again in addPinPlusWalkthroughButtonIfNeeded, because a
// checkout may start or a button may appear during the delay. Calling this twice is harmless for
// the same reason: the second delayed call finds the right bar button set and returns.
void KLVPaymentCardReaderVC::showPinPlusWalkthroughButtonIfNeeded() {
    if (needsToPreventShowingPinPlusWalkthroughButton()) {
        return;
    }
    afterDelay(kWalkthroughButtonDelaySeconds,
               [](KLVPaymentCardReaderVC& self) { self.addPinPlusWalkthroughButtonIfNeeded(); });
}

void KLVPaymentCardReaderVC::addPinPlusWalkthroughButtonIfNeeded() {
    if (needsToPreventShowingPinPlusWalkthroughButton()) {
        return;
    }
    // The navigation item keeps the button and the button keeps this handler, so a strong
    // reference to the screen here would form a cycle.
    auto weak = weakSelf();
    navigationItem().setRightBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
        kelvoSharedImageNamed("payment-reader-setup"), platform::ui::BarButtonItemStyle::Plain,
        [weak](auto&) {
            if (auto self = weak.lock()) {
                self->presentPinPlusWalkthrough();
            }
        }));
}

} // namespace payment
