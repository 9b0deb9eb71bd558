#pragma once

#include "payment/screens/KLVViewController.h"

namespace payment {

// The login screen's navigation container: a tinted bar with white items, hidden until the
// login screen shows it.
class ZUDWelcomeNavigationController : public KLVNavigationControllerWithDefaultRotation {
public:
    using KLVNavigationControllerWithDefaultRotation::KLVNavigationControllerWithDefaultRotation;

    void viewDidLoad() override;
    void setNavigationShowsLine(bool shows);
    bool prefersStatusBarHidden() const override;
};

} // namespace payment
