#include "payment/screens/KLVPaymentOptionsCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace payment {

namespace {

// The icons are drawn to their edges: at x = 0 they would touch the screen's edge.
constexpr double kIconInset = 15;

} // namespace

KLVPaymentOptionsCell::KLVPaymentOptionsCell()
    : TableViewCell(platform::ui::TableViewCellStyle::Default, reuseIdentifier) {}

void KLVPaymentOptionsCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    auto& image = imageView();
    platform::ui::Rect icon = image.frame();
    icon.origin.x = kIconInset;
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
