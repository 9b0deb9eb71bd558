/*
 * Runs the firmware update screen as a state machine: it asks which files a reader needs,
 * downloads them, sends them one by one and waits for the reader to restart in between. Taps,
 * reader notifications and asynchronous answers all act by checking and then setting the one
 * state, from which the view is redrawn. The info, the file lists and the index of the current
 * file are shared by these steps and survive a failed or cancelled transfer, so that it can be
 * resumed. Callbacks hold the screen weakly and do nothing once it is gone.
 */
#include "payment/reader-setup/firmware/KLVPinPlusFirmwareUpdateVC.h"

#include "payment/NRVUIElements/KLVAnalytics.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/checkout/ZUDReaderManagerTypes.h"
#include "payment/reader-setup/firmware/KLVFirmwareReaderAccess.h"
#include "payment/reader-setup/firmware/KLVFirmwareUpdateManager.h"
#include "payment/reader-setup/firmware/KLVLocalized.h"
#include "payment/webservice/NRVCashierWebService.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/AnimationOptions.h"

#include <any>
#include <atomic>

namespace payment {

namespace ui = platform::ui;

namespace {

// Only picks the logged label; what the screen shows after a stop depends on the state.
constexpr long kStoppedByFlagCode = 163;
// A mask to test with, not a bit position: 3 contains it, 4 does not.
constexpr unsigned long kAudioReaderMaskBit = 2;
constexpr long kManchesterModemTransport = 2;
constexpr long kModemLibraryTransport = 1;

// Looked up on each use, because the installed access can be replaced.
KLVFirmwareReaderAccess& reader() {
    return KLVFirmwareReaderAccess::shared();
}

// The counter is shared by the whole process, so two requests never carry the same text, even from
// different screens.
std::string uniqueIdentifier() {
    static std::atomic<unsigned long long> counter{0};
    return "firmware-request-" + std::to_string(++counter);
}

// Null when the key is absent or its value is not a string, since the pointer form of any_cast
// does not throw. The result points into the notification and must not outlive it.
const std::string* userInfoText(const platform::Notification& notification, const char* key) {
    const auto found = notification.userInfo.find(key);
    return found == notification.userInfo.end() ? nullptr
                                                : std::any_cast<std::string>(&found->second);
}

// Canceling counts too: the reader goes on receiving until it sees the stop flag, and the file
// list is still needed until then.
bool isTransferring(KLVFirmwareUpdateState state) {
    return state == KLVFirmwareUpdateStateUpdating || state == KLVFirmwareUpdateStateCanceling;
}

} // namespace

std::shared_ptr<KLVPinPlusFirmwareUpdateVC>
KLVPinPlusFirmwareUpdateVC::viewControllerWithDefaultNib() {
    // Shared ownership is required, as the callbacks reach the screen through weakSelf().
    return std::shared_ptr<KLVPinPlusFirmwareUpdateVC>(new KLVPinPlusFirmwareUpdateVC());
}

KLVPinPlusFirmwareUpdateVC::~KLVPinPlusFirmwareUpdateVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(readerObserver_);
}

void KLVPinPlusFirmwareUpdateVC::setFirmwareUpdateInfo(
    std::shared_ptr<KLVFirmwareUpdateInfo> info) {
    // A new answer lists the files still needed from the first on; an index into the old list
    // would skip some of them.
    if (info != info_) {
        firmwareIndex_ = 0;
    }
    info_ = std::move(info);
}

// Before the view is loaded only the value is recorded. Setting the current state again does
// nothing, so a redraw without a change has to be asked for directly.
void KLVPinPlusFirmwareUpdateVC::setUpdateState(KLVFirmwareUpdateState state) {
    if (state == state_) {
        return;
    }
    state_ = state;
    if (isViewLoaded()) {
        updateViewForCurrentUpdateState();
    }
}

void KLVPinPlusFirmwareUpdateVC::setUpdateState(KLVFirmwareUpdateState state, bool animated) {
    if (animated && state != state_ && isViewLoaded()) {
        // The block is empty because the new look comes from setUpdateState below; the dissolve
        // has to be requested before that call.
        ui::transitionWithOptions(view(), platform::seconds(0.5),
                                  ui::AnimationOption::transitionCrossDissolve, [] {});
    }
    setUpdateState(state);
}

