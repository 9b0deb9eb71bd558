/*
 * Runs a waiting overlay through its life: built with a spinner, shown over a view, flipped to a
 * result mark if wanted, then faded out and removed. showInView records the presenting view first,
 * because the touch block is taken from it, and resets the contents so that one overlay can be
 * shown again. dismissWithSuccess ends in dismiss, which releases the block before the fade. The
 * spinner and the mark are found by tag, not kept in members. The overlay has to be owned by a
 * shared pointer, since showing and dismissing take references to it.
 */
#include "payment/NRVUIElements/ZUDNetworkActivityView.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace payment {

using namespace platform::ui;

namespace {

constexpr platform::Duration kFadeDuration = platform::seconds(0.2);
constexpr platform::Duration kFlipDuration = platform::seconds(0.5);
constexpr platform::Duration kResultHold = platform::seconds(0.5);

// Places a view of `size` in the middle of `container`, on whole points.
Point centredOrigin(Size container, Size size) {
    // A 37-wide view in a 100-wide container would start at 31.5 and is put at 32.
    return {std::round((container.width - size.width) / 2),
            std::round((container.height - size.height) / 2)};
}

} // namespace

ZUDNetworkActivityView::ZUDNetworkActivityView() : ZUDNetworkActivityView(Rect{0, 0, 100, 100}) {}

ZUDNetworkActivityView::ZUDNetworkActivityView(const Rect& frame) : View(frame) {
    // The base class has set the frame by now; makeSpinner needs the bounds to centre the spinner.
    setupView();
}

ZUDNetworkActivityView::~ZUDNetworkActivityView() = default;

void ZUDNetworkActivityView::setupView() {
    setBackgroundColor(Color::black().withAlpha(0.5));
    layer().setCornerRadius(8);
    makeSpinner();
}

void ZUDNetworkActivityView::makeSpinner() {
    auto spinner = make<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
    spinner->setTag(kSpinnerTag);
    spinner->startAnimating();
    spinner->sizeToFit();
    spinner->setFrame(
        {centredOrigin(bounds().size, spinner->bounds().size), spinner->bounds().size});
    addSubview(spinner);
}

View::Ptr ZUDNetworkActivityView::defaultPresentingView() {
    Window* window = Window::keyWindow();
    // No key window gives null, which showInView ignores.
    return window ? window->shared_from_this() : nullptr;
}

void ZUDNetworkActivityView::show() {
    showInView(defaultPresentingView());
}

void ZUDNetworkActivityView::showInView(const View::Ptr& view) {
    if (!view) {
        return;
    }
    presentingView_ = view;
    setOutsideUserInteractionEnabled(false);
    // Keeps the overlay alive through removeFromSuperview, in case the old parent held the last
    // reference.
    auto self = shared_from_this();
    removeFromSuperview();
    // An overlay shown again after a result waits with its spinner, not with the old mark.
    if (View* mark = viewWithTag(kResultImageTag); mark && mark != this) {
        mark->removeFromSuperview();
    }
    if (!viewWithTag(kSpinnerTag)) {
        makeSpinner();
    }
    setFrame({centredOrigin(view->bounds().size, bounds().size), bounds().size});
    view->addSubview(self);
    // Starts transparent and at half size, so that the animation has something to grow from.
    setAlpha(0);
    setTransform(AffineTransform::scale(0.5, 0.5));
    View::animate(kFadeDuration, [this] {
        setAlpha(1);
        setTransform(AffineTransform::identity());
    });
}

void ZUDNetworkActivityView::setOutsideUserInteractionEnabled(bool enabled) {
    if (enabled) {
        block_.release();
        return;
    }
    auto target = presentingView_.lock();
    // Blocking what is blocked already does not nest; an overlay moved to another view moves
    // its block with it, so the view it left is not left deaf.
    if (block_.isHeld() && blockedView_.lock() == target) {
        return;
    }
    // blockedView_ counts only while block_ is held, so releasing the block can leave it as it is.
    blockedView_ = target;
    block_ = dynamic_cast<Window*>(target.get()) ? InteractionBlock::application()
                                                 : InteractionBlock::view(target);
}

View::Ptr ZUDNetworkActivityView::resultImageView(bool success) const {
    auto image =
        make<ImageView>(kelvoSharedImageNamed(success ? "network-success" : "network-failed"));
    image->setTag(kResultImageTag);
    image->sizeToFit();
    image->setFrame({centredOrigin(bounds().size, image->bounds().size), image->bounds().size});
    return image;
}

void ZUDNetworkActivityView::dismissWithSuccess(bool success, unsigned indicatorMask) {
    // A mask of 1 with success false shows no mark: 1 & 2 is 0, and the overlay starts to fade at
    // once.
    bool showsMark = success ? (indicatorMask & kShowSuccessImage) != 0
                             : (indicatorMask & kShowFailureImage) != 0;
    if (!showsMark) {
        dismiss();
        return;
    }
    auto mark = resultImageView(success);
    // Held by the callbacks below, so the overlay outlives the flip and the hold even if its owner
    // lets go. With a mark it takes about 0.5 + 0.5 + 0.2 = 1.2 seconds to disappear.
    auto self = std::static_pointer_cast<ZUDNetworkActivityView>(shared_from_this());
    View::transition(
        *this, kFlipDuration, success ? Transition::FlipFromRight : Transition::FlipFromLeft,
        [this, mark] {
            if (View* spinner = viewWithTag(kSpinnerTag)) {
                spinner->removeFromSuperview();
            }
            addSubview(mark);
        },
        [self](bool) { platform::mainQueue().after(kResultHold, [self] { self->dismiss(); }); });
}

void ZUDNetworkActivityView::dismiss() {
    // Done before the superview test, so a block is released even when the overlay is already off
    // screen.
    setOutsideUserInteractionEnabled(true);
    if (!superview()) {
        return;
    }
    auto self = shared_from_this();
    View::animate(
        kFadeDuration,
        [this] {
            setAlpha(0);
            setTransform(AffineTransform::scale(0.5, 0.5));
        },
        // Shown again while fading, the overlay stays where it now is.
        [self](bool finished) {
            if (finished) {
                self->removeFromSuperview();
            }
        });
}

} // namespace payment
