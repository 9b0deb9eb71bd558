/*
 * Builds the update screen's widgets, lays them out and keeps them in line with the current state.
 * Loading the view creates the widgets, clears the progress and then starts the flow. A change of
 * state is shown by updateViewForCurrentUpdateState, which first gathers titles, text and button
 * visibility in one StateLook and then writes them to the widgets together. Progress takes a
 * separate path: setProgress turns one file's share into a share of the whole update, and
 * showProgress writes the result. Both paths stop early while the view is not loaded.
 */
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/reader-setup/firmware/KLVFirmwareProgress.h"
#include "payment/reader-setup/firmware/KLVFirmwareReaderAccess.h"
#include "payment/reader-setup/firmware/KLVLocalized.h"
#include "payment/reader-setup/firmware/KLVPinPlusFirmwareUpdateVC.h"
#include "payment/webservice/KLVCheckoutTexts.h"

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/BarButtonItem.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace payment {

namespace ui = platform::ui;

namespace {

constexpr KLVColorStyle kTextStyle = 18;
constexpr unsigned kCancelButtonStyle = 4;
constexpr unsigned kStartButtonStyle = 1;

KLVFirmwareReaderAccess& reader() {
    return KLVFirmwareReaderAccess::shared();
}

// Decides two things together: in these states the progress area is visible, and the back item is
// taken out of the navigation bar.
bool isTransferState(KLVFirmwareUpdateState state) {
    return state == KLVFirmwareUpdateStateUpdating ||
           state == KLVFirmwareUpdateStateWaitingForReboot ||
           state == KLVFirmwareUpdateStateDownloadingFirmware;
}

ui::Color textColor() {
    // Falls back to black when the style yields no colour, so labels and the progress bar have a
    // usable colour in either case.
    return colorForStyle(kTextStyle).value_or(ui::Color::black());
}

std::shared_ptr<ui::Label> newLabel(const ui::Font& font) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(textColor());
    return label;
}

// What one state shows besides the builders' texts.
struct StateLook {
    // The defaults carry meaning: a state that gives just title and text, such as Canceling, ends
    // up with both buttons hidden. A missing title becomes an empty label, while a missing text
    // hides the text view altogether.
    std::optional<std::string> title;
    std::optional<std::string> text;
    std::optional<std::string> startTitle;
    bool startShown = false;
    bool cancelShown = false;
};

} // namespace

// Creates the widgets without frames, which viewDidLayoutSubviews sets later. It has to run before
// anything writes to a widget, since the members are null until then.
void KLVPinPlusFirmwareUpdateVC::makeViews() {
    auto& root = view();
    root.setBackgroundColor(ui::Color::whiteColor());
    imageBackground_ = std::make_shared<ui::ImageView>();
    imageCenter_ = std::make_shared<ui::ImageView>();
    imageCenter_->setContentMode(ui::ContentMode::Center);
    labelTitle_ = newLabel(KelvoFont::kelvoBoldFontOfSize(18));
    labelTitle_->setNumberOfLines(0);
    labelTitle_->setTextAlignment(ui::TextAlignment::Center);
    textView_ = newLabel(KelvoFont::kelvoFontOfSize(16));
    textView_->setNumberOfLines(0);
    progressArea_ = std::make_shared<ui::View>();
    labelPercent_ = newLabel(KelvoFont::kelvoFontOfSize(14));
    labelETA_ = newLabel(KelvoFont::kelvoFontOfSize(14));
    labelETA_->setTextAlignment(ui::TextAlignment::Right);
    progressView_ = std::make_shared<ui::ProgressView>();
    progressView_->setProgressTintColor(textColor());
    spinner_ = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicatorStyle::Gray);
    spinner_->setHidesWhenStopped(true);
    // These four sit inside progressArea_, so hiding that one view hides them together, and their
    // frames are relative to it rather than to the screen.
    for (const auto& part :
         std::initializer_list<ui::View::Ptr>{labelPercent_, labelETA_, progressView_, spinner_}) {
        progressArea_->addSubview(part);
    }
    buttonStart_ = KLVButton::buttonWithStyle(kStartButtonStyle);
    buttonCancel_ = KLVButton::buttonWithStyle(kCancelButtonStyle);
    // The cancel title is set once here because it is the same in the states that show the button;
    // the start button gets its title from the current state.
    buttonCancel_->setTitle(localized("FirmwareUpdateButtonTitleCancel"));
    // The buttons belong to the screen and keep these callbacks. A shared pointer captured here
    // would make the screen own itself through its buttons and never be freed.
    std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weak = weakSelf();
    buttonStart_->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) {
            self->buttonTappedStart();
        }
    });
    buttonCancel_->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) {
            self->buttonTappedCancel();
        }
    });
    // The background goes in first because its frame covers the whole view and the other parts
    // have to lie over it.
    for (const auto& part : std::initializer_list<ui::View::Ptr>{
             imageBackground_, imageCenter_, labelTitle_, textView_, progressArea_, buttonStart_,
             buttonCancel_}) {
        root.addSubview(part);
    }
}

