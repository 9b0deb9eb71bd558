/*
 * Hosts a replaceable instructions view inside the inherited content view and gives it the
 * content's full bounds at each layout.
 */
#include "payment/reader-pictures/KLVCardReaderAnimationInstructionsView.h"

namespace payment {

void KLVCardReaderAnimationInstructionsView::setupContentView() {
    if (instructionsView_) {
        contentView()->addSubview(instructionsView_);
        setNeedsLayout();
    }
}

void KLVCardReaderAnimationInstructionsView::setInstructionsView(
    std::shared_ptr<KLVInstructionsView> view) {
    // The old view leaves the hierarchy before the pointer is overwritten; otherwise it would stay
    // in the content with no handle here to remove it. Null simply empties the content.
    if (instructionsView_) {
        instructionsView_->removeFromSuperview();
    }
    instructionsView_ = std::move(view);
    if (instructionsView_) {
        instructionsView_->setBackgroundColor(platform::ui::Color::clear());
        contentView()->addSubview(instructionsView_);
        setNeedsLayout();
    }
}

void KLVCardReaderAnimationInstructionsView::layoutSubviews() {
    KLVCardReaderAnimationView::layoutSubviews();
    if (instructionsView_) {
        instructionsView_->setFrame(contentView()->bounds());
    }
}

} // namespace payment
