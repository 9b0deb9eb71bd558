#pragma once

#include "payment/model/NRVJSCheckoutResult.h"
#include "platform/ui/AlertView.h"

#include <functional>
#include <memory>

namespace payment {

class ZUDPaymentManager;

// What a checkout screen shows when the back end's answer to a payment was lost: the payment may
// have gone through, so the cashier is told so and may ask the back end for its status. A paid or
// failed status settles it; any other answer brings the alert back. Closing it leaves the outcome
// unknown. Lives while its alert is up or its question is on the way.
class KLVOutcomeUnknownAlert final : public platform::ui::AlertViewDelegate,
                                     public std::enable_shared_from_this<KLVOutcomeUnknownAlert> {
public:
    using Settled = std::function<void(std::shared_ptr<NRVJSCheckoutResult> result)>;
    using Closed = std::function<void()>;

    static void show(ZUDPaymentManager& manager, Settled settled, Closed closed);

    KLVOutcomeUnknownAlert(ZUDPaymentManager& manager, Settled settled, Closed closed);
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, long index) override;

private:
    void present(const std::string& message);
    void askForStatus();
    void statusAnswered(const std::shared_ptr<NRVJSCheckoutResult>& result,
                        const std::optional<platform::Error>& error);

    ZUDPaymentManager& manager_;
    Settled settled_;
    Closed closed_;
    std::shared_ptr<KLVOutcomeUnknownAlert> keptAlive_;
};

} // namespace payment
