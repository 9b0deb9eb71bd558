/*
 * Shows a fixed picture of the reader to attach and swaps it for a spinner on request. The spinner
 * is made on the first show, placed in the content view and reused afterwards, and layout
 * recentres it.
 */
#include "payment/reader-pictures/KLVCardReaderAnimationJackView.h"

#include "payment/NRVUIElements/KLVSharedResources.h"
#include "platform/ui/AnimationOptions.h"

namespace payment {

platform::ui::Image::Ptr KLVCardReaderAnimationJackView::readerImage() {
    return kelvoSharedImageNamed("payment-attach-reader");
}

void KLVCardReaderAnimationJackView::layoutSubviews() {
    KLVCardReaderAnimationView::layoutSubviews();
    if (auto spinner = activityIndicator()) {
        spinner->setCenter(contentCenterPoint());
    }
}

void KLVCardReaderAnimationJackView::showActivityIndicator() {
    platform::ui::View::animate(platform::ui::durationOfSeconds(0.25), [this] {
        auto spinner = activityIndicator();
        if (!spinner) {
            spinner = platform::ui::make<platform::ui::ActivityIndicator>(
                platform::ui::ActivityIndicatorStyle::Gray);
            spinner->setStyle(platform::ui::ActivityIndicatorStyle::WhiteLarge);
            spinner->setHidesWhenStopped(true);
            spinner->sizeToFit();
            // The field is weak, so the content view's hold on the spinner is what lets later
            // calls find it.
            activityIndicator_ = spinner;
            contentView()->addSubview(spinner);
            setNeedsLayout();
        }
        spinner->startAnimating();
        // Hidden rather than removed, so hideActivityIndicator can bring the same view back; both
        // calls need setupContentView to have run.
        readerImageView()->setHidden(true);
    });
}

void KLVCardReaderAnimationJackView::hideActivityIndicator() {
    platform::ui::View::animate(platform::ui::durationOfSeconds(0.25), [this] {
        readerImageView()->setHidden(false);
        if (auto spinner = activityIndicator()) {
            spinner->stopAnimating();
        }
    });
}

} // namespace payment
