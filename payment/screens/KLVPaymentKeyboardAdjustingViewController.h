#pragma once

#include "payment/screens/KLVKeyboardAdjustingVC.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"

namespace payment {

// A keyboard-adjusting form shown in the payment container, with the bar's default labels.
class KLVPaymentKeyboardAdjustingViewController
    : public KLVKeyboardAdjustingVC,
      public KLVPaymentNavigationSubViewControllerProtocol {
public:
    KLVPaymentNavigationController* paymentNavigationController() const override {
        return paymentNavigationControllerOf(*this);
    }
};

} // namespace payment
