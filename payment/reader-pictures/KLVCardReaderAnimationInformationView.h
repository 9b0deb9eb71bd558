#pragma once

#include "payment/NRVUIElements/KLVButton.h"
#include "payment/reader-pictures/KLVCardReaderAnimationView.h"
#include "platform/ui/Label.h"

namespace payment {

// Text in place of the reader picture: a picture, a title over a separator line, a message and
// an optional button. The card reader screen shows it when no reader was detected.
class KLVCardReaderAnimationInformationView : public KLVCardReaderAnimationView {
public:
    // "No reader detected" with the support phone number; zero-sized until the screen lays it
    // out.
    static std::shared_ptr<KLVCardReaderAnimationInformationView>
    animationInformationViewForUndetectedReader();

    const platform::ui::View::Ptr& labelContainerView() const { return labelContainerView_; }
    const platform::ui::View::Ptr& titleSeparatorView() const { return titleSeparatorView_; }
    const std::shared_ptr<platform::ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::Label>& messageTextView() const { return messageTextView_; }
    const std::shared_ptr<KLVButton>& button() const { return button_; }

    // Builds its own views in place of the reader and card pictures.
    void setupContentView() override;
    void layoutSubviews() override;

private:
    platform::ui::View::Ptr labelContainerView_;
    platform::ui::View::Ptr titleSeparatorView_;
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> messageTextView_;
    std::shared_ptr<KLVButton> button_;
};

} // namespace payment
