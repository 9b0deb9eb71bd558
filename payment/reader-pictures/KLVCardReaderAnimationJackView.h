#pragma once

#include "payment/reader-pictures/KLVCardReaderAnimationView.h"
#include "platform/ui/ActivityIndicator.h"

namespace payment {

// Any audio-jack reader not yet recognised: a picture asking for the reader to be attached
// turned towards the jack, and a spinner in its place while the reader is being determined.
class KLVCardReaderAnimationJackView : public KLVCardReaderAnimationView {
public:
    std::shared_ptr<platform::ui::ActivityIndicator> activityIndicator() const {
        return activityIndicator_.lock();
    }

    platform::ui::Image::Ptr readerImage() override;
    platform::ui::Image::Ptr cardImage() override { return nullptr; }
    bool needsAligmentToTRRSJack() const override { return true; }
    void layoutSubviews() override;
    void showActivityIndicator() override;
    void hideActivityIndicator() override;

private:
    std::weak_ptr<platform::ui::ActivityIndicator> activityIndicator_;
};

} // namespace payment
