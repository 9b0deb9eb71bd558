#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace payment {

// The picture page of a carousel: a wrapping title at the top, the picture below it, fitted.
class NRVCarouselTopView : public platform::ui::View {
public:
    NRVCarouselTopView();

    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    const std::shared_ptr<platform::ui::ImageView>& imageView() const { return imageView_; }
    const platform::ui::EdgeInsets& labelMarginInsets() const { return labelMarginInsets_; }
    void setLabelMarginInsets(const platform::ui::EdgeInsets& m);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::Label> label_;
    std::shared_ptr<platform::ui::ImageView> imageView_;
    platform::ui::EdgeInsets labelMarginInsets_{5, 5, 5, 5};
};

} // namespace payment
