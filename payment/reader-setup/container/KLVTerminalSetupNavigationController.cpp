/*
 * Runs the card reader set-up as a navigation stack that shows one step at a time, a walkthrough
 * or the firmware update, and replaces its root instead of pushing. The step screens get a weak
 * pointer to this controller and report back to it: a finish either swaps in another screen or
 * dismisses the stack and tells the set-up delegate. A successful detection starts a firmware
 * lookup, whose answer is kept in info_ for both the alert and the update screen. The lookup may
 * answer late, so beingDismissed_ and updateAlert_ decide whether an alert may still appear.
 */
#include "payment/reader-setup/container/KLVTerminalSetupNavigationController.h"

#include "payment/reader-setup/container/KLVTerminalSetupNavigationControllerNavigationBar.h"
#include "payment/reader-setup/firmware/KLVFirmwareReaderAccess.h"
#include "payment/reader-setup/firmware/KLVFirmwareUpdateManager.h"
#include "payment/reader-setup/firmware/KLVPinPlusFirmwareUpdateVC.h"
#include "payment/screens/KLVReaderSetupScreens.h"
#include "payment/webservice/NRVCashierUserDefaults.h"
#include "payment/webservice/NRVCashierWebService.h"

#include "platform/ui/AnimationOptions.h"

namespace payment {

namespace ui = platform::ui;

namespace {

// Cross-dissolve, ease-out, from the current state.
constexpr ui::AnimationOptions kRootSwapOptions = 0x520004;

} // namespace

// Starts with no root, because the first screen needs a weak pointer to this controller and that
// exists only once a shared pointer owns it.
KLVTerminalSetupNavigationController::KLVTerminalSetupNavigationController()
    : KLVNavigationControllerWithDefaultRotation(nullptr, [] {
          return std::make_shared<KLVTerminalSetupNavigationControllerNavigationBar>();
      }) {}

KLVTerminalSetupNavigationController::SetupPtr
KLVTerminalSetupNavigationController::terminalSetup() {
    return terminalSetupForStep(KLVTerminalSetupStepWalkthrough, nullptr);
}

KLVTerminalSetupNavigationController::SetupPtr
KLVTerminalSetupNavigationController::terminalSetupFirmwareUpdate(
    std::shared_ptr<KLVFirmwareUpdateInfo> info) {
    return terminalSetupForStep(KLVTerminalSetupStepFirmwareUpdate, std::move(info));
}

KLVTerminalSetupNavigationController::SetupPtr
KLVTerminalSetupNavigationController::terminalSetupForStep(
    unsigned long step, std::shared_ptr<KLVFirmwareUpdateInfo> info) {
    // Ownership has to be set up before viewControllerForStep runs, since that hands weakSelf() to
    // the new screen.
    SetupPtr setup(new KLVTerminalSetupNavigationController());
    if (KLVIsPad()) {
        setup->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    }
    auto root = setup->viewControllerForStep(step, std::move(info));
    // Without a first screen, as for an unknown step, the caller gets null and not an empty stack.
    if (!root) {
        return nullptr;
    }
    setup->setViewControllers({root}, false);
    return setup;
}

// Gathers the facts that choose the walkthrough, read afresh on each call. Missing defaults or a
// missing preference count as not Adyen.
KLVTerminalSetupSituation KLVTerminalSetupNavigationController::currentSituation() {
    const auto& defaults = NRVCashierWebService::defaultService().userDefaults();
    const auto preference = defaults ? defaults->selectedCheckoutPreference() : nullptr;
    auto& reader = KLVFirmwareReaderAccess::shared();
    // The values are matched to the fields by position. Several neighbours are booleans, so the
    // compiler would not notice two of them swapped.
    return {preference && preference->isAdyen(), reader.isBluetoothSupported(),
            reader.userHasSavedConnectionType(), reader.isConnectionTypeBluetooth(),
            reader.supportedReadersMask()};
}

// The firmware information matters only to the update step; the walkthrough ignores it. Any other
// step gives null.
ui::ViewController::Ptr KLVTerminalSetupNavigationController::viewControllerForStep(
    unsigned long step, std::shared_ptr<KLVFirmwareUpdateInfo> info) {
    if (step == KLVTerminalSetupStepWalkthrough) {
        return walkthroughVC();
    }
    if (step != KLVTerminalSetupStepFirmwareUpdate) {
        return nullptr;
    }
    auto screen = KLVPinPlusFirmwareUpdateVC::viewControllerWithDefaultNib();
    screen->setFirmwareUpdateInfo(std::move(info));
    screen->setSetupDelegate(weakSelf());
    return screen;
}

ui::ViewController::Ptr KLVTerminalSetupNavigationController::walkthroughVC() {
    return makeTerminalSetupWalkthrough(chooseTerminalSetupWalkthrough(currentSituation()),
                                        weakSelf());
}

ui::ViewController::Ptr KLVTerminalSetupNavigationController::walkthroughViewControllerBTLE() {
    return makeTerminalSetupWalkthrough(KLVTerminalSetupWalkthroughKind::BluetoothLE, weakSelf());
}

ui::ViewController::Ptr KLVTerminalSetupNavigationController::walkthroughViewControllerAudio() {
    return makeTerminalSetupWalkthrough(KLVTerminalSetupWalkthroughKind::AudioCable, weakSelf());
}

// Replaces the whole stack, so there is no way back to the previous screen. A null screen leaves
// the current one in place. The transition block borrows the screen by reference and therefore
// relies on running before this call returns.
void KLVTerminalSetupNavigationController::presentViewController(
    const ViewController::Ptr& screen) {
    if (!screen) {
        return;
    }
    // The swap happens inside the transition so that the old screen is what dissolves.
    ui::transitionWithOptions(view(), ui::durationOfSeconds(0.3), kRootSwapOptions,
                              [this, &screen] { setViewControllers({screen}, false); });
}

// The delegate hears of the end only when the dismissal has completed, and it is looked up at that
// moment. If the controller is gone by then, nobody is told.
void KLVTerminalSetupNavigationController::dismissFromStep(KLVTerminalSetupStep step,
                                                           bool success) {
    std::weak_ptr<KLVTerminalSetupNavigationController> weak = weakSelf();
    dismiss(true, [weak, step, success] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (auto delegate = self->setupDelegate()) {
            delegate->terminalSetupDidDismissFromState(*self, step, success);
        }
    });
}