// Call after the screen exists as a shared object. A Datecs reader is queried at once if plugged
// in, and a Bluetooth reader that is not connected is searched for first; otherwise the screen
// stays in its initial state until Start.
void KLVPinPlusFirmwareUpdateVC::startFlow() {
    std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weak = weakSelf();
    readerObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        kZUDReaderManagerNotificationNameReaderChange, [weak](const platform::Notification& n) {
            if (auto self = weak.lock()) {
                self->cardReaderInsertDidChange(n);
            }
        });
    if (isDatecsUpdate()) {
        reader().startAudioSession();
        if (reader().anyDatecsReaderIsPluggedIn()) {
            downloadFirmwareDescription();
        } else {
            setUpdateState(KLVFirmwareUpdateStateReaderNotConnected, false);
        }
    } else if (reader().isConnectionTypeBluetooth() && !reader().bluetoothReaderIsConnected()) {
        // This first attempt is not the user's, so it does not use up a retry.
        reconnectToPinDeviceCountingRetry(false);
    }
    // Needed even when no state was set above, since setUpdateState redraws only on a change.
    updateViewForCurrentUpdateState();
}

bool KLVPinPlusFirmwareUpdateVC::isDatecsUpdate() const {
    return (reader().supportedReadersMask() & kAudioReaderMaskBit) != 0;
}

bool KLVPinPlusFirmwareUpdateVC::isUpdateAvailable() const {
    const bool needs = info_ && info_->needsUpdate();
    if (!isDatecsUpdate()) {
        return needs;
    }
    // For Datecs the info alone is not enough: a reader of that family must be connected now.
    const auto current = reader().currentReader();
    return needs && current && ZUDReaderManager::isAnyDatecsReaderType(current->type());
}

// An empty list counts as incomplete, so a transfer cannot start with nothing to send. Firmwares
// {A, none} fail; {A, B} pass with no signatures at all if none are needed.
bool KLVPinPlusFirmwareUpdateVC::isAllNecessaryDataDownloaded() const {
    const auto complete = [](const KLVFirmwareFileList& list) {
        if (list.empty()) {
            return false;
        }
        for (const auto& entry : list) {
            if (!entry) {
                return false;
            }
        }
        return true;
    };
    return complete(firmwares_) && (complete(signatures_) || !needsSignatureData());
}

std::optional<platform::Bytes> KLVPinPlusFirmwareUpdateVC::currentFirmwareData() const {
    return firmwareIndex_ >= 0 && size_t(firmwareIndex_) < firmwares_.size()
               ? firmwares_[size_t(firmwareIndex_)]
               : std::nullopt;
}

std::optional<platform::Bytes> KLVPinPlusFirmwareUpdateVC::currentSignatureData() const {
    return firmwareIndex_ >= 0 && size_t(firmwareIndex_) < signatures_.size()
               ? signatures_[size_t(firmwareIndex_)]
               : std::nullopt;
}

bool KLVPinPlusFirmwareUpdateVC::isPresented() const {
    return presentingViewController() != nullptr;
}

// Dropping the identifier makes an answer still under way fail its comparison. The index is not
// touched: info_ is now empty, so the next info that is set differs from it and puts the index
// back to zero.
void KLVPinPlusFirmwareUpdateVC::resetFirmwareInfo() {
    info_.reset();
    firmwares_.clear();
    signatures_.clear();
    firmwareDownloadIdentifier_.reset();
}

void KLVPinPlusFirmwareUpdateVC::downloadFirmwareDescription() {
    if (state_ == KLVFirmwareUpdateStateCheckingForUpdate) {
        return;
    }
    resetFirmwareInfo();
    setUpdateState(KLVFirmwareUpdateStateCheckingForUpdate);
    const auto current = reader().currentReader();
    if (!current) {
        setUpdateState(KLVFirmwareUpdateStateReaderNotConnected);
        return;
    }
    // The state alone cannot tell two checks apart. If a second check starts while the first
    // answer is outstanding, that late answer finds the expected state but the wrong identifier
    // and is dropped.
    const std::string identifier = uniqueIdentifier();
    firmwareDownloadIdentifier_ = identifier;
    std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weak = weakSelf();
    KLVFirmwareUpdateManager::sharedInstance().getFirmwareUpdateForReader(
        current, KLVFirmwareUpdatePolicyCachedIfFresh, [weak, identifier](auto info, auto error) {
            auto self = weak.lock();
            if (!self || self->state_ != KLVFirmwareUpdateStateCheckingForUpdate ||
                self->firmwareDownloadIdentifier_ != identifier) {
                return;
            }
            if (error) {
                self->setUpdateState(KLVFirmwareUpdateStateFailed);
                return;
            }
            self->setFirmwareUpdateInfo(info);
            self->setUpdateState(KLVFirmwareUpdateStateReady);
        });
}

