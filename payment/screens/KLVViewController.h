#pragma once

#include "payment/reader-pictures/KLVScreenClass.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace payment {

// A pad-sized window (the device's interface idiom).
bool KLVIsPad();

// The package's rotation rule: every orientation on a pad, portrait only elsewhere.
unsigned KLVDefaultSupportedInterfaceOrientations();
bool KLVShouldAutorotateToInterfaceOrientation(int orientation);

// The base of every package screen.
class KLVViewController : public platform::ui::ViewController {
public:
    unsigned supportedInterfaceOrientations() const override;
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    virtual bool shouldAutorotate() const { return true; }
};

// The base of the package's navigation controllers, rotating as its screens do.
class KLVNavigationControllerWithDefaultRotation : public platform::ui::NavigationController {
public:
    using platform::ui::NavigationController::NavigationController;

    unsigned supportedInterfaceOrientations() const override;
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    virtual bool shouldAutorotate() const { return true; }
    bool disablesAutomaticKeyboardDismissal() const {
        return shouldDisableAutomaticKeyboardDismissal_nrv_;
    }
    bool shouldDisableAutomaticKeyboardDismissal_nrv() const {
        return shouldDisableAutomaticKeyboardDismissal_nrv_;
    }
    void setShouldDisableAutomaticKeyboardDismissal_nrv(bool disable) {
        shouldDisableAutomaticKeyboardDismissal_nrv_ = disable;
    }

private:
    bool shouldDisableAutomaticKeyboardDismissal_nrv_ = false;
};

} // namespace payment
