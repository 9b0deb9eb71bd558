/*
 * Declares the screen that runs a card reader's firmware update and the state it keeps while doing
 * so. Control enters through the buttons, the alert callback and the notification callback, and
 * the display methods turn the state, the file lists, the file index and the retry count into
 * text, bar and buttons. Instances come from the static factory and have to be held by a shared
 * pointer, because callbacks reach the screen through weakSelf. The views are created when the
 * view loads, so the view accessors may be used from then on, not before.
 */
#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/model/KLVFirmwareUpdateInfo.h"
#include "payment/reader-setup/firmware/KLVFirmwareDownload.h"
#include "payment/reader-setup/firmware/KLVFirmwareUpdateState.h"
#include "payment/reader-setup/firmware/KLVPinPlusFirmwareUpdateVCDelegate.h"
#include "payment/screens/KLVViewController.h"

#include "platform/dispatch/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"

#include <memory>
#include <optional>
#include <string>

namespace payment {

// Brings a card reader's firmware up to date: asks which files it needs, downloads them in the
// background, hands them one by one to the reader, waits for a DEZ+ reader to restart after
// each, reconnects it when lost and lets the merchant cancel. Its one state decides what it
// shows. Lives in the set-up container and reports its end to it.
class KLVPinPlusFirmwareUpdateVC : public KLVViewController,
                                   public platform::ui::AlertViewDelegate {
public:
    static constexpr int kCancelAlertTag = 1548734;
    static constexpr double kRebootTimeout = 60.0;
    static constexpr double kRebootRetrySeconds = 4.0;

    static std::shared_ptr<KLVPinPlusFirmwareUpdateVC> viewControllerWithDefaultNib();
    ~KLVPinPlusFirmwareUpdateVC() override;

    // Gives null when no delegate was set or when it has been destroyed, so callers check the
    // result before use.
    std::shared_ptr<KLVPinPlusFirmwareUpdateVCDelegate> setupDelegate() const {
        return setupDelegate_.lock();
    }
    // The screen keeps a weak reference and does not extend the delegate's life; whoever sets it
    // has to keep it alive until the end is reported.
    void setSetupDelegate(std::weak_ptr<KLVPinPlusFirmwareUpdateVCDelegate> d) {
        setupDelegate_ = std::move(d);
    }
    // Returns a reference to the member, which is null until information has been set, and which
    // changes under the caller when new information arrives.
    const std::shared_ptr<KLVFirmwareUpdateInfo>& firmwareUpdateInfo() const { return info_; }
    void setFirmwareUpdateInfo(std::shared_ptr<KLVFirmwareUpdateInfo> info);
    KLVFirmwareUpdateState updateState() const { return state_; }
    void setUpdateState(KLVFirmwareUpdateState state);
    void setUpdateState(KLVFirmwareUpdateState state, bool animated);
    // Counts from zero; the text on screen adds one, so index 1 of two files reads 2/2.
    long firmwareIndex() const { return firmwareIndex_; }
    unsigned long pinDeviceConnectionRetryCount() const { return retryCount_; }
    const KLVFirmwareFileList& firmwareDataArray() const { return firmwares_; }
    const KLVFirmwareFileList& signatureDataArray() const { return signatures_; }

    // Buttons and alert.
    void buttonTappedStart();
    void buttonTappedCancel();
    void barButtonTappedBack();
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;

    // Flow.
    void downloadFirmwareDescription();
    void reconnectToPinDeviceCountingRetry(bool counting);
    void reconnectToPinDevice() { reconnectToPinDeviceCountingRetry(true); }

    // Queries.
    bool isDatecsUpdate() const;
    bool isUpdateAvailable() const;
    // Signatures belong to the non-Datecs path, so the answer is the exact opposite of
    // isDatecsUpdate and changes with it.
    bool needsSignatureData() const { return !isDatecsUpdate(); }
    bool isAllNecessaryDataDownloaded() const;
    // The limit is exclusive: a count of 3 still gives false and 4 gives true. The display uses
    // this to bring back the connect button while a Bluetooth request is still pending.
    bool pinDeviceRetryCountReached() const { return retryCount_ > 3; }

    // Display.
    void updateViewForCurrentUpdateState();
    // For a non-Datecs update with files loaded, progress is the share of the current file from 0
    // to 1, and it is converted to a share of all files with a newly computed time. Otherwise both
    // values are shown as given. A negative or infinite time means that there is no estimate.
    void setProgress(double progress, double timeRemaining, bool animated);
    void resetProgress();
    std::string startStateTitleLabel() const;
    std::string startStateInfoText() const;
    std::string updateStateInfoText() const;
    std::string updateDisclaimerText() const;
    long estimatedTotalUpdateTimeInMinutes() const;
    std::string formattedFirmwareVersion() const;

    // Views (shown for tests and the container).
    platform::ui::Label& labelTitle() const { return *labelTitle_; }
    // Like the other view accessors, this dereferences a pointer that is null until makeViews has
    // run, so the view must be loaded first.
    platform::ui::Label& textView() const { return *textView_; }
    platform::ui::Label& labelProgressPercent() const { return *labelPercent_; }
    platform::ui::Label& labelProgressETA() const { return *labelETA_; }
    platform::ui::ProgressView& progressView() const { return *progressView_; }
    platform::ui::ActivityIndicator& progressActivityIndicator() const { return *spinner_; }
    platform::ui::View& containerViewProgress() const { return *progressArea_; }
    platform::ui::ImageView& imageViewCenter() const { return *imageCenter_; }
    KLVButton& buttonStart() const { return *buttonStart_; }
    KLVButton& buttonCancel() const { return *buttonCancel_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    // Private, so that outside code has to use the factory and cannot put the screen on the stack,
    // where shared_from_this would have no owner to share.
    KLVPinPlusFirmwareUpdateVC() = default;
    // For callbacks that may outlive the screen or are stored in objects it owns: they lock the
    // pointer and do nothing if the screen is gone. Needs an existing shared owner, so it cannot
    // be used in a constructor.
    std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weakSelf() {
        return std::static_pointer_cast<KLVPinPlusFirmwareUpdateVC>(shared_from_this());
    }
    void makeViews();
    void startFlow();
    void resetFirmwareInfo();
    void startDownload();
    void didDownloadSignature(KLVFirmwareFileList signatures, KLVFirmwareFileList firmwares);
    void startUpdatingFirmware();
    void updatePinPlusReader();
    void pinPlusTransferEnded(const std::optional<platform::Error>& error);
    void updateDatecsReader();
    void waitForRebootWithTimeout(double seconds);
    void askForRebootedReader(platform::TimePoint started, double timeout);
    void continueAfterRebootWithSuccess(bool success);
    void updateStateAfterFirmwareUpdateWithSuccess(bool success);
    // Reports the update's end to the analytics interface, with the connection it used.
    void logFirmwareAction(unsigned action) const;
    void dismissWithSuccess(bool success);
    void presentWalkthrough();
    void showChargeChipSigReaderAlert();
    void cardReaderInsertDidChange(const platform::Notification& notification);
    // Writes the values to the widgets as they are; setProgress is the step before it that scales
    // one file's progress to the whole update.
    void showProgress(double progress, double remaining, bool animated);
    bool isPresented() const;
    std::optional<platform::Bytes> currentFirmwareData() const;
    std::optional<platform::Bytes> currentSignatureData() const;

    std::weak_ptr<KLVPinPlusFirmwareUpdateVCDelegate> setupDelegate_;
    std::shared_ptr<KLVFirmwareUpdateInfo> info_;
    KLVFirmwareUpdateState state_ = KLVFirmwareUpdateStateReady;
    std::optional<std::string> firmwareDownloadIdentifier_;
    // An entry can be empty, since the list holds optional bytes. While the whole list is empty,
    // setProgress passes its values through unscaled.
    KLVFirmwareFileList firmwares_;
    KLVFirmwareFileList signatures_;
    // Selects an entry in firmwares_ and also the version text in the update information, so both
    // lists have to keep the same order.
    long firmwareIndex_ = 0;
    unsigned long retryCount_ = 0;
    // setProgress subtracts this from the main queue's clock to get the elapsed seconds, so it has
    // to be taken from that same clock.
    platform::TimePoint updateStartDate_{};
    bool isUpdatingViaAudioConnection_ = false;
    bool shouldDoSpeedNegotiationAfterUpdate_ = false;
    bool cancelDuringReboot_ = false;
    platform::NotificationCenter::ObserverId readerObserver_ = 0;

    // These pointers stay null until makeViews fills them, which is why the display methods that
    // can run earlier test isViewLoaded first.
    std::shared_ptr<platform::ui::ImageView> imageBackground_;
    std::shared_ptr<platform::ui::ImageView> imageCenter_;
    std::shared_ptr<platform::ui::Label> labelTitle_;
    std::shared_ptr<platform::ui::View> progressArea_;
    std::shared_ptr<platform::ui::Label> labelPercent_;
    std::shared_ptr<platform::ui::Label> labelETA_;
    std::shared_ptr<platform::ui::ProgressView> progressView_;
    std::shared_ptr<platform::ui::ActivityIndicator> spinner_;
    std::shared_ptr<platform::ui::Label> textView_;
    std::shared_ptr<KLVButton> buttonStart_;
    std::shared_ptr<KLVButton> buttonCancel_;
};

} // namespace payment