// The order matters: resetProgress writes to widgets that makeViews creates, and startFlow comes
// last so that whatever it shows finds them in place with cleared progress.
void KLVPinPlusFirmwareUpdateVC::viewDidLoad() {
    KLVViewController::viewDidLoad();
    makeViews();
    resetProgress();
    startFlow();
}

void KLVPinPlusFirmwareUpdateVC::viewWillAppear(bool animated) {
    KLVViewController::viewWillAppear(animated);
    // Forces a layout pass at once, so the frames fit the current bounds before the screen is
    // seen.
    view().setNeedsLayout();
    view().layoutIfNeeded();
}

// Places the title from the top and the buttons and progress area from the bottom; text and image
// get what is left. For a 320 by 568 phone view with a top inset of 20, the title starts at 20,
// the text at 74, the progress area at 460 and the button at 514. The text is then 386 high, or
// 430 when the progress area is hidden.
void KLVPinPlusFirmwareUpdateVC::viewDidLayoutSubviews() {
    KLVViewController::viewDidLayoutSubviews();
    const bool pad = KLVIsPad();
    const double m = pad ? 20 : 10;
    const double w = view().bounds().size.width;
    const double h = view().bounds().size.height;
    const double top = topLayoutInset_NRV(*this) + (pad ? 44 : 0);
    const double titleHeight = pad ? 88 : 44;
    labelTitle_->setFrame({{m, top}, {w - 2 * m, titleHeight}});
    const double buttonsTop = h - m - 44;
    buttonStart_->setFrame({{m, buttonsTop}, {w - 2 * m, 44}});
    // Both buttons have the same frame. That works because no state shows the two at once; a new
    // state that did would stack them.
    buttonCancel_->setFrame({{m, buttonsTop}, {w - 2 * m, 44}});
    const double progressTop = buttonsTop - titleHeight - m;
    progressArea_->setFrame({{0, progressTop}, {w, 44}});
    labelPercent_->setFrame({{m, 0}, {w / 2 - m, 20}});
    // Leaves 24 points at the right for the spinner. With a width of 320 and a margin of 10, the
    // label ends at 286 and the spinner runs from 290 to 310.
    labelETA_->setFrame({{w / 2, 0}, {w / 2 - m - 24, 20}});
    spinner_->setFrame({{w - m - 20, 0}, {20, 20}});
    progressView_->setFrame({{m, 28}, {w - 2 * m, 4}});
    const double textTop = top + titleHeight + m;
    // Reads the visibility of the progress area, so a change to it needs a new layout pass before
    // the text takes up or gives back the 44 points.
    const double textBottom = progressArea_->isHidden() ? progressTop + 44 : progressTop;
    // The lower limit of zero keeps the height from turning negative when the view is too short
    // for title, progress and button.
    textView_->setFrame({{m, textTop}, {w - 2 * m, std::max(0.0, textBottom - textTop)}});
    // Shares its vertical space with the text. They do not collide, because the image appears in
    // the success state and that state has no text.
    imageCenter_->setFrame({{0, textTop}, {w, std::max(0.0, textBottom - textTop)}});
    imageBackground_->setFrame(view().bounds());
}