void KLVTerminalSetupNavigationController::walkthroughControllerDidFinishWithSuccessRetryWithCable(
    ViewController&, bool success, bool retryWithCable) {
    // A wish to retry outranks the result: success is passed on only when the set-up really ends.
    if (retryWithCable) {
        presentViewController(walkthroughViewControllerAudio());
    } else {
        dismissFromStep(KLVTerminalSetupStepWalkthrough, success);
    }
}

// The mirror of the cable case: the audio walkthrough can hand over to Bluetooth LE, so a user may
// go back and forth without leaving the set-up.
void KLVTerminalSetupNavigationController::walkthroughControllerDidFinishWithSuccessRetryWithBTLE(
    ViewController&, bool success, bool retryWithBTLE) {
    if (retryWithBTLE) {
        presentViewController(walkthroughViewControllerBTLE());
    } else {
        dismissFromStep(KLVTerminalSetupStepWalkthrough, success);
    }
}

void KLVTerminalSetupNavigationController::walkthroughControllerDidDetectWithSuccess(
    ViewController&, bool success) {
    // Detection does not end the step. The walkthrough stays up while the lookup runs and reports
    // its finish separately.
    if (success) {
        downloadFirmwareDescription();
    }
}

void KLVTerminalSetupNavigationController::firmwareUpdateVCDidFinishWithSucces(
    KLVPinPlusFirmwareUpdateVC&, bool success, bool presentSetup) {
    if (presentSetup) {
        // Chooses again from the current situation, so this may be another walkthrough than the
        // one shown before.
        presentViewController(walkthroughVC());
    } else {
        dismissFromStep(KLVTerminalSetupStepFirmwareUpdate, success);
    }
}

