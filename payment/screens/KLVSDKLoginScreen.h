/*
 * Adapts the welcome controller to the login interface that checkout works with, forwarding the
 * completion block to it.
 */
#pragma once

#include "payment/checkout/KLVCheckoutScreens.h"
#include "payment/screens/KLVSDKWelcomeViewController.h"

#include <memory>

namespace payment {

// The login screen as the checkout facade asks for it.
class KLVSDKLoginScreen final : public KLVLoginScreen {
public:
    KLVSDKLoginScreen() : screen_(std::make_shared<KLVSDKWelcomeViewController>()) {}

    void setLoginCompletionBlock(LoginCompletion completion) override {
        screen_->setLoginCompletionBlock(std::move(completion));
    }
    // Hands out the same controller as screen(). Ownership is shared, so a presented screen can
    // outlive this adapter.
    platform::ui::ViewController::Ptr viewController() override { return screen_; }
    const std::shared_ptr<KLVSDKWelcomeViewController>& screen() const { return screen_; }

private:
    std::shared_ptr<KLVSDKWelcomeViewController> screen_;
};

} // namespace payment
