/*
 * Holds the rotation rule in free functions that the screen base and the navigation controller
 * base both call, so a container and its screens give the same answer.
 */
#include "payment/screens/KLVViewController.h"

#include "platform/foundation/Device.h"

namespace payment {

bool KLVIsPad() {
    return platform::Device::current().userInterfaceIdiom() == platform::UserInterfaceIdiom::pad;
}

unsigned KLVDefaultSupportedInterfaceOrientations() {
    return KLVIsPad() ? platform::ui::OrientationAll : platform::ui::OrientationPortrait;
}

// Answers for a single orientation, where the function above returns a mask. The two must be
// changed together, or they will disagree about which rotations are allowed.
bool KLVShouldAutorotateToInterfaceOrientation(int orientation) {
    return orientation == KLVInterfaceOrientationPortrait || KLVIsPad();
}

unsigned KLVViewController::supportedInterfaceOrientations() const {
    return KLVDefaultSupportedInterfaceOrientations();
}

bool KLVViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return KLVShouldAutorotateToInterfaceOrientation(orientation);
}

unsigned KLVNavigationControllerWithDefaultRotation::supportedInterfaceOrientations() const {
    return KLVDefaultSupportedInterfaceOrientations();
}

bool KLVNavigationControllerWithDefaultRotation::shouldAutorotateToInterfaceOrientation(
    int orientation) const {
    return KLVShouldAutorotateToInterfaceOrientation(orientation);
}

} // namespace payment
