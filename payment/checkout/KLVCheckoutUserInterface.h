#pragma once

#include "platform/foundation/Error.h"

#include <memory>

namespace payment {

// A modal activity overlay on screen; dismissing it more than once does nothing more.
class KLVActivityOverlay {
public:
    virtual ~KLVActivityOverlay() = default;
    // Removes the overlay at once.
    virtual void dismiss() = 0;
    // Shows the success or failure picture briefly, then removes the overlay.
    virtual void dismissWithSuccess(bool success) = 0;
};

// What the checkout engine shows of the payment UI kit: the activity overlay and the standard
// alert of an error. The UI kit lives above this layer and installs its implementation with
// setCheckoutUserInterface; until it does, nothing is shown. Used on the main queue only.
class KLVCheckoutUserInterface {
public:
    virtual ~KLVCheckoutUserInterface() = default;
    // Shows an overlay over the application window; the handle dismisses it.
    virtual std::shared_ptr<KLVActivityOverlay> showActivityOverlay() = 0;
    // Shows the alert whose title and message follow from the error's domain and code.
    virtual void showStandardAlert(const platform::Error& error) = 0;
};

// Installs the process-wide user interface; nullptr goes back to showing nothing.
void setCheckoutUserInterface(std::shared_ptr<KLVCheckoutUserInterface> userInterface);
// The installed user interface, or one that shows nothing; never null.
std::shared_ptr<KLVCheckoutUserInterface> checkoutUserInterface();

} // namespace payment
