#include "payment/screens/KLVLocationDeniedView.h"

namespace payment {

namespace {
constexpr double margin = 20;
constexpr double titleHeight = 30;
constexpr double textHeight = 160;
} // namespace

KLVLocationDeniedView::KLVLocationDeniedView()
    : title_(std::make_shared<platform::ui::Label>()),
      text_(std::make_shared<platform::ui::Label>()), settings_(KLVButton::buttonWithStyle(1)) {
    title_->setTextAlignment(platform::ui::TextAlignment::Center);
    text_->setTextAlignment(platform::ui::TextAlignment::Center);
    text_->setNumberOfLines(0);
    addSubview(title_);
    addSubview(text_);
    addSubview(settings_);
}

void KLVLocationDeniedView::setOpenSettingsButtonHeight(double height) {
    settingsHeight_ = height;
    setNeedsLayout();
}

void KLVLocationDeniedView::layoutSubviews() {
    double width = bounds().size.width - 2 * margin;
    title_->setFrame({{margin, margin}, {width, titleHeight}});
    text_->setFrame({{margin, margin * 2 + titleHeight}, {width, textHeight}});
    settings_->setFrame(
        {{margin, margin * 3 + titleHeight + textHeight}, {width, settingsHeight_}});
}

} // namespace payment
