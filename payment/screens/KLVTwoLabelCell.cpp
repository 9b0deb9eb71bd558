/*
 * Draws a bordered cell with one or two lines of text. Setting the texts also decides the
 * arrangement: without a lower text the upper label takes the full height, otherwise the two split
 * it. The choice is stored in centred_ and applied at the next layout pass, so the frames do not
 * change at once.
 */
#include "payment/screens/KLVTwoLabelCell.h"

#include "payment/NRVUIElements/KLVColorStyle.h"
#include "payment/NRVUIElements/KelvoFont.h"
#include "platform/ui/MainScreen.h"

namespace payment {

using platform::ui::Color;

KLVTwoLabelCell::KLVTwoLabelCell()
    : top_(platform::ui::make<platform::ui::Label>()),
      bottom_(platform::ui::make<platform::ui::Label>()) {
    for (const auto& label : {top_, bottom_}) {
        // Narrow cells (four rates in a row on a phone) shrink the text rather than cut it.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
        contentView().addSubview(label);
    }
    // Must come after the labels are created, because it sets their default fonts.
    awakeFromNib();
}

void KLVTwoLabelCell::awakeFromNib() {
    layer().setCornerRadius(4.0);
    // One physical pixel: at a screen scale of 2 the border is 0.5 points wide.
    layer().setBorderWidth(1.0 / platform::ui::mainScreen().scale);
    layer().setBorderColor(colorForStyle(5).value_or(Color::black()));
    setBackgroundColor(Color::white(1.0));
    setFontTop(std::nullopt, std::nullopt);
}

void KLVTwoLabelCell::setFontTop(const std::optional<platform::ui::Font>& top,
                                 const std::optional<platform::ui::Font>& bottom) {
    top_->setFont(top.value_or(KelvoFont::kelvoFontOfSize(20.0)));
    bottom_->setFont(bottom.value_or(KelvoFont::kelvoFontOfSize(14.0)));
}

void KLVTwoLabelCell::setTextTop(const std::string& top, const std::optional<std::string>& bottom) {
    top_->setText(top);
    bottom_->setText(bottom.value_or(""));
    // An empty lower text counts as none, so no blank half is left under the upper one.
    setTopLabelCenteredVertically(!bottom || bottom->empty());
}

void KLVTwoLabelCell::setTopLabelCenteredVertically(bool centred) {
    centred_ = centred;
    setNeedsLayout();
}

void KLVTwoLabelCell::setTextColor(const Color& color) {
    top_->setTextColor(color);
    bottom_->setTextColor(color);
}

void KLVTwoLabelCell::setTextAlignment(platform::ui::TextAlignment alignment) {
    top_->setTextAlignment(alignment);
    bottom_->setTextAlignment(alignment);
}

// The upper text fills the cell's middle alone, or sits above the lower one.
void KLVTwoLabelCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    auto b = contentView().bounds();
    const double inset = 8;
    // Cells narrower than both insets together, under 16 points, get a width of zero instead of a
    // negative one.
    double width = std::max(0.0, b.width() - 2 * inset);
    if (centred_) {
        top_->setFrame({inset, 0, width, b.height()});
        bottom_->setFrame({inset, b.height(), width, 0});
        return;
    }
    // In a cell 60 high the upper label runs from 4 to 33 and the lower one from 33 to 56, leaving
    // 4 points free at each edge.
    top_->setFrame({inset, 4, width, b.height() * 0.55 - 4});
    bottom_->setFrame({inset, b.height() * 0.55, width, b.height() * 0.45 - 4});
}

} // namespace payment
