#pragma once

#include "payment/model/KLVFirmwareUpdateInfo.h"
#include "payment/reader-setup/container/KLVTerminalSetupStep.h"
#include "payment/reader-setup/container/KLVTerminalSetupWalkthroughs.h"
#include "payment/reader-setup/firmware/KLVPinPlusFirmwareUpdateVCDelegate.h"
#include "payment/screens/KLVViewController.h"

#include "platform/ui/AlertView.h"

#include <memory>

namespace payment {

// The modal container of reader set-up: one screen at a time, a pairing walkthrough or the
// firmware update screen, swapped with a short cross-dissolve. Offers a firmware update once a
// walkthrough detected a reader, and tells its set-up delegate when it has gone.
class KLVTerminalSetupNavigationController : public KLVNavigationControllerWithDefaultRotation,
                                             public KLVTerminalSetupWalkthroughDelegate,
                                             public KLVPinPlusFirmwareUpdateVCDelegate,
                                             public platform::ui::AlertViewDelegate {
public:
    using SetupPtr = std::shared_ptr<KLVTerminalSetupNavigationController>;

    static SetupPtr terminalSetup();
    static SetupPtr terminalSetupFirmwareUpdate(std::shared_ptr<KLVFirmwareUpdateInfo> info);
    // None for a step other than 0 and 1 (or without a walkthrough to show).
    static SetupPtr terminalSetupForStep(unsigned long step,
                                         std::shared_ptr<KLVFirmwareUpdateInfo> info);

    std::shared_ptr<KLVTerminalSetupDelegate> setupDelegate() const {
        return setupDelegate_.lock();
    }
    void setSetupDelegate(std::weak_ptr<KLVTerminalSetupDelegate> d) {
        setupDelegate_ = std::move(d);
    }
    const std::shared_ptr<KLVFirmwareUpdateInfo>& firmwareUpdateInfo() const { return info_; }
    // The container's own flag: set from the moment it starts to go away.
    bool isBeingDismissed() const { return beingDismissed_; }
    platform::ui::AlertView::Ptr updateAlertView() const { return updateAlert_.lock(); }

    ViewController::Ptr viewControllerForStep(unsigned long step,
                                              std::shared_ptr<KLVFirmwareUpdateInfo> info);
    ViewController::Ptr walkthroughVC();
    ViewController::Ptr walkthroughViewControllerBTLE();
    ViewController::Ptr walkthroughViewControllerAudio();
    // The stack becomes exactly this screen, with a 0.3 s cross-dissolve; none does nothing.
    void presentViewController(const ViewController::Ptr& screen);
    void dismissFromStep(KLVTerminalSetupStep step, bool success);
    void downloadFirmwareDescription();
    void presentFirmwareUpdateIfNeeded();
    void presentFirmwareUpdateAlert();

    void walkthroughControllerDidFinishWithSuccessRetryWithCable(ViewController& walkthrough,
                                                                 bool success,
                                                                 bool retryWithCable) override;
    void walkthroughControllerDidFinishWithSuccessRetryWithBTLE(ViewController& walkthrough,
                                                                bool success,
                                                                bool retryWithBTLE) override;
    void walkthroughControllerDidDetectWithSuccess(ViewController& walkthrough,
                                                   bool success) override;
    void firmwareUpdateVCDidFinishWithSucces(KLVPinPlusFirmwareUpdateVC& screen, bool success,
                                             bool presentSetup) override;
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // What the walkthrough choice looks at now: the merchant's preference and the reader.
    static KLVTerminalSetupSituation currentSituation();

private:
    KLVTerminalSetupNavigationController();
    std::weak_ptr<KLVTerminalSetupNavigationController> weakSelf() {
        return std::static_pointer_cast<KLVTerminalSetupNavigationController>(shared_from_this());
    }

    std::weak_ptr<KLVTerminalSetupDelegate> setupDelegate_;
    std::shared_ptr<KLVFirmwareUpdateInfo> info_;
    bool beingDismissed_ = false;
    std::weak_ptr<platform::ui::AlertView> updateAlert_;
};

// Serves the card reader screen's set-up seam with this container.
void installTerminalSetup();

} // namespace payment