// Safe to call before the view is loaded, when it does nothing. It rewrites title, text, buttons
// and back item on each run, so nothing from the previous state lingers.
void KLVPinPlusFirmwareUpdateVC::updateViewForCurrentUpdateState() {
    if (!isViewLoaded()) {
        return;
    }
    const auto s = [](const char* key) {
        return std::optional(localized(key));
    };
    StateLook look;
    // There is no default branch: a state without a case would keep the empty look, with a blank
    // title, no text and no buttons.
    switch (state_) {
    // Both states show the same apart from the title. The start button depends on
    // isUpdateAvailable, so a reader that is up to date gets its details and no button.
    case KLVFirmwareUpdateStateReady:
    case KLVFirmwareUpdateStateCheckingForUpdate:
        look = {state_ == KLVFirmwareUpdateStateReady ? std::optional(startStateTitleLabel())
                                                      : s("FirmwareUpdateLabelCheckingForUpdate"),
                startStateInfoText(), s("FirmwareUpdateButtonTitleStart"), isUpdateAvailable(),
                false};
        break;
    // The three transfer states share one look, and these are the states that show the cancel
    // button. updateStateInfoText itself picks a different first sentence while the reader
    // restarts.
    case KLVFirmwareUpdateStateUpdating:
    case KLVFirmwareUpdateStateWaitingForReboot:
    case KLVFirmwareUpdateStateDownloadingFirmware:
        look = {s("FirmwareUpdateLabelUpdatingReader"), updateStateInfoText(), std::nullopt, false,
                true};
        break;
    case KLVFirmwareUpdateStateCanceling:
        // With just two values given, both buttons stay hidden, so neither can be tapped while the
        // cancellation is under way.
        look = {s("FirmwareUpdateLabelCanceling"), s("FirmwareUpdateTextCanceling")};
        break;
    case KLVFirmwareUpdateStateCanceled:
        // The start button is reused under another title here and in the failed, success and not
        // connected states. Its tap always ends in buttonTappedStart, whatever the title says.
        look = {s("FirmwareUpdateLabelCanceled"), s("FirmwareUpdateTextCanceled"),
                s("FirmwareUpdateButtonTitleCanceled"), true, false};
        break;
    case KLVFirmwareUpdateStateFailed:
        look = {s("FirmwareUpdateLabelFailed"), s("FirmwareUpdateTextFailed"),
                s("FirmwareUpdateButtonTitleFailed"), true, false};
        break;
    case KLVFirmwareUpdateStateSuccess:
        look = {s("FirmwareUpdateLabelSuccess"), std::nullopt, s("FirmwareUpdateButtonTitleDone"),
                true, false};
        break;
    case KLVFirmwareUpdateStateReaderNotConnected:
        // A Datecs reader gets its own unplugged texts and no button; the connect button belongs
        // to the other kind.
        if (isDatecsUpdate()) {
            look = {s("FirmwareUpdateLabelReaderUnpluggedCS"),
                    s("FirmwareUpdateTextReaderUnpluggedCS")};
        } else {
            const bool bluetooth = reader().connectionType() != ZUDConnectionTypeAudio;
            // Hides the connect button while a Bluetooth request is pending, but no longer than
            // the retry limit: with a retry count of 3 it is hidden, with 4 it returns. Over audio
            // it is always shown.
            const bool hide = bluetooth && reader().bluetoothReaderIsPendingConnectionRequest() &&
                              !pinDeviceRetryCountReached();
            look = {s("FirmwareUpdateLabelReaderNotConnected"),
                    s("TerminalSetupTextBTConnectionAttempt"), s("PinPlusSetupButtonConnect"),
                    !hide, false};
        }
        break;
    case KLVFirmwareUpdateStateReconnecting:
        look = {s("FirmwareUpdateWaitingReaderDetectionLabel"),
                s("FirmwareUpdateWaitingReaderDetectionText")};
        break;
    }
    const bool transferring = isTransferState(state_);
    progressArea_->setHidden(!transferring);
    if (transferring) {
        // Without the back item, the cancel button is what this screen offers for leaving a
        // running transfer.
        navigationItem().setLeftBarButtonItem(nullptr);
    } else {
        // The screen's own navigation item keeps this callback, so it holds a weak pointer for the
        // same reason as the buttons.
        std::weak_ptr<KLVPinPlusFirmwareUpdateVC> weak = weakSelf();
        navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
            localized("Back"), ui::BarButtonItemStyle::Bordered, [weak](ui::BarButtonItem&) {
                if (auto self = weak.lock()) {
                    self->barButtonTappedBack();
                }
            }));
    }
    // Clears old progress before or after an attempt. The transfer states are left out because a
    // reset there would wipe the running bar each time the state changes, for instance between
    // sending and restarting.
    if (state_ == KLVFirmwareUpdateStateReady || state_ == KLVFirmwareUpdateStateCanceled ||
        state_ == KLVFirmwareUpdateStateFailed ||
        state_ == KLVFirmwareUpdateStateReaderNotConnected ||
        state_ == KLVFirmwareUpdateStateCheckingForUpdate) {
        resetProgress();
    }
    // Stays null outside the success state, and a null image hides the image view below.
    ui::Image::Ptr image;
    if (state_ == KLVFirmwareUpdateStateSuccess) {
        image =
            kelvoSharedImageNamed(isDatecsUpdate() ? "success_chipsig" : "walkthrough_connected");
    }
    labelTitle_->setText(look.title.value_or(""));
    textView_->setText(look.text.value_or(""));
    textView_->setHidden(!look.text);
    imageCenter_->setImage(image);
    imageCenter_->setHidden(!image);
    buttonStart_->setTitle(look.startTitle);
    buttonStart_->setHidden(!look.startShown);
    buttonCancel_->setHidden(!look.cancelShown);
    // Needed because the visibility of the progress area may just have changed, and the text
    // height depends on it.
    view().setNeedsLayout();
    view().layoutIfNeeded();
}