// One button serves every state: it closes the screen after success, searches for a reader that is
// not plugged in, and otherwise takes the first step still undone. With all files held it goes
// straight to the transfer, which is how a stopped update resumes at firmwareIndex_.
void KLVPinPlusFirmwareUpdateVC::buttonTappedStart() {
    if (state_ == KLVFirmwareUpdateStateSuccess) {
        firmwares_.clear();
        signatures_.clear();
        dismissWithSuccess(true);
        return;
    }
    if (reader().readerState() != ZUDReaderManagerReaderStatePluggedIn) {
        reconnectToPinDevice();
        return;
    }
    resetProgress();
    if (isAllNecessaryDataDownloaded()) {
        setUpdateState(KLVFirmwareUpdateStateUpdating, true);
        startUpdatingFirmware();
    } else if (info_) {
        setUpdateState(KLVFirmwareUpdateStateDownloadingFirmware, true);
        startDownload();
    } else {
        downloadFirmwareDescription();
    }
}

void KLVPinPlusFirmwareUpdateVC::startDownload() {
    std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weak = weakSelf();
    KLVFirmwareDownload::start(info_, signatures_, firmwares_, needsSignatureData(),
                               [weak](KLVFirmwareFileList signatures, KLVFirmwareFileList files) {
                                   if (auto self = weak.lock()) {
                                       self->didDownloadSignature(std::move(signatures),
                                                                  std::move(files));
                                   }
                               });
}

void KLVPinPlusFirmwareUpdateVC::didDownloadSignature(KLVFirmwareFileList signatures,
                                                      KLVFirmwareFileList firmwares) {
    // A cancel during the download has already emptied the lists and left this state; storing the
    // late files would bring them back.
    if (state_ != KLVFirmwareUpdateStateDownloadingFirmware) {
        return;
    }
    // Stored even when incomplete, so that the next Start fetches only the entries still missing.
    signatures_ = std::move(signatures);
    firmwares_ = std::move(firmwares);
    if (isAllNecessaryDataDownloaded()) {
        setUpdateState(KLVFirmwareUpdateStateUpdating);
        startUpdatingFirmware();
    } else {
        setUpdateState(KLVFirmwareUpdateStateFailed);
    }
}

void KLVPinPlusFirmwareUpdateVC::startUpdatingFirmware() {
    if (!isAllNecessaryDataDownloaded()) {
        return;
    }
    // Set for the first file only, so that time measured from it spans all files and the restarts
    // between them.
    if (firmwareIndex_ == 0) {
        updateStartDate_ = platform::mainQueue().clock().now();
    }
    // Noted now because logFirmwareAction needs it once the transfer is over, when the connection
    // may have changed.
    isUpdatingViaAudioConnection_ = reader().connectionType() == ZUDConnectionTypeAudio;
    if (isDatecsUpdate()) {
        updateDatecsReader();
    } else {
        updatePinPlusReader();
    }
}

void KLVPinPlusFirmwareUpdateVC::updatePinPlusReader() {
    // Getting as far as a transfer proves the reader was found, so the count of failed
    // reconnections starts again.
    retryCount_ = 0;
    std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weak = weakSelf();
    reader().updateFirmwareWithSignature(
        currentSignatureData().value_or(platform::Bytes{}),
        currentFirmwareData().value_or(platform::Bytes{}),
        [weak](float progress, double secondsLeft, bool& stop) {
            if (auto self = weak.lock()) {
                self->setProgress(progress, secondsLeft, true);
                // A cancel reaches the reader only here, at the next progress report. A stop that
                // is already set is kept.
                stop = stop || self->state_ == KLVFirmwareUpdateStateCanceling;
            }
        },
        [weak](const std::shared_ptr<KLVCommand>&, const std::optional<platform::Error>& error) {
            if (auto self = weak.lock()) {
                self->pinPlusTransferEnded(error);
            }
        });
}