// The answer comes through a callback that holds the controller weakly, so a lookup still running
// does not keep a closed set-up alive.
void KLVTerminalSetupNavigationController::downloadFirmwareDescription() {
    std::weak_ptr<KLVTerminalSetupNavigationController> weak = weakSelf();
    KLVFirmwareUpdateManager::sharedInstance().getFirmwareUpdateForReader(
        KLVFirmwareReaderAccess::shared().currentReader(), KLVFirmwareUpdatePolicyCachedIfFresh,
        [weak](auto info, auto error) {
            if (auto self = weak.lock()) {
                // An error also clears what an earlier lookup left, so the check that follows
                // finds nothing to offer and the failure stays silent.
                self->info_ = error ? nullptr : info;
                self->presentFirmwareUpdateIfNeeded();
            }
        });
}

// Asks for the reader again, because the one the lookup was started for may no longer be current.
// A firmware version of 0 gets no offer, even if the information says an update is needed.
void KLVTerminalSetupNavigationController::presentFirmwareUpdateIfNeeded() {
    const auto reader = KLVFirmwareReaderAccess::shared().currentReader();
    if (reader && reader->firmwareVersion() != 0 && info_ && info_->needsUpdate()) {
        presentFirmwareUpdateAlert();
    }
}

void KLVTerminalSetupNavigationController::presentFirmwareUpdateAlert() {
    // Allows one alert at a time, and none once the stack has begun to disappear.
    if (updateAlertView() || beingDismissed_) {
        return;
    }
    // Each link of this chain may be null, and a proposal without notification texts raises no
    // alert.
    const auto proposal = KLVFirmwareUpdateManager::proposalWithFirmwareUpdateInfo(info_);
    const auto confirmation = proposal ? proposal->confirmation() : nullptr;
    const auto notification = confirmation ? confirmation->notification() : nullptr;
    if (!notification) {
        return;
    }
    auto alert = ui::AlertView::create(
        notification->title().value_or(""), notification->message().value_or(""), weakSelf(),
        confirmation->buttonTitleCancel(), {confirmation->buttonTitleOk().value_or("")});
    // Recorded before the alert is shown, so that a further lookup answer finds it and does not
    // raise a second one.
    updateAlert_ = alert;
    alert->show();
}

void KLVTerminalSetupNavigationController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert,
                                                                              long index) {
    alert.setDelegate({});
    // Forgetting the alert lets a later detection offer the update again.
    updateAlert_.reset();
    // The alert has only one button besides cancel, so any other index means that the user
    // accepted. The update screen then gets the information kept in info_.
    if (index != alert.cancelButtonIndex()) {
        presentViewController(viewControllerForStep(KLVTerminalSetupStepFirmwareUpdate, info_));
    }
}

void KLVTerminalSetupNavigationController::viewWillAppear(bool animated) {
    KLVNavigationControllerWithDefaultRotation::viewWillAppear(animated);
    // Undoes the mark left by an earlier disappearance, so a stack that comes back can show alerts
    // again.
    beingDismissed_ = false;
}

void KLVTerminalSetupNavigationController::viewWillDisappear(bool animated) {
    KLVNavigationControllerWithDefaultRotation::viewWillDisappear(animated);
    // Set before the alert is taken down, so a lookup that answers from here on cannot raise a new
    // one.
    beingDismissed_ = true;
    if (auto alert = updateAlertView()) {
        // The delegate is removed first, so closing the alert from code does not come back as a
        // user's answer.
        alert->setDelegate({});
        alert->dismissWithClickedButton(alert->cancelButtonIndex(), true);
        updateAlert_.reset();
    }
}

// Each opening of the set-up builds a new container. The explicit return type converts it to the
// general screen pointer.
void installTerminalSetup() {
    setTerminalSetupFactory([]() -> ui::ViewController::Ptr {
        return KLVTerminalSetupNavigationController::terminalSetup();
    });
}

} // namespace payment
