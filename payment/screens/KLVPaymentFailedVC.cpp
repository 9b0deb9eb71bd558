/*
 * Shows a failed checkout as an image, two messages and one button, filled from a signup screen
 * object. The factory stores that object and the step controller before the view loads, because
 * viewDidLoad reads the texts only once. A tap on the button is passed to the step controller,
 * which decides what happens next. The step controller is held weakly, so a tap after it has gone
 * does nothing.
 */
#include "payment/screens/KLVPaymentFailedVC.h"

#include "payment/NRVUIElements/ImageViewResourceLoading.h"
#include "payment/NRVUIElements/KLVButton.h"
#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KLVSharedResources.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/NRVUIElements/NRVLayout.h"
#include "payment/checkout/KLVGenericFailedScreen.h"
#include "payment/screens/KLVPaymentNavigationController.h"
#include "payment/screens/KLVPaymentNavigationSubViewController.h"

namespace payment {

using platform::ui::Color;
using platform::ui::make;

namespace {

const double kFontSizeDefault = 18;
const double imageHeight = 120;
const double buttonHeight = 50;

} // namespace

// Sets the fields after construction, so the caller must not expect a view built earlier to pick
// them up; the view loads on first use, when both are in place.
std::shared_ptr<KLVPaymentFailedVC> KLVPaymentFailedVC::dialogControllerWithScreen(
    std::shared_ptr<KLVJSSignupScreen> screen,
    std::weak_ptr<KLVCheckoutStepController> stepController) {
    auto vc = std::make_shared<KLVPaymentFailedVC>();
    vc->screen_ = std::move(screen);
    vc->stepController_ = std::move(stepController);
    return vc;
}

KLVPaymentNavigationController* KLVPaymentFailedVC::paymentNavigationController() const {
    return paymentNavigationControllerOf(*this);
}

// Loads the view first, since the parts are created in loadView and are null until then; the
// accessors below do the same.
platform::ui::ImageView& KLVPaymentFailedVC::imageView() {
    view();
    return *image_;
}
platform::ui::Label& KLVPaymentFailedVC::labelMessageUpper() {
    view();
    return *upper_;
}
platform::ui::Label& KLVPaymentFailedVC::labelMessageLower() {
    view();
    return *lower_;
}
platform::ui::Button& KLVPaymentFailedVC::dismissButton() {
    view();
    return *button_;
}
platform::ui::View& KLVPaymentFailedVC::layoutMarginsContainerView() {
    view();
    return *container_;
}

void KLVPaymentFailedVC::loadView() {
    ViewController::loadView();
    container_ = make<platform::ui::View>();
    image_ = make<platform::ui::ImageView>();
    image_->setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    upper_ = make<platform::ui::Label>();
    lower_ = make<platform::ui::Label>();
    for (auto* label : {upper_.get(), lower_.get()}) {
        // Zero lifts the line limit, so long messages wrap instead of being cut after one line.
        label->setNumberOfLines(0);
        label->setTextAlignment(platform::ui::TextAlignment::Center);
    }
    button_ = KLVButton::buttonWithStyle(5);
    // The screen owns the button and the button owns this action, so a strong capture would form a
    // cycle and keep both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    button_->addAction(platform::ui::ControlEvent::TouchUpInside, [weak](auto&) {
        if (auto self = std::static_pointer_cast<KLVPaymentFailedVC>(weak.lock())) {
            self->buttonTapped();
        }
    });
    for (auto& part :
         std::initializer_list<platform::ui::View::Ptr>{image_, upper_, lower_, button_}) {
        container_->addSubview(part);
    }
    view().addSubview(container_);
}

void KLVPaymentFailedVC::viewDidLoad() {
    ViewController::viewDidLoad();
    Color background = colorForStyle(2).value_or(Color::white(0.95));
    view().setBackgroundColor(background);
    container_->setBackgroundColor(background);
    upper_->setFont(KelvoFont::kelvoFontOfSize(kFontSizeDefault));
    lower_->setFont(KelvoFont::kelvoBoldFontOfSize(kFontSizeDefault));
    // The screen may be null here, so each read below has its own fallback.
    auto screenButton = screen_ ? screen_->failedDismissButton() : nullptr;
    button_->setTitle(screenButton ? screenButton->name() : std::nullopt);
    setTitle(screen_ ? screen_->title().value_or("") : "");
    upper_->setText(screen_ ? screen_->messageUpper().value_or("") : "");
    lower_->setText(screen_ ? screen_->messageLower().value_or("") : "");
    auto bundled = screen_ ? screen_->bundledImageName() : std::nullopt;
    // The bundled image, or the warning image if none is named, goes in first, so there is
    // something to show before an image from the address is requested.
    image_->setImage(kelvoSharedImageNamed(bundled.value_or("payment-warning")));
    if (auto address = screen_ ? screen_->failedImageURLString() : std::nullopt) {
        updateWithImageFromURLString(image_, *address, true, {}, resourceManager_);
    }
    // With the back button hidden, the way on from here is the dismiss button and the step
    // controller behind it.
    navigationItem().setHidesBackButton(true);
}

// Image, messages and button stacked from the top, 20 points inside the layout guides and
// below the container's summary bar, like every checkout screen.
void KLVPaymentFailedVC::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    auto b = view().bounds();
    auto* nav = paymentNavigationController();
    double summary = nav ? nav->transactionSummaryViewHeightIncludingFlap(true) : 0;
    double top = summary + topLayoutInset_NRV(*this) + contentMargin;
    double bottom = bottomLayoutInset_NRV(*this) + contentMargin;
    container_->setFrame({contentMargin, top, std::max(0.0, b.width() - 2 * contentMargin),
                          std::max(0.0, b.height() - top - bottom)});
    // Read after the container's frame is set, because the parts are placed in its coordinates.
    auto c = container_->bounds();
    image_->setFrame({0, 0, c.width(), imageHeight});
    // The messages share what image, button and two gaps of 10 leave over. A container 400 high
    // leaves 210: the upper text runs from 130 to 235, the lower to 340, and the button starts at
    // 350. Below a height of 190 the texts shrink to nothing.
    double messages = std::max(0.0, c.height() - imageHeight - buttonHeight - 20);
    upper_->setFrame({0, imageHeight + 10, c.width(), messages / 2});
    lower_->setFrame({0, imageHeight + 10 + messages / 2, c.width(), messages / 2});
    button_->setFrame({0, c.height() - buttonHeight, c.width(), buttonHeight});
}

// Prefers the screen's own button and falls back to that of the generic failed screen. The result
// is null when neither has one.
std::shared_ptr<KLVJSSignupButton> KLVPaymentFailedVC::dismissSignupButton() const {
    auto button = screen_ ? screen_->failedDismissButton() : nullptr;
    if (button) {
        return button;
    }
    auto generic = genericFailedScreen();
    return generic ? generic->failedDismissButton() : nullptr;
}

void KLVPaymentFailedVC::buttonTapped() {
    // Locking keeps the step controller alive for the duration of the call, even if handling the
    // button drops its other owners.
    if (auto step = stepController_.lock()) {
        step->handleSignupButton(dismissSignupButton(), true);
    }
}

} // namespace payment
