/*
 * Keeps two copies of a text aligned and slides the mask of the upper one to produce the shimmer.
 * Text and font go to both labels and request a layout, which sizes the labels and the mask.
 * startAnimation reads the mask's size, so a layout has to come first. isAnimating_ records
 * whether the shimmer is wanted, apart from the animation itself, so that it can be put back on
 * return to the foreground.
 */
#include "payment/NRVUIElements/NRVAnimatingLabel.h"

#include "payment/NRVUIElements/KelvoFont.h"
#include "payment/checkout/ZUDLocationManager.h"
#include "platform/ui/LayerAnimation.h"

namespace payment {

using namespace platform::ui;

namespace {

constexpr const char* kSlideKey = "slide";
constexpr platform::Duration kSlideDuration = platform::seconds(3.0);

} // namespace

NRVAnimatingLabel::NRVAnimatingLabel() {
    setupView();
}

NRVAnimatingLabel::NRVAnimatingLabel(const Rect& frame) : View(frame) {
    setupView();
}

NRVAnimatingLabel::~NRVAnimatingLabel() {
    platform::NotificationCenter::defaultCenter().removeObserver(foregroundObserver_);
}

void NRVAnimatingLabel::setupView() {
    primaryLabel_ = make<Label>();
    secondaryLabel_ = make<Label>();
    addSubview(primaryLabel_);
    addSubview(secondaryLabel_);

    mask_ = make<View>();
    // A mask works by its alpha: the highlighted copy shows fully in the middle of the band and
    // fades to nothing at both ends. The points run from left to right.
    mask_->layer().setGradient(LayerGradient{
        {Color::white(1, 0), Color::white(1, 1), Color::white(1, 0)}, {}, {0, 0}, {1, 0}});
    secondaryLabel_->layer().setMask(mask_);

    // These setters write to the labels, so both must exist by now.
    setTextColor(Color::black());
    setHighlightTextColor(Color::red());
    setFont(KelvoFont::kelvoBoldFontOfSize(18));
    for (auto* label : {primaryLabel_.get(), secondaryLabel_.get()}) {
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
    }
    // Without the slide the mask would rest over the text and show a still band, so the upper copy
    // stays hidden until startAnimation.
    secondaryLabel_->setHidden(true);

    // The observer goes with the label (destructor), so a plain pointer is safe here.
    foregroundObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        kUIApplicationWillEnterForegroundNotification,
        [this](const platform::Notification&) { restartAnimation(); });
}

void NRVAnimatingLabel::setText(std::string text) {
    text_ = std::move(text);
    primaryLabel_->setText(text_);
    secondaryLabel_->setText(text_);
    // New text changes the fitted size, and with it the frames of both labels and the mask.
    setNeedsLayout();
}

void NRVAnimatingLabel::setFont(const Font& font) {
    font_ = font;
    primaryLabel_->setFont(font);
    secondaryLabel_->setFont(font);
    setNeedsLayout();
}

void NRVAnimatingLabel::setTextColor(const Color& color) {
    textColor_ = color;
    primaryLabel_->setTextColor(color);
}

void NRVAnimatingLabel::setHighlightTextColor(const Color& color) {
    highlightTextColor_ = color;
    secondaryLabel_->setTextColor(color);
}

void NRVAnimatingLabel::setBackgroundColor(const Color& color) {
    View::setBackgroundColor(color);
    primaryLabel_->setBackgroundColor(color);
    secondaryLabel_->setBackgroundColor(color);
}

void NRVAnimatingLabel::layoutSubviews() {
    Size fitting = primaryLabel_->sizeThatFits(bounds().size);
    primaryLabel_->setBounds({{0, 0}, fitting});
    primaryLabel_->setCenter(bounds().center());
    // The same frame puts the glyphs of both copies exactly on top of each other.
    secondaryLabel_->setFrame(primaryLabel_->frame());
    // The mask lives in the upper label's own coordinates, hence bounds and not frame. The slide
    // moves a transform, which setting bounds and centre leaves alone.
    Rect maskBounds = secondaryLabel_->bounds();
    mask_->setBounds({{0, 0}, maskBounds.size});
    mask_->setCenter(maskBounds.center());
}

void NRVAnimatingLabel::startAnimation() {
    // Dropping the old slide first makes a repeated call begin again from the left.
    mask_->layer().removeAnimation(kSlideKey);
    Size size = mask_->bounds().size;
    if (size.width <= 0 || size.height <= 0) {
        return;
    }
    isAnimating_ = true;
    secondaryLabel_->setHidden(false);
    // At a width of 120 the mask travels from -120, wholly left of the text, to 120, wholly right
    // of it, so the jump back between passes is not seen. The width is read once here; a later
    // size counts from the next start.
    auto slide = std::make_shared<BasicAnimation>("transform.translation.x", -size.width,
                                                  size.width, kSlideDuration);
    slide->repeatCount = LayerAnimation::forever;
    mask_->layer().addAnimation(slide, kSlideKey);
}

void NRVAnimatingLabel::stopAnimation() {
    isAnimating_ = false;
    // Hiding the upper copy is enough to end the effect; the slide stays on the mask until the
    // next startAnimation removes it by key.
    secondaryLabel_->setHidden(true);
}

void NRVAnimatingLabel::restartAnimation() {
    // The system drops layer animations in the background while this flag survives, so it tells
    // whether to add the slide again.
    if (isAnimating_) {
        startAnimation();
    }
}

} // namespace payment