// With files of 300000 and 100000 bytes, index 1 and progress 0.5, the bar shows (300000 + 50000)
// / 400000 = 0.875. The time passed in is dropped on that path and estimated anew from the elapsed
// time. A Datecs update, or one with no files loaded yet, shows both arguments unchanged.
void KLVPinPlusFirmwareUpdateVC::setProgress(double progress, double timeRemaining, bool animated) {
    if (isDatecsUpdate() || firmwares_.empty()) {
        showProgress(progress, timeRemaining, animated);
        return;
    }
    const double elapsed =
        std::chrono::duration<double>(platform::mainQueue().clock().now() - updateStartDate_)
            .count();
    const auto overall = overallFirmwareProgress(firmwares_, firmwareIndex_, progress, elapsed);
    showProgress(overall.progress, overall.secondsRemaining, animated);
}

// The last parameter is unnamed and ignored, so the bar is set the same way whether or not
// animation is asked for.
void KLVPinPlusFirmwareUpdateVC::showProgress(double progress, double remaining, bool) {
    if (!isViewLoaded()) {
        return;
    }
    progressView_->setProgress(progress);
    char percent[32];
    // Rounds to a whole percent, so 0.875 shows as 88 %; the doubled sign prints a single one.
    std::snprintf(percent, sizeof percent, "%.0f %%", progress * 100);
    labelPercent_->setText(percent);
    labelETA_->setText(textForTimeRemaining(remaining));
    // Zero counts as an estimate, while a negative, infinite or NaN value does not. Label and
    // spinner take turns: a known time shows the label and stops the spinner, an unknown one does
    // the reverse.
    const bool estimated = remaining >= 0 && std::isfinite(remaining);
    labelETA_->setHidden(!estimated);
    if (estimated) {
        spinner_->stopAnimating();
        spinner_->setHidden(true);
    } else if (!spinner_->isAnimating()) {
        // Reached just when the spinner is idle, so repeated reports without an estimate do not
        // restart its animation.
        spinner_->startAnimating();
        spinner_->setHidden(false);
    }
}