// Ends one file, not the whole update. Success leads to the wait for the restart; an error ends
// the run with the files and the index kept, so Start sends the same file again.
void KLVPinPlusFirmwareUpdateVC::pinPlusTransferEnded(const std::optional<platform::Error>& error) {
    const char* identifier = !error ? "pinplus#firmware_update#success"
                             : error->code == kStoppedByFlagCode
                                 ? "pinplus#firmware_update#cancelled"
                                 : "pinplus#firmware_update#failed";
    // Taken on every outcome, because taking them also resets them: the next file's statistics
    // then cover that file alone.
    NRVCashierWebService::defaultService().logQualityIndicators(
        reader().takeConnectionQualityIndicators(), std::string(identifier), nullptr);
    if (error) {
        updateStateAfterFirmwareUpdateWithSuccess(false);
        return;
    }
    waitForRebootWithTimeout(kRebootTimeout);
    const auto firmwares = info_ ? info_->firmwares() : decltype(info_->firmwares()){};
    // The info's list runs parallel to the downloaded files, so the same index describes the file
    // just sent.
    const bool newModem = firmwareIndex_ >= 0 && size_t(firmwareIndex_) < firmwares.size() &&
                          firmwares[size_t(firmwareIndex_)] &&
                          firmwares[size_t(firmwareIndex_)]->usesPPComLib();
    auto configuration = reader().readerConfiguration();
    // After such a file a reader configured for transport 1 is switched to 2, and the flag makes
    // the last step hand over to the walkthrough instead of showing success. The state is checked
    // again because the wait begun above may already have moved on.
    if (state_ == KLVFirmwareUpdateStateWaitingForReboot && newModem && configuration &&
        configuration->transportType() == kModemLibraryTransport) {
        configuration->setTransportType(kManchesterModemTransport);
        reader().setupForReaderConfiguration(*configuration);
        shouldDoSpeedNegotiationAfterUpdate_ = true;
    }
}

void KLVPinPlusFirmwareUpdateVC::waitForRebootWithTimeout(double seconds) {
    setUpdateState(KLVFirmwareUpdateStateWaitingForReboot, true);
    // The starting time is handed through all attempts, so the time-out covers the whole wait and
    // not each attempt.
    askForRebootedReader(platform::mainQueue().clock().now(), seconds);
}

void KLVPinPlusFirmwareUpdateVC::askForRebootedReader(platform::TimePoint started, double timeout) {
    std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weak = weakSelf();
    reader().redetectPinPlus([weak, started, timeout](bool success, auto, auto error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // A success that comes with an error counts as not found.
        const bool found = success && !error;
        const auto waited = platform::mainQueue().clock().now() - started;
        // The time is compared only when an attempt has answered, so the wait can outlast the
        // time-out by the length of one attempt.
        if (!found && waited < platform::seconds(timeout)) {
            platform::mainQueue().after(platform::seconds(kRebootRetrySeconds),
                                        [weak, started, timeout] {
                                            if (auto again = weak.lock()) {
                                                again->askForRebootedReader(started, timeout);
                                            }
                                        });
            return;
        }
        self->continueAfterRebootWithSuccess(found);
    });
}

void KLVPinPlusFirmwareUpdateVC::continueAfterRebootWithSuccess(bool success) {
    // Read first, because the calls below replace the state.
    const bool canceled = state_ == KLVFirmwareUpdateStateCanceling;
    if (!success) {
        setUpdateState(canceled ? KLVFirmwareUpdateStateCanceled
                                : KLVFirmwareUpdateStateReaderNotConnected,
                       true);
        return;
    }
    const long count = long(firmwares_.size());
    // With three files, index 0 moves on to 1, while index 2 fails the test since 3 < 3 is false,
    // and the update ends. The count comes from the downloaded list, which therefore must not be
    // cleared during a restart.
    if (firmwareIndex_ + 1 < count) {
        // Advanced before the cancel is looked at, so that resuming does not send the installed
        // file again.
        ++firmwareIndex_;
        // A cancel confirmed while the reader restarted stops before the next file; Start goes
        // on with it.
        if (canceled) {
            updateStateAfterFirmwareUpdateWithSuccess(false);
            return;
        }
        setUpdateState(KLVFirmwareUpdateStateUpdating, true);
        startUpdatingFirmware();
        return;
    }
    // Stays on the last file, and at 0 rather than -1 for an empty list.
    firmwareIndex_ = count > 0 ? count - 1 : 0;
    if (shouldDoSpeedNegotiationAfterUpdate_) {
        presentWalkthrough();
    } else {
        updateStateAfterFirmwareUpdateWithSuccess(true);
    }
}

