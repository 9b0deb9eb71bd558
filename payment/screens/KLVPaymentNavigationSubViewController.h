#pragma once

#include "payment/screens/KLVViewController.h"

#include <optional>
#include <string>

namespace payment {

class KLVPaymentNavigationController;
class ZUDPaymentManager;

// What a screen shown in the payment container tells it about the summary bar. An answer of
// none stands for an operation the screen does not implement.
class KLVPaymentNavigationSubViewControllerProtocol {
public:
    virtual ~KLVPaymentNavigationSubViewControllerProtocol() = default;
    virtual KLVPaymentNavigationController* paymentNavigationController() const = 0;
    virtual std::optional<bool>
    paymentNavigationControllerShouldHideTransactionSummary(KLVPaymentNavigationController&) {
        return std::nullopt;
    }
    virtual std::optional<std::string>
    paymentNavigationControllerStringForTransactionSummaryLabelLeft(
        KLVPaymentNavigationController&) {
        return std::nullopt;
    }
    virtual std::optional<std::string>
    paymentNavigationControllerStringForTransactionSummaryLabelRight(
        KLVPaymentNavigationController&) {
        return std::nullopt;
    }
    virtual std::optional<std::string>
    notificationFlapTextForPaymentNavigationController(KLVPaymentNavigationController&) {
        return std::nullopt;
    }
};

// The container `vc` is shown in, when it is the payment container.
KLVPaymentNavigationController*
paymentNavigationControllerOf(const platform::ui::ViewController& vc);

// The base of most native checkout screens: the flap shows the running checkout's tip hint.
class KLVPaymentNavigationSubViewController : public KLVViewController,
                                              public KLVPaymentNavigationSubViewControllerProtocol {
public:
    // The tip hint of the container's checkout request; none without a tip.
    static std::optional<std::string> defaultFlapText(const KLVPaymentNavigationController& nav);

    KLVPaymentNavigationController* paymentNavigationController() const override;
    std::optional<std::string> notificationFlapTextForPaymentNavigationController(
        KLVPaymentNavigationController& nav) override;
};

} // namespace payment