void KLVPinPlusFirmwareUpdateVC::resetProgress() {
    // Infinity stands for an unknown time. A zero here would pass as an estimate and show a time
    // label instead of the spinner.
    setProgress(0, std::numeric_limits<double>::infinity(), true);
}

std::string KLVPinPlusFirmwareUpdateVC::startStateTitleLabel() const {
    return localized(isUpdateAvailable() ? "FirmwareUpdateLabelStart"
                                         : "FirmwareUpdateLabelUpToDate");
}

// With an update available, joins the disclaimer and the offered versions, which relies on info_
// being set whenever isUpdateAvailable is true. Otherwise it fills serial number, firmware version
// and battery level into the format in that order, with a dash for each value that is missing.
std::string KLVPinPlusFirmwareUpdateVC::startStateInfoText() const {
    if (isUpdateAvailable()) {
        return updateDisclaimerText() + "\n\n(" + info_->availableFWVersions() + ")";
    }
    const auto current = reader().currentReader();
    const auto battery = current ? current->formattedBatteryLevel() : std::nullopt;
    return formatWithArguments(localized("FirmwareUpdateReaderInfoFormat"),
                               {current && current->serialNumber() ? *current->serialNumber() : "-",
                                current ? current->formattedFirmwareVersion().value_or("-") : "-",
                                battery.value_or("-")});
}

std::string KLVPinPlusFirmwareUpdateVC::formattedFirmwareVersion() const {
    // The current reader comes first. If it is absent or has no version, the last known reader
    // still supplies one, which helps while the connection is lost.
    for (const auto& candidate : {reader().currentReader(), reader().lastKnownReader()}) {
        if (candidate && candidate->formattedFirmwareVersion()) {
            return *candidate->formattedFirmwareVersion();
        }
    }
    return "-";
}

std::string KLVPinPlusFirmwareUpdateVC::updateDisclaimerText() const {
    return formatWithArgument(localized("FirmwareUpdateDisclaimer"),
                              std::to_string(estimatedTotalUpdateTimeInMinutes()));
}

// The kind of reader is tested before the connection, so a Datecs update is 4 minutes either way.
// For the others the disclaimer names 13 minutes over Bluetooth and 20 otherwise.
long KLVPinPlusFirmwareUpdateVC::estimatedTotalUpdateTimeInMinutes() const {
    if (isDatecsUpdate()) {
        return 4;
    }
    return reader().isConnectionTypeBluetooth() ? 13 : 20;
}

std::string KLVPinPlusFirmwareUpdateVC::updateStateInfoText() const {
    std::string text = localized(state_ == KLVFirmwareUpdateStateWaitingForReboot
                                     ? "FirmwareUpdateWaitingForReboot"
                                     : "FirmwareUpdateUploadingData") +
                       "\n\n" + updateDisclaimerText();
    // The decltype only names the list's type and does not run the call, so a null info_ gives an
    // empty list instead of a null dereference.
    const auto firmwares = info_ ? info_->firmwares() : decltype(info_->firmwares()){};
    // Adds the version and position when there are at least two files, for example 2/2 for index
    // 1. The version comes from info_ but the total from firmwares_, so the index is checked
    // against the first list and a null entry is skipped.
    if (firmwares_.size() >= 2 && firmwareIndex_ >= 0 &&
        size_t(firmwareIndex_) < firmwares.size() && firmwares[size_t(firmwareIndex_)]) {
        text += "\n\n(" + firmwares[size_t(firmwareIndex_)]->versionString() + ", " +
                std::to_string(firmwareIndex_ + 1) + "/" + std::to_string(firmwares_.size()) + ")";
    }
    return text;
}

} // namespace payment