// Sends the current file only. There is no wait for a restart, so the transfer's result is also
// the result of the update.
void KLVPinPlusFirmwareUpdateVC::updateDatecsReader() {
    std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weak = weakSelf();
    reader().updateDatecsReaderWithFirmware(
        currentFirmwareData(),
        [weak](bool* stop, float progress, double secondsLeft) {
            if (auto self = weak.lock()) {
                self->setProgress(progress, secondsLeft, true);
                // The flag comes as a pointer here and is checked for null before use.
                if (stop && self->state_ == KLVFirmwareUpdateStateCanceling) {
                    *stop = true;
                }
            }
        },
        [weak](bool success, auto) {
            if (auto self = weak.lock()) {
                self->updateStateAfterFirmwareUpdateWithSuccess(success);
                if (success) {
                    self->showChargeChipSigReaderAlert();
                }
            }
        });
}

// Decides between cancelled and failed by the state, so the state must still be Canceling when
// this is called. Only success drops the files.
void KLVPinPlusFirmwareUpdateVC::updateStateAfterFirmwareUpdateWithSuccess(bool success) {
    if (success) {
        resetFirmwareInfo();
        logFirmwareAction(KLVAnalyticsActionFirmwareUpdateSucceeded);
        setUpdateState(KLVFirmwareUpdateStateSuccess, true);
    } else if (state_ == KLVFirmwareUpdateStateCanceling) {
        logFirmwareAction(KLVAnalyticsActionFirmwareUpdateCanceled);
        setUpdateState(KLVFirmwareUpdateStateCanceled, true);
    } else {
        logFirmwareAction(KLVAnalyticsActionFirmwareUpdateFailed);
        setUpdateState(KLVFirmwareUpdateStateFailed, true);
    }
}

void KLVPinPlusFirmwareUpdateVC::logFirmwareAction(unsigned action) const {
    const char* label =
        isUpdatingViaAudioConnection_ ? kKLVAnalyticsLabelCable : kKLVAnalyticsLabelBluetoothLE;
    reportToAnalytics([action, label](KLVAnalytics& a) {
        a.logEvent(KLVAnalyticsEventFirmwareUpdate, action, label, {});
    });
}

void KLVPinPlusFirmwareUpdateVC::buttonTappedCancel() {
    // "Yes" takes the place of the alert's cancel button, so an index equal to cancelButtonIndex()
    // means that the user confirmed the stop.
    auto alert = ui::AlertView::create(localized("FirmwareUpdateCancelAlertTitle"),
                                       localized("kelvo_pp_setup_firmware_cancel_sure"), weakSelf(),
                                       localized("Yes"), {localized("No")});
    alert->setTag(kCancelAlertTag);
    alert->show();
}

void KLVPinPlusFirmwareUpdateVC::alertViewDidDismissWithButtonIndex(ui::AlertView& alert,
                                                                    long index) {
    if (alert.tag() != kCancelAlertTag || index != alert.cancelButtonIndex()) {
        return;
    }
    // While files are downloading there is no transfer to stop, so the cancel takes effect at
    // once. Otherwise Canceling is only a request, which the next progress report or the end of
    // the restart picks up.
    if (state_ == KLVFirmwareUpdateStateDownloadingFirmware) {
        resetFirmwareInfo();
        setUpdateState(KLVFirmwareUpdateStateFailed, true);
    } else {
        setUpdateState(KLVFirmwareUpdateStateCanceling, true);
    }
}

void KLVPinPlusFirmwareUpdateVC::barButtonTappedBack() {
    dismissWithSuccess(false);
}

void KLVPinPlusFirmwareUpdateVC::dismissWithSuccess(bool success) {
    // A delegate is told the result and is left to close the screen; without one the screen
    // dismisses itself.
    if (auto delegate = setupDelegate()) {
        delegate->firmwareUpdateVCDidFinishWithSucces(*this, success, false);
    } else {
        dismiss(true);
    }
}

