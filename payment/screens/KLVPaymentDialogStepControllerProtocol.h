#pragma once

namespace payment {

// A native checkout screen that decides about the back button of the screen opened after it.
class KLVPaymentDialogStepControllerProtocol {
public:
    virtual ~KLVPaymentDialogStepControllerProtocol() = default;
    // Whether the screen opened after this one hides its back button.
    virtual bool navigationItemShouldHideBackButton() const = 0;
};

} // namespace payment
