/*
 * Stacks a title, a text and a settings button in a scrolling area, each as wide as the panel less
 * its margins. The constructor builds the tree, and layoutSubviews places it from the top down,
 * using the label heights measured at that width.
 */
#include "payment/screens/KLVLocationDeniedView.h"

#include <algorithm>

namespace payment {

namespace {
constexpr double margin = 20;
// The least room of the title and the text, so that short texts keep their place.
constexpr double titleHeight = 30;
constexpr double textHeight = 160;
} // namespace

KLVLocationDeniedView::KLVLocationDeniedView()
    : content_(platform::ui::make<platform::ui::ScrollArea>()),
      title_(std::make_shared<platform::ui::Label>()),
      text_(std::make_shared<platform::ui::Label>()), settings_(KLVButton::buttonWithStyle(1)) {
    for (auto* label : {title_.get(), text_.get()}) {
        label->setTextAlignment(platform::ui::TextAlignment::Center);
        label->setNumberOfLines(0);
    }
    addSubview(content_);
    content_->addSubview(title_);
    content_->addSubview(text_);
    content_->addSubview(settings_);
}

void KLVLocationDeniedView::setOpenSettingsButtonHeight(double height) {
    settingsHeight_ = height;
    setNeedsLayout();
}

void KLVLocationDeniedView::layoutSubviews() {
    auto size = bounds().size;
    content_->setFrame({{0, 0}, size});
    double width = std::max(0.0, size.width - 2 * margin);
    double y = margin;
    for (auto [label, least] :
         {std::pair{title_.get(), titleHeight}, std::pair{text_.get(), textHeight}}) {
        // Both heights have a floor. On a panel 320 wide with short texts the labels are 280 wide,
        // the title takes y 20 to 50, the text 70 to 230 and the button starts at 250; with its 44
        // and the last margin the content is 314 high.
        double height = std::max(least, label->sizeThatFits({width, 0}).height);
        label->setFrame({{margin, y}, {width, height}});
        y += height + margin;
    }
    settings_->setFrame({{margin, y}, {width, settingsHeight_}});
    content_->setContentHeight(y + settingsHeight_ + margin);
}

} // namespace payment
