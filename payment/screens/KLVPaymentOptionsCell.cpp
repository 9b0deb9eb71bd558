#include "payment/screens/KLVPaymentOptionsCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace payment {

KLVPaymentOptionsCell::KLVPaymentOptionsCell()
    : TableViewCell(platform::ui::TableViewCellStyle::Default, reuseIdentifier) {}

void KLVPaymentOptionsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    auto& image = imageView();
    platform::ui::Rect icon = image.frame();
    icon.origin.x = 0;
    image.setFrame(icon);
    if (auto* text = textLabel()) {
        platform::ui::Rect t = text->frame();
        double x = icon.origin.x + icon.width() + 10;
        double right = text->superview() ? text->superview()->bounds().width() : t.width();
        text->setFrame({x, t.origin.y, std::max(0.0, right - x), t.height()});
        text->setNumberOfLines(2);
    }
}

} // namespace payment
