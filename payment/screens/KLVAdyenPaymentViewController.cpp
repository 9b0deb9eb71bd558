/*
 * Shows a fixed failure screen: a picture with the unsupported message under it, on a plain
 * background. The subviews are made in loadView, filled in by setupView once the view has loaded,
 * and placed again at each layout pass from the current bounds and the height of the summary bar.
 */
#include "payment/screens/KLVAdyenPaymentViewController.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVWalkthroughImages.h"

namespace payment {

using platform::ui::make;

std::shared_ptr<KLVAdyenPaymentViewController>
KLVAdyenPaymentViewController::dialogControllerWithScreen(
    const std::shared_ptr<KLVJSSignupScreen>&,
    std::weak_ptr<KLVCheckoutStepController> stepController) {
    auto vc = std::make_shared<KLVAdyenPaymentViewController>();
    vc->stepController_ = std::move(stepController);
    return vc;
}

// Asking for view() first makes sure loadView has run; before that image_ is null. The two
// accessors below rely on the same step.
platform::ui::ImageView& KLVAdyenPaymentViewController::imageView() {
    view();
    return *image_;
}
platform::ui::Label& KLVAdyenPaymentViewController::progressLabel() {
    view();
    return *label_;
}
platform::ui::View& KLVAdyenPaymentViewController::progressView() {
    view();
    return *progress_;
}

void KLVAdyenPaymentViewController::loadView() {
    // The base call comes first because the subviews are added to view() below.
    KLVPaymentNavigationSubViewController::loadView();
    progress_ = make<platform::ui::View>();
    label_ = make<platform::ui::Label>();
    label_->setNumberOfLines(0);
    label_->setTextAlignment(platform::ui::TextAlignment::Center);
    label_->setFont(KelvoFont::kelvoFontOfSize(18));
    image_ = make<platform::ui::ImageView>();
    image_->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    view().addSubview(progress_);
    view().addSubview(image_);
    view().addSubview(label_);
}

void KLVAdyenPaymentViewController::viewDidLoad() {
    KLVPaymentNavigationSubViewController::viewDidLoad();
    // Falls back to a near-white grey when style 2 yields no colour.
    view().setBackgroundColor(colorForStyle(2).value_or(platform::ui::Color::white(0.95)));
    setupView();
}

void KLVAdyenPaymentViewController::setupView() {
    image_->setImage(walkthroughImageWithShortName("failed"));
    label_->setText(localizedMessageUnsupported());
    image_->setHidden(false);
    label_->setHidden(false);
    progress_->setHidden(true);
}

// Picture in the middle of the space below the summary bar, the text under it.
void KLVAdyenPaymentViewController::viewDidLayoutSubviews() {
    KLVPaymentNavigationSubViewController::viewDidLayoutSubviews();
    auto* nav = paymentNavigationController();
    double top = nav ? nav->transactionSummaryViewHeightIncludingFlap(true) : 0;
    auto b = view().bounds();
    // With a height of 600 and a bar of 100, 500 points are free: the picture runs from y 175 to
    // 400 and the text from 410 to 560. A bar taller than the view gives 0, not negative heights.
    double free = std::max(0.0, b.height() - top);
    image_->setFrame({20, top + free * 0.15, std::max(0.0, b.width() - 40), free * 0.45});
    label_->setFrame({20, top + free * 0.62, std::max(0.0, b.width() - 40), free * 0.3});
    progress_->setFrame(label_->frame());
}

} // namespace payment
