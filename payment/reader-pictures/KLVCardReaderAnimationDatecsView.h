#pragma once

#include "payment/reader-pictures/KLVCardReaderAnimationView.h"
#include "platform/ui/ActivityIndicator.h"

namespace payment {

// The audio-jack chip and stripe reader: a card slides into the reader, and on every later
// start out and in again; a spinner while a card is read.
class KLVCardReaderAnimationDatecsView : public KLVCardReaderAnimationView {
public:
    std::shared_ptr<platform::ui::ActivityIndicator> activityIndicator() const {
        return activityIndicator_.lock();
    }
    bool cardInserted() const { return cardInserted_; }
    void setCardInserted(bool inserted) { cardInserted_ = inserted; }

    void setupContentView() override;
    platform::ui::Image::Ptr readerImage() override;
    platform::ui::Image::Ptr cardImage() override;
    void startAnimation() override;
    platform::ui::Point contentCenterPoint() const override;
    void layoutSubviews() override;
    bool needsAligmentToTRRSJack() const override { return true; }
    void showActivityIndicator() override;
    void hideActivityIndicator() override;

private:
    std::weak_ptr<platform::ui::ActivityIndicator> activityIndicator_;
    bool cardInserted_ = false;
};

} // namespace payment
