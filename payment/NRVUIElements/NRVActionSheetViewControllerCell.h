#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace payment {

// A tile of the action sheet: a framed square picture with a title of up to two lines under it.
class NRVActionSheetViewControllerCell : public platform::ui::CollectionViewCell {
public:
    NRVActionSheetViewControllerCell();

    platform::ui::ImageView& imageView() const { return *imageView_; }
    platform::ui::Label& label() const { return *label_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::ui::ImageView> imageView_;
    std::shared_ptr<platform::ui::Label> label_;
};

} // namespace payment
