#pragma once

#include "payment/checkout/KLVCheckoutUserInterface.h"

#include <memory>
#include <optional>
#include <vector>

namespace payment::testing {

// Records what the checkout engine shows of the payment UI kit.
class RecordingCheckoutUserInterface final : public KLVCheckoutUserInterface {
public:
    struct Overlay final : KLVActivityOverlay {
        int dismissals = 0;
        // Set by the last dismissWithSuccess; empty after a plain dismiss or none.
        std::optional<bool> success;
        void dismiss() override { ++dismissals; }
        void dismissWithSuccess(bool ok) override {
            ++dismissals;
            success = ok;
        }
    };

    std::vector<std::shared_ptr<Overlay>> overlays;
    std::vector<platform::Error> alerts;

    std::shared_ptr<KLVActivityOverlay> showActivityOverlay() override {
        overlays.push_back(std::make_shared<Overlay>());
        return overlays.back();
    }
    void showStandardAlert(const platform::Error& error) override { alerts.push_back(error); }

    // Overlays shown and not dismissed yet.
    int openOverlays() const {
        int open = 0;
        for (const auto& overlay : overlays)
            open += overlay->dismissals == 0 ? 1 : 0;
        return open;
    }
};

} // namespace payment::testing
