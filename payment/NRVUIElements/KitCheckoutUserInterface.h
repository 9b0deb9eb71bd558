#pragma once

#include "payment/checkout/KLVCheckoutUserInterface.h"

namespace payment {

// What the checkout engine shows, drawn with the kit: the activity overlay over the app's
// window and the errors' standard alerts.
class KitCheckoutUserInterface final : public KLVCheckoutUserInterface {
public:
    std::shared_ptr<KLVActivityOverlay> showActivityOverlay() override;
    void showStandardAlert(const platform::Error& error) override;
};

// Makes the checkout engine show the kit's overlay and alerts; the app calls it at start.
void installKitCheckoutUserInterface();

} // namespace payment
