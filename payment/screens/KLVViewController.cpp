#include "payment/screens/KLVViewController.h"

#include "platform/foundation/Device.h"

namespace payment {

namespace {

bool isPad() {
    return platform::Device::current().userInterfaceIdiom() == platform::UserInterfaceIdiom::pad;
}

} // namespace

unsigned KLVDefaultSupportedInterfaceOrientations() {
    return isPad() ? platform::ui::OrientationAll : platform::ui::OrientationPortrait;
}

bool KLVShouldAutorotateToInterfaceOrientation(int orientation) {
    return orientation == KLVInterfaceOrientationPortrait || isPad();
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