void KLVPinPlusFirmwareUpdateVC::presentWalkthrough() {
    if (auto delegate = setupDelegate()) {
        // Reports no success, with the last argument set to ask for the walkthrough. Without a
        // delegate nothing happens.
        delegate->firmwareUpdateVCDidFinishWithSucces(*this, false, true);
    }
}

void KLVPinPlusFirmwareUpdateVC::showChargeChipSigReaderAlert() {
    ui::AlertView::create(localized("FirmwareUpdateChargeChipSigReaderAlertTitle"),
                          localized("FirmwareUpdateChargeChipSigReaderAlertMessage"), {},
                          localized("OK"))
        ->show();
}

void KLVPinPlusFirmwareUpdateVC::reconnectToPinDeviceCountingRetry(bool counting) {
    // Datecs readers are not searched for this way, and a search already running is not doubled.
    if (isDatecsUpdate() || state_ == KLVFirmwareUpdateStateReconnecting) {
        return;
    }
    if (counting) {
        ++retryCount_;
    }
    setUpdateState(KLVFirmwareUpdateStateReconnecting, true);
    std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weak = weakSelf();
    reader().redetectPinPlus([weak](bool success, auto, auto) {
        auto self = weak.lock();
        // The answer counts only if the screen still shows and still waits for it; another event
        // may have changed the state meanwhile.
        if (!self || self->state_ != KLVFirmwareUpdateStateReconnecting || !self->isPresented()) {
            return;
        }
        self->resetProgress();
        if (success) {
            // The check starts afresh, dropping any files held, because the reader found may not
            // be the one they were meant for.
            self->downloadFirmwareDescription();
        } else if (self->pinDeviceRetryCountReached()) {
            self->presentWalkthrough();
        } else {
            // Keeps the reconnecting state up for another second before the failure shows; a
            // further attempt in that time is turned away by the check at the top.
            platform::mainQueue().after(platform::seconds(1), [weak] {
                if (auto later = weak.lock()) {
                    later->setUpdateState(KLVFirmwareUpdateStateReaderNotConnected, true);
                }
            });
        }
    });
}

void KLVPinPlusFirmwareUpdateVC::cardReaderInsertDidChange(
    const platform::Notification& notification) {
    // The restart itself unplugs and replugs the reader. The polling in askForRebootedReader deals
    // with that, and reacting here would clear the files still to be sent.
    if (state_ == KLVFirmwareUpdateStateWaitingForReboot) {
        return;
    }
    const std::string* to =
        userInfoText(notification, kZUDReaderManagerNotificationKeyReaderStateTo);
    const std::string* from =
        userInfoText(notification, kZUDReaderManagerNotificationKeyReaderStateFrom);
    if (!to || !from) {
        return;
    }
    // A running transfer keeps its files: with the list cleared a multi-file update would end
    // after the file in transfer and report success with files missing.
    if (!isTransferring(state_)) {
        resetFirmwareInfo();
    }
    if (*to == NSStringFromZUDReaderManagerReaderState(ZUDReaderManagerReaderStateUnplugged)) {
        // During a DEZ+ transfer the screen keeps its state, and the transfer's own completion
        // reports the outcome. A Datecs reader shows as not connected at once.
        if (isDatecsUpdate() || state_ != KLVFirmwareUpdateStateUpdating) {
            setUpdateState(KLVFirmwareUpdateStateReaderNotConnected, false);
        }
    } else if (*to ==
               NSStringFromZUDReaderManagerReaderState(ZUDReaderManagerReaderStatePluggedIn)) {
        if (isDatecsUpdate()) {
            downloadFirmwareDescription();
            return;
        }
        std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weak = weakSelf();
        // Everything is checked again after the second, since the reader may be gone or the screen
        // closed by then. In the ready state there is nothing left to look up.
        platform::mainQueue().after(platform::seconds(1), [weak] {
            auto self = weak.lock();
            if (self && self->isPresented() &&
                reader().readerState() == ZUDReaderManagerReaderStatePluggedIn &&
                self->state_ != KLVFirmwareUpdateStateReady) {
                self->reconnectToPinDevice();
            }
        });
    }
}

} // namespace payment
